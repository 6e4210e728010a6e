// The local quote programs together, as a new user runs them, under the
// machine zone the test is given: the market trades today at UTC+8 and the
// check prints values.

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

    ServerProcess check(KX_QUOTE_CHECK, {"--port", QString::number(server.port()), "--seconds", "0.5"});
    ASSERT_TRUE(check.waitFinished(30000));
    const QString output = check.output();
    ASSERT_EQ(check.exitCode(), 0) << qPrintable(output) << qPrintable(check.errors());
    EXPECT_TRUE(output.contains("trade day " + today)) << qPrintable(output);

    // Three earlier trade days with two closes each.
    const QRegularExpression closes("closes:\\n((?:  (\\d{4}-\\d\\d-\\d\\d)  \\d{6} \\d+\\.\\d\\d  \\d{6} "
                                    "\\d+\\.\\d\\d\\n){3})");
    const QRegularExpressionMatch closed = closes.match(output);
    ASSERT_TRUE(closed.hasMatch()) << qPrintable(output);
    const QRegularExpression dates("(\\d{4}-\\d\\d-\\d\\d)");
    auto found = dates.globalMatch(closed.captured(1));
    while (found.hasNext()) {
        const QDate date = QDate::fromString(found.next().captured(1), "yyyy-MM-dd");
        EXPECT_LT(date, expected);
        EXPECT_LE(date.dayOfWeek(), 5);
    }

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
