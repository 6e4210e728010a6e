#include "app/ScreenShotsView.h"

#include <QApplication>
#include <QBackingStore>
#include <QEvent>
#include <QGuiApplication>
#include <QMetaObject>
#include <QPainter>
#include <QScreen>
#include <QWindow>

#include "app/MainWidget.h"
#include "canvas/BufferPixmap.h"
#include "canvas/GlobalCanvasView.h"
#include "canvas/ReleasedCanvases.h"
#include "canvas/ScreenshotMode.h"
#include "canvas/WindowGate.h"
#include "canvas/components/MarqueeView.h"
#include "kxlib/KxLogger.h"
#include "ui/manager/WindowUtils.h"

namespace app {

namespace {

constexpr int kCanvasFont = 15;

QPixmap grabFromScreen(platform::WindowHandle desktop)
{
    QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->grabWindow(static_cast<WId>(desktop), 0, 0, -1, -1) : QPixmap();
}

ScreenShotsView::DesktopGrabber &installedGrabber()
{
    static ScreenShotsView::DesktopGrabber grabber;
    return grabber;
}

} // namespace

void ScreenShotsView::setDesktopGrabber(DesktopGrabber grabber)
{
    installedGrabber() = std::move(grabber);
}

ScreenShotsView::ScreenShotsView(QWidget *parent)
    : ScreenShotsView(parent, nullptr)
{
}

ScreenShotsView::ScreenShotsView(QWidget *parent, ScreenShotsView *lead)
    : WidgetCanvas(
        parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint)
    , m_lead(lead)
    , m_desktop(lead ? lead->m_desktop : std::make_shared<QPixmap>())
    , m_marquee(std::make_shared<canvas::components::MarqueeView>())
{
    setMouseTracking(true);
    // The keys stay with the lead, shown after it. A window the manager does
    // not focus it puts below the focused one, which is the program's own
    // window when that is on this screen: above every window instead.
    if (lead) {
        setAttribute(Qt::WA_ShowWithoutActivating);
        setWindowFlag(Qt::WindowStaysOnTopHint);
    }
    m_marquee->setFontId(kCanvasFont);
    canvas()->setContent(m_marquee);
    m_marquee->setHostWidget(this);
    m_marquee->layout();
    m_marquee->setScreenPixmap(m_desktop);
    ScreenShotsView *const leader = lead ? lead : this;
    connect(m_marquee.get(), &canvas::components::MarqueeView::sigVis, leader, &ScreenShotsView::slotVis);
    connect(m_marquee.get(), &canvas::components::MarqueeView::sigComplete, leader,
            [leader](bool accepted, const QRect &rect) {
                // Only a running capture has someone waiting for its result:
                // an overlay brought back after its end must not overwrite
                // what the asking view holds by now.
                if (!leader->m_capturing || leader->m_reported)
                    return;
                leader->m_reported = true;
                emit leader->sigComplete(accepted, rect);
            });
}

ScreenShotsView::~ScreenShotsView()
{
    qApp->removeEventFilter(this);
    for (const QPointer<ScreenShotsView> &other : m_others)
        delete other.data();
}

std::vector<ScreenShotsView *> ScreenShotsView::otherScreens() const
{
    std::vector<ScreenShotsView *> out;
    for (const QPointer<ScreenShotsView> &other : m_others) {
        if (other)
            out.push_back(other.data());
    }
    return out;
}

void ScreenShotsView::slotVis(bool visible)
{
    if (!visible) {
        hide();
        // Screenshot mode goes off even when no capture ran.
        endCapture();
        return;
    }
    if (m_capturing)
        return;
    // The end is asking (WindowGate): no capture comes up over it; the
    // asking view must not wait.
    if (!canvas::WindowGate::mayShow(this)) {
        canvas::setScreenshotMode(false);
        emit sigComplete(false, QRect(0, 0, 1, 1));
        return;
    }
    const platform::WindowHandle desktop = platform::windowRectProvider()->desktopWindow();
    if (desktop == 0) {
        // Nothing to freeze (no X server to ask): the asking view must not wait.
        client2::kxlib::KxLogger::logStandardFile(client2::kxlib::LOG_WARN,
                                                  "Screenshot: no desktop window to capture");
        canvas::setScreenshotMode(false);
        emit sigComplete(false, QRect(0, 0, 1, 1));
        return;
    }
    std::vector<QRect> pageRects;
    if (auto *mainWidget = qobject_cast<MainWidget *>(parentWidget())) {
        if (mainWidget->host() && mainWidget->host()->canvas())
            mainWidget->host()->canvas()->collectRects(pageRects);
    }
    m_marquee->setWindowRects(utils::collectWindowRects(pageRects));
    *m_desktop = installedGrabber() ? installedGrabber()(desktop) : grabFromScreen(desktop);
    coverScreens();

    renewMinimisedWindow();

    m_reported = false;
    m_capturing = true;
    canvas()->setVisible(true);
    // Minimised and not yet withdrawn, it is still visible to Qt: it comes
    // back as it was put away.
    if (isMinimized())
        setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    // Asked for by the user's key or click: Esc must reach it at once.
    raise();
    activateWindow();
    qApp->installEventFilter(this);
    relayout();
}

void ScreenShotsView::renewMinimisedWindow()
{
    if (!isMinimized() || isVisible())
        return;
    // A window withdrawn while minimised keeps its iconic hints: shown again,
    // Qt maps it before it tells the window manager that it is a normal
    // window, and the manager may take it for minimised once more, which
    // ends the capture it was shown for, without the keys. A new native
    // window comes up as a normal one.
    destroy();
    setWindowState(windowState() & ~Qt::WindowMinimized);
    // The pop-ups keep their own windows, still transient for the old one.
    const QList<QWidget *> children = findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
    for (QWidget *child : children) {
        if (child->isWindow() && child->windowHandle())
            child->windowHandle()->setTransientParent(windowHandle());
    }
}

void ScreenShotsView::endCapture()
{
    if (m_lead) {
        // Closed or put away by itself: the capture ends on every screen.
        if (m_lead->m_capturing)
            m_lead->slotVis(false);
        releaseBuffers();
        return;
    }
    // Hidden from outside (Esc, the main window's close, the window
    // manager, Ctrl+`): the asking view learns that nothing comes.
    const bool cancelled = m_capturing && !m_reported;
    m_capturing = false;
    canvas::setScreenshotMode(false);
    m_marquee->clearResults();
    qApp->removeEventFilter(this);
    releaseOtherScreens();
    releaseBuffers();
    if (cancelled)
        emit sigComplete(false, QRect(0, 0, 1, 1));
    // Minimised, the window is still Qt's visible one and stays in the task
    // bar, where it could be brought back and used with nobody asking:
    // withdrawn instead, once the minimise has run its course.
    if (isVisible())
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (!m_capturing && isVisible()) {
                    hide();
                    renewMinimisedWindow();
                }
            },
            Qt::QueuedConnection);
}

void ScreenShotsView::coverScreens()
{
    // The desktop is every screen, each less its panels: this overlay
    // covers the one its owner placed it on, another overlay each other.
    const QScreen *own = QGuiApplication::screenAt(geometry().center());
    if (!own)
        own = QGuiApplication::primaryScreen();
    releaseOtherScreens();
    for (QScreen *screen : QGuiApplication::screens()) {
        if (screen == own)
            continue;
        auto *other = new ScreenShotsView(parentWidget(), this);
        other->setWindowTitle(windowTitle());
        other->setGeometry(screen->availableGeometry());
        other->createWinId();
        // Painted at its screen's ratio from the first paint on.
        if (other->windowHandle() && other->windowHandle()->screen() != screen)
            other->windowHandle()->setScreen(screen);
        other->m_marquee->setWindowRects(m_marquee->windowRects());
        if (!canvas::WindowGate::mayShow(other)) {
            delete other;
            continue;
        }
        other->canvas()->setVisible(true);
        other->show();
        other->relayout();
        m_others.emplace_back(other);
    }
}

void ScreenShotsView::releaseOtherScreens()
{
    std::vector<QPointer<ScreenShotsView>> others;
    others.swap(m_others);
    for (const QPointer<ScreenShotsView> &other : others) {
        if (!other)
            continue;
        other->hide();
        // Its own handlers may be running (Esc, its close).
        canvas::releaseLater(other);
    }
}

void ScreenShotsView::releaseBuffers()
{
    // The frozen screen and the pictures made from it are each the size of
    // the screen (33 MB at 3840x2160): the next capture makes them anew.
    *m_desktop = QPixmap();
    *backBuffer() = QPixmap();
    *getBackDC() = QPixmap();
    // The canvases drop their copies of those pixels while hidden.
    canvas()->setVisible(false);
    // So does the window system's picture of the window, which Qt keeps for
    // the next show and sizes again at that show's paint.
    if (!isVisible() && backingStore())
        backingStore()->resize(QSize(1, 1));
}

void ScreenShotsView::relayout()
{
    // At the screen's ratio, as every canvas buffer: the frozen screen keeps
    // its device pixels.
    const qreal ratio = canvas::paintRatio(this);
    *backBuffer() = canvas::newBufferPixmap(size(), true, ratio);
    *getBackDC() = canvas::newBufferPixmap(size(), false, ratio);
    QPixmap &background = *getBackDC();
    background.fill(QColor(255, 255, 255, 255));
    if (!m_desktop->isNull()) {
        // The overlay may cover less than the screen (the area beside a
        // panel): the part of the grab under it.
        QPainter painter(&background);
        painter.setOpacity(kDesktopOpacity);
        utils::drawScreenPart(painter, rect(), *m_desktop, QRect(mapToGlobal(QPoint(0, 0)), size()));
    }
    backBuffer()->fill(QColor(0, 0, 0, 0));
    {
        QPainter painter(backBuffer());
        painter.drawPixmap(QPoint(0, 0), background);
    }
    const std::shared_ptr<canvas::GlobalCanvasView> root = canvas();
    root->applyScale();
    root->setGeometry(rect());
    root->update();
}

void ScreenShotsView::closeEvent(QCloseEvent *event)
{
    slotVis(false);
    WidgetCanvas::closeEvent(event);
}

void ScreenShotsView::hideEvent(QHideEvent *event)
{
    WidgetCanvas::hideEvent(event);
    endCapture();
}

bool ScreenShotsView::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::MouseMove || watched == this)
        return false;
    // Only widgets: a window's own event reaches its widget afterwards.
    auto *widget = qobject_cast<QWidget *>(watched);
    if (!widget || !isVisible())
        return false;
    if (!m_marquee->isForeignWidget(widget))
        return false;
    for (const QPointer<ScreenShotsView> &other : m_others) {
        if (other && !other->m_marquee->isForeignWidget(widget))
            return false;
    }
    return true;
}

} // namespace app
