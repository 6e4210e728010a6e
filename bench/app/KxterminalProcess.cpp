#include "KxterminalProcess.h"

#include <algorithm>

#include <QProcessEnvironment>

#include "app/KxterminalRun.h"
#include "app/TypeInto.h"
#include "support/SignalWaiter.h"
#include "support/TempDir.h"

namespace kxbench {

namespace {

// Where the title bar of the main window is empty, and its close button,
// from its top left and its top right.
const QPoint kTitle(560, 18);
const QPoint kCloseFromTopRight(-48, 18);

// In the login dialog, from its top left: its title, the account box and
// the password edit.
const QPoint kLoginTitle(100, 18);
const QPoint kLoginAccount(10 + 69 + 125, 47 + 19 + 23);
const QPoint kLoginPassword(10 + 69 + 125, 47 + 73 + 23);

// The main window, not the login dialog.
constexpr int kMainWidth = 632;
constexpr int kMainHeight = 474;

} // namespace

KxterminalProcess::~KxterminalProcess()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(kxtest::kEventTimeoutMs);
    }
}

bool KxterminalProcess::start(const QString &dir, const std::string &account, const std::string &password,
                              qreal scale)
{
    m_dir = dir;
    m_scale = scale;
    // On the X display, as the desktop tests run it: without OpenGL, which
    // it does not draw with, and whose libraries (Mesa's under Xvfb, some
    // 50 MB resident) are the machine's, not the program's.
    QProcessEnvironment environment = kxtest::terminalEnvironment(dir);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("QT_XCB_GL_INTEGRATION"), QStringLiteral("none"));
    environment.remove(QStringLiteral("QT_SCALE_FACTOR"));
    if (scale != 1)
        environment.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::number(scale));
    m_process.setProcessEnvironment(environment);
    m_process.setStandardOutputFile(dir + "/stdout.txt");
    m_process.setStandardErrorFile(dir + "/stderr.txt");
    m_process.start(KX_TERMINAL_PROGRAM, {dir});
    if (!m_process.waitForStarted(kxtest::kEventTimeoutMs))
        return false;
    m_windows = std::make_unique<kxtest::ClientWindows>(m_process.processId());
    if (!m_windows->isValid())
        return false;
    // The login dialog, its first window: its title clicked (which stops
    // its countdown to the anonymous login, and gives it the focus), the
    // account typed in, Return.
    std::vector<kxtest::ClientWindows::Shown> shown;
    if (!kxtest::waitUntil([&] {
            shown = m_windows->shown();
            return !shown.empty() || m_process.state() != QProcess::Running;
        })
        || shown.empty())
        return false;
    m_main = shown.front();
    if (!settle())
        return false;
    m_input.click(on(m_main.rect, kLoginTitle));
    if (!settle())
        return false;
    for (const auto &field :
         {std::make_pair(kLoginAccount, account), std::make_pair(kLoginPassword, password)})
        if (!kxtest::typeInto(m_input, *m_windows, m_main, on(m_main.rect, field.first), field.second))
            return false;
    m_input.key(kReturn);
    // The main window, not the login dialog.
    m_main = kxtest::ClientWindows::Shown();
    return kxtest::waitUntil([&] {
               for (const kxtest::ClientWindows::Shown &window : m_windows->shown())
                   if (window.rect.width() >= kMainWidth * m_scale && window.rect.height() >= kMainHeight * m_scale)
                       m_main = window;
               return m_main.id != 0 || m_process.state() != QProcess::Running;
           })
        && m_main.id != 0 && settle();
}

bool KxterminalProcess::key(std::uint32_t keysym)
{
    return activateMain() && m_input.key(keysym) && settle();
}

bool KxterminalProcess::type(const std::string &text)
{
    return activateMain() && m_input.type(text) && settle();
}

bool KxterminalProcess::clickOnMain(const QPoint &place)
{
    if (!activateMain())
        return false;
    m_input.click(on(m_main.rect, place));
    return settle();
}

bool KxterminalProcess::chord(std::initializer_list<std::uint32_t> modifiers, std::uint32_t keysym)
{
    return activateMain() && m_input.chord(modifiers, keysym) && settle();
}

bool KxterminalProcess::keyAnywhere(std::uint32_t keysym)
{
    return m_input.key(keysym) && settle();
}

std::vector<kxtest::ClientWindows::Shown> KxterminalProcess::others() const
{
    std::vector<kxtest::ClientWindows::Shown> found;
    for (const kxtest::ClientWindows::Shown &window : m_windows->shown())
        if (window.id != m_main.id)
            found.push_back(window);
    return found;
}

bool KxterminalProcess::waitForOtherWindow()
{
    return kxtest::waitUntil([&] { return !others().empty(); }) && settle();
}

bool KxterminalProcess::waitForCaptureEnd()
{
    // The overlay covers the screen, the main window and more.
    const auto ended = [&] {
        const std::vector<kxtest::ClientWindows::Shown> shown = others();
        return !shown.empty() && std::none_of(shown.begin(), shown.end(), [&](const auto &window) {
            return window.rect.width() > m_main.rect.width();
        });
    };
    if (kxtest::waitUntil(ended) && settle())
        return true;
    m_failure = "the overlay stayed, or no post window came";
    return false;
}

bool KxterminalProcess::quickSearch(const std::string &code)
{
    if (!type(code) || !waitForOtherWindow())
        return false;
    // Return where the typed keys went: the quick search, which has them
    // from its first key on, however late it came up.
    if (!keyAnywhere(kReturn))
        return false;
    if (kxtest::waitUntil([&] { return others().empty(); }) && settle())
        return true;
    m_failure = "the quick search stayed open after Return";
    return false;
}

bool KxterminalProcess::closeOtherWindows()
{
    for (const kxtest::ClientWindows::Shown &window : others())
        if (m_windows->isManaged(window.id))
            m_windows->closeByManager(window.id);
    return kxtest::waitUntil([&] { return others().empty(); }) && settle();
}

bool KxterminalProcess::settle()
{
    if (m_process.state() != QProcess::Running || !m_windows) {
        m_failure = "kxterminal has ended";
        return false;
    }
    if (!m_windows->pingProgram(m_main.id, kxtest::kEventTimeoutMs)) {
        m_failure = "kxterminal did not answer the window system";
        return false;
    }
    if (!m_windows->pingManager(kxtest::kEventTimeoutMs)) {
        m_failure = "the window manager did not answer";
        return false;
    }
    return true;
}

bool KxterminalProcess::close()
{
    m_input.click(m_main.rect.topRight() + kCloseFromTopRight * m_scale);
    return m_process.waitForFinished(kxtest::kEventTimeoutMs)
        && m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0;
}

std::string KxterminalProcess::said() const
{
    return (m_failure.empty() ? std::string() : m_failure + "\n") + "kxterminal's standard error:\n"
        + kxtest::readFile(m_dir + "/stderr.txt").right(2000).toStdString() + "\nthe end of its log:\n"
        + kxtest::readFile(m_dir + "/log/client.log").right(2000).toStdString();
}

bool KxterminalProcess::activateMain()
{
    if (m_windows->activeWindow() != m_main.id)
        m_input.click(on(m_main.rect, kTitle));
    if (kxtest::waitUntil([&] { return m_windows->activeWindow() == m_main.id; }))
        return true;
    m_failure = "the main window did not become active; active " + std::to_string(m_windows->activeWindow())
        + ", shown:";
    for (const kxtest::ClientWindows::Shown &window : m_windows->shown())
        m_failure += " " + std::to_string(window.id) + (window.id == m_main.id ? " (main)" : "") + " at "
            + std::to_string(window.rect.x()) + "," + std::to_string(window.rect.y()) + " "
            + std::to_string(window.rect.width()) + "x" + std::to_string(window.rect.height());
    return false;
}

QPoint KxterminalProcess::on(const QRect &window, const QPoint &place) const
{
    // The X server's places are the screen's device pixels.
    return window.topLeft() + place * m_scale;
}

} // namespace kxbench
