// A second account's login withdrawn while it runs, over a slow network
// (kx-quote-server holding every frame 400 ms), in kxterminal run in this
// process on a real X display under openbox, driven with the X server's
// pointer and keys. trader works; 登录 on the status bar, the account bob
// typed, Return; then Esc while the dialog shows bob's login logging in
// (before status 16), loading (after it), and once bob's configuration is
// installed (the store moved to bob's folder); last, bob's load times out
// and the dialog is closed. After each, the program is trader's again: the
// user, the pages' file, the sectors, the account's guard and the quote
// store, opened again in trader's folder. A sector made afterwards, and the
// pages written at the end, go to trader's file; bob's file is left as it
// was; the quotes saved at the end are in trader's data.dat. Before the
// rounds, carol's login gets a second start (the keypad Enter) while it
// loads: it still works, whole, and closes its dialog. Then the program
// ended by a signal while bob's login loads: what the end writes is
// trader's, and nothing goes into bob's folder. The program runs once in a
// process: each test runs in a process of its own.
#include <signal.h>
#include <sys/time.h>
#include <unistd.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDateTime>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>

#include "DesktopScenario.h"
#include "KxterminalRun.h"
#include "app/MyApp.h"
#include "canvas/EditCanvas.h"
#include "canvas/manager/SectorManager.h"
#include "canvas/manager/UserConfManager.h"
#include "canvas/manager/UserPage.h"
#include "canvas/manager/UserPageFile.h"
#include "canvas/popview/MessageBoxView.h"
#include "control/KxController.h"
#include "control/quotecommander/QuoteCommander.h"
#include "control/quotecommander/QuoteCommanderTiming.h"
#include "platform/LocalServerGuard.h"
#include "ui/manager/IKxQuoteDataMgr.h"
#include "ui/manager/IMsgReceive.h"
#include "ui/manager/KxMsgCenterMgr.h"
#include "ui/manager/Manager.h"
#include "ui/manager/MsgCenterBaseData.h"
#include "ui/manager/MsgIds.h"
#include "ui/manager/UserContext.h"
#include "ui/view/loginview/LoginView.h"

namespace {

using kxtest::DesktopScenario;
using kxtest::QuoteServer;
using ui::view::loginview::LoginView;

const char kTraderSectors[] = "M00001%交易者的%2%%SH%600000";
const char kBobSectors[] = "M00001%鲍勃的%2%%SZ%000001";

// The user sectors a pages file holds (the global page's "B00011").
std::string storedSectors(const QString &file)
{
    std::map<int, canvas::manager::UserPage> pages;
    if (!canvas::manager::readUserPages(file, pages))
        return "<unreadable>";
    return pages[canvas::manager::UserPage::kGlobalPage].value("B00011");
}

bool storeUserFile(const QString &file, const char *sectors)
{
    using canvas::manager::UserPage;
    std::map<int, UserPage> pages;
    pages[UserPage::kGlobalPage].setBelongto(UserPage::kGlobalPage);
    pages[UserPage::kGlobalPage].setValue("B00011", sectors);
    return QDir().mkpath(QFileInfo(file).path()) && canvas::manager::writeUserPages(file, pages);
}

bool working()
{
    ui::manager::Manager *services = ui::manager::Manager::instance();
    return services && services->quoteDataMgr() && services->quoteDataMgr()->isWorking() == 1;
}

// The commander's longest wait for a loading step, in its own thread.
void setLoadStepTimeout(int ms)
{
    using client2::control::quote::QuoteCommander;
    QuoteCommander *commander = ui::manager::Manager::instance()->controller()->getQuoteCommander().data();
    QMetaObject::invokeMethod(
        commander,
        [commander, ms] {
            client2::control::quote::QuoteCommanderTiming timing;
            timing.loadStepTimeoutMs = ms;
            commander->setTiming(timing);
        },
        Qt::BlockingQueuedConnection);
}

// The quote states and the user's configuration messages that go out,
// counted; made once the main panel, which stops the dispatch, listens, and
// put ahead of it.
class Messages : public ui::pubdef::IMsgReceive
{
public:
    Messages()
    {
        for (const int id : {ui::pubdef::MSG_QUOTE, ui::pubdef::MSG_USERCONFIG})
            center()->registerReceiver(nullptr, this, id, -1, true);
    }
    // Once the program has ended its services are gone with it: asking for
    // them then would start a second set, whose threads outlive the process's
    // application object.
    ~Messages()
    {
        if (QCoreApplication::instance())
            center()->unregisterReceiver(this);
    }
    bool recvMsg(ui::pubdef::MsgCenterBaseData *msg) override
    {
        ++m_counts[{msg->id, msg->secondId}];
        m_texts[{msg->id, msg->secondId}] = msg->text;
        return false;
    }
    int count(int id, int secondId) const
    {
        const auto found = m_counts.find({id, secondId});
        return found == m_counts.end() ? 0 : found->second;
    }
    QString lastText(int id, int secondId) const
    {
        const auto found = m_texts.find({id, secondId});
        return found == m_texts.end() ? QString() : found->second;
    }

private:
    static ui::manager::KxMsgCenterMgr *center() { return ui::manager::Manager::instance()->msgCenter(); }
    std::map<std::pair<int, int>, int> m_counts;
    std::map<std::pair<int, int>, QString> m_texts;
};

// What the program held for the first account once a withdrawn login's
// dialog had gone.
struct Held
{
    QString user;
    bool onTrial = true;
    QString pagesFile;
    std::vector<std::string> sectors;
    bool traderGuarded = false;
    bool bobGuarded = true;
    QStringList stores;
};

namespace pubdef = ui::pubdef;

// Over kx-quote-server holding every frame 400 ms: trader logs in at the
// start-up dialog and works with trader's sectors; then 登录 on the status
// bar asks for bob, and the tests act while bob's login runs.
class TrialDesk
{
public:
    // Each fails the test when it cannot be made.
    void prepare(bool withBobsPages)
    {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(kxtest::copyRuntime(m_dir.path() + "/server")
                    && m_server.start(m_dir.path() + "/server", {"--delay-ms", "400"}))
            << "kx-quote-server did not start";
        data = m_dir.path() + "/client";
        ASSERT_TRUE(kxtest::makeDataFolder(data, m_server.port()));
        traderPages = data + "/users/trader/index_user.xml";
        bobPages = data + "/users/bob/index_user.xml";
        ASSERT_TRUE(storeUserFile(traderPages, kTraderSectors));
        if (withBobsPages) {
            ASSERT_TRUE(storeUserFile(bobPages, kBobSectors));
        }
        LoginView::setCountdownMs(10 * 60 * 1000);
    }

    static LoginView *dialog() { return kxtest::activeWindowOf<LoginView>(); }
    static bool mainActive()
    {
        QWidget *main = app::MyApp::mainWidget();
        return main && main->isActiveWindow() && !QApplication::activeModalWidget();
    }

    void logInAsTrader()
    {
        scenario.add(
            "the start-up login dialog", [] { return dialog() != nullptr; },
            [this] { input = &scenario.input(); });
        fillAccount("trader", "secret");
        scenario.then("Return", [this] { input->key(kxtest::kKeyReturn); });
        scenario.add(
            "trader working, with trader's sectors",
            [] {
                return mainActive() && working() && !kxtest::statusBarEntry(QString::fromUtf8("登录")).isNull()
                    && canvas::manager::SectorManager::getInstance().userSectorNames()
                    == std::vector<std::string> {"交易者的"};
            },
            [this] { messages = std::make_unique<Messages>(); });
    }

    // 登录 on the status bar, bob typed, then Return, with atReturn run just
    // before it.
    void askForBob(const std::string &when, std::function<void()> atReturn)
    {
        scenario.then(std::string("登录 on the status bar, ") + when,
                      [this] { kxtest::clickAt(*input, kxtest::statusBarEntry(QString::fromUtf8("登录"))); });
        scenario.add(
            "the login dialog", [] { return dialog() != nullptr; }, [] {});
        fillAccount("bob", "pw");
        scenario.then("Return", [this, atReturn] {
            atReturn();
            input->key(kxtest::kKeyReturn);
        });
    }

    QString data;
    QString traderPages;
    QString bobPages;
    DesktopScenario scenario;
    kxtest::X11Input *input = nullptr;
    std::unique_ptr<Messages> messages;

private:
    void fillAccount(const std::string &account, const std::string &password)
    {
        scenario.fill(
            "the account", []() -> QWidget * { return dialog() ? dialog()->accountBox()->lineEdit() : nullptr; },
            account);
        scenario.fill(
            "the password", []() -> QWidget * { return dialog() ? dialog()->passwordEdit() : nullptr; },
            password);
    }

    QTemporaryDir m_dir;
    QuoteServer m_server;
};

TEST(KxterminalLoginTrial, ALoginWithdrawnWhileItRunsLeavesTheFirstAccountsUserPagesSectorsAndStore)
{
    TrialDesk desk;
    desk.prepare(true);
    if (HasFatalFailure())
        return;
    const QString &data = desk.data;
    const QString &traderPages = desk.traderPages;
    const QString &bobPages = desk.bobPages;
    // Bob's file an hour old: a write at any time since shows.
    const timeval anHourAgo[2] = {{time(nullptr) - 3600, 0}, {time(nullptr) - 3600, 0}};
    ASSERT_EQ(utimes(QFile::encodeName(bobPages).constData(), anHourAgo), 0);
    const QDateTime bobWritten = QFileInfo(bobPages).lastModified();

    DesktopScenario &scenario = desk.scenario;
    kxtest::X11Input *&input = desk.input;
    std::unique_ptr<Messages> &messages = desk.messages;
    const auto dialog = &TrialDesk::dialog;
    const auto mainActive = &TrialDesk::mainActive;
    desk.logInAsTrader();

    // A second start while the login loads: the keypad Enter reaches the
    // dialog with its edits off. The login asked for works, whole, and the
    // dialog goes; then trader logs in again for the rounds below.
    struct Switch
    {
        bool ran = false;
        int working = 0; // QUOTE_WORKING's count at Return
        int loading = 0;
        int connecting = 0;
        int workedSince = -1;
        int connectedSince = -1;
        Held held;
        bool carolGuarded = false;
        qint64 returnAt = 0;
        QString hung; // the dialog's text, when still open a wait's bound after Return
    } second;
    const auto fillLogin = [&](const std::string &what, const char *account, const char *password) {
        scenario.add(
            "the login dialog, " + what, [=] { return dialog() != nullptr; }, [] {});
        scenario.fill(
            "the account",
            [=]() -> QWidget * { return dialog() ? dialog()->accountBox()->lineEdit() : nullptr; }, account);
        scenario.fill(
            "the password", [=]() -> QWidget * { return dialog() ? dialog()->passwordEdit() : nullptr; },
            password);
    };
    scenario.then("登录 on the status bar, for carol",
                  [&] { kxtest::clickAt(*input, kxtest::statusBarEntry(QString::fromUtf8("登录"))); });
    fillLogin("carol", "carol", "pw");
    scenario.then("Return", [&] {
        second.working = messages->count(pubdef::MSG_QUOTE, pubdef::QUOTE_WORKING);
        second.loading = messages->count(pubdef::MSG_QUOTE, pubdef::QUOTE_LOADING);
        second.connecting = messages->count(pubdef::MSG_QUOTE, pubdef::QUOTE_CONNECTING);
        second.returnAt = QDateTime::currentMSecsSinceEpoch();
        input->key(kxtest::kKeyReturn);
    });
    scenario.add(
        "carol's login loading",
        [&] {
            return dialog() && messages->count(pubdef::MSG_QUOTE, pubdef::QUOTE_LOADING) > second.loading;
        },
        [&] {
            if (!input->key(kxtest::kKeyKeypadEnter))
                ADD_FAILURE() << "no keypad Enter on this display";
        });
    // As the user did, Esc if the dialog is still open long after the Return
    // (the login takes about 3 s here): after the bound of a wait for an
    // event, so that only a hung login, not a slow machine, comes to it.
    scenario.add(
        "carol working, the dialog gone, or a wait's bound since the Return",
        [=, &second] {
            return (mainActive() && !kxtest::shownWindow<LoginView>() && working())
                || QDateTime::currentMSecsSinceEpoch() - second.returnAt > kxtest::kEventTimeoutMs;
        },
        [&] {
            if (kxtest::shownWindow<LoginView>()) {
                second.hung = dialog() ? dialog()->statusText() : QString("<not active>");
                input->key(kxtest::kKeyEscape);
                return;
            }
            ui::manager::UserContext *user = ui::manager::Manager::instance()->userContext();
            second.ran = true;
            second.workedSince = messages->count(pubdef::MSG_QUOTE, pubdef::QUOTE_WORKING) - second.working;
            second.connectedSince
                = messages->count(pubdef::MSG_QUOTE, pubdef::QUOTE_CONNECTING) - second.connecting;
            second.held.user = user->getUserName();
            second.held.onTrial = user->isUserOnTrial();
            second.held.pagesFile = canvas::manager::UserConfManager::getInstance().path();
            second.held.traderGuarded = platform::isLocalServerRunning("kxclienttrader");
            second.carolGuarded = platform::isLocalServerRunning("kxclientcarol");
            second.held.stores = kxtest::openFilesNamed("data.dat");
        },
        // Past the rule above, which decides by then.
        2 * kxtest::kEventTimeoutMs);
    scenario.add(
        "the dialog gone", [=] { return mainActive() && !kxtest::shownWindow<LoginView>(); }, [] {});
    scenario.then("登录 on the status bar, for trader again",
                  [&] { kxtest::clickAt(*input, kxtest::statusBarEntry(QString::fromUtf8("登录"))); });
    fillLogin("trader again", "trader", "secret");
    scenario.then("Return", [&] { input->key(kxtest::kKeyReturn); });
    scenario.add(
        "trader working again, with trader's sectors",
        [=] {
            return mainActive() && working() && !kxtest::shownWindow<LoginView>()
                && canvas::manager::SectorManager::getInstance().userSectorNames()
                == std::vector<std::string> {"交易者的"};
        },
        [] {});

    struct Round
    {
        const char *when;
        // The message after which the login is withdrawn, counted from the
        // round's Return.
        int id;
        int secondId;
        bool timesOut;
        Held held;
        bool ran = false;
        int before = 0; // that message's count at Return
        int loading = 0; // the loading states' count at Return
    };
    std::vector<Round> rounds {
        {"logging in, before status 16", pubdef::MSG_QUOTE, pubdef::QUOTE_LOGGING_IN, false},
        {"loading, after status 16", pubdef::MSG_QUOTE, pubdef::QUOTE_LOADING, false},
        {"bob's configuration installed", pubdef::MSG_USERCONFIG, pubdef::USERCONFIG_INSTALLED, false},
        {"the load timed out", pubdef::MSG_USERCONFIG, pubdef::USERCONFIG_INSTALLED, true},
    };
    for (Round &round : rounds) {
        desk.askForBob(round.when, [&] {
            round.before = messages->count(round.id, round.secondId);
            round.loading = messages->count(pubdef::MSG_QUOTE, pubdef::QUOTE_LOADING);
        });
        scenario.add(
            std::string("bob's login, ") + round.when,
            [&] {
                // Before status 16 means before it.
                const bool loading
                    = messages->count(pubdef::MSG_QUOTE, pubdef::QUOTE_LOADING) > round.loading;
                return dialog() && messages->count(round.id, round.secondId) > round.before
                    && (round.secondId != pubdef::QUOTE_LOGGING_IN || !loading);
            },
            [&] {
                if (!round.timesOut) {
                    input->key(kxtest::kKeyEscape);
                    return;
                }
                // The next loading step waits no longer than its answer
                // takes.
                setLoadStepTimeout(100);
            });
        if (round.timesOut) {
            // The main panel tells the outage in a box over the dialog; both
            // are closed.
            scenario.add(
                "the time-out told",
                [&] {
                    return messages->count(pubdef::MSG_QUOTE, pubdef::QUOTE_LOGGED_OUT) > 0
                        && messages->lastText(pubdef::MSG_QUOTE, pubdef::QUOTE_LOGGED_OUT)
                        == QString::fromUtf8("网络异常，请检查本地网络");
                },
                [] {
                    setLoadStepTimeout(client2::control::quote::QuoteCommanderTiming().loadStepTimeoutMs);
                });
            scenario.add(
                "the reconnect box", [] { return kxtest::activeWindowOf<canvas::popview::MessageBoxView>(); },
                [&] { input->key(kxtest::kKeyEscape); });
            scenario.add(
                "the dialog again", [=] { return dialog() != nullptr; },
                [&] { input->key(kxtest::kKeyEscape); });
        }
        scenario.add(
            std::string("the dialog gone, ") + round.when,
            [=] { return mainActive() && !kxtest::shownWindow<LoginView>(); },
            [&] {
                ui::manager::UserContext *user = ui::manager::Manager::instance()->userContext();
                round.ran = true;
                round.held.user = user->getUserName();
                round.held.onTrial = user->isUserOnTrial();
                round.held.pagesFile = canvas::manager::UserConfManager::getInstance().path();
                round.held.sectors = canvas::manager::SectorManager::getInstance().userSectorNames();
                round.held.traderGuarded = platform::isLocalServerRunning("kxclienttrader");
                round.held.bobGuarded = platform::isLocalServerRunning("kxclientbob");
                round.held.stores = kxtest::openFilesNamed("data.dat");
            });
    }
    qint64 closedAt = 0;
    scenario.then("a sector made, then Alt+F4", [&] {
        messages.reset();
        EXPECT_TRUE(canvas::manager::SectorManager::getInstance().saveSector("M00002", "新的",
                                                                             {{"SH", "600000"}}, false));
        closedAt = QDateTime::currentMSecsSinceEpoch();
        input->chord(kxtest::kKeyAlt, kxtest::kKeyF4);
    });

    scenario.expectModal(LoginView::staticMetaObject);
    scenario.expectModal(canvas::popview::MessageBoxView::staticMetaObject);
    const int result = scenario.runKxterminal(data);

    EXPECT_EQ(scenario.failure(), "") << "steps taken: " << testing::PrintToString(scenario.taken());
    EXPECT_EQ(result, 0);
    const QString traderStore = QFileInfo(data + "/users/trader/data.dat").canonicalFilePath();
    {
        SCOPED_TRACE("a keypad Enter while carol's login loaded");
        EXPECT_EQ(second.hung.toStdString(), "")
            << "the dialog was still open a wait's bound after the Return";
        ASSERT_TRUE(second.ran);
        // One login, carol's, connected and worked, and everything is hers.
        EXPECT_EQ(second.connectedSince, 1);
        EXPECT_EQ(second.workedSince, 1);
        EXPECT_EQ(second.held.user, "carol");
        EXPECT_FALSE(second.held.onTrial);
        EXPECT_EQ(second.held.pagesFile, data + "/users/carol/index_user.xml");
        EXPECT_TRUE(second.carolGuarded);
        EXPECT_FALSE(second.held.traderGuarded);
        EXPECT_EQ(second.held.stores,
                  QStringList {QFileInfo(data + "/users/carol/data.dat").canonicalFilePath()});
    }
    for (const Round &round : rounds) {
        SCOPED_TRACE(round.when);
        ASSERT_TRUE(round.ran);
        EXPECT_EQ(round.held.user, "trader");
        EXPECT_FALSE(round.held.onTrial);
        EXPECT_EQ(round.held.pagesFile, traderPages);
        EXPECT_EQ(round.held.sectors, std::vector<std::string> {"交易者的"});
        EXPECT_TRUE(round.held.traderGuarded);
        EXPECT_FALSE(round.held.bobGuarded);
        EXPECT_EQ(round.held.stores, QStringList {traderStore});
    }

    // The pages written at the end are trader's, with the sector made;
    // bob's file is as it was.
    EXPECT_GE(QFileInfo(traderPages).lastModified().toMSecsSinceEpoch(), closedAt - 1000);
    // (With the recently viewed list the session kept.)
    const std::string written = storedSectors(traderPages);
    EXPECT_EQ(written.rfind(kTraderSectors, 0), 0u) << written;
    EXPECT_NE(written.find("~M00002%新的%2%%SH%600000"), std::string::npos) << written;
    EXPECT_EQ(written.find("鲍勃的"), std::string::npos) << written;
    EXPECT_EQ(QFileInfo(bobPages).lastModified(), bobWritten);
    EXPECT_EQ(storedSectors(bobPages), kBobSectors);
    // The quotes of trader's session, saved at the end, are in trader's
    // store; bob's, made when bob's configuration came, holds none.
    EXPECT_GT(kxtest::storedRecords(data + "/users/trader/data.dat"), 0);
    const QString bobStore = data + "/users/bob/data.dat";
    if (QFile::exists(bobStore))
        EXPECT_EQ(kxtest::storedRecords(bobStore), 0);
}

// Ended by a signal (a desktop's shutdown, an update's restart) while bob's
// login loads, with the dialog still open: the end saves as ever, but into
// trader's store, the one of the login that worked; bob's folder gets
// nothing, and the program ends with 0. Once while bob's login loads, once
// bob's configuration has come (on which the store used to move).
struct EndMoment
{
    const char *when;
    int id;
    int secondId;
};

void PrintTo(const EndMoment &moment, std::ostream *out)
{
    *out << moment.when;
}

class KxterminalLoginTrialEnd : public testing::TestWithParam<EndMoment>
{
};

TEST_P(KxterminalLoginTrialEnd, ASignalWhileALoginLoadsSavesOnlyForTheAccountWhoseLoginWorked)
{
    const EndMoment moment = GetParam();
    TrialDesk desk;
    desk.prepare(false);
    if (HasFatalFailure())
        return;
    desk.logInAsTrader();
    int before = 0;
    qint64 signalledAt = 0;
    desk.askForBob(moment.when, [&] { before = desk.messages->count(moment.id, moment.secondId); });
    desk.scenario.add(
        std::string("bob's login, ") + moment.when + ", the dialog open",
        [&] {
            const LoginView *dialog = TrialDesk::dialog();
            return dialog && dialog->isVisible() && desk.messages->count(moment.id, moment.secondId) > before;
        },
        [&] {
            signalledAt = QDateTime::currentMSecsSinceEpoch();
            ::kill(::getpid(), SIGTERM);
        });

    desk.scenario.expectModal(LoginView::staticMetaObject);
    desk.scenario.expectModal(canvas::popview::MessageBoxView::staticMetaObject);
    const int result = desk.scenario.runKxterminal(desk.data);

    EXPECT_EQ(desk.scenario.failure(), "") << "steps taken: " << testing::PrintToString(desk.scenario.taken());
    EXPECT_EQ(result, 0);
    ASSERT_GT(signalledAt, 0);
    // The end's pages and quotes are trader's.
    const QStringList written = kxtest::userFilesWrittenSince(desk.data, signalledAt - 50);
    EXPECT_TRUE(written.contains("users/trader/index_user.xml")) << written.join(' ').toStdString();
    EXPECT_TRUE(written.contains("users/trader/data.dat")) << written.join(' ').toStdString();
    EXPECT_GT(kxtest::storedRecords(desk.data + "/users/trader/data.dat"), 0);
    // Bob's folder, made for his login, holds nothing.
    EXPECT_EQ(QDir(desk.data + "/users/bob")
                  .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)
                  .join(' ')
                  .toStdString(),
              "");
    EXPECT_EQ(storedSectors(desk.traderPages).rfind(kTraderSectors, 0), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Moments, KxterminalLoginTrialEnd,
    testing::Values(EndMoment {"loading, after status 16", pubdef::MSG_QUOTE, pubdef::QUOTE_LOADING},
                    EndMoment {"bob's configuration installed", pubdef::MSG_USERCONFIG,
                               pubdef::USERCONFIG_INSTALLED}),
    [](const testing::TestParamInfo<EndMoment> &info) {
        return info.param.id == pubdef::MSG_QUOTE ? "Loading" : "ConfigurationInstalled";
    });

} // namespace

int main(int argc, char **argv)
{
    testing::InitGoogleTest(&argc, argv);
    return kxtest::runEachTestInAProcessOfItsOwn();
}
