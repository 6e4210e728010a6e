#pragma once

// The numbers of a scroll bar: a thumb moving along a track stands for a
// window of visible length over content of maximum length. Lengths along
// the bar in pixels; positions are the thumb's offset in the track.
namespace canvas {
namespace grid {

constexpr int kMinimumThumbLength = 16;

// The thumb's length: the whole track unless the content is longer than
// what is visible, then at least the minimum (its far edge at
// trunc(max(16, track x visible / maximum)), inclusive).
int thumbLength(int trackLength, int visible, int maximum);
// Content pixels to thumb pixels; 0 when nothing can scroll.
double scrollPixelsFor(double distance, int trackLength, int thumbLength, int visible, int maximum);
// The content offset of a thumb position, 0 .. maximum - visible.
int scrollValueAt(double position, int trackLength, int thumbLength, int visible, int maximum);
// The thumb position of a content offset, clamped to the track.
double scrollPositionFor(int value, int trackLength, int thumbLength, int visible, int maximum);
double clampScrollPosition(double position, int trackLength, int thumbLength);

} // namespace grid
} // namespace canvas
