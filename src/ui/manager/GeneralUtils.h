#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QMap>
#include <QString>
#include <QTime>

// Time indices, number and text formatting and small helpers that the GUI
// program and the updater share. Times are signed 32-bit Unix seconds, split
// into dates and clock times at UTC+8 whatever the machine's zone.
namespace utils {

// 1989-12-31 00:00 at UTC+8, a Sunday: the epoch of every period index.
constexpr int kPeriodEpoch = 631036800;

int dayStartOf(int t);
// n / 10000, n % 10000 / 100, n % 100.
void splitDigits(int n, int &high, int &middle, int &low);
QTime timeFromHhmmss(int hhmmss);
int hhmmssFromTime(const QTime &time);
QDate dateFromYyyymmdd(int yyyymmdd);
int yyyymmddFromDate(const QDate &date);
// The UTC+8 date and clock time of t, as a local QDateTime.
QDateTime dateTimeFromUnix(int t);
int unixFromDateTime(const QDateTime &dateTime);
QDate dateFromUnix(int t);

// Minutes of the 09:30-11:30 and 13:00-15:00 sessions: 0..120 in the
// morning, 120..240 in the afternoon, -1 outside.
int tradingMinuteIndex(const QTime &time);
QTime timeOfTradingMinute(int index);
// Indices of periods counted from the epoch; 0 for a period that is not
// positive.
int minutePeriodIndex(const QDateTime &dateTime, int minutesPerPeriod);
int dayIndex(int t);
int weekIndex(int t);
int monthPeriodIndex(const QDateTime &dateTime, int monthsPerPeriod);
// "日" to "六".
QString weekdayName(int t);

// Empty for a missing value (|x| of 1e36 or more); else fixed decimals, as a
// percentage, or scaled to 万 or 亿 when withUnit.
QString formatAmount(double x, int decimals, bool percent, bool withUnit);
QString zeroPad(int n, int width);
// Every UTF-8 byte as "%xx".
QString urlEncodeUtf8(const QString &text);
// 2012.3.5_9:30:0 at UTC+8.
std::string formatStampText(int t);
// Well-formed multi-byte sequences and at least one of them.
bool isUtf8(const QByteArray &bytes);
// Bytes of the trimmed text in the system code page (GBK).
int byteLength(const QString &text);
// The text in the named codec with every byte outside A-Z, a-z, 0-9, "-",
// "_" and "~" as "%XX"; empty when the codec is missing or cannot encode the
// text.
QByteArray percentEncode(const QString &text, const char *codecName);

template<typename T> T clampValue(T value, T low, T high)
{
    return std::min(std::max(value, low), high);
}

// Merges two ascending sequences; a value at both heads is taken once.
template<typename T>
std::vector<T> mergeSortedUnique(const std::vector<T> &first, const std::vector<T> &second)
{
    std::vector<T> out;
    out.reserve(first.size() + second.size());
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < first.size() && j < second.size()) {
        if (first[i] < second[j]) {
            out.push_back(first[i++]);
        } else if (second[j] < first[i]) {
            out.push_back(second[j++]);
        } else {
            out.push_back(first[i++]);
            ++j;
        }
    }
    out.insert(out.end(), first.begin() + static_cast<std::ptrdiff_t>(i), first.end());
    out.insert(out.end(), second.begin() + static_cast<std::ptrdiff_t>(j), second.end());
    return out;
}

bool lessThanEps(double a, double b);

// Typed values kept as texts under text keys.
class StringPropertyMap
{
public:
    void setInt(const QString &key, int value);
    void setDouble(const QString &key, double value);
    void setString(const QString &key, const QString &value);
    // The default for a missing key or an empty text; 0 for a text that is
    // no number.
    int getInt(const QString &key, int defaultValue) const;
    double getDouble(const QString &key, double defaultValue) const;
    QString getString(const QString &key) const { return m_values.value(key); }
    void remove(const QString &key);

private:
    QMap<QString, QString> m_values;
};

} // namespace utils
