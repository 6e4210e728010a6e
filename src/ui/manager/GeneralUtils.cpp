/*
 * Converts between Unix seconds, packed decimal dates and Qt's date types, derives period indices
 * from them, and formats, checks and encodes small texts. Seconds are split into YYYYMMDD and
 * HHMMSS integers at UTC+8, and Qt values are built from those digits, so they carry UTC+8 fields
 * on any machine. Minute, day and week indices count from kPeriodEpoch, month periods from January
 * 1989. The free functions keep no state between calls; StringPropertyMap owns its texts.
 */
#include "ui/manager/GeneralUtils.h"

#include <cmath>
#include <cstdio>

#include <QCoreApplication>
#include <QTextCodec>

#include "kxlib/GbkCodec.h"
#include "kxlib/TimeHelpers.h"
#include "ui/manager/Formatting.h"

namespace utils {

namespace {

constexpr double kTolerance = 0.000001;

// Below the bound less the tolerance.
bool below(double value, double bound)
{
    // A value within the tolerance of the bound counts as having reached it. NaN is never below.
    return value < bound - kTolerance;
}

QString fixed(double value, int decimals)
{
    return withoutNegativeZero(QString::number(value, 'f', std::max(decimals, 0)));
}

// Floor division: days before the epoch still count whole days back.
int floorDiv(long long a, long long b)
{
    // C++ division rounds towards zero: -1 / 86400 gives 0 with remainder -1. The signs differ, so
    // the quotient is corrected to -1.
    long long q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return static_cast<int>(q);
}

} // namespace

int dayStartOf(int t)
{
    int date = 0;
    int time = 0;
    secondsToDateTime(t, date, time);
    // The clock time is packed as HHMMSS: 150640 stands for 15 * 3600 + 6 * 60 + 40 = 54400
    // seconds to take off.
    return t - (time / 10000 * 3600 + time / 100 % 100 * 60 + time % 100);
}

void splitDigits(int n, int &high, int &middle, int &low)
{
    high = n / 10000;
    middle = n % 10000 / 100;
    low = n % 100;
}

QTime timeFromHhmmss(int hhmmss)
{
    // Fields out of range, as in 240000, give an invalid QTime.
    return QTime(hhmmss / 10000, hhmmss / 100 % 100, hhmmss % 100);
}

int hhmmssFromTime(const QTime &time)
{
    return time.hour() * 10000 + time.minute() * 100 + time.second();
}

QDate dateFromYyyymmdd(int yyyymmdd)
{
    return QDate(yyyymmdd / 10000, yyyymmdd / 100 % 100, yyyymmdd % 100);
}

int yyyymmddFromDate(const QDate &date)
{
    return date.year() * 10000 + date.month() * 100 + date.day();
}

QDateTime dateTimeFromUnix(int t)
{
    int date = 0;
    int time = 0;
    secondsToDateTime(t, date, time);
    // The UTC+8 fields are only labelled as local time. Go back through unixFromDateTime, which
    // reads the fields; Qt's own conversion to seconds would apply the machine's zone.
    return QDateTime(dateFromYyyymmdd(date), timeFromHhmmss(time), Qt::LocalTime);
}

int unixFromDateTime(const QDateTime &dateTime)
{
    return dateTimeToSeconds(hhmmssFromTime(dateTime.time()), yyyymmddFromDate(dateTime.date()));
}

QDate dateFromUnix(int t)
{
    return dateFromYyyymmdd(secondsToDate(t));
}

// Tries the morning first, then the afternoon with 120 added: 10:15 gives 45 and 14:00 gives 180.
// The closing 11:30 and the opening 13:00 share index 120.
int tradingMinuteIndex(const QTime &time)
{
    int minutes = QTime(9, 30).secsTo(time) / 60;
    if (minutes < 0)
        return -1;
    if (minutes <= 120)
        return minutes;
    minutes = QTime(13, 0).secsTo(time) / 60;
    if (minutes >= 0 && minutes <= 120)
        return minutes + 120;
    return -1;
}

QTime timeOfTradingMinute(int index)
{
    // 7200 seconds are the 120 morning minutes. Index 120 gives 13:00, so 11:30 does not survive a
    // round trip. The index is not range-checked.
    if (index > 119)
        return QTime(13, 0).addSecs(index * 60 - 7200);
    return QTime(9, 30).addSecs(index * 60);
}

int minutePeriodIndex(const QDateTime &dateTime, int minutesPerPeriod)
{
    if (minutesPerPeriod <= 0)
        return 0;
    const QDate epochDay = dateFromUnix(kPeriodEpoch);
    const long long days = epochDay.daysTo(dateTime.date());
    // A day has 240 trading minutes, so 5-minute periods take 48 indices a day, and 10:15 is 45 /
    // 5 = 9 within its day. Times outside the sessions count as minute 0.
    return std::max(0, tradingMinuteIndex(dateTime.time())) / minutesPerPeriod
        + static_cast<int>((240 / minutesPerPeriod) * days);
}

int dayIndex(int t)
{
    // The epoch is itself a midnight at UTC+8, so from there on the index steps at that midnight
    // without adding 8 hours.
    return (t - kPeriodEpoch) / 86400;
}

int weekIndex(int t)
{
    // The epoch is a Sunday, so weeks run from Sunday to Saturday: day 6 is still week 0, day 7
    // starts week 1.
    return dayIndex(t) / 7;
}

int monthPeriodIndex(const QDateTime &dateTime, int monthsPerPeriod)
{
    if (monthsPerPeriod <= 0)
        return 0;
    const QDate date = dateTime.date();
    // For quarters, May 2012 gives (5 - 1) / 3 = 1 plus 4 * 23, which is 93.
    return (date.month() - 1) / monthsPerPeriod + (12 / monthsPerPeriod) * (date.year() - 1989);
}

QString weekdayName(int t)
{
    static const char *const names[] = {"日", "一", "二", "三", "四", "五", "六"};
    // Widened first, because subtracting the epoch from an early t would overflow an int. The
    // double modulo below keeps the table index in 0..6: day -1 gives 6, a Saturday.
    const int day = floorDiv(static_cast<long long>(t) - kPeriodEpoch, 86400);
    return QString::fromUtf8(names[((day % 7) + 7) % 7]);
}

QString formatAmount(double x, int decimals, bool percent, bool withUnit)
{
    const double magnitude = std::fabs(x);
    // Written as a negation so that NaN also gives the empty text.
    if (!below(magnitude, 1e36))
        return QString();
    if (percent)
        return fixed(x * 100, decimals) + QCoreApplication::translate("utils", "%");
    // Through the tolerance, 9999.9999995 already counts as 10000 and is scaled to 万.
    if (below(magnitude, 10000) || !withUnit)
        return fixed(x, decimals);
    if (below(magnitude, 1e8))
        return fixed(x / 10000, decimals) + QString::fromUtf8("万");
    return fixed(x / 1e8, decimals) + QString::fromUtf8("亿");
}

QString zeroPad(int n, int width)
{
    QString text = QString::number(n);
    while (text.size() < width)
        text.prepend(QLatin1Char('0'));
    return text;
}

QString urlEncodeUtf8(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    QString out;
    out.reserve(bytes.size() * 3);
    char piece[4];
    for (const char byte : bytes) {
        // The cast keeps bytes from 0x80 up from being sign-extended, which would print as
        // "ffffff..". ASCII is encoded too: "A" becomes "%41".
        std::snprintf(piece, sizeof piece, "%%%02x", static_cast<unsigned char>(byte));
        out += QLatin1String(piece);
    }
    return out;
}

std::string formatStampText(int t)
{
    int date = 0;
    int time = 0;
    secondsToDateTime(t, date, time);
    char text[64];
    std::snprintf(text, sizeof text, "%d.%d.%d_%d:%d:%d", date / 10000, date / 100 % 100, date % 100,
                  time / 10000, time / 100 % 100, time % 100);
    return text;
}

bool isUtf8(const QByteArray &bytes)
{
    // Counts the continuation bytes still due. Text that ends in the middle of a sequence leaves
    // it above 0 and is refused.
    int expected = 0;
    bool multiByte = false;
    for (const char c : bytes) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (expected == 0) {
            if (byte < 0x80)
                continue;
            int ones = 0;
            for (unsigned char mask = 0x80; mask != 0 && (byte & mask); mask >>= 1)
                ++ones;
            // The leading ones of the first byte give the sequence's length: 0xE4 has three, so
            // two more bytes must follow. A continuation byte in first place has a single one,
            // leaves 0 and is refused.
            expected = ones - 1;
            if (expected == 0)
                return false;
            multiByte = true;
        } else {
            if ((byte & 0xC0) != 0x80)
                return false;
            --expected;
        }
    }
    return expected == 0 && multiByte;
}

int byteLength(const QString &text)
{
    // GBK takes two bytes for a Chinese character, so "a中" counts 3.
    return toGbk(text.trimmed()).size();
}

QByteArray percentEncode(const QString &text, const char *codecName)
{
    QTextCodec *codec = QTextCodec::codecForName(codecName);
    // Checked up front, since a codec would otherwise put substitutes for characters it lacks. An
    // empty text also gives an empty result, so callers cannot tell it from a failure.
    if (!codec || !codec->canEncode(text))
        return QByteArray();
    const QByteArray bytes = codec->fromUnicode(text);
    QByteArray out;
    out.reserve(bytes.size() * 3);
    static const char hex[] = "0123456789ABCDEF";
    for (const char c : bytes) {
        const unsigned char byte = static_cast<unsigned char>(c);
        // Unreserved characters of RFC 3986 stay; "." is encoded as well,
        // as the servers have always received it.
        const bool plain = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z')
            || (byte >= '0' && byte <= '9') || byte == '-' || byte == '_' || byte == '~';
        if (plain) {
            out += c;
        } else {
            out += '%';
            out += hex[byte >> 4];
            out += hex[byte & 15];
        }
    }
    return out;
}

bool lessThanEps(double a, double b)
{
    // Values closer than the tolerance are not less either way round. That closeness does not
    // carry over from pair to pair, so this is no ordering for std::sort.
    return a - b < -kTolerance;
}

void StringPropertyMap::setInt(const QString &key, int value)
{
    m_values.insert(key, QString::number(value));
}

void StringPropertyMap::setDouble(const QString &key, double value)
{
    // Six decimals are kept, so 0.0000001 reads back as 0.
    m_values.insert(key, QString::number(value, 'f', 6));
}

void StringPropertyMap::setString(const QString &key, const QString &value)
{
    m_values.insert(key, value);
}

int StringPropertyMap::getInt(const QString &key, int defaultValue) const
{
    const QString text = m_values.value(key);
    // A text written by setDouble, such as "2.000000", is no integer to toInt and reads as 0; use
    // getDouble for those keys.
    return text.isEmpty() ? defaultValue : text.toInt();
}

double StringPropertyMap::getDouble(const QString &key, double defaultValue) const
{
    const QString text = m_values.value(key);
    return text.isEmpty() ? defaultValue : text.toDouble();
}

void StringPropertyMap::remove(const QString &key)
{
    m_values.remove(key);
}

} // namespace utils
