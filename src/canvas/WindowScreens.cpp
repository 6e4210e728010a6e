/*
 * Moves windows between screens of different device-pixel ratios and keeps their logical size
 * there. For a drag, pointerToDevicePixels puts the pointer into the shared device-pixel space;
 * windowStep maps it back for each candidate screen and asks screenTaking whether the window would
 * really end up there. screenPlaces supplies the screen list and the index they work on.
 * Separately, keepSizeAcrossScreens gives a window an event filter that notes its last resize and
 * sets the size back after a change of ratio.
 */
#include "canvas/WindowScreens.h"

#include <cmath>

#include <QEvent>
#include <QPointer>
#include <QResizeEvent>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace canvas {

QPoint floorPoint(const QPointF &point)
{
    // A plain cast would round towards zero: -0.5 must give pixel -1, not 0.
    return QPoint(static_cast<int>(std::floor(point.x())), static_cast<int>(std::floor(point.y())));
}

namespace {

// Watches its window's screen from its first show, when the window system's
// window exists.
class ScreenSizeKeeper : public QObject
{
public:
    explicit ScreenSizeKeeper(QWidget &window)
        : QObject(&window)
        , m_window(&window)
    {
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_window)
            return false;
        if (event->type() == QEvent::Resize) {
            m_sizeBefore = static_cast<QResizeEvent *>(event)->oldSize();
        } else if (event->type() == QEvent::Show && !m_watching && m_window->windowHandle()) {
            // Set once, so that hiding and showing the window again does not connect a second
            // time.
            m_watching = true;
            const QScreen *screen = m_window->windowHandle()->screen();
            m_ratio = screen ? screen->devicePixelRatio() : 1.0;
            connect(m_window->windowHandle(), &QWindow::screenChanged, this,
                    &ScreenSizeKeeper::screenChanged);
        }
        return false;
    }

private:
    void screenChanged(QScreen *screen)
    {
        const qreal before = m_ratio;
        m_ratio = screen ? screen->devicePixelRatio() : 1.0;
        if (!screen || qFuzzyCompare(before, m_ratio))
            return;
        // Where Qt kept the device pixels, the size it had before is the one
        // the last resize left (Qt may tell the screen before or after it).
        QSize kept = m_window->size();
        // Going from ratio 1 to 2, an 800x600 window whose device pixels were kept is now 400x300;
        // 400 * 2 matches 800 * 1, so 800x600 is restored. Without a match the current size is the
        // one to keep. One pixel of slack covers rounding.
        const QSize device = m_sizeBefore * before;
        if (m_sizeBefore.isValid() && qAbs(kept.width() * m_ratio - device.width()) <= 1
            && qAbs(kept.height() * m_ratio - device.height()) <= 1)
            kept = m_sizeBefore;
        QPointer<QWidget> window = m_window;
        // Put off until the event loop runs again, so that the resize follows the handling of this
        // change; the window's state is checked then, not now.
        QTimer::singleShot(0, this, [window, kept] {
            if (!window || !window->isVisible()
                || (window->windowState()
                    & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized)))
                return;
            if (window->size() != kept)
                window->resize(kept);
        });
    }

    QWidget *m_window;
    bool m_watching = false;
    qreal m_ratio = 1.0;
    QSize m_sizeBefore;
};

} // namespace

QPointF toDevicePixels(const QPointF &point, const ScreenPlace &screen)
{
    const QPointF origin = screen.geometry.topLeft();
    // With a screen at x 1920 and ratio 2, point x 2020 gives 1920 + 100 * 2 = 2120.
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
        // No return here: a later screen may still hold the centre, which counts for more.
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
        return floorPoint(fromDevicePixels(pointer, screens[static_cast<std::size_t>(screen)])) - grip
            - hostOrigin;
    };
    if (screenTaking(window.translated(stepOn(current)), screens, current) == current)
        return stepOn(current);
    for (int screen = 0; screen < static_cast<int>(screens.size()); ++screen) {
        // The step is worked out with this screen's ratio, so it holds only if the window, moved
        // by it, is taken by this same screen.
        if (screen != current && screenTaking(window.translated(stepOn(screen)), screens, current) == screen)
            return stepOn(screen);
    }
    const QPoint step = stepOn(current);
    const QPoint centre = window.translated(step).center();
    const QRect own = screens[static_cast<std::size_t>(current)].geometry;
    // If own ends at x 1919 and the centre would land at 1950, kept is 1919 and the step shrinks
    // by 31.
    const QPoint kept(qBound(own.left(), centre.x(), own.right()),
                      qBound(own.top(), centre.y(), own.bottom()));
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
        // The siblings did not include the screen, so it is added; current is a valid index on
        // return either way.
        current = static_cast<int>(places.size());
        places.push_back(ScreenPlace {screen.geometry(), screen.devicePixelRatio()});
    }
    return places;
}

void keepSizeAcrossScreens(QWidget &window)
{
    // The window owns the keeper as its parent. Call this before the first show, as watching
    // starts at a Show event; each call adds another keeper.
    new ScreenSizeKeeper(window);
}

} // namespace canvas
