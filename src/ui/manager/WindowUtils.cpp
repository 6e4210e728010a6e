/*
 * Converts rectangles between the window system's device pixels and the program's coordinates, and
 * builds window lists, screen pictures and border hit tests on that. The conversions end in
 * scaledRect, which scales about a screen's top-left corner; the overloads without an origin first
 * choose the screen. Window rectangles enter through nativeWindowRect, are split by screen where
 * they span several, and are gathered by a recursive walk from the desktop. The keyboard provider
 * is the one piece of state kept here.
 */
#include "ui/manager/WindowUtils.h"

#include <algorithm>
#include <utility>

#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QScreen>

#include "platform/CursorConfinement.h"
#include "platform/KeyState.h"

namespace utils {

namespace {

constexpr int kWindowTreeDepth = 5;

int scaled(int value, int origin, qreal ratio)
{
    // The origin stays fixed: with origin 1920 and ratio 1.5, 2020 becomes 1920 + 150 = 2070.
    return origin + qRound((value - origin) * ratio);
}

// Edges, right and bottom exclusive, so that rounding keeps abutting
// rectangles abutting.
QRect scaledRect(const QRect &rect, const QPoint &origin, qreal ratio)
{
    // Scaling the width by itself would open gaps. At ratio 1.5, columns 0 and 1, each one wide,
    // become 0 to 2 and 2 to 3: different widths, but still touching.
    const int left = scaled(rect.left(), origin.x(), ratio);
    const int top = scaled(rect.top(), origin.y(), ratio);
    const int right = scaled(rect.left() + rect.width(), origin.x(), ratio);
    const int bottom = scaled(rect.top() + rect.height(), origin.y(), ratio);
    return QRect(left, top, right - left, bottom - top);
}

// The screen under the rectangle's centre: a sample around the pointer near
// a screen's edge reaches into the next one, but belongs to the pointer's.
const QScreen *screenOf(const QRect &rect)
{
    const QScreen *screen = QGuiApplication::screenAt(rect.center());
    // The centre can lie on no screen, for instance in a gap between two. The result is null only
    // when there is no primary screen either.
    return screen ? screen : QGuiApplication::primaryScreen();
}

QRect nativeGeometry(const QScreen *screen)
{
    const QRect geometry = screen->geometry();
    return scaledRect(geometry, geometry.topLeft(), screen->devicePixelRatio());
}

} // namespace

QRect rectFromEdges(int left, int top, int right, int bottom)
{
    // Each setter moves one edge and leaves the opposite one, so the four numbers are stored as
    // given. The four-integer constructor would take the last two as width and height.
    QRect rect;
    rect.setLeft(left);
    rect.setRight(right);
    rect.setTop(top);
    rect.setBottom(bottom);
    return rect;
}

bool sizeCovers(const QSize &a, const QSize &b)
{
    return a.width() >= b.width() && a.height() >= b.height();
}

QRect availableDesktopRect()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

QRect fitRectInArea(const QRect &rect, const QRect &available)
{
    // Only sizes are compared: a rect that fits is returned where it is, even outside the area.
    // One too large in a single direction is replaced in both; an area of 1000 x 800 then gives
    // 800 x 640, inset by 100 and 80.
    if (sizeCovers(available.size(), rect.size()))
        return rect;
    const int dx = available.width() / 10;
    const int dy = available.height() / 10;
    return available.adjusted(dx, dy, -dx, -dy);
}

QRect fitRectToScreen(const QRect &rect)
{
    return fitRectInArea(rect, availableDesktopRect());
}

void moveRectInside(const QRect &bounds, QRect &rect)
{
    if (rect.top() < bounds.top())
        rect.moveTop(bounds.top());
    if (rect.bottom() > bounds.bottom())
        rect.moveBottom(bounds.bottom());
    if (rect.left() < bounds.left())
        rect.moveLeft(bounds.left());
    if (rect.right() > bounds.right())
        rect.moveRight(bounds.right());
}

int hitTestBorderZone(const QRect &rect, const QRect &widths, const QPoint &point)
{
    if (!rect.contains(point))
        return -1;
    int row = 1;
    // The comparison includes the limit, so a width of 4 takes the rows top to top + 4, and 0
    // still takes the outermost row. Where bands overlap in a small rect, top wins over bottom and
    // left over right.
    if (point.y() <= rect.top() + widths.top())
        row = 0;
    else if (point.y() >= rect.bottom() - widths.bottom())
        row = 2;
    int column = 1;
    if (point.x() <= rect.left() + widths.left())
        column = 0;
    else if (point.x() >= rect.right() - widths.right())
        column = 2;
    return row * 3 + column;
}

bool borderZoneCursor(int zone, Qt::CursorShape &shape)
{
    switch (zone) {
    case 0:
    case 8:
        shape = Qt::SizeFDiagCursor;
        return true;
    case 2:
    case 6:
        shape = Qt::SizeBDiagCursor;
        return true;
    case 1:
    case 7:
        shape = Qt::SizeVerCursor;
        return true;
    case 3:
    case 5:
        shape = Qt::SizeHorCursor;
        return true;
    default:
        // The shape is left untouched here, so the caller must test the result before using it.
        return false;
    }
}

void clipCursorToRect(const QRect &rect)
{
    platform::CursorConfinement::instance().confine(rect);
}

bool isKeyDown(int virtualKey)
{
    return platform::KeyState::instance().isDown(virtualKey);
}

namespace {

std::function<int()> &modifiersProvider()
{
    // Created on first use, so it is ready whenever the first caller comes; it starts empty, which
    // selects the application's keys.
    static std::function<int()> provider;
    return provider;
}

} // namespace

int currentKeyboardModifiers()
{
    if (modifiersProvider())
        return modifiersProvider()();
    return static_cast<int>(QGuiApplication::keyboardModifiers());
}

void setKeyboardModifiersProvider(std::function<int()> provider)
{
    modifiersProvider() = std::move(provider);
}

int keyStep(int key)
{
    switch (key) {
    case Qt::Key_Right:
    case Qt::Key_Down:
    case Qt::Key_PageDown:
        return 1;
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_PageUp:
        return -1;
    default:
        return 0;
    }
}

QRect fromNativeRect(const QRect &native, const QPoint &origin, qreal ratio)
{
    // Rounding makes this no exact inverse for device pixels: at ratio 1.5 and origin 0, edge 1
    // becomes 1 here, but goes back as 2.
    return scaledRect(native, origin, 1.0 / ratio);
}

QRect toNativeRect(const QRect &rect, const QPoint &origin, qreal ratio)
{
    return scaledRect(rect, origin, ratio);
}

QRect fromNativeRect(const QRect &native)
{
    const QList<QScreen *> screens = QGuiApplication::screens();
    for (const QScreen *screen : screens) {
        // The rect is still in device pixels, so it must be compared with the screen's
        // device-pixel geometry, not with Qt's.
        if (nativeGeometry(screen).contains(native.topLeft()))
            return fromNativeRect(native, screen->geometry().topLeft(), screen->devicePixelRatio());
    }
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        return fromNativeRect(native, screen->geometry().topLeft(), screen->devicePixelRatio());
    return native;
}

QRect toNativeRect(const QRect &rect)
{
    const QScreen *screen = screenOf(rect);
    return screen ? toNativeRect(rect, screen->geometry().topLeft(), screen->devicePixelRatio()) : rect;
}

void drawScreenPart(QPainter &painter, const QRect &target, const QPixmap &screen, const QRect &global)
{
    // Source in the picture's pixels, target in the painter's coordinates:
    // neither side's device-pixel ratio enters.
    painter.drawPixmap(QRectF(target), screen, QRectF(toNativeRect(global)));
}

QPixmap screenPart(const QPixmap &screen, const QRect &global)
{
    const QRect native = toNativeRect(global);
    QPixmap part;
    // A part wholly inside the picture is copied directly. Otherwise the new pixmap has undefined
    // contents and must be filled before the overlap is painted, or the uncovered area would show
    // garbage.
    if (QRect(QPoint(0, 0), screen.size()).contains(native)) {
        part = screen.copy(native);
    } else {
        part = QPixmap(native.size());
        part.fill(Qt::transparent);
        QPainter painter(&part);
        painter.drawPixmap(QRectF(QPointF(0, 0), QSizeF(native.size())), screen, QRectF(native));
    }
    const QScreen *on = screenOf(global);
    // Set last, after the painter's block has ended, so that the drawing above counts plain
    // pixels. At ratio 2, a 100 x 50 rectangle gives 200 x 100 pixels that again show as 100 x 50.
    part.setDevicePixelRatio(on ? on->devicePixelRatio() : 1.0);
    return part;
}

std::vector<QRect> fromNativeRectOnScreens(const QRect &native)
{
    std::vector<QRect> pieces;
    std::vector<const QScreen *> met;
    for (const QScreen *screen : QGuiApplication::screens()) {
        if (nativeGeometry(screen).intersects(native))
            met.push_back(screen);
    }
    if (met.size() < 2) {
        pieces.push_back(fromNativeRect(native));
        return pieces;
    }
    for (const QScreen *screen : met) {
        // Each part scales by its own screen's ratio. With a boundary at device column 1920, ratio
        // 1 on its left and 2 on its right, a window from 1820 to 2020 yields pieces 100 and 50
        // wide.
        const QRect piece = fromNativeRect(native.intersected(nativeGeometry(screen)),
                                           screen->geometry().topLeft(), screen->devicePixelRatio());
        // A thin strip can round away: one device pixel at a screen's left edge is 0 wide at ratio
        // 3.
        if (!piece.isEmpty())
            pieces.push_back(piece);
    }
    return pieces;
}

namespace {

// The window's rectangle as the window system has it, in device pixels;
// false for a hidden or empty window and one with a negative coordinate.
bool nativeWindowRect(platform::WindowHandle window, QRect &rect)
{
    platform::NativeWindowRect native;
    if (!platform::windowRectProvider()->windowRect(window, native) || !native.visible)
        return false;
    if (native.left < 0 || native.top < 0 || native.right < 0 || native.bottom < 0)
        return false;
    if (native.right <= native.left || native.bottom <= native.top)
        return false;
    rect = QRect(native.left, native.top, native.right - native.left, native.bottom - native.top);
    return true;
}

} // namespace

QRect windowRectOf(platform::WindowHandle window)
{
    const QRect nothing(0, 0, 1, 1);
    QRect native;
    if (!nativeWindowRect(window, native))
        return nothing;
    // The window system's rectangle turned into the program's coordinates
    // here, where it enters, and nowhere else.
    const QRect rect = fromNativeRect(native);
    return rect.isEmpty() ? nothing : rect;
}

std::vector<QRect> windowRectsOf(platform::WindowHandle window)
{
    QRect native;
    std::vector<QRect> rects;
    if (nativeWindowRect(window, native))
        rects = fromNativeRectOnScreens(native);
    // The single-screen path of fromNativeRectOnScreens does not drop empty rectangles, so they
    // are removed here. The placeholder then keeps the list from ever being empty.
    rects.erase(std::remove_if(rects.begin(), rects.end(), [](const QRect &rect) { return rect.isEmpty(); }),
                rects.end());
    if (rects.empty())
        rects.emplace_back(0, 0, 1, 1);
    return rects;
}

void collectChildWindowRects(platform::WindowHandle window, std::vector<QRect> &rects, int depth,
                             int maxDepth)
{
    // Tested before the children are listed: starting at depth 0 with maxDepth 5, windows at
    // depths 0 to 4 are added and those below are not visited.
    if (depth >= maxDepth)
        return;
    for (platform::WindowHandle child : platform::windowRectProvider()->children(window)) {
        collectChildWindowRects(child, rects, depth + 1, maxDepth);
        // A hidden child still adds its placeholder, and its own children have been walked all the
        // same.
        const std::vector<QRect> pieces = windowRectsOf(child);
        rects.insert(rects.end(), pieces.begin(), pieces.end());
    }
}

std::vector<QRect> collectWindowRects(const std::vector<QRect> &rects)
{
    std::vector<QRect> result = rects;
    const platform::WindowHandle desktop = platform::windowRectProvider()->desktopWindow();
    // A handle of 0 means there is no desktop to walk, and the result is just the caller's
    // rectangles. The desktop's own rectangle is not added.
    if (desktop != 0)
        collectChildWindowRects(desktop, result, 0, kWindowTreeDepth);
    return result;
}

} // namespace utils
