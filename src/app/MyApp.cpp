#include "app/MyApp.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QWidget>

#include "canvas/popview/BubbleView.h"
#include "canvas/ScreenshotMode.h"
#include "canvas/popview/WebView.h"

namespace app {

namespace {

QPointer<QWidget> g_mainWidget;

} // namespace

MyApp::MyApp(int &argc, char **argv)
    : canvas::CanvasApplication(argc, argv)
{
}

void MyApp::setMainWidget(QWidget *widget)
{
    g_mainWidget = widget;
}

QWidget *MyApp::mainWidget()
{
    return g_mainWidget;
}

bool MyApp::isTrayIconWindow(const QObject *object)
{
    // Qt's own window of a QSystemTrayIcon on X11 (XEmbed), which it keeps
    // to itself.
    return object->isWidgetType() && static_cast<const QWidget *>(object)->isWindow()
        && (object->inherits("QSystemTrayIconSys")
            || object->objectName() == QLatin1String("QSystemTrayIconSys"));
}

MyApp::KeyAction MyApp::keyAction(int key, Qt::KeyboardModifiers modifiers, bool onBubble)
{
    const Qt::KeyboardModifiers chord = modifiers & ~Qt::KeypadModifier;
    if (key == Qt::Key_Q)
        return chord == (Qt::ControlModifier | Qt::AltModifier) ? KeyAction::Share : KeyAction::Deliver;
    if (key == Qt::Key_QuoteLeft)
        return chord == Qt::ControlModifier ? KeyAction::PutAway : KeyAction::Deliver;
    if (key == Qt::Key_Escape)
        return KeyAction::Escape;
    return onBubble ? KeyAction::Reroute : KeyAction::Deliver;
}

bool MyApp::deliver(QObject *receiver, QEvent *event)
{
    // The tray icon brings the main window back whatever box is up: a box
    // run modally (exec) would block the icon's window like any other, and
    // the main window, put away in the tray, could not come back until the
    // box was answered, nor show it. A group leader is blocked only by the
    // modal windows it owns; the icon owns none.
    if (event->type() == QEvent::Polish && isTrayIconWindow(receiver))
        static_cast<QWidget *>(receiver)->setAttribute(Qt::WA_GroupLeader);
    if (event->type() == QEvent::MouseButtonPress) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->buttons() & Qt::LeftButton) {
            bool handled = false;
            emit sigMousePress(mouse, handled);
        }
        return CanvasApplication::deliver(receiver, event);
    }
    if (event->type() != QEvent::KeyPress)
        return CanvasApplication::deliver(receiver, event);

    auto *key = static_cast<QKeyEvent *>(event);
    switch (keyAction(key->key(), key->modifiers(), qobject_cast<canvas::popview::BubbleView *>(receiver))) {
    case KeyAction::Share:
        canvas::setScreenshotMode(true);
        emit sigShare(true);
        return true;
    case KeyAction::PutAway:
        // Without a tray icon a hidden window could never come back: it is
        // minimised there instead.
        if (QWidget *active = activeWindow()) {
            if (QSystemTrayIcon::isSystemTrayAvailable())
                active->hide();
            else
                active->showMinimized();
        }
        return true;
    case KeyAction::Escape:
        canvas::setScreenshotMode(false);
        emit sigVis(false);
        break;
    case KeyAction::Reroute:
        if (canvas::popview::WebView *web = canvas::popview::WebView::focusVisible())
            return deliverTo(web, event);
        if (g_mainWidget)
            return deliverTo(g_mainWidget, event);
        break;
    case KeyAction::Deliver:
        break;
    }
    return CanvasApplication::deliver(receiver, event);
}

} // namespace app
