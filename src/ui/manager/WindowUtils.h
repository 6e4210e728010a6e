#pragma once

#include <functional>
#include <vector>

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QtGlobal>

#include "platform/WindowRectProvider.h"

class QPainter;
class QPixmap;

// Rectangles, the screen, keys and the pointer, and the desktop's windows,
// for the canvases, the pop-ups and the frameless windows. GUI thread only.
namespace utils {

// A rectangle that carries four integers in its edges (borders, margins,
// widths) instead of describing an area.
QRect rectFromEdges(int left, int top, int right, int bottom);
// The edges (0, 0, 0, 0): no edges. QRect(0, 0, 0, 0) is another value, its
// right and bottom are -1.
inline constexpr QRect nullEdges {QPoint(0, 0), QPoint(0, 0)};

// a is at least b in width and in height.
bool sizeCovers(const QSize &a, const QSize &b);
// The primary screen without its panels.
QRect availableDesktopRect();
// The rect when the available desktop can hold its size; else the available
// area less a tenth of its width and height on each side.
QRect fitRectToScreen(const QRect &rect);
QRect fitRectInArea(const QRect &rect, const QRect &available);
// Moves rect, keeping its size, inside bounds: top, bottom, left, right in
// that order, so a rect larger than the bounds ends on their bottom and right.
void moveRectInside(const QRect &bounds, QRect &rect);
// -1 outside rect; else row x 3 + column of the 3 x 3 border zones, the bands
// as wide as the edges of widths: 0 top-left ... 4 inside ... 8 bottom-right.
int hitTestBorderZone(const QRect &rect, const QRect &widths, const QPoint &point);
// The resize cursor of a border zone of hitTestBorderZone; false for the
// inside and outside, which have none.
bool borderZoneCursor(int zone, Qt::CursorShape &shape);

// Confines the pointer to the rect (global coordinates); an invalid rect
// releases it. The confinement also ends when the window loses the focus.
void clipCursorToRect(const QRect &rect);
// A Windows virtual-key code.
bool isKeyDown(int virtualKey);
int currentKeyboardModifiers();
// Replaces where currentKeyboardModifiers reads the keys (tests hold Ctrl or
// Shift without a keyboard); an empty function restores the application's.
void setKeyboardModifiersProvider(std::function<int()> provider);
// +1 for Right, Down and PageDown, -1 for Left, Up and PageUp, else 0.
int keyStep(int key);

// The window system counts device pixels, the program Qt's device-independent
// ones. A screen scales about its top-left corner, which is the same point in
// both, by its device-pixel ratio; the edges are rounded, so that a rectangle
// covers the pixels a widget placed there covers.
QRect fromNativeRect(const QRect &native, const QPoint &origin, qreal ratio);
QRect toNativeRect(const QRect &rect, const QPoint &origin, qreal ratio);
// The same on the screen that holds the rectangle's top-left (toNativeRect:
// its centre), else on the primary screen; unchanged where there is no
// screen.
QRect fromNativeRect(const QRect &native);
QRect toNativeRect(const QRect &rect);
// A rectangle of device pixels across screens of different ratios is no one
// rectangle of the program's: one per screen it meets, each the part on
// that screen. On one screen (or none) the rectangle as fromNativeRect
// turns it.
std::vector<QRect> fromNativeRectOnScreens(const QRect &native);

// The frozen screen is a picture of the desktop window in device pixels.
// Draws the part of it under a rectangle of global coordinates into target
// (the painter's coordinates), whatever the device-pixel ratio of the
// painter's device.
void drawScreenPart(QPainter &painter, const QRect &target, const QPixmap &screen, const QRect &global);
// That part at the screen's own resolution, with the screen's device-pixel
// ratio; transparent where the rectangle leaves the picture.
QPixmap screenPart(const QPixmap &screen, const QRect &global);

// The window's rectangle in global coordinates; (0, 0, 1, 1) for a hidden or
// empty window and one with a negative coordinate.
QRect windowRectOf(platform::WindowHandle window);
// Its rectangles, one for each screen it is on (fromNativeRectOnScreens);
// (0, 0, 1, 1) alone where windowRectOf gives that.
std::vector<QRect> windowRectsOf(platform::WindowHandle window);
// Appends the rectangles of the window's descendants (windowRectsOf), each
// window's own after those of its children, topmost child first, down to
// maxDepth.
void collectChildWindowRects(platform::WindowHandle window, std::vector<QRect> &rects, int depth,
                             int maxDepth);
// rects followed by every window under the desktop, five levels deep.
std::vector<QRect> collectWindowRects(const std::vector<QRect> &rects = {});

} // namespace utils
