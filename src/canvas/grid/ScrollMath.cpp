/*
 * Converts between content offsets and thumb offsets with plain functions that hold no state, so a
 * caller must pass the same lengths to both directions for the results to agree. With a track of
 * 100, 50 visible and a maximum of 200, the thumb is 26 long and its 74 free pixels stand for 150
 * content pixels.
 */
#include "canvas/grid/ScrollMath.h"

#include <algorithm>

namespace canvas {
namespace grid {

int thumbLength(int trackLength, int visible, int maximum)
{
    if (trackLength <= 0)
        return 0;
    if (maximum <= 0 || visible >= maximum)
        return trackLength;
    const double far = std::max<double>(kMinimumThumbLength, double(trackLength) * visible / maximum);
    return std::min(trackLength, static_cast<int>(far) + 1);
}

double scrollPixelsFor(double distance, int trackLength, int thumbLength, int visible, int maximum)
{
    // A bar whose content fits (or is empty) has nothing to scroll: no
    // division by a range of zero or less.
    const int range = maximum - visible;
    if (maximum <= 0 || range <= 0)
        return 0.0;
    return double(trackLength - thumbLength) * distance / range;
}

double clampScrollPosition(double position, int trackLength, int thumbLength)
{
    const double m = trackLength - thumbLength;
    if (position > m)
        position = m;
    // Tested after the upper limit, so a thumb longer than its track (a negative limit) still ends
    // at 0.
    if (position < 0)
        position = 0;
    return position;
}

int scrollValueAt(double position, int trackLength, int thumbLength, int visible, int maximum)
{
    const int m = trackLength - thumbLength;
    if (maximum <= 0 || m <= 0 || maximum <= visible)
        return 0;
    position = clampScrollPosition(position, trackLength, thumbLength);
    // The fraction is cut off, so turning a value into a position and back can come out one lower.
    return static_cast<int>(double(maximum - visible) * position / m);
}

double scrollPositionFor(int value, int trackLength, int thumbLength, int visible, int maximum)
{
    const int m = trackLength - thumbLength;
    if (maximum <= 0 || maximum <= visible || m <= 0)
        return 0.0;
    const double position = double(value) * m / (maximum - visible);
    return clampScrollPosition(position, trackLength, thumbLength);
}

} // namespace grid
} // namespace canvas
