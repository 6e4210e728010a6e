// The local quote programs together, as a new user runs them, under the
// machine zone the test is given: the market trades today at UTC+8 and the
// check prints values.

#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

#include <QDateTime>
#include <QRegularExpression>

#include "peers/server/ServerProcess.h"

namespace {

using kxtest::ServerProcess;

TEST(QuoteServerDayTest, CheckSeesTodaysMarketAtUtc8AndPrintsItsValues)
{
    ServerProcess server(KX_QUOTE_SERVER, ServerProcess::serverArguments({"--push-ms", "20"}));
    ASSERT_TRUE(server.waitListening()) << qPrintable(server.errors());
    QDate expected = QDateTime::currentDateTimeUtc().toOffsetFromUtc(8 * 3600).date();
    while (expected.dayOfWeek() > 5)
        expected = expected.addDays(-1);
    const QString today = expected.toString("yyyy-MM-dd");
    EXPECT_TRUE(server.output().contains("trade day " + today)) << qPrintable(server.output());

    // The check's waits for the login and the answers are those of a test;
    // its own time-out ends it at the latest.
    ServerProcess check(KX_QUOTE_CHECK,
                        {"--port", QString::number(server.port()), "--seconds", "0.5", "--timeout",
                         QString::number(kxtest::kEventTimeoutMs / 1000)});
    ASSERT_TRUE(check.waitFinished(2 * kxtest::kEventTimeoutMs));
    const QString output = check.output();
    ASSERT_EQ(check.exitCode(), 0) << qPrintable(output) << qPrintable(check.errors());
    EXPECT_TRUE(output.contains("trade day " + today)) << qPrintable(output);

    // Three earlier trade days of one stock: open, high, low, close, volume;
    // each bar holds its open and close between its low and high.
    const QRegularExpression bars("day bars of SH (\\d{6}) \\(open high low close volume\\):\\n((?:  "
                                  "\\d{4}-\\d\\d-\\d\\d(?:  \\d+\\.\\d\\d){4}  \\d+\\n){3})");
    const QRegularExpressionMatch barsSeen = bars.match(output);
    ASSERT_TRUE(barsSeen.hasMatch()) << qPrintable(output);
    double lastClose = 0;
    for (const QString &line : barsSeen.captured(2).split('\n', Qt::SkipEmptyParts)) {
        SCOPED_TRACE(line.toStdString());
        const QStringList parts = line.split(' ', Qt::SkipEmptyParts);
        ASSERT_EQ(parts.size(), 6);
        const QDate date = QDate::fromString(parts[0], "yyyy-MM-dd");
        EXPECT_LT(date, expected);
        EXPECT_LE(date.dayOfWeek(), 5);
        const double open = parts[1].toDouble();
        const double high = parts[2].toDouble();
        const double low = parts[3].toDouble();
        const double close = parts[4].toDouble();
        EXPECT_LE(low, std::min(open, close));
        EXPECT_GE(high, std::max(open, close));
        EXPECT_GT(parts[5].toLongLong(), 0);
        lastClose = close;
    }
    // Today joins the last of them: it opens near its close.
    const QRegularExpression join("today of SH " + barsSeen.captured(1)
                                  + ": previous close (\\d+\\.\\d\\d)\\n  first minute "
                                    "\\d\\d:\\d\\d:\\d\\d (\\d+\\.\\d\\d) volume (\\d+)\\n  last minute  "
                                    "\\d\\d:\\d\\d:\\d\\d (\\d+\\.\\d\\d) volume (\\d+)\\n");
    const QRegularExpressionMatch joined = join.match(output);
    ASSERT_TRUE(joined.hasMatch()) << qPrintable(output);
    const double previousClose = joined.captured(1).toDouble();
    EXPECT_GT(previousClose, 0.0);
    EXPECT_LE(previousClose, lastClose + 0.005) << "no ex-rights day raises a price";
    EXPECT_LE(std::fabs(joined.captured(2).toDouble() / previousClose - 1), 0.03);
    EXPECT_LE(joined.captured(3).toLongLong(), joined.captured(5).toLongLong());

    // The day so far, then pushed points after it, then the store's count.
    const QRegularExpression day(
        "prices of SH \\d{6} today: (\\d+) points?.*\\n((?:  \\d\\d:\\d\\d:\\d\\d "
        "\\d+\\.\\d\\d\\n)+)pushed:\\n((?:  \\d\\d:\\d\\d:\\d\\d \\d+\\.\\d\\d\\n)+)");
    const QRegularExpressionMatch seen = day.match(output);
    ASSERT_TRUE(seen.hasMatch()) << qPrintable(output);
    const QStringList answered = seen.captured(2).split('\n', Qt::SkipEmptyParts);
    const QStringList pushed = seen.captured(3).split('\n', Qt::SkipEmptyParts);
    auto timeOf = [](const QString &line) { return line.trimmed().left(8).toStdString(); };
    EXPECT_GE(timeOf(answered.first()), "09:30:00");
    EXPECT_GT(timeOf(pushed.first()), timeOf(answered.last()));
    EXPECT_LT(timeOf(pushed.last()), "15:00:00");
    const QRegularExpression store(
        "store: (\\d+) points? of SH \\d{6} today \\((\\d+) when the answer came\\)");
    const QRegularExpressionMatch stored = store.match(output);
    ASSERT_TRUE(stored.hasMatch()) << qPrintable(output);
    EXPECT_GE(stored.captured(1).toInt(), stored.captured(2).toInt());
}

} // namespace
