// kxterminal walked as a person walks it, on a desktop (Xvfb with openbox):
// logged in to kx-quote-server as a named account with typed keys, every
// context and header menu of every page kind is opened with the X server's
// own pointer (XTEST), its entries counted against those the code defines
// for it, and each of them clicked; a window an entry opens is answered once
// with its accept and once with its cancel, a chooser it opens has its
// entries clicked. The charts' settings buttons, the tab bars, the browse
// window's choosers and the sector editor's lists and tree are walked too.
// Under one window of each kind the quote server stops and starts again, and
// the window must outlive the client's reconnect; a guest is asked to log in
// over an open menu and an open dialog. After each step the program must
// still run and have written no sanitizer report; the walk ends with the
// title bar's close button and exit code 0. A finding names the page, the
// menu, the entry and the answer, and the walk goes on in the program
// started again.
#include <signal.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QDir>
#include <QDomDocument>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include "ClientWindows.h"
#include "KxterminalRun.h"
#include "MenuScan.h"
#include "QuoteServerChild.h"
#include "TypeInto.h"
#include "canvas/browse/BrowseMenus.h"
#include "canvas/components/ChangeDateCanvas.h"
#include "canvas/grid/BrowseDefManager.h"
#include "canvas/manager/IndexDefManager.h"
#include "canvas/manager/PageTable.h"
#include "canvas/manager/SelectItem.h"
#include "canvas/panel/BrowsePanel.h"
#include "canvas/popview/MenuText.h"
#include "canvas/popview/MenuView.h"
#include "canvas/popview/SelectView.h"
#include "peers/HttpPeer.h"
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
using Texts = std::vector<std::string>;

// X keysyms.
constexpr std::uint32_t kReturn = 0xff0d;
constexpr std::uint32_t kEscape = 0xff1b;
constexpr std::uint32_t kF5 = 0xffc2;
constexpr std::uint32_t kControl = 0xffe3;
constexpr std::uint32_t kAlt = 0xffe9;
constexpr std::uint32_t kF4 = 0xffc1;

// Pointer buttons; none: the pointer only comes to rest there.
constexpr int kHover = 0;
constexpr int kLeft = 1;
constexpr int kRight = 3;

const char kAccount[] = "walker";
const char kPassword[] = "pass1234";
// A sector name the client refuses: it holds a separator of the stored form.
const char kRefusedName[] = "a,b";

// How long the program may take to answer, to show a window or to start:
// the suite's one bound, longer in the instrumented builds. Every wait ends
// as soon as what it waits for comes, so only a fault runs into it.
int patienceMs()
{
    static const int value = qEnvironmentVariableIsSet("KX_WALKER_PATIENCE_MS")
        ? qEnvironmentVariableIntValue("KX_WALKER_PATIENCE_MS")
        : kxtest::kEventTimeoutMs;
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
const QPoint kBrowseHeader(285, 61);
// Another movable column's header (涨跌): the header opens a column's menu
// again only after the pointer was over another column with a menu.
const QPoint kBrowseOtherHeader(423, 61);
constexpr int kColumnStep = 75;
const QPoint kBrowseDate(912, 716);
const QPoint kMagicToggle(1014, 240);
const QPoint kBeam(300, 150);
const QPoint kMoneyFlowRow(185, 558);
// The settings buttons in the charts' title bars, upper and lower chart, on
// the pages whose charts reach the right edge and on those with a panel on
// their right.
const QPoint kWideChartSettings(973, 95);
const QPoint kWidePaneSettings(973, 505);
const QPoint kNarrowChartSettings(739, 95);
const QPoint kNarrowPaneSettings(739, 505);
// The lower chart's tab bar (the indicator groups) on the pages with a
// panel on their right: the current (first) tab's close box, and the third
// place, where the tabs that do not fit give way to "更多".
const QPoint kTabClose(403, 709);
const QPoint kTabOverflow(541, 718);
constexpr int kTabsBeforeOverflow = 2;
// The browse window's tab bar: its fourth tab, where a sector chosen comes
// after the three first ones, and its close box while it is the current
// one; the sector and column choosers' buttons.
const QPoint kBrowseFourthTab(387, 716);
const QPoint kBrowseFourthTabClose(421, 705);
const QPoint kBrowseSectors(800, 713);
const QPoint kBrowseColumns(826, 713);
// The status bar's login button.
const QPoint kStatusLogin(627, 754);
// Where the pointer rests when it leaves a pop-up: the title bar's empty
// middle.
const QPoint kRestingPlace(560, 18);
// The close button of the title bar, from the window's top right.
constexpr int kCloseFromRight = 48;
constexpr int kCloseFromTop = 18;

// In the login dialog, from its top left: the account box and the password
// edit in its content panel, the buttons below them (设置, 升级) and the
// links on its right (匿名登陆, 注册新账号, 找回密码).
const QPoint kLoginAccount(10 + 69 + 125, 47 + 19 + 23);
const QPoint kLoginPassword(10 + 69 + 125, 47 + 73 + 23);
const QPoint kLoginSettings(18 + 55, 240 + 21);
const QPoint kLoginUpgrade(139 + 55, 240 + 21);
const QPoint kLoginGuest(344 + 46, 72 + 10);
const QPoint kLoginNewAccount(344 + 46, 105 + 10);
const QPoint kLoginLostPassword(344 + 46, 138 + 10);

// In the sector editor, from its top left: a sector of its tree (沪深秒指,
// the first of the group 自选, above the user's sectors as they come),
// list A's first row, the button that makes list B the one the tree fills
// and list B's first row, the union button and the result list's first row;
// the tree's rows (the first one, their pitch, how many show) and where a
// row's check box and a group's fold box are.
const QPoint kEditorTreeSector(42, 85);
const QPoint kEditorListRow(288, 87);
const QPoint kEditorListB(288, 261);
const QPoint kEditorListBRow(288, 292);
const QPoint kEditorUnion(449, 240);
const QPoint kEditorResultRow(602, 49);
constexpr int kEditorTreeTop = 52;
constexpr int kEditorTreePitch = 32;
constexpr int kEditorTreeRows = 12;
constexpr int kEditorTreeCheck = 42;
constexpr int kEditorTreeFold = 20;

// How a window the walk opened is answered: its accept (确定), its cancel
// (Esc), for a chooser its first entry chosen, or the window manager's
// close (Alt+F4) instead of its own way out.
enum class Answer { Accept, Cancel, FirstEntry, WindowManager };

const char *answerName(Answer how)
{
    switch (how) {
    case Answer::Accept:
        return "accept";
    case Answer::Cancel:
        return "cancel";
    case Answer::FirstEntry:
        return "its first entry";
    case Answer::WindowManager:
        return "the window manager's close (Alt+F4)";
    }
    return "";
}

std::vector<std::string> textsOf(const std::vector<QString> &texts)
{
    std::vector<std::string> out;
    for (const QString &text : texts)
        out.push_back(text.toStdString());
    return out;
}

std::string joined(const Texts &texts)
{
    std::string out;
    for (const std::string &text : texts)
        out += (out.empty() ? "" : ", ") + text;
    return out;
}

// What a press is aimed at.
struct Target
{
    std::string name;
    QPoint at;
    int button = kRight;
    // The entries of the menu it opens as the code defines them, for the
    // state the walk is in when it opens it first; unset: it opens a window
    // of its own (or, with no entries known, a chooser).
    std::function<Texts()> entries;
    // Where the pointer rests before it comes to a hover target.
    QPoint rest = QPoint();
    // The point is on the window the walk is in (the sector editor), not
    // on the main window.
    bool inBase = false;
    // A left click comes first (a list row chosen).
    bool choose = false;
    // Walked through another way in: its menu is only opened and counted,
    // its window only answered with its cancel.
    bool countOnly = false;
    // A chooser whose choice leaves it: its first entry is chosen as many
    // times as it had entries, then it is opened once more.
    bool firstEachTime = false;
    // In the chooser each entry opens, only its last entry is chosen.
    bool lastChoiceOnly = false;
    // May open nothing (a chart with no settings to set).
    bool mayOpenNothing = false;
    // Done before the menu is opened (and again after a restart).
    std::function<void()> before;
    // Not a menu: something the walk does there (and checks after).
    std::function<void()> act;
};

Target menuTarget(const std::string &name, const QPoint &at, int button, std::function<Texts()> entries)
{
    Target target;
    target.name = name;
    target.at = at;
    target.button = button;
    target.entries = std::move(entries);
    return target;
}

Target windowTarget(const std::string &name, const QPoint &at, int button)
{
    Target target;
    target.name = name;
    target.at = at;
    target.button = button;
    return target;
}

Target actionTarget(const std::string &name, std::function<void()> act)
{
    Target target;
    target.name = name;
    target.act = std::move(act);
    return target;
}

// Windows the walk opens to take the network away under them.
struct Outage
{
    std::string name;
    // The page it happens on (an index into the pages).
    std::size_t page = 0;
    // Opens the windows, bottom first; empty when they did not open.
    std::function<std::vector<Shown>()> open;
    // How each is answered, topmost first; a window an answer brings back
    // (a name asked for again) takes the next answer.
    std::vector<Answer> answers;
    // Its first answer, an accept, gives a new sector its name.
    bool createsSector = false;
    // Its windows are opened and closed by the window manager first; not
    // where a second opening does otherwise (an entry that chooses an
    // indicator unchooses it).
    bool closedByManagerFirst = true;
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
        m_releaseFaults = kxtest::TerminalReleaseFaults(m_data);
        ASSERT_TRUE(kxtest::copyRuntime(m_dir.path() + "/server") && kxtest::copyRuntime(m_data));
        ASSERT_TRUE(
            kxtest::writeFile(m_dir.path() + "/accounts", QByteArray(kAccount) + " " + kPassword + "\n"));
        ASSERT_TRUE(m_server.start(m_dir.path() + "/server",
                                   {"--accounts", (m_dir.path() + "/accounts").toStdString()}))
            << "kx-quote-server did not start";
        ASSERT_TRUE(advanceMarket());
        // The service web host on the loopback: the pages of a new account
        // and a lost password open from it. The micro-blog host stays where
        // nothing answers.
        ASSERT_TRUE(m_web.start());
        QByteArray servers = kxtest::readFile(m_data + "/config/servers.xml");
        servers.replace("port=\"9610\"", "port=\"" + QByteArray::number(m_server.port()) + "\"");
        QByteArray local = kxtest::readFile(KX_RUNTIME_DIR "/../scripts/run-local-client.ini");
        ASSERT_TRUE(local.contains("webHost=http://127.0.0.1:1\n"));
        local.replace("\nwebHost=http://127.0.0.1:1\n",
                      "\nwebHost=" + m_web.url(QByteArray()).toEncoded() + "\n");
        const QByteArray settings = kxtest::readFile(m_data + "/config/client.ini");
        ASSERT_TRUE(kxtest::writeFile(m_data + "/config/servers.xml", servers)
                    && kxtest::writeFile(m_data + "/config/client.ini", settings + "\n" + local));
        m_reports = m_dir.path() + "/sanitizer";
        ASSERT_TRUE(QDir().mkpath(m_reports) && QDir().mkpath(m_dir.path() + "/run"));
        QFile::setPermissions(m_dir.path() + "/run", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        m_timer.start();
    }

    void TearDown() override
    {
        if (m_client && m_client->state() != QProcess::NotRunning) {
            m_client->kill();
            m_client->waitForFinished(kxtest::kEventTimeoutMs);
        }
        std::printf("walker: %s in %lld s, %d clicks, %d restarts, %d outages, %d windows closed by the "
                    "window manager (%d with Alt+F4):\n",
                    ::testing::UnitTest::GetInstance()->current_test_info()->name(), m_timer.elapsed() / 1000,
                    m_clicks, m_restarts, m_outages, m_managerCloses, m_altF4Closes);
        for (const std::string &line : m_walked)
            std::printf("  %s\n", line.c_str());
    }

    // An hour into the session, so the charts have a past.
    bool advanceMarket()
    {
        for (int i = 0; i < 360; ++i)
            if (!m_server.push())
                return false;
        return true;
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
        if (m_noticeMs > 0) {
            ASSERT_TRUE(kxtest::setGuestNotice(m_data, m_noticeMs, m_noticeMs));
        }
        m_client = std::make_unique<QProcess>();
        kxtest::startKxterminal(*m_client, m_data, environment);
        ASSERT_TRUE(m_client->waitForStarted(kxtest::kEventTimeoutMs));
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
        const QString faults = releaseFaults();
        if (!faults.isEmpty())
            why += (why.empty() ? "" : "; ") + faults.toStdString();
        return why;
    }

    // The program's own check of its windows: what it reported since the
    // last look (in its log, and on its standard error once the log has
    // closed) of a window freed under a handler still running in it.
    QString releaseFaults() { return m_releaseFaults.fresh(); }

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

    // What the sanitizers wrote: a report's first lines, up to its first
    // frame, then the frames in the project's own code (the first frame
    // whatever it is): what the walk can name. The summary of the
    // suppressions LeakSanitizer writes at every end is no report.
    QString sanitizerReport() const
    {
        QStringList lines;
        int frames = 0;
        const QRegularExpression frame("^\\s*#(\\d+) ");
        const QStringList files = QDir(m_reports).entryList(QDir::Files, QDir::Name);
        for (const QString &file : files) {
            const QString text = QString::fromUtf8(kxtest::readFile(m_reports + "/" + file));
            const QRegularExpression summary("-+\\s*Suppressions used:.*?\\n-+\\s*",
                                             QRegularExpression::DotMatchesEverythingOption);
            bool inFrames = false;
            for (const QString &line : QString(text).remove(summary).split('\n')) {
                if (line.trimmed().isEmpty())
                    continue;
                const QRegularExpressionMatch match = frame.match(line);
                // The next report begins.
                if (line.startsWith("==") || line.contains("runtime error:"))
                    inFrames = false;
                if (!match.hasMatch()) {
                    if (!inFrames && lines.size() < kReportLines)
                        lines << line;
                    continue;
                }
                inFrames = true;
                if ((match.captured(1) == "0" || line.contains("src/")) && frames++ < kReportFrames)
                    lines << line;
            }
        }
        if (frames > kReportFrames)
            lines << "...";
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

    // Whether a window of the program is mapped and viewable on the screen.
    bool mapped(std::uint32_t id) const
    {
        for (const Shown &window : m_windows->shown())
            if (window.id == id)
                return true;
        return false;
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
        QString file = name;
        file.replace('/', '-');
        m_windows->grab(QRect(0, 0, 1280, 1024)).save(folder + "/" + file + ".png");
    }

    // The login dialog, the program's first window: where the window
    // manager has put it, its title clicked (the focus comes with it).
    Shown loginDialog()
    {
        std::vector<Shown> shown;
        EXPECT_TRUE(kxtest::waitUntil(
            [&] {
                shown = m_windows->shown();
                return !shown.empty();
            },
            patienceMs() * 3))
            << "the login dialog did not show";
        if (shown.empty())
            return Shown();
        m_main = shown.front();
        if (!settle())
            return Shown();
        shown = m_windows->shown();
        if (shown.empty())
            return Shown();
        m_main = shown.front();
        saveScreen("login");
        m_input.click(m_main.rect.topLeft() + QPoint(100, 18));
        settle();
        return m_main;
    }

    // Waits for the main window after the login, and for the start-up
    // page's series.
    void waitForMainWindow()
    {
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
        ASSERT_TRUE(kxtest::waitUntil([&] { return startPageSubscribed(); }, patienceMs()));
        ASSERT_TRUE(settle());
    }

    bool startPageSubscribed()
    {
        for (const auto &open : m_server.subscriptions())
            if (open.market == "SH" && open.meta == 2 && open.codes == std::vector<std::string> {"000001"})
                return true;
        return false;
    }

    void logIn()
    {
        const Shown dialog = loginDialog();
        ASSERT_TRUE(dialog.id);
        for (const auto &field :
             {std::make_pair(kLoginAccount, kAccount), std::make_pair(kLoginPassword, kPassword)})
            ASSERT_TRUE(kxtest::typeInto(m_input, *m_windows, dialog, dialog.rect.topLeft() + field.first,
                                         field.second))
                << "kxterminal did not answer";
        settle();
        saveScreen("login-typed");
        m_input.key(kReturn);
        waitForMainWindow();
    }

    // The anonymous login of the dialog's 匿名登陆 link.
    void logInAsGuest()
    {
        const Shown dialog = loginDialog();
        ASSERT_TRUE(dialog.id);
        m_input.click(dialog.rect.topLeft() + kLoginGuest);
        waitForMainWindow();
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
    Shown waitForPopup(const std::vector<std::uint32_t> &before, std::uint32_t gone = 0, int timeoutMs = 0)
    {
        Shown opened;
        // Nothing opened is judged once the time a deferred opening may take
        // has passed and the program and the window manager have had a few
        // rounds to show it in since, however slowly they run.
        QElapsedTimer waited;
        waited.start();
        int rounds = 0;
        kxtest::waitUntil([&] {
            if (!settle())
                return true;
            const std::vector<Shown> fresh = newPopups(before);
            if (!fresh.empty())
                opened = fresh.back();
            if (!fresh.empty() || (gone && !isShown(gone)))
                return true;
            if (waited.hasExpired(timeoutMs > 0 ? timeoutMs : m_settleMs))
                ++rounds;
            return rounds >= kQuietRounds;
        });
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
                moveOffBeforePressingAgain(onScreen(target), target.button);
                m_input.press(target.button);
                m_input.release(target.button);
            }
            const Shown opened = waitForPopup(before);
            if (opened.id)
                return opened;
        }
        return Shown();
    }

    // Qt takes a press within its double-click time (400 ms) of one at the
    // same place for a double click, unless the pointer has moved further
    // than the double-click distance (5 pixels) in between: a window closed
    // at once (Esc, the window manager) is opened again from where it was
    // opened once the hand has moved off and back, which the program has
    // seen (its answer to a ping comes after the move). Whatever the time
    // since: the double-click time runs on the X server's clock, not on the
    // walker's.
    void moveOffBeforePressingAgain(const QPoint &at, int button)
    {
        if (at == m_lastPress && button == m_lastButton)
            moveOffAndBack(at);
        m_lastPress = at;
        m_lastButton = button;
    }

    // The pointer moved off a point further than the double-click
    // distance, seen by the program, and back.
    void moveOffAndBack(const QPoint &at)
    {
        m_input.moveTo(at + QPoint(0, kMoveOff));
        m_windows->pingProgram(m_main.id, patienceMs());
        m_input.moveTo(at);
        m_windows->pingProgram(m_main.id, patienceMs());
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

    // Answers a window once: its accept button (found in its picture), Esc,
    // or a chooser's first entry. False when the program is no longer fit,
    // with the finding recorded.
    bool answerOnce(const Shown &window, Answer how, const std::string &step)
    {
        m_answeredActive = true;
        if (how == Answer::Accept) {
            const QPoint button = MenuScan::acceptButton(m_windows->grab(window.rect));
            if (button.isNull()) {
                fail(step + ": no accept button found in the window it opened");
                m_input.key(kEscape);
            } else {
                m_input.click(window.rect.topLeft() + button);
            }
        } else if (how == Answer::FirstEntry) {
            const std::vector<QRect> entries = m_scan->entries(window, m_main.id);
            if (entries.empty()) {
                fail(step + ": no entry of the chooser lit up under the pointer");
                m_input.key(kEscape);
            } else {
                m_input.click(entries.front().center());
            }
        } else if (how == Answer::WindowManager) {
            if (!closeByManager(window)) {
                fail(step + ": the window manager does not manage the window, so cannot close it");
                m_input.key(kEscape);
            }
        } else {
            pressEscapeIn(window);
        }
        ++m_clicks;
        return fine(step);
    }

    // Esc goes where the keyboard is, and a person presses it once the
    // window they answer has it: a window the window manager manages is
    // given a few settled rounds to become the active one (the manager
    // focuses a new window, or one back from an outage, in its own time).
    // Whether it was is kept for the verdict on the answer.
    void pressEscapeIn(const Shown &window)
    {
        if (m_windows->isManaged(window.id)) {
            for (int round = 0; round < kQuietRounds && m_windows->activeWindow() != window.id; ++round)
                if (!settle())
                    break;
            m_answeredActive = m_windows->activeWindow() == window.id;
        }
        m_input.key(kEscape);
    }

    std::string focusNote() const
    {
        return m_answeredActive ? std::string() : " (it was not the active window when Esc was pressed)";
    }

    // Closes a window as the window manager does: Alt+F4 on the active
    // one, the manager's own close (a task bar's) on another. False for a
    // window no manager closes (an override-redirect pop-up).
    bool closeByManager(const Shown &window)
    {
        if (!m_windows->isManaged(window.id))
            return false;
        ++m_managerCloses;
        if (m_windows->activeWindow() == window.id) {
            m_input.chord(kAlt, kF4);
            ++m_altF4Closes;
        } else {
            m_windows->closeByManager(window.id);
        }
        return true;
    }

    // A window's kind, as far as the walk can tell it: its size. The
    // window manager closes one of each kind; the walk's next opening of
    // it, answered, shows that it comes back and works.
    bool firstOfKind(const Shown &window)
    {
        return m_managerClosed.insert({window.rect.width(), window.rect.height()}).second;
    }

    // Answers a window an entry opened, and what that answer opens in turn
    // (a box refusing the accepted value): an accept twice, then Esc; the
    // window manager's close once, then Esc.
    bool answer(const Shown &window, Answer how, const std::string &step)
    {
        Shown current = window;
        for (int depth = 0; depth < 4; ++depth) {
            const std::vector<std::uint32_t> before = ids(popups());
            const bool first = how == Answer::Accept ? depth < 2 : depth == 0;
            if (!answerOnce(current, first ? how : Answer::Cancel, step))
                return false;
            const Shown next = waitForPopup(before, current.id);
            if (!fine(step))
                return false;
            if (!next.id) {
                // A window that closes may take its time to go; one that
                // stays is told once the one bound has passed.
                if (kxtest::waitUntil([&] { return !isShown(current.id); }, patienceMs()))
                    return true;
                fail(step + ": the window it opened stayed open after the answer" + focusNote());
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
    // none; a chooser that opens is counted in choices and closed; -2: its
    // last). A window either opens is answered.
    Outcome clickEntry(const Target &target, std::size_t index, int subIndex, Answer how,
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
            if (subIndex == -2 && !entries.empty())
                subIndex = int(entries.size()) - 1;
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
            m_answered = opened;
            if (!answer(opened, how, step + ", answered with " + answerName(how)))
                return Outcome::Broken;
            // The name a new sector was asked for was given: from now on
            // the user has sectors.
            if (how == Answer::Accept && m_createsSector)
                m_userSectors = true;
            outcome = Outcome::Answered;
        }
        closeAll();
        return fine(step) ? outcome : Outcome::Broken;
    }

    // Clicks an entry (or a chooser's entry) and, when it opened a window
    // that was answered with accept, clicks it again for the cancel; the
    // first window of its kind is closed by the window manager in between.
    Outcome walkEntry(std::size_t page, const Target &target, std::size_t index, int subIndex,
                      const std::string &step, std::size_t &choices)
    {
        m_answered = Shown();
        Outcome outcome = clickEntry(target, index, subIndex, Answer::Accept, step, choices);
        // A window was shown: the other answers too, even after the accept
        // broke the program.
        const Shown shown = m_answered;
        if (outcome == Outcome::Broken)
            restart(page);
        if (!shown.id)
            return outcome;
        std::vector<Answer> again;
        if (firstOfKind(shown))
            again.push_back(Answer::WindowManager);
        again.push_back(Answer::Cancel);
        for (const Answer how : again) {
            std::size_t unused = 0;
            if (!m_gaveUp
                && clickEntry(target, index, subIndex, how, step + ", clicked again", unused)
                    == Outcome::Broken)
                restart(page);
        }
        return outcome;
    }

    // Compares the entries a menu lit with those the code defines for it.
    void checkEntries(const Target &target, std::size_t lit, const Texts &defined)
    {
        if (lit == defined.size())
            return;
        fail(target.name + ": " + std::to_string(lit) + " entries lit up under the pointer, the code defines "
             + std::to_string(defined.size()) + " (" + joined(defined) + ")");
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
        m_target = &target;
        if (target.act) {
            target.act();
            if (fine(target.name))
                m_walked.push_back(target.name + ": done");
            else
                restart(page);
            m_target = nullptr;
            return;
        }
        if (target.before)
            target.before();
        const Texts defined = target.entries ? target.entries() : Texts();
        Shown menu = openPopup(target);
        if (!fine(target.name + ", opening its menu")) {
            restart(page);
            m_target = nullptr;
            return;
        }
        if (!menu.id) {
            if (target.mayOpenNothing)
                m_walked.push_back(target.name + ": opens nothing");
            else
                fail(target.name + ": nothing opened at " + std::to_string(target.at.x()) + ","
                     + std::to_string(target.at.y()));
            m_target = nullptr;
            return;
        }
        saveScreen(QString::fromStdString(target.name));
        if (!target.entries && m_windows->isModal(menu.id)) {
            // The target opens a window of its own: answered as an entry's.
            std::vector<Answer> answers {Answer::Cancel};
            if (!target.countOnly) {
                answers.insert(answers.begin(), Answer::Accept);
                if (firstOfKind(menu))
                    answers.insert(answers.begin() + 1, Answer::WindowManager);
            }
            for (std::size_t k = 0; k < answers.size(); ++k) {
                const std::string step = target.name + ", answered with " + answerName(answers[k]);
                if (k > 0) {
                    menu = openPopup(target);
                    if (!fine(step))
                        break;
                    if (!menu.id) {
                        fail(step + ": it did not open again");
                        break;
                    }
                }
                if (!answer(menu, answers[k], step)) {
                    restart(page);
                    break;
                }
                closeAll();
            }
            m_walked.push_back(target.name + ": its window answered");
            m_target = nullptr;
            return;
        }
        const std::size_t count = entriesOf(menu).size();
        if (target.entries)
            checkEntries(target, count, defined);
        // A menu that shows under the pointer is clicked as it stands: the
        // header shows it again only after the pointer has been over
        // other columns in ways a walk cannot count on.
        if (target.button == kHover && count > 0 && !target.countOnly)
            m_openMenu = menu;
        else if (!closeMenuByManager(page, target, menu))
            return;
        if (count == 0) {
            fail(target.name + ": no entry of its menu lit up under the pointer");
            m_target = nullptr;
            return;
        }
        if (target.countOnly) {
            m_walked.push_back(target.name + ": " + std::to_string(count) + " entries, opened and counted");
            m_target = nullptr;
            return;
        }
        if (target.firstEachTime) {
            walkShrinking(page, target, count);
            m_target = nullptr;
            return;
        }
        std::string summary;
        std::size_t walked = count;
        // An entry can add entries (the settings of a chosen indicator):
        // the walk goes as far as the menu reaches as it was opened last.
        for (std::size_t i = 0; i < walked && i < kMostEntries && !m_gaveUp; ++i) {
            std::string entry = target.name + ", entry " + std::to_string(i + 1);
            const bool named = walked == defined.size() && i < defined.size();
            if (named)
                entry += " (" + defined[i] + ")";
            m_createsSector = named && isSectorCreation(defined[i]);
            std::size_t choices = 0;
            m_menuEntries = 0;
            m_mostMenuEntries = 0;
            const int sub = target.lastChoiceOnly ? -2 : -1;
            const Outcome outcome = walkEntry(page, target, i, sub, entry, choices);
            if (m_menuEntries > 0 && m_mostMenuEntries > m_menuEntries && !m_gaveUp) {
                // The choice added entries (its settings) that the click
                // for the cancel took away: chosen again to reach them.
                std::size_t unused = 0;
                const std::size_t before = m_menuEntries;
                if (clickEntry(target, i, -1, Answer::Accept, entry + ", chosen again", unused)
                    == Outcome::Broken)
                    restart(page);
                m_menuEntries = std::max(before, m_mostMenuEntries);
            }
            m_createsSector = false;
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
        m_target = nullptr;
    }

    // The first menu of its kind closed by the window manager, where it
    // manages it (a menu may be a pop-up no manager sees); its later
    // openings, for each entry, show that it comes back and works. Any
    // other is closed as a person does. False when the program is no
    // longer fit to go on (started again).
    bool closeMenuByManager(std::size_t page, const Target &target, const Shown &menu)
    {
        if (m_windows->isManaged(menu.id) && firstOfKind(menu)) {
            const std::string step
                = target.name + ", its menu closed by " + answerName(Answer::WindowManager);
            const std::vector<std::uint32_t> before = ids(popups());
            if (!answerOnce(menu, Answer::WindowManager, step) || !fine(step)) {
                restart(page);
                m_target = nullptr;
                return false;
            }
            waitForPopup(before, menu.id);
            if (isShown(menu.id))
                fail(step + ": it stayed open");
        }
        closeAll();
        return true;
    }

    // A chooser whose choice leaves it (a column added is offered no
    // more): its first entry chosen as often as it had entries; opened once
    // more, it has none to offer and says so in a box, answered.
    void walkShrinking(std::size_t page, const Target &target, std::size_t count)
    {
        for (std::size_t i = 0; i < count && !m_gaveUp; ++i) {
            std::size_t unused = 0;
            walkEntry(page, target, 0, -1, target.name + ", entry 1 of " + std::to_string(count - i), unused);
        }
        const std::string step = target.name + ", opened once more";
        const Shown last = openPopup(target);
        if (!fine(step)) {
            restart(page);
            return;
        }
        if (last.id && m_windows->isModal(last.id)) {
            if (!answer(last, Answer::Accept, step + ", its box answered with accept"))
                restart(page);
        } else {
            fail(step + ": no box said that nothing is left to choose");
        }
        closeAll();
        m_walked.push_back(target.name + ": " + std::to_string(count)
                           + " entries chosen, then its box answered");
    }

    // The names the menus give the entry that asks for a new sector's name.
    static bool isSectorCreation(const std::string &text)
    {
        return text == textsOf(canvas::browse::BrowseMenus::contextMenuTexts(false, false)).front()
            || text == textsOf(canvas::popview::MenuView::sectorEntryTexts(100, false)).front();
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

    void clickOnMain(const QPoint &at, int button = kLeft)
    {
        m_input.click(m_main.rect.topLeft() + at, button);
        waitQuiet();
    }

    void clickOnBase(const QPoint &at)
    {
        m_input.click(m_base.rect.topLeft() + at);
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
        // An outage that did not end leaves nothing to walk against.
        if (!m_server.port() || !m_server.push()) {
            fail("walker: kx-quote-server is not listening on its port any more");
            m_gaveUp = true;
            return;
        }
        startClient();
        if (!HasFatalFailure()) {
            if (m_guest)
                logInAsGuest();
            else
                logIn();
        }
        if (HasFatalFailure()) {
            m_gaveUp = true;
            return;
        }
        for (std::size_t k = 0; k <= page && k < m_pages.size(); ++k)
            m_pages[k].enter();
        if (m_target && m_target->before)
            m_target->before();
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

    // The menus' entries as the code defines them.

    // A chart's menu at its first opening on a page: none of the page's
    // indicators chosen yet (no settings entries after them); the stored
    // options decide only checks and, for an entry whose two states have
    // two texts (the candles), its text: both are given.
    Texts chartMenu(int page) const
    {
        using canvas::popview::MenuItem;
        using canvas::popview::MenuView;
        MenuView::IndexChoices mainIndexes;
        for (const auto &entry : canvas::manager::pageDefinition(page))
            mainIndexes.emplace_back(QString::fromStdString(entry.first), entry.second);
        MenuView::IndexChoices otherIndexes;
        for (const auto &entry : canvas::manager::pageOverlayDefinition(page))
            otherIndexes.emplace_back(QString::fromStdString(entry.first), entry.second);
        const auto noSettings = [](const std::string &) { return false; };
        const std::vector<MenuItem> off = MenuView::chartEntries(
            page, mainIndexes, otherIndexes, [](int) { return 0; }, noSettings);
        const std::vector<MenuItem> on = MenuView::chartEntries(
            page, mainIndexes, otherIndexes, [](int) { return 1; }, noSettings);
        Texts texts;
        for (std::size_t i = 0; i < off.size(); ++i) {
            if (off[i].id == MenuItem::kSeparator)
                continue;
            std::string text = off[i].text.toStdString();
            if (on.size() == off.size() && on[i].text != off[i].text)
                text += "/" + on[i].text.toStdString();
            texts.push_back(text);
        }
        const Texts sectors = textsOf(MenuView::sectorEntryTexts(page, m_userSectors));
        texts.insert(texts.end(), sectors.begin(), sectors.end());
        return texts;
    }

    // A stock list's menu (not one of the user's sectors).
    Texts rowMenu() const
    {
        return textsOf(canvas::browse::BrowseMenus::contextMenuTexts(m_userSectors, false));
    }

    // The browse header's menu: its entries, not its text block.
    static Texts headerMenu()
    {
        Texts texts;
        const std::shared_ptr<canvas::SelectItem> tree = canvas::browse::BrowseMenus::headerMenuTree(0);
        for (const auto &child : tree->children)
            if (child->kind != 0)
                texts.push_back(child->text.toStdString());
        return texts;
    }

    static Texts dateMenu()
    {
        Texts texts;
        for (const int id : canvas::components::ChangeDateCanvas::menuIds())
            texts.push_back(canvas::popview::menuText(id).toStdString());
        return texts;
    }

    // The tabs a page's indicator bar has no room for, with the one whose
    // place "更多" takes: the page's indicator groups, one for each
    // indicator the shipped definitions offer on it, from the first that
    // does not fit.
    Texts overflowMenu(int page) const
    {
        const canvas::manager::IndexDefManager definitions(m_data + "/conf/index_desc_qt.xml");
        const std::vector<std::string> order = definitions.indexOrder(page);
        Texts texts;
        for (std::size_t i = kTabsBeforeOverflow; i < order.size(); ++i)
            texts.push_back(definitions.find(order[i]).cname);
        return texts;
    }

    // The browse window's column chooser before any column was added or
    // removed: the shipped definitions' offer less the default columns.
    Texts columnChooser() const
    {
        QDomDocument document;
        QFile file(m_data + "/conf/browse_desc_qt.xml");
        if (!file.open(QIODevice::ReadOnly) || !document.setContent(&file))
            return {"(the shipped column definitions did not read)"};
        const canvas::grid::BrowseDefManager columns(&document);
        const std::vector<std::vector<int>> &defaults = columns.getColumn(-1).data;
        const std::vector<int> candidates = canvas::panel::BrowsePanel::columnCandidates(
            columns, defaults.empty() ? std::vector<int>() : defaults.front());
        Texts texts;
        const std::shared_ptr<canvas::SelectItem> tree = columns.buildSelectTree(candidates);
        for (const auto &child : tree->children)
            texts.push_back(child->text.toStdString());
        return texts;
    }

    struct Page
    {
        std::function<void()> enter;
        std::vector<Target> targets;
    };

    // The pages in the order the walk takes them, each entered from the one
    // before by the keys and clicks a person uses.
    void definePages()
    {
        const auto sideList = [&](const char *page) {
            Target target = menuTarget(std::string("page ") + page + " list row menu", kListRow, kRight,
                                       [this] { return rowMenu(); });
            target.choose = true;
            return target;
        };
        const auto kLine = [&](int page) {
            return menuTarget("page " + std::to_string(page) + " K-line menu", kKLine, kRight,
                              [this, page] { return chartMenu(page); });
        };
        const auto pane = [&](int page) {
            return windowTarget("page " + std::to_string(page) + " indicator pane (its settings)", kPane,
                                kRight);
        };
        // The charts' settings buttons: a K-line chart's opens its menu,
        // the lower chart's its indicator's settings, as a right click does
        // (so they are walked already: the menu is opened and counted, the
        // settings answered with cancel). An intraday chart's price line
        // has no settings: its button opens nothing.
        const auto chartSettings = [&](int page, const QPoint &at) {
            Target target = menuTarget("page " + std::to_string(page) + " chart menu (its settings button)",
                                       at, kLeft, [this, page] { return chartMenu(page); });
            target.countOnly = true;
            return target;
        };
        const auto lineSettings = [&](int page, const QPoint &at) {
            Target target
                = windowTarget("page " + std::to_string(page) + " price chart's settings button", at, kLeft);
            target.mayOpenNothing = true;
            return target;
        };
        const auto paneSettings = [&](int page, const QPoint &at) {
            Target target = windowTarget("page " + std::to_string(page) + " indicator pane's settings button",
                                         at, kLeft);
            target.countOnly = true;
            return target;
        };
        Target overflow = menuTarget("page 202 indicator tabs' overflow menu (更多)", kTabOverflow, kLeft,
                                     [this] { return overflowMenu(202); });
        Target tabClose = windowTarget("page 202 indicator tab's close box", kTabClose, kLeft);
        tabClose.countOnly = true;

        Target listB = menuTarget("sector editor list B row menu", kEditorListBRow, kRight,
                                  [this] { return rowMenu(); });
        listB.inBase = true;
        listB.choose = true;
        listB.before = [this] {
            // List B filled from the tree.
            clickOnBase(kEditorListB);
            clickOnBase(kEditorTreeSector);
        };
        Target result = menuTarget("sector editor result list row menu", kEditorResultRow, kRight,
                                   [this] { return rowMenu(); });
        result.inBase = true;
        result.choose = true;
        result.before = [this] { clickOnBase(kEditorUnion); };
        Target editorA = menuTarget("sector editor list A row menu", kEditorListRow, kRight,
                                    [this] { return rowMenu(); });
        editorA.inBase = true;
        editorA.choose = true;

        Target header
            = menuTarget("browse window header menu", kBrowseHeader, kHover, [] { return headerMenu(); });
        header.rest = kBrowseOtherHeader;
        Target browseRow
            = menuTarget("browse window row menu", kBrowseRow, kRight, [this] { return rowMenu(); });
        browseRow.choose = true;
        Target columns = menuTarget("browse window column chooser", kBrowseColumns, kLeft,
                                    [this] { return columnChooser(); });
        columns.firstEachTime = true;
        // The sectors' chooser lists the server's sector groups and the
        // user's: no list of the code to count it against.
        Target sectors = windowTarget("browse window sector chooser", kBrowseSectors, kLeft);
        sectors.lastChoiceOnly = true;
        Target moneyRow = menuTarget("money-flow window list row menu", kMoneyFlowRow, kRight,
                                     [this] { return rowMenu(); });
        moneyRow.choose = true;

        m_pages = {
            // Page 201, the index intraday page (the start-up page): its side
            // list (沪深秒指) opened by the upper arrow on the left edge.
            {[&] { clickOnMain(kSideListArrow); },
             {sideList("201"), pane(201), lineSettings(201, kWideChartSettings),
              paneSettings(201, kWidePaneSettings),
              actionTarget("the screenshot overlay (Ctrl+Alt+Q)", [this] { walkOverlay(); })}},
            // F5 goes round the index pages: 203 (minute bars), 202 (day
            // bars), 200 (seconds).
            // The side list they show is the one of page 201.
            {[&] { press(kF5); },
             {kLine(203), pane(203), chartSettings(203, kWideChartSettings),
              paneSettings(203, kWidePaneSettings)}},
            {[&] { press(kF5); },
             {kLine(202), pane(202), chartSettings(202, kNarrowChartSettings),
              paneSettings(202, kNarrowPaneSettings), overflow, tabClose}},
            {[&] { press(kF5); },
             {pane(200), lineSettings(200, kWideChartSettings), paneSettings(200, kWidePaneSettings)}},
            // A stock typed on the quick search: its intraday page 100 (its
            // side list opened), then F5 to its minute bars (102) and day
            // bars (101).
            {[&] {
                 m_input.type("600000");
                 waitQuiet();
                 press(kReturn);
                 clickOnMain(kSideListArrow);
             },
             {pane(100), lineSettings(100, kWideChartSettings), paneSettings(100, kWidePaneSettings)}},
            // The stock list (沪深A股) they show is walked on page 102.
            {[&] { press(kF5); },
             {sideList("102"), kLine(102), pane(102), chartSettings(102, kWideChartSettings),
              paneSettings(102, kWidePaneSettings)}},
            {[&] { press(kF5); },
             {kLine(101), pane(101), chartSettings(101, kNarrowChartSettings),
              paneSettings(101, kNarrowPaneSettings)}},
            // The sector editor (the icon on the left edge below the arrows):
            // the menus of its lists' rows and its tree.
            {[&] {
                 const std::vector<std::uint32_t> before = ids(popups());
                 m_input.click(m_main.rect.topLeft() + kEditorButton);
                 m_base = waitForPopup(before);
                 waitQuiet();
                 // A sector of the tree ticked: its stocks fill list A.
                 clickOnBase(kEditorTreeSector);
             },
             {editorA, listB, result, actionTarget("sector editor tree", [this] { walkEditorTree(); })}},
            // The browse window over the page (the lower arrow on the left
            // edge): the menu its header shows under the pointer over a
            // movable column, its date changer's and the menu of its rows;
            // its column and sector choosers; a tab of a user's sector
            // renamed to a name the client refuses, and closed.
            {[&] {
                 closeBase();
                 clickOnMain(kBrowseArrow);
             },
             {columns, header,
              menuTarget("browse window date changer menu", kBrowseDate, kLeft, [] { return dateMenu(); }),
              browseRow, sectors,
              actionTarget("browse window tab renamed and closed", [this] { renameAndCloseTab(); })}},
            // The money-flow window (the cube on the right edge): the menu of
            // its beam chart.
            {[&] { clickOnMain(kMagicToggle); },
             {menuTarget("money-flow window beam chart menu", kBeam, kRight,
                         [this] { return chartMenu(1000); }),
              moneyRow}},
        };
    }

    void walkPages()
    {
        for (std::size_t page = 0; page < m_pages.size() && !m_gaveUp; ++page) {
            m_pages[page].enter();
            saveScreen(QString("page-%1").arg(page));
            for (const Target &target : m_pages[page].targets) {
                // By hand, one menu or a few can be walked alone.
                const QString only = qEnvironmentVariable("KX_WALKER_ONLY");
                if (only.isEmpty() || QString::fromStdString(target.name).contains(only))
                    walkMenu(page, target);
            }
        }
    }

    // The screenshot overlay over the whole screen (Ctrl+Alt+Q; the post
    // window that waits for its picture comes with it): closed by the
    // window manager, then opened again and left with Esc.
    void walkOverlay()
    {
        for (const Answer how : {Answer::WindowManager, Answer::Cancel}) {
            const std::string step
                = std::string("the screenshot overlay (Ctrl+Alt+Q), answered with ") + answerName(how);
            const std::vector<std::uint32_t> before = ids(popups());
            m_input.chord({kControl, kAlt}, 'q');
            ++m_clicks;
            Shown overlay;
            kxtest::waitUntil([&] {
                if (!settle())
                    return true;
                for (const Shown &window : newPopups(before))
                    if (window.rect.width() > m_main.rect.width()
                        && window.rect.height() > m_main.rect.height())
                        overlay = window;
                return overlay.id != 0;
            });
            if (!fine(step))
                return;
            if (!overlay.id) {
                fail(step + ": no overlay opened");
                closeAll();
                return;
            }
            saveScreen(QString::fromStdString(step));
            if (!answerOnce(overlay, how, step))
                return;
            waitForPopup(ids(popups()), overlay.id);
            if (isShown(overlay.id))
                fail(step + ": the overlay stayed");
            // The post window, told that no picture comes.
            closeAll();
            if (!fine(step))
                return;
        }
    }

    // The sector editor's tree: each row ticked and unticked (a group row
    // folds and unfolds its group), the lists following.
    void walkEditorTree()
    {
        for (int row = 0; row < kEditorTreeRows && !m_broken; ++row) {
            const int y = kEditorTreeTop + row * kEditorTreePitch;
            for (int x : {kEditorTreeCheck, kEditorTreeFold}) {
                for (int twice = 0; twice < 2; ++twice) {
                    clickOnBase(QPoint(x, y));
                    ++m_clicks;
                }
            }
        }
    }

    // A tab of the browse window for one of the user's sectors (the fourth,
    // chosen last in the sector chooser's first group, the user's): renamed
    // in place to a name the client refuses, which a box says, then closed
    // with its close box.
    void renameAndCloseTab()
    {
        const std::string step = "browse window tab renamed to \"" + std::string(kRefusedName) + "\"";
        const QPoint tab = m_main.rect.topLeft() + kBrowseFourthTab;
        m_input.click(tab);
        settle();
        m_input.click(tab);
        m_input.click(tab);
        if (!fine(step))
            return;
        const std::vector<std::uint32_t> before = ids(popups());
        m_input.chord(kControl, 'a');
        m_input.type(kRefusedName);
        m_input.key(kReturn);
        m_clicks += 3;
        const Shown box = waitForPopup(before);
        if (!fine(step))
            return;
        if (!box.id) {
            fail(step + ": no box said the name was refused");
            closeAll();
        } else if (!answer(box, Answer::Accept, step + ", its box answered with accept")) {
            return;
        }
        saveScreen("browse tab renamed");
        const std::string closing = "browse window tab's close box";
        const std::vector<std::uint32_t> none = ids(popups());
        m_input.click(m_main.rect.topLeft() + kBrowseFourthTabClose);
        ++m_clicks;
        const Shown question = waitForPopup(none);
        if (!fine(closing))
            return;
        if (!question.id) {
            fail(closing + ": no box asked whether to close the tab");
            return;
        }
        answer(question, Answer::Accept, closing + ", answered with accept");
    }

    // The network taken away under the windows a user has open: the quote
    // server stops and starts again on its port, and the walk waits until
    // the client has logged in again by itself (its subscriptions are back
    // on the new server). The client must still run with no report, and
    // every one of the windows must still be shown. False when the client
    // is no longer fit to go on.
    bool takeNetworkAway(const std::string &step, const std::vector<Shown> &open)
    {
        ++m_outages;
        const std::string outage = step + ", the quote server stopped and started again";
        if (!m_server.restart()) {
            fail(outage + ": kx-quote-server did not listen on its port again");
            m_gaveUp = true;
            return false;
        }
        QElapsedTimer away;
        away.start();
        advanceMarket();
        const bool back = kxtest::waitUntil([&] { return !m_server.subscriptions().empty() || !running(); },
                                            patienceMs());
        if (!fine(outage))
            return false;
        if (!back)
            fail(outage + ": the client did not log in again within " + std::to_string(patienceMs() / 1000)
                 + " s; the end of its log:\n" + logEnd());
        else
            m_backMs = away.elapsed();
        // What the new session brings (its status, its pages' answers)
        // handled.
        waitQuiet();
        if (!fine(outage))
            return false;
        saveScreen(QString::fromStdString(outage));
        for (const Shown &window : open)
            if (!mapped(window.id))
                fail(outage + ": a window the user opened closed by itself on the reconnect");
        return true;
    }

    // The end of the program's log: its connections and logins.
    std::string logEnd() const
    {
        return kxtest::readFile(m_data + "/log/client.log").right(kLogEndBytes).toStdString();
    }

    // Opens windows, takes the network away under them, and answers them
    // topmost first; until its turn each must still be shown.
    void runOutage(const Outage &outage)
    {
        if (m_gaveUp)
            return;
        const auto only = qEnvironmentVariable("KX_WALKER_ONLY");
        if (!only.isEmpty() && !QString::fromStdString(outage.name).contains(only))
            return;
        m_entryCache.clear();
        if (outage.closedByManagerFirst && !closeByManagerFirst(outage)) {
            restart(outage.page);
            return;
        }
        std::vector<Shown> open = outage.open();
        if (!fine(outage.name + ", opening it")) {
            restart(outage.page);
            return;
        }
        if (open.empty()) {
            fail(outage.name + ": it did not open");
            closeAll();
            return;
        }
        saveScreen(QString::fromStdString(outage.name));
        if (!takeNetworkAway(outage.name, open)) {
            restart(outage.page);
            return;
        }
        std::string summary = outage.name + ": kept open through an outage (logged in again in "
            + std::to_string(m_backMs) + " ms)";
        for (std::size_t k = 0; k < outage.answers.size() && !open.empty(); ++k) {
            const Shown top = open.back();
            open.pop_back();
            const std::string step = outage.name + ", answered with " + answerName(outage.answers[k]);
            if (!mapped(top.id))
                continue;
            std::vector<std::uint32_t> waiting;
            for (const Shown &below : open)
                if (mapped(below.id))
                    waiting.push_back(below.id);
            const std::vector<std::uint32_t> before = ids(popups());
            if (!answerOnce(top, outage.answers[k], step)) {
                restart(outage.page);
                return;
            }
            Shown next = waitForPopup(before, top.id);
            // A window that comes back (a name asked for again) may show
            // only after the one answered has gone.
            if (!next.id && open.empty() && k + 1 < outage.answers.size())
                next = waitForPopup(before);
            if (!fine(step)) {
                restart(outage.page);
                return;
            }
            if (k == 0 && outage.createsSector && outage.answers[0] == Answer::Accept)
                m_userSectors = true;
            // An answer that asks again (a refused name) brings back a
            // window: the next answer is its.
            if (next.id) {
                open.push_back(next);
                continue;
            }
            if (!kxtest::waitUntil([&] { return !mapped(top.id); }, patienceMs()))
                fail(step + ": the window stayed open after the answer" + focusNote());
            if (k + 1 < outage.answers.size())
                for (const std::uint32_t below : waiting)
                    if (!mapped(below))
                        fail(step + ": a window below it, not answered yet, closed with it");
            summary += ", answered with " + std::string(answerName(outage.answers[k]));
        }
        closeAll();
        // The user goes on: a click on the main window.
        m_input.click(m_main.rect.topLeft() + kRestingPlace);
        if (!fine(outage.name + ", its windows closed, then a click on the main window"))
            restart(outage.page);
        m_walked.push_back(summary);
    }

    // An outage's windows opened first and closed by the window manager,
    // topmost first, where it manages them (a menu may be a pop-up no
    // manager sees: closed as a person does); the outage then opens them
    // again and uses them. False when the program is no longer fit to go
    // on.
    bool closeByManagerFirst(const Outage &outage)
    {
        const std::string step = outage.name + ", closed by " + answerName(Answer::WindowManager);
        std::vector<Shown> open = outage.open();
        if (!fine(step))
            return false;
        if (open.empty())
            fail(step + ": it did not open");
        while (!open.empty()) {
            const Shown top = open.back();
            open.pop_back();
            if (!mapped(top.id) || !m_windows->isManaged(top.id))
                continue;
            const std::vector<std::uint32_t> before = ids(popups());
            if (!answerOnce(top, Answer::WindowManager, step))
                return false;
            waitForPopup(before, top.id);
            if (!fine(step))
                return false;
            if (mapped(top.id)) {
                fail(step + ": a window stayed open");
                break;
            }
        }
        closeAll();
        // Opened again by the same clicks: the pointer moves off the last
        // one first, so the next is no double click.
        moveOffAndBack(m_input.pointer());
        return fine(step);
    }

    // The windows newly shown after an action, bottom first, and the
    // windows before them that stay: what a step opened.
    Shown openedBy(const std::function<void()> &action, int timeoutMs = 0)
    {
        const std::vector<std::uint32_t> before = ids(popups());
        action();
        ++m_clicks;
        return waitForPopup(before, 0, timeoutMs);
    }

    // The login dialog opened from the status bar.
    Shown statusLogin()
    {
        return openedBy([&] { m_input.click(m_main.rect.topLeft() + kStatusLogin); });
    }

    // The login dialog and what one of its buttons opens over it.
    std::vector<Shown> loginAnd(const QPoint &button, int timeoutMs = 0)
    {
        const Shown login = statusLogin();
        if (!login.id)
            return {};
        const Shown over = openedBy([&] { m_input.click(login.rect.topLeft() + button); }, timeoutMs);
        if (!over.id) {
            fail("the login dialog's button at " + std::to_string(button.x()) + ","
                 + std::to_string(button.y()) + " opened nothing");
            return {};
        }
        return {login, over};
    }

    // A target's menu opened and its entry of that text clicked; the menu
    // and what the entry opened, bottom first.
    std::vector<Shown> menuEntry(const Target &target, const std::string &text)
    {
        const Texts defined = target.entries();
        const auto found = std::find(defined.begin(), defined.end(), text);
        const Shown menu = openPopup(target);
        if (!menu.id || found == defined.end())
            return {};
        const std::vector<QRect> entries = entriesOf(menu);
        checkEntries(target, entries.size(), defined);
        const std::size_t index = std::size_t(found - defined.begin());
        if (index >= entries.size())
            return {};
        const Shown opened = openedBy([&] { m_input.click(entries[index].center()); });
        if (!opened.id)
            return {};
        return {menu, opened};
    }

    // The walk's outages: one window of each kind the client opens, the
    // login dialog from the status bar with each of its buttons that opens
    // a window, the sector editor.
    std::vector<Outage> defineOutages()
    {
        const auto page102 = [this] {
            return menuTarget("page 102 K-line menu", kKLine, kRight, [this] { return chartMenu(102); });
        };
        const auto page101 = [this] {
            return menuTarget("page 101 K-line menu", kKLine, kRight, [this] { return chartMenu(101); });
        };
        const std::string saveSector = textsOf(canvas::popview::MenuView::sectorEntryTexts(102, true))[0];
        const std::string addToSector = textsOf(canvas::popview::MenuView::sectorEntryTexts(102, true))[1];
        // The entries that open a window of their own (the menu goes as it
        // opens).
        const auto windowOf = [this](const Target &target, const std::string &text) {
            std::vector<Shown> opened = menuEntry(target, text);
            if (!opened.empty())
                opened.erase(opened.begin());
            return opened;
        };
        // The parameters of a main-chart indicator open as it is chosen.
        const std::string mainIndicator = canvas::manager::pageDefinition(101)[2].first;
        return {
            {"the login dialog (from the status bar)",
             0,
             [this] {
                 const Shown login = statusLogin();
                 return login.id ? std::vector<Shown> {login} : std::vector<Shown>();
             },
             {Answer::Cancel}},
            {"the login dialog's 设置 window",
             0,
             [this] { return loginAnd(kLoginSettings); },
             {Answer::Accept, Answer::Cancel}},
            {"the login dialog's 升级 box",
             0,
             [this] { return loginAnd(kLoginUpgrade); },
             {Answer::Accept, Answer::Cancel}},
            {"the login dialog's 注册新账号 page",
             0,
             [this] {
                 serveServicePage("register");
                 return loginAnd(kLoginNewAccount, patienceMs());
             },
             {Answer::Cancel, Answer::Cancel}},
            {"the login dialog's 找回密码 page",
             0,
             [this] {
                 serveServicePage("password");
                 return loginAnd(kLoginLostPassword, patienceMs());
             },
             {Answer::Cancel, Answer::Cancel}},
            {"page 201 indicator pane's parameter wizard (an indicator's settings)",
             0,
             [this] {
                 const Shown wizard = openPopup(windowTarget("page 201 indicator pane", kPane, kRight));
                 return wizard.id ? std::vector<Shown> {wizard} : std::vector<Shown>();
             },
             {Answer::Accept}},
            {"page 102 K-line menu's " + saveSector + " name dialog",
             5,
             [=] { return windowOf(page102(), saveSector); },
             {Answer::Accept},
             true},
            {"page 102 K-line menu's " + saveSector + " name dialog, its box refusing \"" + kRefusedName
                 + "\"",
             5,
             [=] {
                 const std::vector<Shown> dialog = windowOf(page102(), saveSector);
                 if (dialog.empty())
                     return dialog;
                 typeName(dialog.back(), kRefusedName);
                 const QPoint accept = MenuScan::acceptButton(m_windows->grab(dialog.back().rect));
                 const Shown box = openedBy([&] { m_input.click(dialog.back().rect.topLeft() + accept); });
                 return box.id ? std::vector<Shown> {box} : std::vector<Shown>();
             },
             {Answer::Accept, Answer::Cancel}},
            {"page 102 K-line menu's " + addToSector + " chooser",
             5,
             [=] { return menuEntry(page102(), addToSector); },
             {Answer::FirstEntry}},
            {"page 101 K-line menu's F5设置 settings list",
             6,
             [=] { return windowOf(page101(), "F5设置"); },
             {Answer::Accept}},
            {"page 101 K-line menu's " + mainIndicator + " parameter wizard",
             6,
             [=] { return windowOf(page101(), mainIndicator); },
             {Answer::Accept},
             false,
             false},
            {"the sector editor",
             6,
             [this] {
                 const Shown editor = openedBy([&] { m_input.click(m_main.rect.topLeft() + kEditorButton); });
                 return editor.id ? std::vector<Shown> {editor} : std::vector<Shown>();
             },
             {Answer::Cancel}},
        };
    }

    // A name typed into a name dialog's box, in place of the one it offers.
    void typeName(const Shown &dialog, const std::string &name)
    {
        EXPECT_TRUE(kxtest::typeInto(
            m_input, *m_windows, dialog,
            dialog.rect.topLeft() + QPoint(dialog.rect.width() * 2 / 5, dialog.rect.height() / 2), name))
            << "kxterminal did not answer";
        settle();
    }

    // The service host's answer to get_params names a page of its own,
    // shown in a web pop-up.
    void serveServicePage(const QByteArray &name)
    {
        kxpeer::HttpPeer::Answer page;
        page.headers << qMakePair(QByteArray("Content-Type"), QByteArray("text/html; charset=utf-8"));
        page.body = "<html><body><p>" + name + "</p></body></html>";
        m_web.setAnswer("/pages/" + name, page);
        kxpeer::HttpPeer::Answer params;
        params.body = "<root><hash><status>success</status><call-url>"
            + m_web.url("/pages/" + name).toEncoded() + "</call-url><call-key>" + name + "</call-key><title>"
            + name + "</title><hide>0</hide><size>480,360</size></hash></root>";
        m_web.setAnswer("/soft/new/get_params", params);
    }

    // Takes the network away under each kind of window, on the pages of the
    // walk (entered in turn).
    void walkOutages()
    {
        const std::vector<Outage> outages = defineOutages();
        std::size_t entered = 0;
        m_pages[0].enter();
        for (const Outage &outage : outages) {
            if (m_gaveUp)
                break;
            while (entered < outage.page && entered + 1 < m_pages.size())
                m_pages[++entered].enter();
            runOutage(outage);
            // No service page for the client's other calls (its daily
            // notice among them).
            kxpeer::HttpPeer::Answer none;
            none.body = "<root><hash><status>fail</status></hash></root>";
            m_web.setAnswer("/soft/new/get_params", none);
        }
    }

    // The close button of the main window's own title bar, clicked: the
    // program saves and ends with 0, with no sanitizer report (leaks
    // included).
    void closeMainWindow()
    {
        closeBase();
        m_input.click(QPoint(m_main.rect.right() - kCloseFromRight, m_main.rect.top() + kCloseFromTop));
        saveScreen("closing");
        const bool ended = m_client->waitForFinished(patienceMs() * 3);
        EXPECT_TRUE(ended) << "kxterminal still runs after its close button";
        if (!ended)
            return;
        EXPECT_EQ(m_client->exitStatus(), QProcess::NormalExit) << trouble();
        EXPECT_EQ(m_client->exitCode(), 0);
        EXPECT_EQ(sanitizerReport().toStdString(), std::string());
        EXPECT_EQ(releaseFaults().toStdString(), std::string());
    }

    static constexpr int kMaxRestarts = 40;
    static constexpr int kLogEndBytes = 3000;
    static constexpr int kReportLines = 6;
    static constexpr int kReportFrames = 16;
    static constexpr std::size_t kMostEntries = 40;
    static constexpr int kPingSliceMs = 200;
    // Further than Qt's double-click distance.
    static constexpr int kMoveOff = 8;
    // The guest's notice comes this often.
    static constexpr int kGuestNoticeMs = 8000;

    QTemporaryDir m_dir;
    QString m_data;
    QString m_reports;
    kxtest::TerminalReleaseFaults m_releaseFaults {QString()};
    kxtest::WindowManager m_manager;
    kxtest::X11Input m_input;
    kxtest::QuoteServer m_server;
    kxpeer::HttpPeer m_web;
    std::unique_ptr<QProcess> m_client;
    std::unique_ptr<ClientWindows> m_windows;
    std::unique_ptr<MenuScan> m_scan;
    QElapsedTimer m_timer;
    Shown m_main;
    Shown m_base;
    // A menu left open by the reading of its entries, to be clicked.
    Shown m_openMenu;
    std::vector<Page> m_pages;
    // The target being walked.
    const Target *m_target = nullptr;
    std::vector<std::string> m_failures;
    std::map<std::pair<int, int>, std::vector<QRect>> m_entryCache;
    std::vector<std::string> m_walked;
    bool m_broken = false;
    // The window the entry clicked last opened and the walk answered.
    Shown m_answered;
    // The sizes of the windows the window manager closed.
    std::set<std::pair<int, int>> m_managerClosed;
    // The entry walked asks for a new sector's name.
    bool m_createsSector = false;
    // The user has sectors of their own (a new account has none).
    bool m_userSectors = false;
    // Logged in anonymously.
    bool m_guest = false;
    // The login notice's first delay and period; 0: the client's own.
    int m_noticeMs = 0;
    // How many entries the menu had when it was opened last.
    std::size_t m_menuEntries = 0;
    // The most it had while one entry was walked.
    std::size_t m_mostMenuEntries = 0;
    bool m_gaveUp = false;
    int m_restarts = 0;
    int m_clicks = 0;
    int m_outages = 0;
    // How long the client took to log in again after the last outage.
    qint64 m_backMs = 0;
    // The window answered last with Esc was the active one then.
    bool m_answeredActive = true;
    int m_managerCloses = 0;
    // The last press that opened a pop-up: where, which button, how long ago.
    QPoint m_lastPress;
    int m_lastButton = 0;
    int m_altF4Closes = 0;
    // How long a pop-up may take to show after the press that opens it.
    int m_settleMs = 3000;
    // Settled rounds past that time before a pop-up counts as not opened.
    static constexpr int kQuietRounds = 3;
};

TEST_F(MenuWalker, ClicksEveryEntryOfEveryMenuOnEveryPageKind)
{
    startClient();
    logIn();
    if (HasFatalFailure())
        return;
    definePages();
    walkPages();
    if (!m_gaveUp)
        closeMainWindow();
}

TEST_F(MenuWalker, KeepsEachKindOfWindowOpenThroughAServerRestart)
{
    startClient();
    logIn();
    if (HasFatalFailure())
        return;
    definePages();
    walkOutages();
    if (!m_gaveUp)
        closeMainWindow();
}

// A guest is asked every so often to log in with an account: the box comes
// up over a menu the guest has open, then over a dialog; the dialog stays.
TEST_F(MenuWalker, AsksAGuestToLogInOverAnOpenMenuAndAnOpenDialog)
{
    m_guest = true;
    m_noticeMs = kGuestNoticeMs;
    startClient();
    logInAsGuest();
    if (HasFatalFailure())
        return;
    definePages();
    m_pages[0].enter();
    // A box that came while the walk got here answered first.
    closeAll();
    Target listMenu = menuTarget("page 201 list row menu", kListRow, kRight, [this] { return rowMenu(); });
    listMenu.choose = true;
    const Target wizard = windowTarget("page 201 indicator pane", kPane, kRight);
    for (const Target *under : std::vector<const Target *> {&listMenu, &wizard}) {
        const std::string step
            = "the login box over the " + under->name + "'s " + (under->entries ? "menu" : "window");
        const Shown open = openPopup(*under);
        ASSERT_TRUE(fine(step)) << "no step further";
        ASSERT_TRUE(open.id) << under->name << " opened nothing";
        const Shown box = waitForPopup({open.id}, 0, kGuestNoticeMs * 3);
        ASSERT_TRUE(fine(step));
        saveScreen(QString::fromStdString(step));
        ASSERT_TRUE(box.id) << step << ": no box came within " << kGuestNoticeMs * 3 << " ms";
        EXPECT_TRUE(m_windows->isModal(box.id)) << step;
        // Cancelled: a guest who goes on as a guest.
        ASSERT_TRUE(answerOnce(box, Answer::Cancel, step + ", answered with cancel"));
        ASSERT_TRUE(kxtest::waitUntil([&] { return !mapped(box.id); }, patienceMs())) << step;
        // A dialog the guest opened stays (a menu may close as the box
        // takes the focus, as menus do).
        if (!under->entries) {
            EXPECT_TRUE(mapped(open.id)) << step << ": the dialog under it closed with it";
        }
        closeAll();
        ASSERT_TRUE(fine(step + ", what it was over closed"));
        m_walked.push_back(step + ": came and was answered");
    }
    closeMainWindow();
}

} // namespace
