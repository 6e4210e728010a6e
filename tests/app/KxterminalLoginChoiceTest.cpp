// The login dialog's 记住密码 (remember the password) as a person leaves it,
// in kxterminal run as a child against kx-quote-server with an account
// table, on a desktop (Xvfb with openbox), driven with the X server's
// pointer and keys. The choice holds whichever way the user logs in
// (Return, the keypad Enter, 登录): what the login list on the disk keeps,
// and what the dialog shows when it opens again, in the same run and after
// a restart. A login the program makes for the user (its reconnect after an
// outage, the reconnect box's) keeps no password the account had not kept.
#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QImage>
#include <QRegularExpression>

#include "DesktopTest.h"
#include "KxterminalRun.h"
#include "TypeInto.h"
#include "support/SignalWaiter.h"

namespace {

using kxtest::DesktopClient;
using Shown = kxtest::ClientWindows::Shown;

// X keysyms.
constexpr std::uint32_t kReturn = 0xff0d;
constexpr std::uint32_t kKeypadEnter = 0xff8d;
constexpr std::uint32_t kEscape = 0xff1b;

// On the main window at its first size, from its top left: the status
// bar's 登录.
const QPoint kStatusLogin(627, 754);
// In the login dialog, from its top left: the account box, the password
// edit, the 登录 button, its title, and the place of the check that
// remembers the password.
const QPoint kLoginAccount(10 + 69 + 125, 47 + 19 + 23);
const QPoint kLoginPassword(10 + 69 + 125, 47 + 73 + 23);
const QPoint kLoginButton(312 + 55, 240 + 21);
const QPoint kLoginTitle(200, 12);
const QRect kRememberCheck(76, 177, 110, 20);

// The login list on the disk: whether it holds the account, and the
// (enciphered) password it keeps for it, empty for none.
bool storedPassword(const QString &dir, const std::string &account, QString &password)
{
    const QString logins = QString::fromUtf8(kxtest::readFile(dir + "/users/login_user.xml"));
    const QRegularExpressionMatch entry
        = QRegularExpression("<user [^>]*name=\""
                             + QRegularExpression::escape(QString::fromStdString(account)) + "\"[^>]*>")
              .match(logins);
    if (!entry.hasMatch())
        return false;
    password = QRegularExpression("password=\"([^\"]*)\"").match(entry.captured(0)).captured(1);
    return true;
}

class KxterminalLoginChoiceTest : public kxtest::DesktopTest
{
protected:
    static void SetUpTestSuite()
    {
        ASSERT_NO_FATAL_FAILURE(startDesktop());
        // trader must bring its password.
        const QString table = s_root->path() + "/accounts";
        ASSERT_TRUE(kxtest::writeFile(table, "trader secret\n"));
        s_server = std::make_unique<kxtest::QuoteServer>();
        ASSERT_TRUE(s_server->start(s_root->path() + "/server", {"--accounts", table.toStdString()}))
            << "kx-quote-server did not start";
    }

    // kxterminal on a new data folder, logged in by its start-up (as the
    // guest).
    void startNew(const std::string &name)
    {
        m_dir = s_root->path() + "/" + QString::fromStdString(name);
        ASSERT_TRUE(kxtest::makeDataFolder(m_dir, s_server->port()));
        ASSERT_NO_FATAL_FAILURE(startAgain());
    }

    // kxterminal started again on its data folder.
    void startAgain()
    {
        m_client = std::make_unique<DesktopClient>();
        ASSERT_NO_FATAL_FAILURE(m_client->start(m_dir, *s_server));
    }

    // Ended with Alt+F4, as usual.
    void end()
    {
        ASSERT_NO_FATAL_FAILURE(m_client->endWithoutBox());
        m_client.reset();
        ASSERT_TRUE(serverFreed());
    }

    // The login dialog opened from the status bar, active and drawn.
    void openLogin(Shown &login)
    {
        DesktopClient &client = *m_client;
        ASSERT_TRUE(client.activateMain());
        const std::vector<Shown> before = client.others();
        client.input().click(client.mainWindow().rect.topLeft() + kStatusLogin);
        ASSERT_TRUE(client.waitForOther(login, [&](const Shown &window) {
            for (const Shown &other : before)
                if (other.id == window.id)
                    return false;
            return client.windows().isModal(window.id);
        })) << "the login dialog did not come";
        ASSERT_TRUE(client.settle());
        ASSERT_TRUE(client.activate(login, login.rect.topLeft() + kLoginTitle));
        ASSERT_TRUE(client.settle());
    }

    // What the screen shows of the check, the pointer away from it.
    QImage remember(const Shown &login)
    {
        m_client->input().moveTo(login.rect.topLeft() + kLoginTitle);
        m_client->settle();
        return m_client->windows().grab(kRememberCheck.translated(login.rect.topLeft()));
    }

    // The check shown as a picture: once the program has drawn it so.
    bool shows(const Shown &login, const QImage &picture)
    {
        return kxtest::waitUntil([&] { return remember(login) == picture; });
    }

    // The check clicked: what it shows then, once it has changed.
    bool clickRemember(const Shown &login, QImage &after)
    {
        const QImage before = remember(login);
        m_client->input().click(login.rect.topLeft() + kRememberCheck.center());
        return kxtest::waitUntil([&] {
            after = remember(login);
            return after != before;
        });
    }

    void type(const Shown &login, const QPoint &box, const std::string &text)
    {
        ASSERT_TRUE(
            kxtest::typeInto(m_client->input(), m_client->windows(), login, login.rect.topLeft() + box, text))
            << "kxterminal did not answer";
    }

    // The dialog gone and its login through: the server's last session is
    // the account's.
    void expectLoggedIn(const Shown &login, const std::string &account)
    {
        ASSERT_TRUE(m_client->waitUntilGone(login.id)) << "the login dialog stayed";
        ASSERT_TRUE(kxtest::waitUntil([&] {
            const auto sessions = s_server->accounts();
            return !sessions.empty() && sessions.back().second == account;
        })) << account
            << " did not log in";
        ASSERT_TRUE(m_client->runsOn());
    }

    // The pictures of the check ticked, as a new data folder's dialog shows
    // it, and clear; it is left as the user wants it.
    void setRemember(const Shown &login, bool on)
    {
        m_ticked = remember(login);
        ASSERT_TRUE(clickRemember(login, m_clear)) << "the check did not change";
        if (on) {
            QImage again;
            ASSERT_TRUE(clickRemember(login, again));
            ASSERT_EQ(again, m_ticked);
        }
    }

    // The dialog closed with Esc.
    void closeLogin(const Shown &login)
    {
        m_client->input().key(kEscape);
        ASSERT_TRUE(m_client->waitUntilGone(login.id)) << "Esc left the login dialog";
    }

    // trader's password kept on the disk, or none.
    void expectTraderKept(bool password)
    {
        QString kept;
        ASSERT_TRUE(storedPassword(m_dir, "trader", kept))
            << kxtest::readFile(m_dir + "/users/login_user.xml").toStdString();
        EXPECT_EQ(!kept.isEmpty(), password) << kept.toStdString();
    }

    // trader logged in from the status bar's dialog with the check left as
    // asked, sent by a key or a click.
    void logInTrader(bool rememberOn, const std::function<void(const Shown &)> &send)
    {
        Shown login;
        ASSERT_NO_FATAL_FAILURE(openLogin(login));
        ASSERT_NO_FATAL_FAILURE(setRemember(login, rememberOn));
        ASSERT_NO_FATAL_FAILURE(type(login, kLoginAccount, "trader"));
        ASSERT_NO_FATAL_FAILURE(type(login, kLoginPassword, "secret"));
        send(login);
        ASSERT_NO_FATAL_FAILURE(expectLoggedIn(login, "trader"));
    }

    QString m_dir;
    QImage m_ticked;
    QImage m_clear;
};

struct Way
{
    const char *name;
    bool remember;
    // The login sent as the user sends it.
    std::function<void(DesktopClient &, const Shown &)> send;
};

// Named by its name in a failure's report.
void PrintTo(const Way &way, std::ostream *out)
{
    *out << way.name;
}

void press(std::uint32_t key, DesktopClient &client, const Shown &)
{
    client.input().key(key);
}

const Way kWays[] = {
    {"Return", false, [](DesktopClient &c, const Shown &l) { press(kReturn, c, l); }},
    {"KeypadEnter", false, [](DesktopClient &c, const Shown &l) { press(kKeypadEnter, c, l); }},
    {"LoginButton", false,
     [](DesktopClient &c, const Shown &login) { c.input().click(login.rect.topLeft() + kLoginButton); }},
    {"ReturnRemembered", true, [](DesktopClient &c, const Shown &l) { press(kReturn, c, l); }},
};

class KxterminalLoginChoiceWays : public KxterminalLoginChoiceTest, public testing::WithParamInterface<Way>
{
};

// trader logs in with the check as the user left it: the login list keeps
// the password only when it was ticked, and the dialog opened again shows
// the check as it was left, in the same run and after a restart, where the
// next login keeps the choice too.
TEST_P(KxterminalLoginChoiceWays, TheChoiceHoldsOnTheDiskAndInTheDialogOpenedAgain)
{
    const Way &way = GetParam();
    ASSERT_NO_FATAL_FAILURE(startNew(way.name));
    const auto send = [&](const Shown &login) { way.send(*m_client, login); };
    ASSERT_NO_FATAL_FAILURE(logInTrader(way.remember, send));
    ASSERT_NO_FATAL_FAILURE(expectTraderKept(way.remember));
    const QImage shown = way.remember ? m_ticked : m_clear;

    Shown login;
    ASSERT_NO_FATAL_FAILURE(openLogin(login));
    EXPECT_TRUE(shows(login, shown)) << "the dialog opened again forgot the choice";
    ASSERT_NO_FATAL_FAILURE(closeLogin(login));
    ASSERT_NO_FATAL_FAILURE(end());
    ASSERT_NO_FATAL_FAILURE(expectTraderKept(way.remember));

    // Started again: the start-up's own login keeps the choice, and so does
    // the dialog, which logs trader in again as it shows it.
    ASSERT_NO_FATAL_FAILURE(startAgain());
    ASSERT_NO_FATAL_FAILURE(openLogin(login));
    EXPECT_TRUE(shows(login, shown)) << "the dialog forgot the choice over a restart";
    ASSERT_NO_FATAL_FAILURE(type(login, kLoginAccount, "trader"));
    ASSERT_NO_FATAL_FAILURE(type(login, kLoginPassword, "secret"));
    send(login);
    ASSERT_NO_FATAL_FAILURE(expectLoggedIn(login, "trader"));
    ASSERT_NO_FATAL_FAILURE(expectTraderKept(way.remember));
    ASSERT_NO_FATAL_FAILURE(end());
}

INSTANTIATE_TEST_SUITE_P(Ways, KxterminalLoginChoiceWays, testing::ValuesIn(kWays),
                         [](const testing::TestParamInfo<Way> &info) {
                             return std::string(info.param.name);
                         });

// trader logged in without its password kept; then the user ticks the
// check in the dialog and tries a name that is refused, which leaves trader
// working and the check ticked. The program's own logins of trader after
// that, its reconnect to a server back at once and the reconnect box's
// login after a longer outage, keep trader's password (held in memory) off
// the disk: then, after the end and after the next start.
TEST_F(KxterminalLoginChoiceTest, TheProgramsLoginsKeepNoPasswordTheAccountHadNotKept)
{
    ASSERT_NO_FATAL_FAILURE(startNew("program"));
    ASSERT_NO_FATAL_FAILURE(logInTrader(false, [&](const Shown &) { m_client->input().key(kReturn); }));
    ASSERT_NO_FATAL_FAILURE(expectTraderKept(false));

    Shown login;
    ASSERT_NO_FATAL_FAILURE(openLogin(login));
    ASSERT_TRUE(shows(login, m_clear));
    QImage ticked;
    ASSERT_TRUE(clickRemember(login, ticked));
    ASSERT_EQ(ticked, m_ticked);
    ASSERT_NO_FATAL_FAILURE(type(login, kLoginAccount, "a/b"));
    m_client->input().click(login.rect.topLeft() + kLoginButton);
    ASSERT_TRUE(m_client->settle());
    ASSERT_NO_FATAL_FAILURE(closeLogin(login));
    ASSERT_TRUE(m_client->runsOn());
    const auto sessions = s_server->accounts();
    ASSERT_FALSE(sessions.empty());
    ASSERT_EQ(sessions.back().second, "trader") << "the refused name changed the session";

    // The server back at once: the session logs in again by itself.
    s_server->halt();
    ASSERT_TRUE(s_server->resume()) << "kx-quote-server did not come back on its port";
    // Its pages subscribe again once it works.
    ASSERT_TRUE(kxtest::waitUntil([] { return !s_server->subscriptions().empty(); })) << "no reconnect";
    ASSERT_TRUE(m_client->runsOn());
    ASSERT_TRUE(m_client->others().empty()) << "a window came: " << m_client->shownText();
    ASSERT_NO_FATAL_FAILURE(expectTraderKept(false));

    // The server gone longer: the reconnects run out and the box asks; the
    // server back, the box clicked.
    s_server->halt();
    Shown box;
    ASSERT_TRUE(m_client->waitForBox(box)) << "no reconnect box";
    ASSERT_TRUE(s_server->resume()) << "kx-quote-server did not come back on its port";
    ASSERT_TRUE(m_client->settle());
    m_client->input().click(box.rect.center());
    ASSERT_TRUE(kxtest::waitUntil([] {
        const auto sessions = s_server->accounts();
        return !sessions.empty() && sessions.back().second == "trader";
    })) << "the box did not log trader in";
    ASSERT_TRUE(kxtest::waitUntil([&] { return m_client->others().empty(); }))
        << "a window stayed: " << m_client->shownText();
    ASSERT_TRUE(m_client->runsOn());
    ASSERT_NO_FATAL_FAILURE(expectTraderKept(false));

    ASSERT_NO_FATAL_FAILURE(end());
    ASSERT_NO_FATAL_FAILURE(expectTraderKept(false));
    ASSERT_NO_FATAL_FAILURE(startAgain());
    ASSERT_NO_FATAL_FAILURE(expectTraderKept(false));
    ASSERT_NO_FATAL_FAILURE(end());
}

} // namespace
