#include "canvas/WindowScreens.h"

#include <cmath>

#include <QScreen>

namespace canvas {

namespace {

QPoint floorPoint(const QPointF &point)
{
    return QPoint(static_cast<int>(std::floor(point.x())), static_cast<int>(std::floor(point.y())));
}

} // namespace

QPointF toDevicePixels(const QPointF &point, const ScreenPlace &screen)
{
    const QPointF origin = screen.geometry.topLeft();
    return origin + (point - origin) * screen.ratio;
}

QPointF fromDevicePixels(const QPointF &point, const ScreenPlace &screen)
{
    const QPointF origin = screen.geometry.topLeft();
    return origin + (point - origin) / screen.ratio;
}

QPointF pointerToDevicePixels(const QPointF &pointer, const std::vector<ScreenPlace> &screens, int fallback)
{
    for (const ScreenPlace &screen : screens) {
        if (QRectF(screen.geometry).contains(pointer))
            return toDevicePixels(pointer, screen);
    }
    if (fallback < 0 || fallback >= static_cast<int>(screens.size()))
        return pointer;
    return toDevicePixels(pointer, screens[static_cast<std::size_t>(fallback)]);
}

int screenTaking(const QRect &rect, const std::vector<ScreenPlace> &screens, int current)
{
    const QPoint centre = rect.center();
    if (screens[static_cast<std::size_t>(current)].geometry.contains(centre))
        return current;
    int fallback = current;
    for (std::size_t i = 0; i < screens.size(); ++i) {
        if (screens[i].geometry.contains(centre))
            return static_cast<int>(i);
        if (screens[i].geometry.intersects(rect))
            fallback = static_cast<int>(i);
    }
    return fallback;
}

QPoint windowStep(const std::vector<ScreenPlace> &screens, int current, const QRect &window,
                  const QPoint &hostOrigin, const QPoint &grip, const QPointF &pointer)
{
    if (current < 0 || current >= static_cast<int>(screens.size()))
        return floorPoint(pointer) - grip - hostOrigin;
    const auto stepOn = [&](int screen) {
        return floorPoint(fromDevicePixels(pointer, screens[static_cast<std::size_t>(screen)])) - grip - hostOrigin;
    };
    if (screenTaking(window.translated(stepOn(current)), screens, current) == current)
        return stepOn(current);
    for (int screen = 0; screen < static_cast<int>(screens.size()); ++screen) {
        if (screen != current && screenTaking(window.translated(stepOn(screen)), screens, current) == screen)
            return stepOn(screen);
    }
    const QPoint step = stepOn(current);
    const QPoint centre = window.translated(step).center();
    const QRect own = screens[static_cast<std::size_t>(current)].geometry;
    const QPoint kept(qBound(own.left(), centre.x(), own.right()), qBound(own.top(), centre.y(), own.bottom()));
    return step + kept - centre;
}

std::vector<ScreenPlace> screenPlaces(const QScreen &screen, int &current)
{
    std::vector<ScreenPlace> places;
    current = -1;
    for (const QScreen *sibling : screen.virtualSiblings()) {
        if (sibling == &screen)
            current = static_cast<int>(places.size());
        places.push_back(ScreenPlace {sibling->geometry(), sibling->devicePixelRatio()});
    }
    if (current < 0) {
        current = static_cast<int>(places.size());
        places.push_back(ScreenPlace {screen.geometry(), screen.devicePixelRatio()});
    }
    return places;
}

} // namespace canvas
