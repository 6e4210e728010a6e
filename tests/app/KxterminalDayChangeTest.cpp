// kxterminal left running over a change of day, as a user leaves it open
// overnight or over a weekend: kx-quote-server on the wall clock and the
// client live in one calendar that the test moves (libfaketime; the
// monotonic clock stays real), on a desktop (Xvfb with openbox), driven
// with the X server's pointer and keys. What the client shows is read from
// what it asks the server for: from the change on, the pages and the browse
// window ask for the new day at once and never again for the day before,
// whether the server announces the change while the connection is up or
// the client logs in again after it (a reconnect across midnight, a server
// restarted overnight and the reconnect box clicked); the reconnect box
// logs in the account that was logged in; the next start shows the new day.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QTime>

#include "DesktopTest.h"
#include "KxterminalRun.h"
#include "MenuScan.h"
#include "MovedCalendar.h"
#include "TypeInto.h"
#include "support/SignalWaiter.h"

namespace {

using kxpeer::MarketPeer;
using kxtest::DesktopClient;
using kxtest::MovedCalendar;
using Request = MarketPeer::QuoteRequest;
using Shown = kxtest::ClientWindows::Shown;

// X keysyms.
constexpr std::uint32_t kReturn = 0xff0d;

// On the main window at its first size, from its top left: the side arrow
// that opens the browse window, and the browse window's own that closes it.
const QPoint kBrowseArrow(10, 276);
const QPoint kBrowseCloseArrow(19, 276);
// In the login dialog, from its top left: the account box, the password
// edit and the check that remembers the password.
const QPoint kLoginAccount(10 + 69 + 125, 47 + 19 + 23);
const QPoint kLoginPassword(10 + 69 + 125, 47 + 73 + 23);
const QPoint kRememberCheck(76 + 10, 177 + 10);

// A day: the guest notice comes once.
constexpr int kOnce = 24 * 60 * 60 * 1000;
// The pages' second look at the new day, a while after the change, is kept
// out of every case: what they show at the change is theirs alone.
constexpr int kLateLookMs = 60 * 60 * 1000;

// The first second of a day in the quote time zone (UTC+8).
qint32 dayStart(const QDate &date)
{
    return qint32(QDateTime(date, QTime(0, 0), Qt::OffsetFromUTC, 8 * 3600).toSecsSinceEpoch());
}

bool isReference(const Request &request)
{
    return request.meta == 20001 || request.meta == 20002 || request.meta == 20003 || request.meta == 10007;
}

// The day a request names: its first day; a date given as YYYYMMDD is
// taken as that day. 0 for a count or none.
qint32 dayOf(const Request &request)
{
    const qint64 start = request.start;
    if (start >= 19000101 && start < 100000000)
        return dayStart(QDate(int(start / 10000), int(start / 100 % 100), int(start % 100)));
    if (start < 100000000)
        return 0;
    const qint64 local = start + 8 * 3600;
    return qint32(start - (local % 86400 + 86400) % 86400);
}

// The browse window's request for its list on a day.
std::function<bool(const Request &)> browseOf(qint32 day)
{
    return [day](const Request &r) {
        return r.type == 0x3003 && r.meta == 1 && r.codes == std::vector<std::string> {"S00764"}
            && dayOf(r) == day;
    };
}

std::string describe(const Request &request)
{
    std::string codes;
    for (const std::string &code : request.codes)
        codes += (codes.empty() ? "" : ",") + code;
    return "connection " + std::to_string(request.connection) + " type " + std::to_string(request.type) + " "
        + request.market + " meta " + std::to_string(request.meta) + "/" + std::to_string(request.field)
        + " start " + std::to_string(request.start) + " end " + std::to_string(request.end) + " " + codes;
}

class KxterminalDayChangeTest : public kxtest::DesktopTest
{
protected:
    static void SetUpTestSuite() { ASSERT_NO_FATAL_FAILURE(startDesktop()); }

    void SetUp() override
    {
        m_calendar = std::make_unique<MovedCalendar>(s_root->path() + "/calendar");
        ASSERT_TRUE(m_calendar->isValid()) << "no libfaketime";
    }

    // kx-quote-server on the wall clock of the calendar, at that moment.
    void startServer(const QDate &date, const QTime &time, const std::vector<std::string> &options = {})
    {
        ASSERT_TRUE(m_calendar->moveTo(date, time));
        s_server = std::make_unique<kxtest::QuoteServer>();
        s_server->setEnvironment(m_calendar->variables());
        std::vector<std::string> all {"--clock", "wall"};
        all.insert(all.end(), options.begin(), options.end());
        ASSERT_TRUE(s_server->start(s_root->path() + "/server", all)) << "kx-quote-server did not start";
    }

    // A data folder as a local run makes it; the pages' later look at the
    // new day out of the way unless given, the guest notice as given.
    QString dataFolder(const QString &name, int noticeMs = kOnce, int lateLookMs = kLateLookMs)
    {
        const QString dir = s_root->path() + "/" + name;
        const QByteArray delay = "\n[quote]\ntradeDayDelayMs=" + QByteArray::number(lateLookMs) + "\n";
        const bool made = kxtest::makeDataFolder(dir, s_server->port())
            && kxtest::setGuestNotice(dir, noticeMs, kOnce)
            && kxtest::writeFile(dir + "/config/client.ini",
                                 kxtest::readFile(dir + "/config/client.ini") + delay);
        return made ? dir : QString();
    }

    // kxterminal in the calendar on a data folder, logged in by its start-up.
    void startClient(const QString &dir)
    {
        ASSERT_FALSE(dir.isEmpty());
        m_client = std::make_unique<DesktopClient>();
        m_client->setEnvironmentEdit(
            [this](QProcessEnvironment &environment) { m_calendar->addTo(environment); });
        ASSERT_NO_FATAL_FAILURE(m_client->start(dir, *s_server));
    }

    // Every request heard from the numbered one on.
    std::vector<Request> heardFrom(std::size_t from)
    {
        std::size_t total = 0;
        return s_server->asked(from, total);
    }
    std::size_t heardSoFar()
    {
        std::size_t total = 0;
        s_server->asked(~std::size_t(0) >> 1, total);
        return total;
    }

    // A request heard from the numbered one on that matches; its number.
    bool waitForRequest(std::size_t from, const std::function<bool(const Request &)> &match,
                        std::size_t *at = nullptr)
    {
        return kxtest::waitUntil([&] {
            const std::vector<Request> heard = heardFrom(from);
            for (std::size_t i = 0; i < heard.size(); ++i)
                if (match(heard[i])) {
                    if (at)
                        *at = from + i;
                    return true;
                }
            return false;
        });
    }

    // The client loads the reference data of the day: the number of the
    // load's first request.
    void expectTheDayLoaded(std::size_t from, qint32 day, std::size_t &loadStart)
    {
        ASSERT_TRUE(waitForRequest(
            from, [day](const Request &r) { return r.meta == 20002 && dayOf(r) == day; }, &loadStart))
            << "the client did not load the new day's reference data";
    }

    // The start-up page, shown, asks for the day's minutes of the index: the
    // number of that request.
    void expectTheMinutesOf(std::size_t from, qint32 day, std::size_t &at)
    {
        ASSERT_TRUE(waitForRequest(
            from,
            [day](const Request &r) {
                return r.type == 0x3001 && r.market == "SH" && r.meta == 2
                    && r.codes == std::vector<std::string> {"000001"} && dayOf(r) == day;
            },
            &at))
            << "the index's minutes were not asked for the day; asked since:\n"
            << heardText(from);
    }

    std::string heardText(std::size_t from)
    {
        std::string text;
        for (const Request &request : heardFrom(from))
            if (!isReference(request))
                text += describe(request) + "\n";
        return text;
    }

    // Once the client has handled what reached it: no request from the
    // numbered one on names the day before.
    void expectNothingAskedFor(std::size_t from, qint32 dayBefore)
    {
        ASSERT_TRUE(m_client->runsOn());
        for (const Request &request : heardFrom(from)) {
            if (!isReference(request))
                EXPECT_NE(dayOf(request), dayBefore) << "asked for the day before: " << describe(request);
        }
    }

    // The account each session logged in with.
    std::vector<std::string> accounts()
    {
        std::vector<std::string> names;
        for (const auto &session : s_server->accounts())
            names.push_back(session.second);
        return names;
    }

    // The login list on the disk holds trader, with no password.
    static void expectTraderKeptWithoutPassword(const QString &file)
    {
        const QByteArray logins = kxtest::readFile(file);
        ASSERT_TRUE(logins.contains("name=\"trader\"")) << logins.toStdString();
        EXPECT_FALSE(QRegularExpression("name=\"trader\"[^>]*password=\"[^\"]+\"").match(logins).hasMatch())
            << logins.toStdString();
    }

    std::unique_ptr<MovedCalendar> m_calendar;
};

const QDate kThursday(2026, 12, 17);
const QDate kFriday(2026, 12, 18);
const QDate kMonday(2026, 12, 21);

// The client left open on Friday afternoon with the browse window over the
// start-up page; the calendar moves to Monday morning, before the open, and
// the server announces the new day on its next round. The browse window
// asks for Monday at once; closed, it uncovers the start-up page, which asks
// for Monday's minutes; nothing asks for Friday again. Closed and started
// again, the client shows Monday.
TEST_F(KxterminalDayChangeTest, AWeekendUnderTheOpenPagesAndBrowseWindow)
{
    ASSERT_NO_FATAL_FAILURE(startServer(kFriday, QTime(14, 50)));
    const QString dir = dataFolder("weekend");
    ASSERT_NO_FATAL_FAILURE(startClient(dir));
    DesktopClient &client = *m_client;
    ASSERT_TRUE(client.activateMain());
    const std::size_t beforeBrowse = heardSoFar();
    client.input().click(client.mainWindow().rect.topLeft() + kBrowseArrow);
    ASSERT_TRUE(waitForRequest(beforeBrowse, browseOf(dayStart(kFriday))))
        << "the browse window did not ask for Friday's list";

    const std::size_t change = heardSoFar();
    ASSERT_TRUE(m_calendar->moveTo(kMonday, QTime(9, 25)));
    ASSERT_TRUE(s_server->push());
    std::size_t load = 0;
    ASSERT_NO_FATAL_FAILURE(expectTheDayLoaded(change, dayStart(kMonday), load));
    std::size_t moved = 0;
    ASSERT_TRUE(waitForRequest(load, browseOf(dayStart(kMonday)), &moved))
        << "the browse window did not follow the new day; asked since the load:\n"
        << heardText(load);
    ASSERT_NO_FATAL_FAILURE(expectNothingAskedFor(moved, dayStart(kFriday)));

    client.input().click(client.mainWindow().rect.topLeft() + kBrowseCloseArrow);
    std::size_t minutes = 0;
    ASSERT_NO_FATAL_FAILURE(expectTheMinutesOf(moved, dayStart(kMonday), minutes));
    ASSERT_NO_FATAL_FAILURE(expectNothingAskedFor(moved, dayStart(kFriday)));

    ASSERT_NO_FATAL_FAILURE(client.endWithoutBox());
    m_client.reset();
    ASSERT_TRUE(serverFreed());
    const std::size_t restart = heardSoFar();
    ASSERT_NO_FATAL_FAILURE(startClient(dir));
    ASSERT_NO_FATAL_FAILURE(expectTheMinutesOf(restart, dayStart(kMonday), minutes));
    ASSERT_NO_FATAL_FAILURE(expectNothingAskedFor(restart, dayStart(kFriday)));
    ASSERT_NO_FATAL_FAILURE(m_client->endWithoutBox());
}

// The pages' second look at the new day is planned with the delay the
// settings give (client.ini, [quote] tradeDayDelayMs), once for the change,
// although every market announces it: the client tells the change once.
TEST_F(KxterminalDayChangeTest, ThePagesLookAtTheNewDayOnceAfterTheSetDelay)
{
    constexpr int kLookMs = 1500;
    ASSERT_NO_FATAL_FAILURE(startServer(kThursday, QTime(14, 50)));
    ASSERT_NO_FATAL_FAILURE(startClient(dataFolder("late-look", kOnce, kLookMs)));
    ASSERT_TRUE(m_client->activateMain());
    const QString log = m_client->dataFolder() + "/log/client.log";
    const std::size_t logBefore = std::size_t(kxtest::readFile(log).size());

    const std::size_t change = heardSoFar();
    ASSERT_TRUE(m_calendar->moveTo(kFriday, QTime(9, 25)));
    ASSERT_TRUE(s_server->push());
    std::size_t load = 0;
    ASSERT_NO_FATAL_FAILURE(expectTheDayLoaded(change, dayStart(kFriday), load));
    std::size_t minutes = 0;
    ASSERT_NO_FATAL_FAILURE(expectTheMinutesOf(load, dayStart(kFriday), minutes));
    ASSERT_NO_FATAL_FAILURE(expectNothingAskedFor(load, dayStart(kThursday)));
    // Every market's announcement was handled before the load they started
    // ended, and the page asked after it.
    const QString logged = QString::fromUtf8(kxtest::readFile(log).mid(int(logBefore)));
    EXPECT_EQ(logged.count("Trade day changed: the pages look at it again in " + QString::number(kLookMs) + " ms"),
              1)
        << logged.toStdString();
    EXPECT_EQ(logged.count("Trade day changed:"), 1) << logged.toStdString();
    ASSERT_NO_FATAL_FAILURE(m_client->endWithoutBox());
}

// One address before servers of a group a day apart: the client's
// reconnects land in turn on one still on Thursday and on one on Friday. It
// keeps the day it loaded: nothing is loaded again, and its page asks for
// Friday on each. Then the reconnect box, clicked while the one behind
// answers, logs in there: the client shows that server's day with its data,
// the start-up page and the browse window alike.
TEST_F(KxterminalDayChangeTest, ServersADayApartNeverReloadAndALoginBehindShowsItsDay)
{
    MovedCalendar behind(s_root->path() + "/calendar-behind");
    ASSERT_TRUE(behind.isValid());
    ASSERT_TRUE(behind.moveTo(kThursday, QTime(14, 50)));
    ASSERT_NO_FATAL_FAILURE(startServer(kFriday, QTime(14, 50)));
    ASSERT_NO_FATAL_FAILURE(startClient(dataFolder("apart")));
    DesktopClient &client = *m_client;
    std::size_t minutes = 0;
    ASSERT_NO_FATAL_FAILURE(expectTheMinutesOf(0, dayStart(kFriday), minutes));
    const auto upToDate = m_calendar->variables();
    const auto dayBehind = behind.variables();
    int lastSeq = heardFrom(minutes).front().seq;
    for (const auto *calendar : {&dayBehind, &upToDate, &dayBehind, &upToDate}) {
        SCOPED_TRACE(calendar == &dayBehind ? "a server a day behind" : "a server on the day");
        s_server->halt();
        s_server->setEnvironment(*calendar);
        ASSERT_TRUE(s_server->resume()) << "kx-quote-server did not come back on its port";
        // Back at work, the client sends what it had asked again at once,
        // then handles the server's status and starts its page anew: a
        // reload, which begins with the user's configuration, would have
        // asked for it before the page's new request. The restarted server
        // counts its requests from 0.
        std::size_t asked = 0;
        ASSERT_TRUE(waitForRequest(
            0,
            [&](const Request &r) {
                return r.type == 0x3001 && r.market == "SH" && r.meta == 2
                    && r.codes == std::vector<std::string> {"000001"} && r.seq > lastSeq;
            },
            &asked))
            << "the page did not start again; asked:\n"
            << heardText(0);
        const Request started = heardFrom(asked).front();
        EXPECT_EQ(dayOf(started), dayStart(kFriday)) << describe(started);
        lastSeq = started.seq;
        EXPECT_TRUE(accounts().empty()) << "loaded again";
        for (const Request &request : heardFrom(0))
            EXPECT_FALSE(isReference(request) && request.codes == std::vector<std::string> {"XXXXXX"})
                << "loaded again: " << describe(request);
        ASSERT_TRUE(client.runsOn());
    }

    // The browse window over the start-up page.
    ASSERT_TRUE(client.activateMain());
    const std::size_t beforeBrowse = heardSoFar();
    client.input().click(client.mainWindow().rect.topLeft() + kBrowseArrow);
    ASSERT_TRUE(waitForRequest(beforeBrowse, browseOf(dayStart(kFriday))))
        << "the browse window did not ask for Friday's list";

    // The server gone until the reconnect box asks; the one behind answers.
    s_server->halt();
    Shown box;
    ASSERT_TRUE(client.waitForBox(box)) << "no reconnect box";
    s_server->setEnvironment(dayBehind);
    ASSERT_TRUE(s_server->resume()) << "kx-quote-server did not come back on its port";
    ASSERT_TRUE(client.settle());
    client.input().click(box.rect.center());
    std::size_t load = 0;
    ASSERT_NO_FATAL_FAILURE(expectTheDayLoaded(0, dayStart(kThursday), load));
    std::size_t listed = 0;
    ASSERT_TRUE(waitForRequest(load, browseOf(dayStart(kThursday)), &listed))
        << "the browse window did not show the server's day; asked since the load:\n"
        << heardText(load);
    client.input().click(client.mainWindow().rect.topLeft() + kBrowseCloseArrow);
    ASSERT_NO_FATAL_FAILURE(expectTheMinutesOf(listed, dayStart(kThursday), minutes));
    // What the browse window had asked before the outage is sent again when
    // the login works, before the window hears of the day; from its ask for
    // the day on, nothing names Friday.
    ASSERT_NO_FATAL_FAILURE(expectNothingAskedFor(listed, dayStart(kFriday)));
    ASSERT_TRUE(kxtest::waitUntil([&] { return client.others().empty(); }))
        << "a window stayed: " << client.shownText();
    ASSERT_NO_FATAL_FAILURE(client.endWithoutBox());
}

// The connection refused from just before midnight to just after (a laptop
// asleep, a network gone): the client logs in again by itself, as the same
// account, and the server tells it the new day only as the status of now.
// The client loads the new day and its page asks for it; once it does,
// nothing asks for the day before.
TEST_F(KxterminalDayChangeTest, AReconnectAcrossMidnightLoadsTheNewDay)
{
    ASSERT_NO_FATAL_FAILURE(startServer(kThursday, QTime(23, 59, 50)));
    ASSERT_NO_FATAL_FAILURE(startClient(dataFolder("midnight")));
    ASSERT_TRUE(m_client->runsOn());
    const std::vector<std::string> before = accounts();
    ASSERT_EQ(before.size(), 1u);

    s_server->halt();
    ASSERT_TRUE(m_calendar->moveTo(kFriday, QTime(0, 0, 10)));
    ASSERT_TRUE(s_server->resume()) << "kx-quote-server did not come back on its port";
    // The restarted server counts its requests from 0.
    std::size_t load = 0;
    ASSERT_NO_FATAL_FAILURE(expectTheDayLoaded(0, dayStart(kFriday), load));
    std::size_t minutes = 0;
    ASSERT_NO_FATAL_FAILURE(expectTheMinutesOf(load, dayStart(kFriday), minutes));
    ASSERT_NO_FATAL_FAILURE(expectNothingAskedFor(minutes, dayStart(kThursday)));
    const std::vector<std::string> after = accounts();
    ASSERT_FALSE(after.empty()) << "the server reported no session";
    for (const std::string &account : after)
        EXPECT_EQ(account, before.front());
    EXPECT_TRUE(m_client->others().empty()) << m_client->shownText();
    ASSERT_NO_FATAL_FAILURE(m_client->endWithoutBox());
}

// trader logged in with a password not remembered; the server stops late
// in the evening and comes back in the morning of the next trade day. The
// reconnect box, clicked then, logs trader in again with the password the
// session holds, never the guest, and the pages show the new day. That
// password never reaches the disk: not with the box's login, not at the
// end, not at the next start.
TEST_F(KxterminalDayChangeTest, TheReconnectBoxInTheMorningLogsInTheSameAccountOnTheNewDay)
{
    const QString table = s_root->path() + "/accounts";
    ASSERT_TRUE(kxtest::writeFile(table, "trader secret\n"));
    ASSERT_NO_FATAL_FAILURE(startServer(kThursday, QTime(22, 59), {"--accounts", table.toStdString()}));
    ASSERT_NO_FATAL_FAILURE(startClient(dataFolder("overnight", 1)));
    DesktopClient &client = *m_client;

    // The guest notice's 确定 opens the login dialog: trader, the password
    // typed, not remembered, sent with Return.
    Shown notice;
    ASSERT_TRUE(client.waitForBox(notice)) << "the guest notice did not come";
    QPoint ok;
    ASSERT_TRUE(kxtest::waitUntil([&] {
        const std::vector<QRect> captions = kxtest::MenuScan::captions(client.windows().grab(notice.rect));
        if (captions.size() != 1)
            return false;
        ok = notice.rect.topLeft() + captions[0].center();
        return true;
    })) << "no 确定 drawn";
    ASSERT_TRUE(client.runsOn());
    client.input().click(ok);
    Shown login;
    ASSERT_TRUE(client.waitForOther(login, [&](const Shown &window) {
        return window.id != notice.id && client.windows().isModal(window.id);
    })) << "the login dialog did not come";
    ASSERT_TRUE(client.settle());
    ASSERT_TRUE(client.activate(login, login.rect.topLeft() + QPoint(login.rect.width() / 2, 12)));
    client.input().click(login.rect.topLeft() + kRememberCheck);
    ASSERT_TRUE(client.settle());
    for (const auto &field :
         {std::make_pair(kLoginAccount, "trader"), std::make_pair(kLoginPassword, "secret")})
        ASSERT_TRUE(kxtest::typeInto(client.input(), client.windows(), login,
                                     login.rect.topLeft() + field.first, field.second))
            << "kxterminal did not answer";
    client.input().key(kReturn);
    ASSERT_TRUE(client.waitUntilGone(login.id)) << "the login dialog stayed";
    ASSERT_TRUE(kxtest::waitUntil([&] { return accounts().size() == 2 && accounts().back() == "trader"; }))
        << "trader did not log in";
    ASSERT_TRUE(client.runsOn());
    // The password is only in the session's memory.
    const QString loginFile = m_client->dataFolder() + "/users/login_user.xml";
    ASSERT_NO_FATAL_FAILURE(expectTraderKeptWithoutPassword(loginFile));

    // The server gone for the night: the client's reconnects run out and the
    // box asks.
    s_server->halt();
    Shown box;
    ASSERT_TRUE(client.waitForBox(box)) << "no reconnect box";
    ASSERT_TRUE(m_calendar->moveTo(kFriday, QTime(9, 25)));
    ASSERT_TRUE(s_server->resume()) << "kx-quote-server did not come back on its port";
    ASSERT_TRUE(client.settle());
    client.input().click(box.rect.center());

    std::size_t load = 0;
    ASSERT_NO_FATAL_FAILURE(expectTheDayLoaded(0, dayStart(kFriday), load));
    EXPECT_EQ(accounts(), std::vector<std::string> {"trader"}) << "the box logged in another account";
    std::size_t minutes = 0;
    ASSERT_NO_FATAL_FAILURE(expectTheMinutesOf(load, dayStart(kFriday), minutes));
    ASSERT_NO_FATAL_FAILURE(expectNothingAskedFor(load, dayStart(kThursday)));
    ASSERT_TRUE(kxtest::waitUntil([&] { return client.others().empty(); }))
        << "a window stayed: " << client.shownText();
    // The box's login kept the password in memory as the user chose: not
    // on the disk, neither then nor after the end and the next start.
    ASSERT_NO_FATAL_FAILURE(expectTraderKeptWithoutPassword(loginFile));
    ASSERT_NO_FATAL_FAILURE(client.endWithoutBox());
    ASSERT_NO_FATAL_FAILURE(expectTraderKeptWithoutPassword(loginFile));
    const QString dir = m_client->dataFolder();
    m_client.reset();
    ASSERT_TRUE(serverFreed());
    // Started again: its start-up login, which has written the list again
    // by the time the start-up page asks, keeps it so.
    ASSERT_NO_FATAL_FAILURE(startClient(dir));
    ASSERT_NO_FATAL_FAILURE(expectTraderKeptWithoutPassword(loginFile));
}

} // namespace
