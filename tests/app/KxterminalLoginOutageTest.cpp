// The login dialog a user opens from the status bar of a working
// kxterminal, with a window of its own open over it (设置, then the 升级
// box), while the session before reconnects by itself: kx-quote-server stops
// and starts again on the same port. Driven as a person drives it, on a real
// X display under openbox, with the X server's pointer and keys. The
// reconnect's states belong to the session before, not to the dialog's
// login: the dialog stays open under the window over it and after it, the
// program lives on, and then 登录 in the dialog logs in and closes it.
// Before that, the start-up login finds no server to try (an empty group,
// none designated) and must say why and give the controls back. The
// program runs once: one test, its own main.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>

#include "DesktopScenario.h"
#include "KxterminalRun.h"
#include "app/MyApp.h"
#include "canvas/EditCanvas.h"
#include "canvas/panel/GlobalPanel.h"
#include "canvas/popview/MessageBoxView.h"
#include "ui/manager/ConfigRegistry.h"
#include "ui/manager/IKxQuoteDataMgr.h"
#include "ui/manager/KxConfigGlobal.h"
#include "ui/manager/IMsgReceive.h"
#include "ui/manager/KxMsgCenterMgr.h"
#include "ui/manager/Manager.h"
#include "ui/manager/MsgCenterBaseData.h"
#include "ui/manager/MsgIds.h"
#include "ui/view/loginview/LoginSetting.h"
#include "ui/view/loginview/LoginView.h"

namespace {

using kxtest::DesktopScenario;
using kxtest::QuoteServer;
using ui::view::loginview::LoginView;
namespace pubdef = ui::pubdef;

// The quote states that go out, counted by second id; made once the main
// panel, which stops the dispatch, listens, and put ahead of it.
class StatusCount : public pubdef::IMsgReceive
{
public:
    StatusCount() { center()->registerReceiver(nullptr, this, pubdef::MSG_QUOTE, -1, true); }
    ~StatusCount() { center()->unregisterReceiver(this); }
    bool recvMsg(pubdef::MsgCenterBaseData *msg) override
    {
        ++m_counts[msg->secondId];
        return false;
    }
    int count(int secondId) const
    {
        const auto found = m_counts.find(secondId);
        return found == m_counts.end() ? 0 : found->second;
    }

private:
    static ui::manager::KxMsgCenterMgr *center() { return ui::manager::Manager::instance()->msgCenter(); }
    std::map<int, int> m_counts;
};

bool working()
{
    ui::manager::Manager *services = ui::manager::Manager::instance();
    return services && services->quoteDataMgr() && services->quoteDataMgr()->isWorking() == 1;
}

// A pop-up window of a kind over the dialog, active.
template<typename Window> bool windowOverDialog(const QPointer<LoginView> &dialog)
{
    auto *window = kxtest::activeWindowOf<Window>();
    return window && static_cast<QWidget *>(window) != static_cast<QWidget *>(dialog.data());
}

TEST(KxterminalLoginDialog, AReconnectOfTheSessionBeforeLeavesTheDialogTheUserOpenedOpen)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto server = std::make_unique<QuoteServer>();
    ASSERT_TRUE(kxtest::serveRuntime(dir.path(), *server)) << "kx-quote-server did not start";
    const quint16 port = server->port();
    const QString data = dir.path() + "/client";
    ASSERT_TRUE(kxtest::makeDataFolder(data, port));
    // At first no server to try: the group is empty and none is designated.
    ASSERT_TRUE(kxtest::writeFile(data + "/config/servers.xml", "<servers><free></free></servers>"));
    // The scenario logs in by hand: the start-up countdown must not log in
    // anonymously first on a loaded machine.
    LoginView::setCountdownMs(10 * 60 * 1000);

    DesktopScenario scenario;
    std::unique_ptr<StatusCount> statuses;
    QPointer<LoginView> opened;
    struct Outage
    {
        const char *button; // in the dialog, opening the window over it
        bool settings; // 设置: the settings window; else the 升级 box
        bool dialogAfter = false;
        int worked = 0; // the working states before the server went
    };
    std::vector<Outage> outages {{"设置", true}, {"升级", false}};
    bool dialogDuring = true;
    bool loggedIn = false;
    kxtest::X11Input *input = nullptr;

    scenario.add(
        "the start-up login dialog", [] { return kxtest::activeWindowOf<LoginView>() != nullptr; },
        [&] { input = &scenario.input(); });
    const auto startupDialog = [] { return kxtest::activeWindowOf<LoginView>(); };
    scenario.fill(
        "the account",
        [=]() -> QWidget * { return startupDialog() ? startupDialog()->accountBox()->lineEdit() : nullptr; },
        "trader");
    scenario.fill(
        "the password",
        [=]() -> QWidget * { return startupDialog() ? startupDialog()->passwordEdit() : nullptr; }, "secret");
    const auto clickLogin = [&] {
        if (LoginView *login = startupDialog())
            kxtest::clickAt(*input, kxtest::centreOf(*login->loginButton()));
    };
    scenario.then("登录, with no server to try", clickLogin);
    // Its login ends at once: the dialog says why and gives every control
    // back, 设置 included, where a server is added.
    const auto settingsButton = [=] {
        LoginView *login = startupDialog();
        return login ? kxtest::buttonWithText(*login, QString::fromUtf8("设置")) : nullptr;
    };
    scenario.add(
        "the start-up dialog: why, and its controls",
        [=] {
            LoginView *login = startupDialog();
            return login && login->statusText() == QString::fromUtf8("快速登录-网络异常，请检查本地网络")
                && login->controlsEnabled() && settingsButton() && settingsButton()->isEnabled();
        },
        [&] { kxtest::clickAt(*input, kxtest::centreOf(*settingsButton())); });
    scenario.add(
        "设置 over the start-up dialog",
        [] { return kxtest::activeWindowOf<ui::view::loginview::LoginSetting>() != nullptr; },
        [&] {
            // A server given as the designated one, as an installer sets it
            // (what 设置 adds is its own window's matter).
            const QString settings = data + "/config/client.ini";
            if (!kxtest::writeFile(settings,
                                   kxtest::readFile(settings)
                                       + "\n[quoter]\nserver=127.0.0.1:" + QByteArray::number(port) + "\n")
                || !ui::manager::Manager::instance()->configRegistry()->global()->load())
                ADD_FAILURE() << "no designated server";
            input->key(kxtest::kKeyEscape);
        });
    scenario.add(
        "the start-up dialog again", [=] { return startupDialog() != nullptr; }, [] {});
    scenario.then("登录", clickLogin);
    scenario.add(
        "the main window, its session working",
        [] {
            QWidget *main = app::MyApp::mainWidget();
            return main && main->isActiveWindow() && working()
                && !kxtest::statusBarEntry(QString::fromUtf8("登录")).isNull();
        },
        [&] {
            // Ahead of the main panel, which stops the dispatch.
            statuses = std::make_unique<StatusCount>();
            kxtest::clickAt(*input, kxtest::statusBarEntry(QString::fromUtf8("登录")));
        });
    scenario.add(
        "the login dialog from the status bar", [] { return kxtest::activeWindowOf<LoginView>() != nullptr; },
        [&] { opened = kxtest::activeWindowOf<LoginView>(); });
    for (Outage &outage : outages) {
        scenario.then(std::string("its button ") + outage.button, [&, button = outage.button] {
            const auto target = opened ? kxtest::buttonWithText(*opened, QString::fromUtf8(button)) : nullptr;
            if (!target) {
                ADD_FAILURE() << "no button " << button;
                return;
            }
            kxtest::clickAt(*input, kxtest::centreOf(*target));
        });
        scenario.add(
            std::string("the window of ") + outage.button + " over the dialog",
            [&, settings = outage.settings] {
                return settings ? windowOverDialog<ui::view::loginview::LoginSetting>(opened)
                                : windowOverDialog<canvas::popview::MessageBoxView>(opened);
            },
            [&] {
                // The server goes and comes back on its port; the session
                // before reconnects by itself.
                outage.worked = statuses->count(pubdef::QUOTE_WORKING);
                server.reset();
                server = std::make_unique<QuoteServer>();
                if (!server->start(dir.path() + "/server", {"--port", std::to_string(port)}))
                    ADD_FAILURE() << "kx-quote-server did not start again on " << port;
            });
        scenario.add(
            "the session reconnected",
            [&] { return statuses->count(pubdef::QUOTE_WORKING) > outage.worked && working(); },
            [&] {
                dialogDuring = dialogDuring && opened && opened->isVisible();
                input->key(kxtest::kKeyEscape);
            });
        scenario.add(
            std::string("the dialog again, ") + outage.button + " closed",
            [&] { return opened && kxtest::activeWindowOf<LoginView>() == opened.data(); },
            [&] { outage.dialogAfter = opened && opened->isVisible(); });
    }
    scenario.then("登录 in the dialog", [&] {
        if (opened)
            kxtest::clickAt(*input, kxtest::centreOf(*opened->loginButton()));
    });
    scenario.add(
        "the dialog gone, its login working",
        [&] {
            QWidget *main = app::MyApp::mainWidget();
            return (opened.isNull() || !opened->isVisible()) && working() && main && main->isActiveWindow();
        },
        [&] {
            loggedIn = true;
            statuses.reset();
            input->chord(kxtest::kKeyAlt, kxtest::kKeyF4);
        });

    scenario.expectModal(LoginView::staticMetaObject);
    scenario.expectModal(ui::view::loginview::LoginSetting::staticMetaObject);
    scenario.expectModal(canvas::popview::MessageBoxView::staticMetaObject);
    const int result = scenario.runKxterminal(data);

    EXPECT_EQ(scenario.failure(), "") << "steps taken: " << testing::PrintToString(scenario.taken());
    EXPECT_TRUE(dialogDuring) << "the dialog went while the window over it was open";
    for (const Outage &outage : outages)
        EXPECT_TRUE(outage.dialogAfter) << "the dialog went by itself after " << outage.button;
    EXPECT_TRUE(loggedIn);
    EXPECT_EQ(result, 0);
}

} // namespace

int main(int argc, char **argv)
{
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
