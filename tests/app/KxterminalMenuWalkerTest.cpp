// kxterminal walked as a person walks it, on a desktop (Xvfb with openbox):
// logged in to kx-quote-server as a named account with typed keys, every
// context and header menu of every page kind is opened with the X server's
// own pointer (XTEST), and each of its entries clicked; a window an entry
// opens is answered once with its accept and once with its cancel, a chooser
// it opens has its entries clicked. After each entry the program must still
// run and have written no sanitizer report; the walk ends with the title
// bar's close button and exit code 0. A finding names the page, the menu,
// the entry and the answer, and the walk goes on in the program started
// again.
#include <signal.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "ClientWindows.h"
#include "KxterminalRun.h"
#include "MenuScan.h"
#include "QuoteServerChild.h"
#include "support/SignalWaiter.h"
#include "support/TempDir.h"
#include "support/WindowManager.h"
#include "support/X11Input.h"
#include "KxTerminalPath.h"
#include "KxTestPaths.h"

namespace {

using kxtest::ClientWindows;
using kxtest::MenuScan;
using Shown = kxtest::ClientWindows::Shown;

// X keysyms.
constexpr std::uint32_t kReturn = 0xff0d;
constexpr std::uint32_t kEscape = 0xff1b;
constexpr std::uint32_t kBackSpace = 0xff08;
constexpr std::uint32_t kEnd = 0xff57;
constexpr std::uint32_t kF5 = 0xffc2;

// Pointer buttons; none: the pointer only comes to rest there.
constexpr int kHover = 0;
constexpr int kLeft = 1;
constexpr int kRight = 3;

const char kAccount[] = "walker";
const char kPassword[] = "pass1234";

// How long the program may take to answer, to show a window or to start:
// the instrumented build runs several times slower.
int patienceMs()
{
    static const int value = qEnvironmentVariableIsSet("KX_WALKER_PATIENCE_MS")
        ? qEnvironmentVariableIntValue("KX_WALKER_PATIENCE_MS")
        : 20000;
    return value;
}

// Where the pages put what the walk presses on, from the main window's top
// left at its default size (1024x768): the arrows on the left edge that open
// the side list and the browse window, the side list's first row, the
// K-line in the chart's upper pane (right of the side list, left of the
// day-bar pages' right panel), the indicator pane below it, the browse
// window's first row, header and date changer, the sector editor's icon,
// the money-flow window's cube, its beam chart and its list's first row.
const QPoint kSideListArrow(10, 195);
const QPoint kBrowseArrow(10, 276);
const QPoint kListRow(81, 126);
const QPoint kKLine(520, 217);
const QPoint kPane(520, 600);
const QPoint kBrowseRow(290, 91);
const QPoint kEditorButton(15, 493);
// In the sector editor: a sector of its tree (新能源) and list A's first row.
const QPoint kEditorTreeSector(42, 181);
const QPoint kEditorListRow(288, 87);
const QPoint kBrowseHeader(285, 61);
// Another movable column's header (涨跌): the header opens a column's menu
// again only after the pointer was over another column with a menu.
const QPoint kBrowseOtherHeader(423, 61);
constexpr int kColumnStep = 75;
const QPoint kBrowseDate(912, 716);
const QPoint kMagicToggle(1014, 240);
const QPoint kBeam(300, 150);
const QPoint kMoneyFlowRow(185, 558);
// Where the pointer rests when it leaves a pop-up: the title bar's empty
// middle.
const QPoint kRestingPlace(560, 18);
// The close button of the title bar, from the window's top right.
constexpr int kCloseFromRight = 48;
constexpr int kCloseFromTop = 18;

// What a press is aimed at, and the texts of its menu's entries where
// they are fixed.
struct Target
{
    std::string name;
    QPoint at;
    int button;
    // The texts of its entries, one list for each way the menu can be.
    std::vector<std::vector<std::string>> texts;
    // Where the pointer rests before it comes to a hover target.
    QPoint rest = QPoint();
    // The point is on the window the walk is in (the sector editor), not
    // on the main window.
    bool inBase = false;
    // A left click comes first (a list row chosen).
    bool choose = false;
};

class MenuWalker : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(m_manager.start()) << "openbox did not start";
        ASSERT_TRUE(m_input.isValid()) << "no XTEST on the display";
        m_data = m_dir.path() + "/data";
        ASSERT_TRUE(kxtest::copyRuntime(m_dir.path() + "/server") && kxtest::copyRuntime(m_data));
        ASSERT_TRUE(
            kxtest::writeFile(m_dir.path() + "/accounts", QByteArray(kAccount) + " " + kPassword + "\n"));
        ASSERT_TRUE(m_server.start(m_dir.path() + "/server",
                                   {"--accounts", (m_dir.path() + "/accounts").toStdString()}))
            << "kx-quote-server did not start";
        // An hour into the session, so the charts have a past.
        for (int i = 0; i < 360; ++i)
            ASSERT_TRUE(m_server.push());
        QByteArray servers = kxtest::readFile(m_data + "/config/servers.xml");
        servers.replace("port=\"9610\"", "port=\"" + QByteArray::number(m_server.port()) + "\"");
        const QByteArray local = kxtest::readFile(KX_RUNTIME_DIR "/../scripts/run-local-client.ini");
        const QByteArray settings = kxtest::readFile(m_data + "/config/client.ini");
        ASSERT_TRUE(!local.isEmpty() && kxtest::writeFile(m_data + "/config/servers.xml", servers)
                    && kxtest::writeFile(m_data + "/config/client.ini", settings + "\n" + local));
        m_reports = m_dir.path() + "/sanitizer";
        ASSERT_TRUE(QDir().mkpath(m_reports) && QDir().mkpath(m_dir.path() + "/run"));
        QFile::setPermissions(m_dir.path() + "/run", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    void TearDown() override
    {
        if (m_client && m_client->state() != QProcess::NotRunning) {
            m_client->kill();
            m_client->waitForFinished(5000);
        }
    }

    void startClient()
    {
        // A user who unticked the automatic login: the dialog waits for the
        // typed account (each start, the program's own save of the last
        // login overwritten).
        ASSERT_TRUE(kxtest::writeFile(
            m_data + "/users/login.xml",
            "<root><page belongto=\"-1\"><mapvalue><login_31 txt=\"0\"/></mapvalue></page></root>"));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("XDG_RUNTIME_DIR", m_dir.path() + "/run");
        // Reports into a folder the walk looks at after each entry; what
        // CI sets (halt on error) stays as it is.
        for (const char *name : {"ASAN_OPTIONS", "UBSAN_OPTIONS"}) {
            const QString set = environment.value(name);
            environment.insert(name,
                               (set.isEmpty() ? QString() : set + ":") + "log_path=" + m_reports + "/report");
        }
        m_client = std::make_unique<QProcess>();
        m_client->setProcessEnvironment(environment);
        m_client->setProcessChannelMode(QProcess::ForwardedChannels);
        m_client->start(KX_TERMINAL_PROGRAM, {m_data});
        ASSERT_TRUE(m_client->waitForStarted());
        m_windows = std::make_unique<ClientWindows>(m_client->processId());
        ASSERT_TRUE(m_windows->isValid());
        m_scan = std::make_unique<MenuScan>(*m_windows, m_input);
    }

    bool running()
    {
        return m_client && !m_client->waitForFinished(0) && m_client->state() == QProcess::Running;
    }

    // Why the program is no longer fit to walk: gone, or a sanitizer's
    // report written; empty while it is.
    std::string trouble()
    {
        std::string why;
        if (!running()) {
            m_client->waitForFinished(patienceMs());
            if (m_client->exitStatus() == QProcess::CrashExit) {
                const int number = m_client->exitCode();
                why = "kxterminal died (" + signalName(number) + ")";
            } else {
                why = "kxterminal ended with exit code " + std::to_string(m_client->exitCode());
            }
        }
        const QString report = sanitizerReport();
        if (!report.isEmpty())
            why += (why.empty() ? "" : "; ") + std::string("sanitizer report:\n") + report.toStdString();
        return why;
    }

    static std::string signalName(int number)
    {
        switch (number) {
        case SIGSEGV:
            return "SIGSEGV";
        case SIGABRT:
            return "SIGABRT";
        case SIGBUS:
            return "SIGBUS";
        case SIGFPE:
            return "SIGFPE";
        case SIGILL:
            return "SIGILL";
        case SIGKILL:
            return "SIGKILL";
        default:
            return "signal " + std::to_string(number);
        }
    }

    // What the sanitizers wrote: a report's first lines; the summary of the
    // suppressions LeakSanitizer writes at every end is no report.
    QString sanitizerReport() const
    {
        QStringList lines;
        const QStringList files = QDir(m_reports).entryList(QDir::Files, QDir::Name);
        for (const QString &file : files) {
            const QString text = QString::fromUtf8(kxtest::readFile(m_reports + "/" + file));
            const QRegularExpression summary("-+\\s*Suppressions used:.*?\\n-+\\s*",
                                             QRegularExpression::DotMatchesEverythingOption);
            for (const QString &line : QString(text).remove(summary).split('\n'))
                if (!line.trimmed().isEmpty())
                    lines << line;
        }
        if (lines.size() > kReportLines)
            lines = lines.mid(0, kReportLines) << "...";
        return lines.join('\n');
    }

    // Waits until the program has handled what was sent to it and the
    // window manager has placed what the program showed.
    bool settle()
    {
        for (int i = 0; i < 2; ++i) {
            // In slices: a program that is gone answers nothing.
            QElapsedTimer waited;
            waited.start();
            while (!m_windows->pingProgram(m_main.id, kPingSliceMs)) {
                if (!running() || waited.hasExpired(patienceMs()))
                    return false;
            }
            if (!m_windows->pingManager(patienceMs()))
                return false;
        }
        return true;
    }

    // The pop-ups: every shown window but the main one and the window the
    // walk is in (the sector editor).
    std::vector<Shown> popups() const
    {
        std::vector<Shown> out;
        for (const Shown &window : m_windows->shown())
            if (window.id != m_main.id && window.id != m_base.id)
                out.push_back(window);
        return out;
    }

    // Where a target's point is on the screen.
    QPoint onScreen(const Target &target) const
    {
        return (target.inBase ? m_base.rect.topLeft() : m_main.rect.topLeft()) + target.at;
    }

    void saveScreen(const QString &name) const
    {
        const QString folder = qEnvironmentVariable("KX_WALKER_SHOTS");
        if (folder.isEmpty() || !m_windows)
            return;
        QDir().mkpath(folder);
        m_windows->grab(QRect(0, 0, 1280, 1024)).save(folder + "/" + name + ".png");
    }

    void logIn()
    {
        // The login dialog: the program's first window.
        std::vector<Shown> shown;
        ASSERT_TRUE(kxtest::waitUntil(
            [&] {
                shown = m_windows->shown();
                return !shown.empty();
            },
            patienceMs() * 3))
            << "the login dialog did not show";
        m_main = shown.front();
        // Where the window manager has put it.
        ASSERT_TRUE(settle());
        shown = m_windows->shown();
        ASSERT_FALSE(shown.empty());
        m_main = shown.front();
        const QRect dialog = m_main.rect;
        saveScreen("login");
        // The dialog's fixed layout: the account box and the password edit
        // in its content panel, the login button below them.
        const QPoint account = dialog.topLeft() + QPoint(10 + 69 + 125, 47 + 19 + 23);
        const QPoint password = dialog.topLeft() + QPoint(10 + 69 + 125, 47 + 73 + 23);
        // The dialog's title clicked first: the window manager gives it the
        // focus. Then each box clicked, emptied and typed into.
        m_input.click(dialog.topLeft() + QPoint(100, 18));
        ASSERT_TRUE(settle());
        for (const auto &box : {std::make_pair(account, kAccount), std::make_pair(password, kPassword)}) {
            m_input.click(box.first);
            ASSERT_TRUE(settle());
            m_input.key(kEnd);
            for (int i = 0; i < 32; ++i)
                m_input.key(kBackSpace);
            ASSERT_TRUE(m_input.type(box.second));
            ASSERT_TRUE(settle());
        }
        saveScreen("login-typed");
        m_input.key(kReturn);
        // The main window, after the login.
        ASSERT_TRUE(kxtest::waitUntil(
            [&] {
                for (const Shown &window : m_windows->shown()) {
                    if (window.rect.width() >= 632 && window.rect.height() >= 474) {
                        m_main = window;
                        return true;
                    }
                }
                return !running();
            },
            patienceMs() * 3));
        ASSERT_TRUE(running()) << trouble();
        // The start-up page has its series.
        ASSERT_TRUE(kxtest::waitUntil(
            [&] {
                for (const auto &open : m_server.subscriptions())
                    if (open.market == "SH" && open.meta == 2
                        && open.codes == std::vector<std::string> {"000001"})
                        return true;
                return false;
            },
            patienceMs()));
        ASSERT_TRUE(settle());
    }

    // A finding: recorded, and the walk goes on (after a restart of the
    // program when it is no longer fit to walk on).
    void fail(const std::string &what)
    {
        m_failures.push_back(what);
        ADD_FAILURE() << what;
        saveScreen(QString("failure-%1").arg(m_failures.size()));
    }

    std::vector<std::uint32_t> ids(const std::vector<Shown> &windows) const
    {
        std::vector<std::uint32_t> out;
        for (const Shown &window : windows)
            out.push_back(window.id);
        return out;
    }

    // The shown pop-ups that are not among those of before, topmost last.
    std::vector<Shown> newPopups(const std::vector<std::uint32_t> &before) const
    {
        std::vector<Shown> out;
        for (const Shown &window : popups())
            if (std::find(before.begin(), before.end(), window.id) == before.end())
                out.push_back(window);
        return out;
    }

    bool isShown(std::uint32_t id) const
    {
        const std::vector<std::uint32_t> now = ids(popups());
        return std::find(now.begin(), now.end(), id) != now.end();
    }

    // Waits until the program has opened a pop-up that was not among
    // those of before, or until the window gone is gone; the new one, if
    // any.
    Shown waitForPopup(const std::vector<std::uint32_t> &before, std::uint32_t gone = 0)
    {
        Shown opened;
        kxtest::waitUntil(
            [&] {
                if (!settle())
                    return true;
                const std::vector<Shown> fresh = newPopups(before);
                if (!fresh.empty())
                    opened = fresh.back();
                return !fresh.empty() || (gone && !isShown(gone));
            },
            m_settleMs);
        return opened;
    }

    // A press of a button on a point of the main window; the pop-up it
    // opened, or an empty one.
    Shown openPopup(const Target &target)
    {
        // A list's menu is for its chosen rows: the row is chosen first, as
        // what the last entry did may have left none chosen.
        if (target.choose) {
            m_input.click(onScreen(target));
            settle();
        }
        // Over a header the pointer must come from another column with a
        // menu to be seen hovering this one; a person who sees no menu
        // comes again from a column further on.
        for (int attempt = 0; attempt < (target.button == kHover ? 3 : 1); ++attempt) {
            if (target.button == kHover) {
                m_input.moveTo(m_main.rect.topLeft() + target.rest + QPoint(attempt * kColumnStep, 0));
                settle();
            }
            const std::vector<std::uint32_t> before = ids(popups());
            m_input.moveTo(onScreen(target));
            if (target.button != kHover) {
                m_input.press(target.button);
                m_input.release(target.button);
            }
            const Shown opened = waitForPopup(before);
            if (opened.id)
                return opened;
        }
        return Shown();
    }

    // Closes what is left open as a person does: Esc, then the pointer
    // moved away (a menu closes when the pointer leaves it).
    bool closeAll()
    {
        for (int attempt = 0; attempt < 6 && !popups().empty(); ++attempt) {
            if (attempt % 2 == 0)
                m_input.key(kEscape);
            else
                m_input.moveTo(m_main.rect.topLeft() + kRestingPlace);
            if (!settle())
                return false;
        }
        return popups().empty();
    }

    // Checks the program after a step: false, with the finding recorded,
    // when it is gone or a sanitizer reported.
    bool fine(const std::string &step)
    {
        if (m_broken)
            return false;
        settle();
        const std::string why = trouble();
        if (why.empty())
            return true;
        m_broken = true;
        fail(step + ": " + why);
        return false;
    }

    // Answers a window an entry opened, and what that answer opens in turn
    // (a box refusing the accepted value): each with the same answer, from
    // the third on with Esc.
    bool answer(const Shown &window, bool accept, const std::string &step)
    {
        Shown current = window;
        for (int depth = 0; depth < 4; ++depth) {
            const std::vector<std::uint32_t> before = ids(popups());
            if (accept && depth < 2) {
                const QPoint button = MenuScan::acceptButton(m_windows->grab(current.rect));
                if (button.isNull()) {
                    fail(step + ": no accept button found in the window it opened");
                    closeAll();
                    return fine(step);
                }
                m_input.click(current.rect.topLeft() + button);
            } else {
                m_input.key(kEscape);
            }
            if (!fine(step))
                return false;
            const Shown next = waitForPopup(before, current.id);
            if (!fine(step))
                return false;
            if (!next.id) {
                if (!isShown(current.id))
                    return true;
                fail(step + ": the window it opened stayed open after the answer");
                closeAll();
                return fine(step);
            }
            current = next;
        }
        fail(step + ": the windows it opened did not end");
        closeAll();
        return fine(step);
    }

    // The entries of a pop-up, read once per size: a menu whose entries
    // change changes its height.
    std::vector<QRect> entriesOf(const Shown &popup)
    {
        const std::pair<int, int> key(popup.rect.width(), popup.rect.height());
        auto cached = m_entryCache.find(key);
        if (cached == m_entryCache.end()) {
            std::vector<QRect> relative;
            for (const QRect &rect : m_scan->entries(popup, m_main.id))
                relative.push_back(rect.translated(-popup.rect.topLeft()));
            cached = m_entryCache.emplace(key, relative).first;
        }
        std::vector<QRect> entries;
        for (const QRect &rect : cached->second)
            entries.push_back(rect.translated(popup.rect.topLeft()));
        return entries;
    }

    // What an entry did when clicked: nothing to answer, a window
    // answered, a chooser opened beside the menu (with entries), or the
    // program unfit to go on.
    enum class Outcome { Nothing, Answered, Chooser, Broken };

    // Opens the menu of a target and clicks its entry index; then, in the
    // chooser that entry opens beside the menu, the entry subIndex (-1:
    // none; a chooser that opens is counted in choices and closed). A
    // window either opens is answered.
    Outcome clickEntry(const Target &target, std::size_t index, int subIndex, bool accept,
                       const std::string &step, std::size_t &choices)
    {
        Shown menu = m_openMenu.id && isShown(m_openMenu.id) ? m_openMenu : openPopup(target);
        m_openMenu = Shown();
        if (!fine(step))
            return Outcome::Broken;
        if (!menu.id) {
            fail(target.name + ": no menu opened at " + std::to_string(target.at.x()) + ","
                 + std::to_string(target.at.y()));
            return Outcome::Nothing;
        }
        std::vector<QRect> entries = entriesOf(menu);
        m_menuEntries = entries.size();
        m_mostMenuEntries = std::max(m_mostMenuEntries, m_menuEntries);
        if (index >= entries.size()) {
            closeAll();
            return Outcome::Nothing;
        }
        std::vector<std::uint32_t> before = ids(popups());
        m_input.click(entries[index].center());
        ++m_clicks;
        if (!fine(step))
            return Outcome::Broken;
        Shown opened = waitForPopup(before, menu.id);
        if (!fine(step))
            return Outcome::Broken;
        if (opened.id && !m_windows->isModal(opened.id)) {
            // A chooser beside the menu.
            entries = entriesOf(opened);
            if (subIndex < 0 || std::size_t(subIndex) >= entries.size()) {
                choices = entries.size();
                closeAll();
                return fine(step) ? (choices ? Outcome::Chooser : Outcome::Nothing) : Outcome::Broken;
            }
            before = ids(popups());
            m_input.click(entries[std::size_t(subIndex)].center());
            ++m_clicks;
            if (!fine(step))
                return Outcome::Broken;
            opened = waitForPopup(before, opened.id);
            if (!fine(step))
                return Outcome::Broken;
        }
        Outcome outcome = Outcome::Nothing;
        if (opened.id && m_windows->isModal(opened.id)) {
            m_answered = true;
            if (!answer(opened, accept, step + ", answered with " + (accept ? "accept" : "cancel")))
                return Outcome::Broken;
            outcome = Outcome::Answered;
        }
        closeAll();
        return fine(step) ? outcome : Outcome::Broken;
    }

    // Clicks an entry (or a chooser's entry) and, when it opened a window
    // that was answered with accept, clicks it again for the cancel.
    Outcome walkEntry(std::size_t page, const Target &target, std::size_t index, int subIndex,
                      const std::string &step, std::size_t &choices)
    {
        m_answered = false;
        Outcome outcome = clickEntry(target, index, subIndex, true, step, choices);
        // A window was shown: the cancel too, even after the accept broke
        // the program.
        const bool again = m_answered;
        if (outcome == Outcome::Broken)
            restart(page);
        if (again && !m_gaveUp) {
            std::size_t unused = 0;
            if (clickEntry(target, index, subIndex, false, step + ", clicked again", unused)
                == Outcome::Broken)
                restart(page);
        }
        return outcome;
    }

    // Opens the menu of a target and clicks each of its entries in turn,
    // reopening it for each; a window an entry opens is answered once with
    // accept and once (the entry clicked again) with cancel; a chooser an
    // entry opens beside the menu has each of its entries walked the same
    // way. The program is started again after it fails.
    void walkMenu(std::size_t page, const Target &target)
    {
        if (m_gaveUp)
            return;
        m_entryCache.clear();
        Shown menu = openPopup(target);
        if (!fine(target.name + ", opening its menu")) {
            restart(page);
            return;
        }
        if (!menu.id) {
            fail(target.name + ": no menu opened at " + std::to_string(target.at.x()) + ","
                 + std::to_string(target.at.y()));
            return;
        }
        saveScreen(QString::fromStdString(target.name));
        if (m_windows->isModal(menu.id)) {
            // The target opens a window of its own: answered as an entry's.
            for (const bool accept : {true, false}) {
                const std::string step = target.name + ", answered with " + (accept ? "accept" : "cancel");
                if (!accept) {
                    menu = openPopup(target);
                    if (!fine(step) || !menu.id)
                        break;
                }
                if (!answer(menu, accept, step)) {
                    restart(page);
                    break;
                }
                closeAll();
            }
            m_walked.push_back(target.name + ": its window answered");
            return;
        }
        const std::size_t count = entriesOf(menu).size();
        // A menu that shows under the pointer is clicked as it stands: the
        // header shows it again only after the pointer has been over
        // other columns in ways a walk cannot count on.
        if (target.button == kHover && count > 0)
            m_openMenu = menu;
        else
            closeAll();
        if (count == 0) {
            fail(target.name + ": no entry of its menu lit up under the pointer");
            return;
        }
        std::string summary;
        std::size_t walked = count;
        // An entry can add entries (the settings of a chosen indicator):
        // the walk goes as far as the menu reaches as it was opened last.
        for (std::size_t i = 0; i < walked && i < kMostEntries && !m_gaveUp; ++i) {
            std::string entry = target.name + ", entry " + std::to_string(i + 1);
            for (const std::vector<std::string> &texts : target.texts)
                if (texts.size() == walked && i < texts.size())
                    entry += " (" + texts[i] + ")";
            std::size_t choices = 0;
            m_menuEntries = 0;
            m_mostMenuEntries = 0;
            const Outcome outcome = walkEntry(page, target, i, -1, entry, choices);
            if (m_menuEntries > 0 && m_mostMenuEntries > m_menuEntries && !m_gaveUp) {
                // The choice added entries (its settings) that the click
                // for the cancel took away: chosen again to reach them.
                std::size_t unused = 0;
                const std::size_t before = m_menuEntries;
                if (clickEntry(target, i, -1, true, entry + ", chosen again", unused) == Outcome::Broken)
                    restart(page);
                m_menuEntries = std::max(before, m_mostMenuEntries);
            }
            if (m_menuEntries > 0)
                walked = m_menuEntries;
            if (outcome != Outcome::Chooser)
                continue;
            summary += ", entry " + std::to_string(i + 1) + "'s chooser " + std::to_string(choices);
            for (std::size_t sub = 0; sub < choices && !m_gaveUp; ++sub) {
                std::size_t unused = 0;
                walkEntry(page, target, i, int(sub), entry + ", chooser entry " + std::to_string(sub + 1),
                          unused);
            }
        }
        summary = target.name + ": " + std::to_string(count) + " entries"
            + (walked != count ? " (" + std::to_string(walked) + " as last opened)" : std::string())
            + summary;
        std::printf("walker: %s\n", summary.c_str());
        m_walked.push_back(summary);
    }

    // Waits until the main window's picture holds still: the page has
    // what it asked for (the market pushes only when told to).
    void waitQuiet()
    {
        QImage before;
        kxtest::waitUntil(
            [&] {
                if (!settle())
                    return true;
                const QImage now = m_windows->grab(m_main.rect);
                const bool still = now == before;
                before = now;
                return still;
            },
            patienceMs());
    }

    void press(std::uint32_t keysym)
    {
        m_input.key(keysym);
        waitQuiet();
    }

    void clickOnMain(const QPoint &at)
    {
        m_input.click(m_main.rect.topLeft() + at);
        waitQuiet();
    }

    // The program started again after a finding, logged in and taken to
    // the page the walk is on by the same keys and clicks.
    void restart(std::size_t page)
    {
        m_broken = false;
        m_entryCache.clear();
        m_base = Shown();
        m_openMenu = Shown();
        if (++m_restarts > kMaxRestarts) {
            fail("walker: gave up after " + std::to_string(kMaxRestarts) + " restarts of kxterminal");
            m_gaveUp = true;
            return;
        }
        if (m_client && m_client->state() != QProcess::NotRunning) {
            m_client->kill();
            m_client->waitForFinished(patienceMs());
        }
        // The reports already told stay out of the next checks.
        const QString seen = m_reports + "-" + QString::number(m_restarts);
        QDir().rename(m_reports, seen);
        QDir().mkpath(m_reports);
        startClient();
        if (!HasFatalFailure())
            logIn();
        if (HasFatalFailure()) {
            m_gaveUp = true;
            return;
        }
        for (std::size_t k = 0; k <= page && k < m_pages.size(); ++k)
            m_pages[k].enter();
    }

    // Closes the window the walk was in with its close box.
    void closeBase()
    {
        if (!m_base.id)
            return;
        m_input.click(QPoint(m_base.rect.right() - 12, m_base.rect.top() + 12));
        m_base = Shown();
        waitQuiet();
    }

    struct Page
    {
        std::function<void()> enter;
        std::vector<Target> targets;
    };

    void walkPages()
    {
        // Once the user has a sector, the entries that add to one, save to
        // one or remove from one, each with its chooser of the sectors.
        const std::vector<std::vector<std::string>> rowMenu {
            {"添加到自定义板块"}, {"添加到自定义板块", "添加到自选", "保存到自选", "从自选中删除"}};
        const auto sideList = [&](const char *page) {
            return Target {
                std::string("page ") + page + " list row menu", kListRow, kRight, rowMenu, {}, false, true};
        };
        const auto kLine = [&](const char *page) {
            return Target {std::string("page ") + page + " K-line menu", kKLine, kRight, {}};
        };
        const auto pane = [&](const char *page) {
            return Target {std::string("page ") + page + " indicator pane (its settings)", kPane, kRight, {}};
        };
        m_pages = {
            // Page 201, the index intraday page (the start-up page): its side
            // list (沪深秒指) opened by the upper arrow on the left edge.
            {[&] { clickOnMain(kSideListArrow); }, {sideList("201"), pane("201")}},
            // F5 goes round the index pages: 203 (minute bars), 202 (day
            // bars), 200 (seconds).
            // The side list they show is the one of page 201.
            {[&] { press(kF5); }, {kLine("203")}},
            {[&] { press(kF5); }, {kLine("202")}},
            {[&] { press(kF5); }, {pane("200")}},
            // A stock typed on the quick search: its intraday page 100 (its
            // side list opened), then F5 to its minute bars (102) and day
            // bars (101).
            {[&] {
                 m_input.type("600000");
                 waitQuiet();
                 press(kReturn);
                 clickOnMain(kSideListArrow);
             },
             {pane("100")}},
            // The stock list (沪深A股) they show is walked on page 102.
            {[&] { press(kF5); }, {sideList("102"), kLine("102")}},
            {[&] { press(kF5); }, {kLine("101")}},
            // The sector editor (the icon on the left edge below the arrows):
            // the menu of its list's rows.
            {[&] {
                 const std::vector<std::uint32_t> before = ids(popups());
                 m_input.click(m_main.rect.topLeft() + kEditorButton);
                 m_base = waitForPopup(before);
                 waitQuiet();
                 // A sector of the tree ticked: its stocks fill list A.
                 m_input.click(m_base.rect.topLeft() + kEditorTreeSector);
                 waitQuiet();
             },
             {{"sector editor list A row menu", kEditorListRow, kRight, rowMenu, {}, true, true}}},
            // The browse window over the page (the lower arrow on the left
            // edge): the menu its header shows under the pointer over a
            // movable column, its date changer's and the menu of its rows.
            {[&] {
                 closeBase();
                 clickOnMain(kBrowseArrow);
             },
             {{"browse window header menu", kBrowseHeader, kHover, {{"删除"}}, kBrowseOtherHeader},
              {"browse window date changer menu", kBrowseDate, kLeft, {}},
              {"browse window row menu", kBrowseRow, kRight, rowMenu, {}, false, true}}},
            // The money-flow window (the cube on the right edge): the menu of
            // its beam chart.
            {[&] { clickOnMain(kMagicToggle); },
             {{"money-flow window beam chart menu", kBeam, kRight, {}},
              {"money-flow window list row menu", kMoneyFlowRow, kRight, rowMenu, {}, false, true}}},
        };
        for (std::size_t page = 0; page < m_pages.size() && !m_gaveUp; ++page) {
            m_pages[page].enter();
            for (const Target &target : m_pages[page].targets) {
                // By hand, one menu or a few can be walked alone.
                const QString only = qEnvironmentVariable("KX_WALKER_ONLY");
                if (only.isEmpty() || QString::fromStdString(target.name).contains(only))
                    walkMenu(page, target);
            }
        }
    }

    // The close button of the main window's own title bar, clicked: the
    // program saves and ends with 0, with no sanitizer report (leaks
    // included).
    void closeMainWindow()
    {
        m_input.click(QPoint(m_main.rect.right() - kCloseFromRight, m_main.rect.top() + kCloseFromTop));
        saveScreen("closing");
        const bool ended = m_client->waitForFinished(patienceMs() * 3);
        EXPECT_TRUE(ended) << "kxterminal still runs after its close button";
        if (!ended)
            return;
        EXPECT_EQ(m_client->exitStatus(), QProcess::NormalExit) << trouble();
        EXPECT_EQ(m_client->exitCode(), 0);
        EXPECT_EQ(sanitizerReport().toStdString(), std::string());
    }

    static constexpr int kMaxRestarts = 40;
    static constexpr int kReportLines = 12;
    static constexpr std::size_t kMostEntries = 40;
    static constexpr int kPingSliceMs = 200;

    QTemporaryDir m_dir;
    QString m_data;
    QString m_reports;
    kxtest::WindowManager m_manager;
    kxtest::X11Input m_input;
    kxtest::QuoteServer m_server;
    std::unique_ptr<QProcess> m_client;
    std::unique_ptr<ClientWindows> m_windows;
    std::unique_ptr<MenuScan> m_scan;
    Shown m_main;
    Shown m_base;
    // A menu left open by the reading of its entries, to be clicked.
    Shown m_openMenu;
    std::vector<Page> m_pages;
    std::vector<std::string> m_failures;
    std::map<std::pair<int, int>, std::vector<QRect>> m_entryCache;
    std::vector<std::string> m_walked;
    bool m_broken = false;
    // The entry clicked last opened a window that was answered.
    bool m_answered = false;
    // How many entries the menu had when it was opened last.
    std::size_t m_menuEntries = 0;
    // The most it had while one entry was walked.
    std::size_t m_mostMenuEntries = 0;
    bool m_gaveUp = false;
    int m_restarts = 0;
    int m_clicks = 0;
    // How long a pop-up may take to show after the press that opens it.
    int m_settleMs = 3000;
};

TEST_F(MenuWalker, ClicksEveryEntryOfEveryMenuOnEveryPageKind)
{
    QElapsedTimer walking;
    walking.start();
    startClient();
    logIn();
    if (HasFatalFailure())
        return;
    walkPages();
    std::printf("walker: walked in %lld s, %d clicks, %d restarts:\n", walking.elapsed() / 1000, m_clicks,
                m_restarts);
    for (const std::string &line : m_walked)
        std::printf("  %s\n", line.c_str());
    if (m_gaveUp)
        return;
    closeMainWindow();
}

} // namespace
