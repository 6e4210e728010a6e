#include "app/ProgramEnd.h"

#include <csignal>

#include <QApplication>
#include <QEvent>

#include "app/MainWidget.h"
#include "platform/UnixSignalNotifier.h"

namespace app {

ProgramEnd::ProgramEnd()
{
    // A window closed is never the end: the last one shown may close while
    // the main window waits in the tray (a box answered, a bubble gone by
    // itself, the login dialog a box opened).
    QApplication::setQuitOnLastWindowClosed(false);
    qApp->installEventFilter(this);
}

ProgramEnd::~ProgramEnd()
{
    if (qApp)
        qApp->removeEventFilter(this);
}

void ProgramEnd::watchSignals()
{
    m_signals = std::make_unique<platform::UnixSignalNotifier>(std::vector<int> {SIGTERM, SIGINT, SIGHUP});
    connect(m_signals.get(), &platform::UnixSignalNotifier::activated, this,
            [this](int) { request(Cause::Signal); });
}

void ProgramEnd::setMainWidget(MainWidget *main)
{
    m_main = main;
}

void ProgramEnd::request(Cause cause)
{
    if (!m_main) {
        // Nothing to save yet: every event loop ends, the login dialog's
        // and its boxes' included.
        m_endedEarly = true;
        QCoreApplication::exit(0);
        return;
    }
    // Once the end runs, a further request changes nothing, but for a box
    // asking about what could not be saved, which a signal or the
    // session's end answers with the end: nobody may be there to answer it
    // (the updater kills the program a few seconds after its SIGTERM).
    if (cause == Cause::User)
        m_main->slotWindowsChange(3, nullptr);
    else
        m_main->slotEndUnanswered();
}

bool ProgramEnd::eventFilter(QObject *watched, QEvent *event)
{
    // With the quit on the last window closed off, the application's quit
    // event comes from the session manager alone: the session has ended.
    // Taken here, so that Qt does not close the windows itself first.
    if (watched == qApp && event->type() == QEvent::Quit) {
        request(Cause::Session);
        return true;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace app
