/*
 * Drives a traffic watch with hand-set times and compares the report it logs line by line. The
 * fixture replaces the clock with m_now, so a rate follows from the bytes watched and the step
 * added to m_now between two reports. The last test uses a real timer in a second thread instead.
 */
#include "net/KxTrafficWatch.h"

#include <memory>

#include <gtest/gtest.h>

#include <QThread>

#include "NetTestSupport.h"
#include "support/CapturingAppender.h"

using client2::net::KxTrafficWatch;

namespace {

std::vector<std::string> messages(const kxtest::LogCapture &capture)
{
    std::vector<std::string> out;
    for (const auto &event : capture.events())
        out.push_back(event.message);
    return out;
}

class TrafficWatchTest : public testing::Test
{
protected:
    // The watch lives in the test's thread; its timer runs with a period long
    // enough never to fire here, and reports are asked for directly.
    void SetUp() override
    {
        m_watch.reset(new KxTrafficWatch(QThread::currentThread(), log4cxx::Logger::getRootLogger(), 3600));
        // The lambda reads m_now at the time of the call, so a test moves the clock by changing
        // the field. m_watch is declared after m_now and is therefore destroyed before it.
        m_watch->setClock([this] { return m_now; });
    }

    qint64 m_now = 1000000;
    std::unique_ptr<KxTrafficWatch> m_watch;
};

// Ten packages of 1024 bytes make 10240 bytes, shown as 0.01M. The second report's rates cover
// just the 3 packages since the first: 3072 bytes in 30 seconds are 102.4 B/s, or 0.10K/s, and 3 /
// 30 gives 0.10pkg/s.
TEST_F(TrafficWatchTest, ReportShowsRatesSinceTheLastReportAndTotals)
{
    for (int i = 0; i < 7; ++i)
        m_watch->watch("quoter->client", 1024);
    kxtest::LogCapture capture;
    // Right after creation dt is 0: rates 0, totals and average shown.
    m_watch->doReport();
    m_now += 30;
    for (int i = 0; i < 3; ++i)
        m_watch->watch("quoter->client", 1024);
    m_watch->doReport();

    const std::vector<std::string> expected = {
        "--------------- traffic report ---------------",
        "quoter->client: 0.00K/s[0.01M], 0.00pkg/s[0.00Mpkg], 1024.00B/pkg",
        "",
        "--------------- traffic report ---------------",
        "quoter->client: 0.10K/s[0.01M], 0.10pkg/s[0.00Mpkg], 1024.00B/pkg",
        "",
    };
    EXPECT_EQ(messages(capture), expected);
    for (const auto &event : capture.events()) {
        EXPECT_EQ(event.logger, "KxStdFile");
        EXPECT_EQ(event.level, log4cxx::Level::INFO_INT);
    }
}

// client->quoter has 200 bytes in 2 packages over 10 seconds: 0.02K/s, 0.20pkg/s, 100 bytes each.
// Had cancel kept the first 100 bytes of quoter->client, its average would be 110 / 2 = 55 instead
// of 10.
TEST_F(TrafficWatchTest, ChannelsAreReportedByNameAndCancelStartsAfresh)
{
    m_watch->watch("quoter->client", 100);
    m_watch->watch("client->quoter", 50);
    m_watch->watch("client->quoter", 150);
    m_watch->cancel("quoter->client");
    m_watch->cancel("never there");
    m_watch->watch("quoter->client", 10);
    kxtest::LogCapture capture;
    m_now += 10;
    m_watch->doReport();

    const std::vector<std::string> expected = {
        "--------------- traffic report ---------------",
        "client->quoter: 0.02K/s[0.00M], 0.20pkg/s[0.00Mpkg], 100.00B/pkg",
        "quoter->client: 0.00K/s[0.00M], 0.10pkg/s[0.00Mpkg], 10.00B/pkg",
        "",
    };
    EXPECT_EQ(messages(capture), expected);
}

TEST_F(TrafficWatchTest, WithoutLoggerNothingIsPrinted)
{
    KxTrafficWatch silent(QThread::currentThread(), log4cxx::LoggerPtr(), 3600);
    silent.watch("client->blog", 10);
    kxtest::LogCapture capture;
    silent.doReport();
    EXPECT_TRUE(capture.events().empty());
}

TEST(TrafficWatchTimerTest, ReportsAtTheShortenedPeriodInItsThread)
{
    kxtest::RunningThread client("client");
    auto *watch = new KxTrafficWatch(client.get(), log4cxx::Logger::getRootLogger(), 30);
    kxtest::LogCapture capture;
    watch->watch("client->quoter", 12);
    watch->setTimeIntervalMs(20);
    EXPECT_TRUE(kxtest::waitUntil([&] { return capture.matching("traffic report").size() >= 3; }));
    EXPECT_FALSE(capture.matching("client->quoter: ").empty());
    // The watch has no parent and lives in the client thread, so it is deleted there before
    // RunningThread ends that thread.
    EXPECT_TRUE(kxtest::destroyLater(watch));
}

} // namespace
