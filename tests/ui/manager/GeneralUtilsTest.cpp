/*
 * Checks helpers for trading time, calendar periods, amounts, text encodings and a string-backed
 * property map. The time tests count from kPeriodEpoch, with days cut at UTC+8, and build their
 * expected values from the two constants below. The other tests are independent of these and of
 * each other, and mainly pin down edge cases: empty results, default values and reversed or
 * duplicate input.
 */
#include "ui/manager/GeneralUtils.h"

#include <gtest/gtest.h>

namespace {

using namespace utils;

constexpr int kDay = 86400;
// 2024-01-02 00:00 at UTC+8, 12420 days after the period epoch.
constexpr int kJan2 = kPeriodEpoch + 12420 * kDay;

TEST(GeneralUtils, TradingMinutes)
{
    // The day has 240 trading minutes in two halves, so 14:01 is 120 + 61 = 181. The end of the
    // morning, 11:30, and the start of the afternoon, 13:00, share index 120. The last minute
    // before the opening counts as 0 only once 9:29:00 has passed.
    const struct
    {
        QTime time;
        int index;
    } cases[] = {{QTime(9, 30), 0},  {QTime(9, 29, 30), 0}, {QTime(9, 29), -1},  {QTime(11, 30), 120},
                 {QTime(12, 0), -1}, {QTime(13, 0), 120},   {QTime(14, 1), 181}, {QTime(15, 0), 240},
                 {QTime(15, 1), -1}, {QTime(8, 0), -1}};
    for (const auto &c : cases)
        EXPECT_EQ(tradingMinuteIndex(c.time), c.index) << c.time.toString().toStdString();
    EXPECT_EQ(timeOfTradingMinute(0), QTime(9, 30));
    EXPECT_EQ(timeOfTradingMinute(119), QTime(11, 29));
    // Index 120 maps back to 13:00, so 11:30 does not survive a round trip.
    EXPECT_EQ(timeOfTradingMinute(120), QTime(13, 0));
    EXPECT_EQ(timeOfTradingMinute(240), QTime(15, 0));
}

// Equal results under Asia/Shanghai and America/New_York: every split is at
// UTC+8.
TEST(GeneralUtils, PeriodIndicesAndDays)
{
    EXPECT_EQ(weekdayName(kPeriodEpoch), QString::fromUtf8("日"));
    EXPECT_EQ(weekdayName(kPeriodEpoch + kDay), QString::fromUtf8("一"));
    EXPECT_EQ(weekdayName(kJan2 + 23 * 3600), QString::fromUtf8("二"));
    // One second before the epoch must be Saturday, which a remainder cut towards zero would get
    // wrong.
    EXPECT_EQ(weekdayName(kPeriodEpoch - 1), QString::fromUtf8("六"));

    EXPECT_EQ(dayIndex(kJan2 + 3600), 12420);
    // The epoch is a Sunday, so weeks start on Sunday: 12420 / 7 is 1774 with 2 days over, a
    // Tuesday.
    EXPECT_EQ(weekIndex(kJan2 + 3600), 1774);
    EXPECT_EQ(dayStartOf(kJan2 + 10 * 3600 + 61), kJan2);
    EXPECT_EQ(dateFromUnix(kJan2 + 23 * 3600), QDate(2024, 1, 2));

    const QDateTime tenOClock = dateTimeFromUnix(kJan2 + 10 * 3600);
    EXPECT_EQ(tenOClock.date(), QDate(2024, 1, 2));
    EXPECT_EQ(tenOClock.time(), QTime(10, 0));
    EXPECT_EQ(unixFromDateTime(tenOClock), kJan2 + 10 * 3600);
    // 10:00 is trading minute 30, the sixth five-minute step, and a full day has 240 / 5 = 48 of
    // them. Noon, which has no trading minute, falls back to the first period of its day.
    EXPECT_EQ(minutePeriodIndex(tenOClock, 5), 30 / 5 + 48 * 12420);
    EXPECT_EQ(minutePeriodIndex(dateTimeFromUnix(kJan2 + 12 * 3600), 5), 48 * 12420);
    // A period length of zero gives 0, here and for months below, where dividing by it would fail.
    EXPECT_EQ(minutePeriodIndex(tenOClock, 0), 0);
    EXPECT_EQ(monthPeriodIndex(QDateTime(QDate(2024, 3, 1), QTime(0, 0)), 3), 140);
    EXPECT_EQ(monthPeriodIndex(QDateTime(QDate(2024, 3, 1), QTime(0, 0)), 0), 0);

    EXPECT_EQ(formatStampText(1330911000), "2012.3.5_9:30:0");
    int a = 0, b = 0, c = 0;
    splitDigits(93015, a, b, c);
    EXPECT_EQ(std::vector<int>({a, b, c}), std::vector<int>({9, 30, 15}));
    EXPECT_EQ(hhmmssFromTime(timeFromHhmmss(145959)), 145959);
    EXPECT_EQ(yyyymmddFromDate(dateFromYyyymmdd(20240229)), 20240229);
}

TEST(GeneralUtils, Amounts)
{
    // Magnitudes such as 1e36 yield an empty text. The percent flag multiplies by 100, and without
    // the unit flag -30000 keeps its digits and gets no 万.
    const struct
    {
        double x;
        int decimals;
        bool percent;
        bool withUnit;
        const char *expected;
    } cases[] = {
        {1e36, 2, false, true, ""},           {-1e37, 2, true, true, ""},
        {-30000, 1, false, true, "-3.0万"},   {-30000, 1, false, false, "-30000.0"},
        {12345.6, 2, false, true, "1.23万"},  {9999.5, 2, false, true, "9999.50"},
        {250000000, 1, false, true, "2.5亿"}, {0.125, 1, true, true, "12.5%"},
        {-0.00001, 2, true, true, "0.00%"},   {-0.001, 2, false, true, "0.00"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(formatAmount(c.x, c.decimals, c.percent, c.withUnit), QString::fromUtf8(c.expected)) << c.x;
    EXPECT_EQ(zeroPad(7, 3), QString("007"));
    EXPECT_EQ(zeroPad(1234, 3), QString("1234"));
    // The minus sign counts towards the width and the zeros go in front of it.
    EXPECT_EQ(zeroPad(-5, 3), QString("0-5"));
}

TEST(GeneralUtils, TextEncodings)
{
    // Here plain letters are encoded as well, with lower-case hex digits; percentEncode() below
    // keeps letters and uses upper case.
    EXPECT_EQ(urlEncodeUtf8(QString::fromUtf8("a中")), QString("%61%e4%b8%ad"));

    // Pure ASCII answers false, so the result means "has valid multi-byte UTF-8", not "can be read
    // as UTF-8". The later inputs are GBK bytes, a lone continuation byte and a sequence cut
    // short.
    EXPECT_FALSE(isUtf8("abc"));
    EXPECT_TRUE(isUtf8(QString::fromUtf8("中").toUtf8()));
    EXPECT_FALSE(isUtf8(QByteArray("\xC4\xE3", 2)));
    EXPECT_FALSE(isUtf8(QByteArray("\x80", 1)));
    EXPECT_FALSE(isUtf8(QByteArray("\xE4\xB8", 2)));

    // Outer spaces are trimmed first, then 中 counts 2 and a counts 1.
    EXPECT_EQ(byteLength(QString::fromUtf8("  中a ")), 3);

    // Every byte outside the unreserved set is encoded, "." too, so a text in
    // a query cannot add parameters.
    EXPECT_EQ(percentEncode("a:b/c.d", "GB2312"), QByteArray("a%3Ab%2Fc%2Ed"));
    EXPECT_EQ(percentEncode("x&admin=1 y", "GB2312"), QByteArray("x%26admin%3D1%20y"));
    EXPECT_EQ(percentEncode("A-z_0~9", "GB2312"), QByteArray("A-z_0~9"));
    EXPECT_EQ(percentEncode(QString::fromUtf8("中"), "GB2312"), QByteArray("%D6%D0"));
    // An unknown codec and a character the codec cannot express both give an empty result, not a
    // partial one.
    EXPECT_TRUE(percentEncode("a", "no-such-codec").isEmpty());
    EXPECT_TRUE(percentEncode(QString::fromUtf8("中"), "ISO-8859-1").isEmpty());
}

TEST(GeneralUtils, NumbersAndProperties)
{
    EXPECT_EQ(clampValue(5, 0, 3), 3);
    EXPECT_EQ(clampValue(-1.5, 0.0, 3.0), 0.0);
    // With the bounds reversed the upper one wins.
    EXPECT_EQ(clampValue(1.0f, 4.0f, 2.0f), 2.0f);
    // An element found in both lists is taken once, but a duplicate inside one list stays: the two
    // 3s of the first list and the 3 of the second leave two.
    EXPECT_EQ(mergeSortedUnique<int>({1, 3, 3, 5}, {2, 3, 6}), (std::vector<int> {1, 2, 3, 3, 5, 6}));
    EXPECT_EQ(mergeSortedUnique<double>({}, {1.5}), (std::vector<double> {1.5}));
    EXPECT_TRUE(lessThanEps(1.0, 1.00001));
    EXPECT_FALSE(lessThanEps(1.0, 1.0000001));

    StringPropertyMap map;
    map.setInt("i", 42);
    map.setDouble("d", 1.5);
    map.setString("s", "text");
    map.setString("empty", "");
    EXPECT_EQ(map.getInt("i", -1), 42);
    EXPECT_EQ(map.getString("d"), QString("1.500000"));
    EXPECT_EQ(map.getDouble("d", -1), 1.5);
    // Text that is no number reads as 0, whereas an empty or missing entry gives the caller's
    // default.
    EXPECT_EQ(map.getInt("s", -1), 0);
    EXPECT_EQ(map.getInt("empty", -1), -1);
    EXPECT_EQ(map.getDouble("missing", 2.5), 2.5);
    map.remove("i");
    EXPECT_EQ(map.getInt("i", -1), -1);
}

} // namespace
