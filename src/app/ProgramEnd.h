#pragma once

#include <memory>

#include <QObject>
#include <QPointer>

namespace platform {
class UnixSignalNotifier;
}

namespace app {

class MainWidget;

// The one place that decides when kxterminal ends, and what happens then.
//
// Three things end it: its user (the main window closed from its title bar,
// by the window manager or the desktop; the main window takes that way
// itself), a signal (SIGTERM: a desktop's shutdown, the updater; SIGINT:
// Ctrl-C in its terminal; SIGHUP: the terminal gone) and the desktop
// session's end. Nothing else does: a window closed, the last one shown
// included (the main window put away in the tray), leaves the program
// running, so Qt's quit on the last window closed is off and the session's
// end is the only quit event the application gets.
//
// What follows: before the main window exists (the login dialog and the
// boxes over it) every event loop ends and the start-up ends with 0: the
// user has changed nothing yet. Once it exists, the main window's close:
// the saving notice, the save, then the end of the event loop with 0; what
// could not be saved is asked about when its user closed it, and goes to the
// log and standard error where nobody can answer (a signal, the session's
// end). From the end's first step no new window comes up but its own
// (canvas::WindowGate).
class ProgramEnd : public QObject
{
public:
    enum class Cause { User, Signal, Session };

    // Takes the application's quit events from now on; the application
    // object must exist.
    ProgramEnd();
    ~ProgramEnd() override;
    ProgramEnd(const ProgramEnd &) = delete;
    ProgramEnd &operator=(const ProgramEnd &) = delete;

    // SIGTERM, SIGINT and SIGHUP end the program from now on; one that was
    // ignored when the program started (nohup, a script's background job)
    // stays ignored.
    void watchSignals();
    // The main window, whose close the end takes from now on; nullptr
    // before it goes.
    void setMainWidget(MainWidget *main);
    // Whether an end came before the main window existed.
    bool endedEarly() const { return m_endedEarly; }

    void request(Cause cause);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::unique_ptr<platform::UnixSignalNotifier> m_signals;
    QPointer<MainWidget> m_main;
    bool m_endedEarly = false;
};

} // namespace app
