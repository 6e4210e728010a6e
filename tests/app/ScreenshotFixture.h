#pragma once

#include <cstdlib>
#include <memory>
#include <ostream>

#include <QColor>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QWidget>
#include <QWindow>
#include <QtMath>

#include "app/ScreenShotsView.h"
#include "support/SignalWaiter.h"
#include "ui/manager/UserContext.h"

// Geometry in a failure's message.
inline void PrintTo(const QPoint &p, std::ostream *out)
{
    *out << "(" << p.x() << "," << p.y() << ")";
}
inline void PrintTo(const QSize &s, std::ostream *out)
{
    *out << s.width() << "x" << s.height();
}
inline void PrintTo(const QRect &r, std::ostream *out)
{
    *out << "(" << r.x() << "," << r.y() << " " << r.width() << "x" << r.height() << ")";
}

// What the screenshot overlay's desktop tests share: the colour a window
// shows under the overlay, a window whose every device pixel tells where it
// lies, and a user whose data folder takes the saved pictures.
namespace kxtest {

// A colour as the overlay shows it over its frozen screen.
inline QColor lightened(const QColor &c)
{
    auto blend = [](int v) { return static_cast<int>(0.618 * v + 0.382 * 255 + 0.5); };
    return QColor(blend(c.red()), blend(c.green()), blend(c.blue()));
}

inline bool near(const QColor &a, const QColor &b, int tolerance = 2)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

// Every device pixel of its own colour inside a solid frame: a picture off
// by a pixel, or scaled, shows.
class Pattern : public QWidget
{
public:
    static constexpr int kFrame = 4;
    static inline const QColor kFrameColour {20, 240, 30};

    Pattern()
        : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint)
    {
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const qreal ratio = devicePixelRatioF();
        QImage image(QSize(qCeil(width() * ratio), qCeil(height() * ratio)), QImage::Format_RGB32);
        for (int y = 0; y < image.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x)
                line[x] = qRgb((x * 7 + y * 3) & 255, (y * 13 + x) & 255, ((x ^ y) * 5) & 255);
        }
        image.setDevicePixelRatio(ratio);
        QPainter painter(this);
        painter.fillRect(rect(), kFrameColour);
        painter.drawImage(QRect(kFrame, kFrame, width() - 2 * kFrame, height() - 2 * kFrame), image,
                          QRectF(QPointF(kFrame, kFrame) * ratio,
                                 QSizeF(width() - 2 * kFrame, height() - 2 * kFrame) * ratio));
    }
};

// Waits until the window has the keyboard focus, so that the keys the X
// server is given next go to it. Qt takes a window for active while the
// window it is transient for (the overlay's parent) has the focus, so
// QTest::qWaitForWindowActive would pass before the window manager has
// focused the overlay.
inline bool waitForKeyFocus(QWidget *window)
{
    return waitUntil([window] {
        return window->windowHandle() && QGuiApplication::focusWindow() == window->windowHandle();
    });
}

// The overlay over the primary screen's available area, wired to the
// application object as main wires it, the share key asking for it as the
// shown quote page answers it; none without the program's application object.
std::unique_ptr<app::ScreenShotsView> wiredOverlay(QWidget *owner);

// The skin loaded from the build's runtime tree and a user of a data folder
// of its own, whose screenshot folder exists, as the path manager's user.
class ScreenshotUser
{
public:
    ScreenshotUser();
    ~ScreenshotUser();
    ScreenshotUser(const ScreenshotUser &) = delete;
    ScreenshotUser &operator=(const ScreenshotUser &) = delete;

    bool isValid() const { return m_valid; }

private:
    QTemporaryDir m_dataDir;
    std::unique_ptr<ui::manager::UserContext> m_user;
    bool m_valid = false;
};

} // namespace kxtest
