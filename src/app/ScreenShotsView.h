#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <QPixmap>
#include <QPointer>
#include <QRect>

#include "canvas/WidgetCanvas.h"
#include "platform/WindowRectProvider.h"

namespace canvas {
namespace components {
class MarqueeView;
}
} // namespace canvas

namespace app {

// The full-screen screenshot overlay: freezes the desktop, shows it lightened
// behind the selection canvas, offers the page's and the desktop windows'
// rectangles as snap targets and passes the canvas's result on. Shown and
// hidden through slotVis; while shown it keeps mouse moves from the
// program's other widgets. Any hide ends the capture (Esc, a close by the
// window manager, Ctrl+` putting it away, a minimise): a capture whose
// canvas gave no result reports a cancel, once. The end takes the overlay
// off the screen and out of the task bar (a minimised one too), and the
// canvas's results count only while a capture runs. It covers the screen
// its owner places it on; each other screen gets an overlay of its own for
// the capture's time, painting at that screen's ratio (one window across
// screens of different ratios would be scaled by one of them), which this
// one leads: their results, Esc and hides end the capture here. A closed
// overlay holds none of the screen-sized pictures a capture makes.
class ScreenShotsView : public canvas::WidgetCanvas
{
    Q_OBJECT

public:
    static constexpr double kDesktopOpacity = 0.618;
    // Takes the picture of the desktop window, in its device pixels; tests
    // replace it.
    using DesktopGrabber = std::function<QPixmap(platform::WindowHandle desktop)>;
    static void setDesktopGrabber(DesktopGrabber grabber);

    explicit ScreenShotsView(QWidget *parent = nullptr);
    ~ScreenShotsView() override;

    std::shared_ptr<canvas::components::MarqueeView> marquee() const { return m_marquee; }
    std::shared_ptr<QPixmap> desktopPixmap() const { return m_desktop; }
    // The overlays on the other screens while a capture runs.
    std::vector<ScreenShotsView *> otherScreens() const;

    void relayout() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

protected:
    // Closed by the window manager (Alt+F4): the capture ends as on Esc and
    // the overlay stays, hidden, for the next one.
    void closeEvent(QCloseEvent *event) override;
    void hideEvent(QHideEvent *event) override;

signals:
    void sigComplete(bool accepted, const QRect &rect);

public slots:
    void slotVis(bool visible);

private:
    // An overlay for another screen, sharing the lead's frozen desktop.
    ScreenShotsView(QWidget *parent, ScreenShotsView *lead);
    void endCapture();
    // Withdrawn after a minimise: its native window is replaced by a normal one.
    void renewMinimisedWindow();
    // Places an overlay on every screen beside this one's.
    void coverScreens();
    void releaseOtherScreens();
    void releaseBuffers();

    // Set on an overlay of another screen.
    ScreenShotsView *const m_lead = nullptr;
    std::vector<QPointer<ScreenShotsView>> m_others;
    std::shared_ptr<QPixmap> m_desktop;
    std::shared_ptr<canvas::components::MarqueeView> m_marquee;
    // A capture runs: shown by slotVis and not hidden since.
    bool m_capturing = false;
    // The canvas has reported this capture's end.
    bool m_reported = false;
};

} // namespace app
