#pragma once

#include <QRect>

#include "canvas/CanvasApplication.h"

class QMouseEvent;
class QWidget;

namespace app {

// The application object: watches every mouse and key press of the process.
// A left press is announced (the login dialog stops its countdown),
// Ctrl+Alt+Q starts a screenshot for sharing, Ctrl+` puts the active window
// away, Esc ends a screenshot, and keys that land on a bubble notice go to
// the visible keyed web pop-up or to the main window. It also relays the
// screenshot overlay's result. All of it runs inside the entry of the
// event it watches. The tray icon's window is never blocked by a modal box.
class MyApp : public canvas::CanvasApplication
{
    Q_OBJECT

public:
    MyApp(int &argc, char **argv);

    // What delivering a key press does.
    enum class KeyAction {
        Deliver, // as it came
        Share, // screenshot for sharing; swallowed
        PutAway, // the active window hides or minimises; swallowed
        Escape, // screenshot ended, then delivered
        Reroute // off a bubble notice to a web pop-up or the main window
    };
    static KeyAction keyAction(int key, Qt::KeyboardModifiers modifiers, bool onBubble);
    // Whether an object is the tray icon's own window.
    static bool isTrayIconWindow(const QObject *object);

    // The main window, the receiver of rerouted keys.
    static void setMainWidget(QWidget *widget);
    static QWidget *mainWidget();

protected:
    bool deliver(QObject *receiver, QEvent *event) override;

signals:
    void sigMousePress(QMouseEvent *event, bool &handled);
    void sigVis(bool visible);
    void sigShare(bool share);
    void sigComplete(bool accepted, const QRect &rect);
};

} // namespace app
