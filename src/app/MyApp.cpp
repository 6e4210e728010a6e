#include "app/MyApp.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QWidget>

#include "app/BubbleView.h"
#include "canvas/ScreenshotMode.h"
#include "canvas/popview/WebView.h"

namespace app {

namespace {

QPointer<QWidget> g_mainWidget;

} // namespace

MyApp::MyApp(int &argc, char **argv)
    : QApplication(argc, argv)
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

bool MyApp::notify(QObject *receiver, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->buttons() & Qt::LeftButton) {
            bool handled = false;
            emit sigMousePress(mouse, handled);
        }
        return QApplication::notify(receiver, event);
    }
    if (event->type() != QEvent::KeyPress)
        return QApplication::notify(receiver, event);

    auto *key = static_cast<QKeyEvent *>(event);
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    if (key->key() == Qt::Key_Q) {
        if (modifiers == (Qt::ControlModifier | Qt::AltModifier)) {
            canvas::setScreenshotMode(true);
            emit sigShare(true);
            return true;
        }
        return QApplication::notify(receiver, event);
    }
    if (key->key() == Qt::Key_QuoteLeft) {
        if (modifiers == Qt::ControlModifier) {
            // Without a tray icon a hidden window could never come back:
            // it is minimised there instead.
            if (QWidget *active = activeWindow()) {
                if (QSystemTrayIcon::isSystemTrayAvailable())
                    active->hide();
                else
                    active->showMinimized();
            }
            return true;
        }
        return QApplication::notify(receiver, event);
    }
    if (key->key() == Qt::Key_Escape) {
        canvas::setScreenshotMode(false);
        emit sigVis(false);
        return QApplication::notify(receiver, event);
    }
    if (qobject_cast<canvas::popview::BubbleView *>(receiver)) {
        if (canvas::popview::WebView *web = canvas::popview::WebView::focusVisible())
            return QApplication::notify(web, event);
        if (g_mainWidget)
            return QApplication::notify(g_mainWidget, event);
    }
    return QApplication::notify(receiver, event);
}

} // namespace app
