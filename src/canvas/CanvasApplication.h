#pragma once

#include <QApplication>

namespace canvas {

// The application object of a program whose windows host canvas trees:
// every event it delivers on the GUI thread is one entry into the code it
// reaches (see HandlerScope), so that nothing a handler runs in is freed
// under it, whichever way the call came.
class CanvasApplication : public QApplication
{
    Q_OBJECT

public:
    CanvasApplication(int &argc, char **argv);
    // What is still parked goes before the application object does.
    ~CanvasApplication() override;

    bool notify(QObject *receiver, QEvent *event) final;

protected:
    // What delivering an event does inside its entry; Qt's own delivery
    // unless a program adds to it.
    virtual bool deliver(QObject *receiver, QEvent *event);
    // Hands an event to another receiver, as an entry into it.
    bool deliverTo(QObject *receiver, QEvent *event);
};

} // namespace canvas
