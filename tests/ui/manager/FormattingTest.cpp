/*
 * Checks the conversions between numbers, dates, digests and small key-value texts and the strings
 * shown or stored for them. Most tests run a table of inputs against exact expected texts, so a
 * change in rounding, sign or unit shows up as a single failing row. The functions are free
 * functions that share no state here; several of them write their result through a reference
 * argument, which is why some tests preset or copy that argument first.
 */
#include "ui/manager/Formatting.h"

#include <limits>

#include <gtest/gtest.h>

#include "kxlib/GbkCodec.h"

namespace {

using namespace utils;

const double kInf = std::numeric_limits<double>::infinity();
const double kNan = std::numeric_limits<double>::quiet_NaN();

struct FormatCase
{
    ValueFormatter formatter;
    double value;
    int precision;
    const char *expected;
};

TEST(Formatting, NumberFormatters)
{
    const FormatCase cases[] = {
        {formatWithUnit, 9999.994, 2, "9999.99"},
        {formatWithUnit, 10000, 2, "1.00万"},
        {formatWithUnit, 3.05e8, 2, "3.05亿"},
        {formatWithUnit, 1e8, 2, "1.00亿"},
        {formatWithUnit, -123456, 1, "-12.3万"},
        {formatWithUnit, 2e12, 2, "2.00万亿"},
        {formatWithUnit, 2e160, 2, "N/A"},
        {formatWithUnit, -1e160, 2, "N/A"},
        {formatWithUnitAuto, 2345678.9, 2, "234.6万"},
        {formatWithUnitAuto, 5.6e7, 2, "5600万"},
        {formatWithUnitAuto, -2345.67, 2, "-2345.7"},
        {formatWithUnitAuto, 12.345, 2, "12.35"},
        {formatWithUnitAuto, 2e14, 0, "200.0万亿"},
        {formatWithUnitAuto, -2e13, 3, "-20.000万亿"},
        {formatWithUnitAuto, 1e300, 2, "N/A"},
        {formatPercent, 0.0123, 2, "1.23%"},
        {formatPercent, -2e160, 2, "---"},
        {formatGrowthPercent, 2, 2, "21.00%"},
        {formatGrowthPercent, 5e160, 2, "0.00%"},
        {formatFixed, 3.14159, 3, "3.142"},
        {formatFixed, 3e160, 3, "N/A"},
        {formatFixedCompact, 9999.125, 3, "9999.125"},
        {formatFixedCompact, 12345.678, 3, "12345.7"},
        {formatFixedCompact, 12345.678, 0, "12346"},
        {formatFixedCompact, 3e160, 2, "N/A"},
        // What rounds to nothing takes no sign.
        {formatPercent, -0.00001, 2, "0.00%"},
        {formatPercent, -0.0, 2, "0.00%"},
        {formatPercent, -0.0001, 2, "-0.01%"},
        {formatWithUnit, -0.004, 2, "0.00"},
        {formatWithUnit, -40, 2, "-40.00"},
        {formatWithUnitAuto, -0.0004, 3, "0.000"},
        {formatFixed, -0.00049, 3, "0.000"},
        {formatFixed, -0.0005001, 3, "-0.001"},
        {formatGrowthPercent, -1e-9, 2, "0.00%"},
    };
    for (const FormatCase &c : cases) {
        QString out;
        c.formatter(c.value, out, c.precision);
        EXPECT_EQ(out, QString::fromUtf8(c.expected)) << c.value << " precision " << c.precision;
    }
    EXPECT_EQ(getValueFormatter(0), &formatWithUnit);
    EXPECT_EQ(getValueFormatter(1), &formatWithUnitAuto);
    EXPECT_EQ(getValueFormatter(2), &formatPercent);
    EXPECT_EQ(getValueFormatter(3), &formatGrowthPercent);
    // A number without a formatter of its own, such as 9, gets the same one as 1 and not a null
    // pointer.
    EXPECT_EQ(getValueFormatter(9), &formatWithUnitAuto);
}

TEST(Formatting, PrecisionTable)
{
    // The limits are not the same on both sides of zero: 1e6 already drops to 1 decimal while -1e6
    // still has 2, and 10000 keeps 3 while -10000 has 1. The result can also exceed the precision
    // passed in, as 1e14 with 0 gives 1.
    const struct
    {
        double value;
        int precision;
        int expected;
    } cases[] = {
        {10000, 3, 3},    {10000.5, 3, 2},  {999999, 1, 1},   {1e6, 3, 1},       {9.9e6, 0, 0},
        {1e7, 3, 0},      {1e8, 3, 2},      {1e11, 3, 1},     {1e12, 3, 2},      {1e14, 0, 1},
        {-1000, 3, 3},    {-1000.5, 3, 1},  {-10000, 3, 1},   {-10000.5, 3, 2},  {-1e6, 3, 2},
        {-1e6 - 1, 3, 1}, {-1e7 - 1, 3, 0}, {-1e8 - 1, 3, 2}, {-1e11 - 1, 3, 1}, {-1e12 - 1, 3, 3},
    };
    for (const auto &c : cases) {
        // The function rewrites its second argument, so it gets a copy and the table stays
        // constant.
        int precision = c.precision;
        adjustUnitPrecision(c.value, precision);
        EXPECT_EQ(precision, c.expected) << c.value;
    }
}

// The same dates and clock times whatever the machine's zone (this file also
// runs under America/New_York).
TEST(Formatting, DatesAndClockTimesAreThoseOfUtcPlus8)
{
    QString out;
    formatDateDots(1316363400, out); // 2011-09-19 00:30 at UTC+8
    EXPECT_EQ(out, QString("2011.9.19"));
    // The fraction of a second is dropped and does not move the date.
    formatDateWithWeekday(1316363400.7, out);
    EXPECT_EQ(out, QString::fromUtf8("2011.9.19(一)"));
    formatClockTime(1300000000, out);
    EXPECT_EQ(out, QString("15:06 40"));
    // Eight hours later is 24:30:17, which must wrap to 00:30 of the next day.
    formatClockTime(16.5 * 3600 + 17, out); // 16:30:17 UTC
    EXPECT_EQ(out, QString("00:30 17"));
    // One second before the Unix epoch is 23:59:59 UTC, so a negative time has to borrow from the
    // previous day and not go below zero.
    formatClockTime(-1, out);
    EXPECT_EQ(out, QString("07:59 59"));
    const int today = currentDateInt();
    // The result depends on the clock, so only a wide yyyymmdd range can be checked.
    EXPECT_GT(today, 20240000);
    EXPECT_LT(today, 21000000);
}

TEST(Formatting, ShortTextsLotsAndDigests)
{
    const struct
    {
        double value;
        const char *text;
    } shortCases[] = {{1.5, "1.5"},     {2, "2"},         {10, "10"},
                      {0, "0"},         {-0.25, "-0.25"}, {100.000001, "100.000001"},
                      {-0.0, "0"},      {-1e-9, "0"},     {-1, "-1"},
                      {-10.5, "-10.5"}, {-kInf, "-inf"},  {kInf, "inf"},
                      {-kNan, "-nan"}};
    for (const auto &c : shortCases)
        EXPECT_EQ(doubleToShortText(c.value), QString(c.text)) << c.value;
    // 1e20 is written out as a 1 and twenty zeros, without an exponent.
    EXPECT_EQ(doubleToShortText(1e20).size(), 21);

    // Only a zero loses its sign, a unit after the number or not.
    const struct
    {
        const char *text;
        const char *shown;
    } signCases[] = {{"-0", "0"},        {"-0.00", "0.00"},    {"-0.00%", "0.00%"}, {"-.0", ".0"},
                     {"-0.01", "-0.01"}, {"-10.00", "-10.00"}, {"-inf", "-inf"},    {"-inf%", "-inf%"},
                     {"-nan", "-nan"},   {"-", "-"},           {"-%", "-%"},        {"0.00", "0.00"}};
    for (const auto &c : signCases)
        EXPECT_EQ(withoutNegativeZero(QString(c.text)).toStdString(), c.shown) << c.text;

    // Volumes are divided by 100 and cut, not rounded: 299.9 gives 2. The 99 would be cut to 0 but
    // is reported as 1.
    EXPECT_EQ(volumeToLots(99), 1);
    EXPECT_EQ(volumeToLots(150), 1);
    EXPECT_EQ(volumeToLots(12345), 123);
    EXPECT_EQ(volumeToLots(299.9), 2);

    EXPECT_EQ(sha1HexString("abc"), "A9993E364706816ABA3E25717850C26C9CD0D89D");
    // The explicit length keeps the bytes after the NUL in the string, and the digest still equals
    // that of "ab": hashing stops at the first NUL.
    EXPECT_EQ(sha1HexString(std::string("ab\0cd", 5)), sha1HexString("ab"));
    EXPECT_EQ(sha1HexString(""), "DA39A3EE5E6B4B0D3255BFEF95601890AFD80709");

    const struct
    {
        const char *text;
        int value;
    } intCases[] = {
        {"12", 12}, {"0X10", 16}, {"0x1f", 31}, {"", 0}, {"abc", 0}, {"-7", -7}, {"99999999999", INT32_MAX}};
    // A 0x prefix in either case selects base 16, text that is no number gives 0, and a value too
    // large for an int stops at INT32_MAX.
    for (const auto &c : intCases)
        EXPECT_EQ(parseIntOrHex(c.text), c.value) << c.text;

    EXPECT_EQ(bytesToText(QByteArray("plain")), QString("plain"));
    EXPECT_EQ(bytesToText(QString::fromUtf8("行情").toUtf8()), QString::fromUtf8("行情"));
    // GBK bytes that do not form valid UTF-8 must still come out as the right characters, so the
    // encoding is found from the bytes themselves.
    EXPECT_EQ(bytesToText(utils::toGbk(QString::fromUtf8("你好"))), QString::fromUtf8("你好"));
}

TEST(Formatting, KeyValueTexts)
{
    std::string key = "k0";
    std::string value = "v0";
    EXPECT_TRUE(splitKeyValue(" a = b ", key, value));
    EXPECT_EQ(key, "a");
    EXPECT_EQ(value, "b");
    for (const char *bad : {"a=b=c", "ab", ""}) {
        // Reset in each round, so that a key written before the text is rejected would be noticed.
        key = "k0";
        EXPECT_FALSE(splitKeyValue(bad, key, value)) << bad;
        EXPECT_EQ(key, "k0");
    }
    EXPECT_EQ(parseSizeText("320, 240"), QSize(320, 240));
    // Exactly two parts are needed; one or three give 0 by 0, not a partly filled size.
    EXPECT_EQ(parseSizeText("320"), QSize(0, 0));
    EXPECT_EQ(parseSizeText("1,2,3"), QSize(0, 0));

    // The id appears twice and the first one wins, the piece without "=" does no harm, and names
    // are matched with their case.
    const std::string url = "http://host/page?id=7&name=x&bad&id=8";
    EXPECT_EQ(getUrlParam(url, "id"), "7");
    EXPECT_EQ(getUrlParam(url, "name"), "x");
    EXPECT_EQ(getUrlParam(url, "ID"), "");
    EXPECT_EQ(getUrlParam("http://host/page", "id"), "");

    const QMap<QString, QString> map {{"a", "1"}};
    EXPECT_EQ(lookupString(map, "a"), QString("1"));
    EXPECT_TRUE(lookupString(map, "b").isEmpty());
}

} // namespace
