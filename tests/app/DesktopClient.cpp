/*
 * Runs the terminal as a child process and works it from outside: it sends keys and clicks through
 * m_input and reads the outcome from the windows that ClientWindows finds. start() comes first, as
 * it fills in the directory, the window finder, the main window and the tray icon that the other
 * methods use. Actions are followed by waits on a visible state or by round trips through the
 * program and the window manager, not by fixed pauses. The closing methods go on to check the exit
 * code and what the run left in its directory.
 */
#include "DesktopClient.h"

#include <signal.h>

#include <cstdio>

#include <QFile>

#include "TrayHost.h"
#include "support/SignalWaiter.h"
#include "support/TempDir.h"

namespace kxtest {

namespace {

// Gives the place and then the size, as in "10,20 640x480".
std::string rectText(const QRect &rect)
{
    return QString("%1,%2 %3x%4")
        .arg(rect.x())
        .arg(rect.y())
        .arg(rect.width())
        .arg(rect.height())
        .toStdString();
}

} // namespace

DesktopClient::DesktopClient(TerminalErrors errors, TrayHost *tray, TerminalPermissions permissions)
    : m_errorsWhere(errors)
    , m_tray(tray)
    , m_permissions(permissions)
{
    // Piped output is moved to the errors file as it arrives; keepErrors() is also called by hand
    // where the rest must be in the file.
    if (m_errorsWhere == TerminalErrors::Piped)
        QObject::connect(&m_process, &QProcess::readyReadStandardError, [this] { keepErrors(); });
}

DesktopClient::~DesktopClient()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(kEventTimeoutMs);
    }
    // Comes after the wait, so that the last output of a killed program is kept too.
    keepErrors();
}

// A failed ASSERT only returns from this function, so a caller has to check for a fatal failure
// before it goes on.
void DesktopClient::start(const QString &dir, QuoteServer &server)
{
    ASSERT_TRUE(m_input.isValid()) << "the X server has no XTEST";
    // Checked before the new program starts, so that the icon awaited at the end cannot be
    // confused with one left over.
    if (m_tray) {
        ASSERT_TRUE(waitUntil([&] { return m_tray->isEmpty(); }, kEventTimeoutMs))
            << "the icon of a program before stayed in the tray";
    }
    m_dir = dir;
    QProcessEnvironment environment = terminalEnvironment(dir);
    // The edit comes after the defaults are set and so can override them.
    if (m_environmentEdit)
        m_environmentEdit(environment);
    startKxterminal(m_process, dir, environment, m_errorsWhere, m_permissions);
    ASSERT_TRUE(m_process.waitForStarted(kEventTimeoutMs));
    // The process id is known only once the process has started, hence the wait before this.
    m_windows = std::make_unique<ClientWindows>(m_process.processId());
    ASSERT_TRUE(m_windows->isValid());
    ASSERT_TRUE(waitUntil([&] { return startPageSubscribed(server); }, kEventTimeoutMs))
        << "the start-up page was not subscribed";
    ASSERT_TRUE(waitUntil(
        [&] {
            // Only a window of at least 632 by 474 is taken for the main one. The loop runs on
            // after a match, so the topmost of several wins.
            for (const Shown &window : shown())
                if (window.rect.width() >= 632 && window.rect.height() >= 474)
                    m_main = window;
            return m_main.id != 0;
        },
        kEventTimeoutMs))
        << "the main window did not show";
    if (m_tray) {
        // Stores the icon while waiting for it; from then on shown() leaves its window out.
        ASSERT_TRUE(waitUntil([&] { return (m_icon = m_tray->iconOf(m_process.processId())).id != 0; },
                              kEventTimeoutMs))
            << "no icon in the tray";
    }
}

void DesktopClient::openPages()
{
    ASSERT_TRUE(activateMain());
    for (const std::uint32_t key : {kF5, kF4, kF3}) {
        m_input.key(key);
        // Each key waits until the program and the manager have dealt with the one before, so that
        // the keys do not overtake a window still opening.
        ASSERT_TRUE(settle());
    }
}

// The tray icon can be a window of the program as well, so it is taken out here, and everything
// built on this list counts without it.
std::vector<DesktopClient::Shown> DesktopClient::shown() const
{
    std::vector<Shown> windows;
    for (const Shown &window : m_windows->shown())
        if (window.id != m_icon.id)
            windows.push_back(window);
    return windows;
}

std::vector<std::uint32_t> DesktopClient::stack() const
{
    std::vector<std::uint32_t> ids;
    for (const Shown &window : shown())
        ids.push_back(window.id);
    return ids;
}

std::vector<DesktopClient::Shown> DesktopClient::others() const
{
    std::vector<Shown> windows;
    for (const Shown &window : shown())
        if (window.id != m_main.id)
            windows.push_back(window);
    return windows;
}

bool DesktopClient::mainShown() const
{
    for (const Shown &window : shown())
        if (window.id == m_main.id)
            return true;
    return false;
}

int DesktopClient::boxesShown() const
{
    int boxes = 0;
    // The truth value adds 1 for each modal window.
    for (const Shown &window : others())
        boxes += m_windows->isModal(window.id);
    return boxes;
}

std::string DesktopClient::shownText() const
{
    std::string text;
    // Goes through the unfiltered list, so a failure message names the tray icon's window too.
    for (const Shown &window : m_windows->shown())
        text += std::to_string(window.id) + (window.id == m_main.id ? " (main)" : "") + " at "
            + rectText(window.rect) + "; ";
    return text;
}

// Leaves other untouched when it returns false.
bool DesktopClient::waitForOther(Shown &other, const std::function<bool(const Shown &)> &match)
{
    bool found = false;
    waitUntil(
        [&] {
            // Ends the wait early when the program is gone; found stays false, so the caller still
            // sees a failure.
            if (!isRunning())
                return true;
            const std::vector<Shown> windows = others();
            // Goes from the top of the stack down, so the topmost match is returned. An empty
            // match accepts any window.
            for (auto it = windows.rbegin(); it != windows.rend(); ++it)
                if (!match || match(*it)) {
                    other = *it;
                    found = true;
                    return true;
                }
            return false;
        },
        kEventTimeoutMs);
    return found;
}

bool DesktopClient::waitForBox(Shown &box)
{
    return waitForOther(box, [this](const Shown &window) { return m_windows->isModal(window.id); });
}

// A window counts as gone once it is no longer viewable, whether it was hidden or destroyed.
bool DesktopClient::waitUntilGone(std::uint32_t window)
{
    return waitUntil(
        [&] {
            for (const Shown &shownWindow : shown())
                if (shownWindow.id == window)
                    return false;
            return true;
        },
        kEventTimeoutMs);
}

bool DesktopClient::activate(const Shown &window, const QPoint &click)
{
    // Clicks only when needed, since a click on a window already active could set something off in
    // it.
    if (m_windows->activeWindow() != window.id)
        m_input.click(click);
    return waitUntil([&] { return m_windows->activeWindow() == window.id; }, kEventTimeoutMs);
}

bool DesktopClient::activateMain()
{
    // The click is worked out from the place start() recorded, so it relies on the main window not
    // having moved since.
    return activate(m_main, m_main.rect.topLeft() + kTitle);
}

void DesktopClient::closeWithAltF4()
{
    ASSERT_TRUE(activateMain());
    m_input.chord(kAlt, kF4);
}

bool DesktopClient::runsOn()
{
    // The first test saves waiting out the ping of a program that has ended; the second catches
    // one that answered and then ended.
    return isRunning() && m_windows->pingProgram(m_main.id, kEventTimeoutMs) && isRunning();
}

bool DesktopClient::settle()
{
    // The program goes first: what it asks of the manager while handling its events is then sent
    // before the manager is questioned.
    return runsOn() && m_windows->pingManager(kEventTimeoutMs);
}

void DesktopClient::endWithoutBox()
{
    // Without this macro a fatal failure inside closeWithAltF4() would not stop this method.
    ASSERT_NO_FATAL_FAILURE(closeWithAltF4());
    // Ended, or a box came up instead (the close box).
    ASSERT_TRUE(waitUntil([&] { return !isRunning() || boxesShown() > 0; }, kEventTimeoutMs))
        << "still running";
    ASSERT_EQ(boxesShown(), 0) << "a box asked at the end";
    expectEndedWithZero();
}

void DesktopClient::expectEndedWithZero()
{
    // Ended already when an event loop ran since: waitForFinished then
    // tells no more.
    const bool ended
        = m_process.state() == QProcess::NotRunning || m_process.waitForFinished(kEventTimeoutMs);
    EXPECT_TRUE(ended) << "still running";
    EXPECT_EQ(m_process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(m_process.exitCode(), 0);
    // Brings the last piped output into the directory before it is searched for faults.
    keepErrors();
    EXPECT_EQ(releaseFaultsOf(m_dir), "");
}

void DesktopClient::doubleClickIcon()
{
    // Looked up afresh each time, because the icon may have moved or have a new window since.
    m_icon = m_tray->iconOf(m_process.processId());
    m_input.click(m_icon.rect.center());
    m_input.click(m_icon.rect.center());
}

// Expects the double-click to work both ways, hiding and showing. The state is therefore read only
// after both round trips: a change that came late would be undone by the next try.
bool DesktopClient::iconMakes(bool shown)
{
    for (int tries = 0; tries < 3; ++tries) {
        doubleClickIcon();
        if (!isRunning() || !m_windows->pingProgram(m_main.id, kEventTimeoutMs)
            || !m_windows->pingManager(kEventTimeoutMs))
            return false;
        // The first two tries do not wait beyond the round trips; only the third allows the full
        // time.
        if (waitUntil([&] { return mainShown() == shown; }, tries < 2 ? 0 : kEventTimeoutMs))
            return true;
        std::printf("the icon's double-click left the main window %s\n", shown ? "hidden" : "shown");
    }
    return false;
}

void DesktopClient::putAway()
{
    ASSERT_TRUE(iconMakes(false)) << "the icon did not put the main window away; the icon at "
                                  << rectText(m_icon.rect) << ", the windows shown: " << shownText();
    // An ended program shows no main window either, so being hidden is not enough.
    ASSERT_TRUE(isRunning());
}

void DesktopClient::bringBackAndClose()
{
    ASSERT_TRUE(iconMakes(true)) << "the icon did not bring the main window back";
    ASSERT_NO_FATAL_FAILURE(closeWithAltF4());
    expectEndedWithZero();
}

bool DesktopClient::signal(int number)
{
    // True means that the signal was sent, not that the program has acted on it.
    return ::kill(pid_t(m_process.processId()), number) == 0;
}

QByteArray DesktopClient::errors()
{
    keepErrors();
    return readFile(terminalErrorsPath(m_dir));
}

std::string DesktopClient::said()
{
    const QByteArray log = readFile(m_dir + "/log/client.log");
    // Only the last 3000 bytes of the log are shown, to keep a failure message readable.
    return "kxterminal " + std::string(isRunning() ? "runs" : "has ended") + "; its standard error:\n"
        + errors().toStdString() + "\nthe end of its log:\n" + log.right(3000).toStdString();
}

void DesktopClient::keepErrors()
{
    // Does nothing before start() has set the directory, or when the errors are not piped.
    if (m_errorsWhere != TerminalErrors::Piped || m_dir.isEmpty())
        return;
    // Reading empties the process's buffer, so repeated calls append only what is new.
    const QByteArray piped = m_process.readAllStandardError();
    QFile file(terminalErrorsPath(m_dir));
    if (!piped.isEmpty() && file.open(QIODevice::Append))
        file.write(piped);
}

} // namespace kxtest
