/*
 * Turns doubles into display texts and takes short texts apart into numbers, sizes and key/value
 * pairs. The formatters that share the ValueFormatter signature first replace an invalid value by
 * a fixed text or a growth of zero, then scale and round through fixedText. The automatic unit
 * form lowers the precision and then calls the plain one. Dates and clock times go through
 * secondsOf, which forces a double into 32-bit seconds. The text parsers share a splitter that
 * keeps empty pieces, so they can judge their input by the number of pieces.
 */
#include "ui/manager/Formatting.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "cipher/SHA1.h"
#include "kxlib/GbkCodec.h"
#include "kxlib/TimeHelpers.h"
#include "ui/manager/GeneralUtils.h"

namespace utils {

namespace {

constexpr double kInvalidBound = 1e160;

// Decimals are capped so that a wild precision cannot overflow the buffer.
constexpr int kMaxDecimals = 20;

QString fixedText(double value, int precision)
{
    // The longest finite double needs 309 digits; with a sign, a point, 20 decimals and the
    // terminator that makes 332 bytes.
    char text[400];
    const int decimals = std::min(std::max(precision, 0), kMaxDecimals);
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return withoutNegativeZero(QString::fromLatin1(text));
}

const QString &unitWan()
{
    static const QString unit = QString::fromUtf8("万");
    return unit;
}

const QString &unitYi()
{
    static const QString unit = QString::fromUtf8("亿");
    return unit;
}

const QString &unitWanYi()
{
    static const QString unit = QString::fromUtf8("万亿");
    return unit;
}

// The Unix seconds of a time held in a double; out-of-range values clamp.
int secondsOf(double time)
{
    // The negated comparisons also catch NaN, which ends up at INT32_MIN. Casting a double outside
    // the int range would be undefined.
    if (!(time > -2147483648.0))
        return INT32_MIN;
    if (!(time < 2147483647.0))
        return INT32_MAX;
    return static_cast<int>(time);
}

// Removes spaces within the text as well as around it; tabs and line ends stay.
std::string withoutBlanks(const std::string &text)
{
    std::string out;
    for (const char c : text) {
        if (c != ' ')
            out += c;
    }
    return out;
}

// Gives one piece more than there are separators: "a==b" split at "=" gives "a", "" and "b", and
// an empty text gives one empty piece.
std::vector<std::string> splitAll(const std::string &text, char separator)
{
    std::vector<std::string> pieces;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find(separator, start);
        pieces.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            return pieces;
        start = end + 1;
    }
}

// atoi without its undefined overflow: out-of-range values saturate.
int toInt(const std::string &text)
{
    // strtoll stops at its own limits, and the clamp below brings the result into int range. A
    // text without leading digits gives 0.
    const long long value = std::strtoll(text.c_str(), nullptr, 10);
    return static_cast<int>(std::min<long long>(std::max<long long>(value, INT32_MIN), INT32_MAX));
}

} // namespace

bool isValidNumber(double value)
{
    return value > -kInvalidBound && value < kInvalidBound;
}

void formatWithUnit(const double &value, QString &out, int precision)
{
    if (!isValidNumber(value)) {
        out = QStringLiteral("N/A");
        return;
    }
    const double magnitude = std::fabs(value);
    // The unit is chosen before rounding: 9999.996 with 2 decimals reads "10000.00", without a
    // unit, while -25000 reads "-2.50万".
    if (magnitude < 1e4)
        out = fixedText(value, precision);
    else if (magnitude < 1e8)
        out = fixedText(value / 1e4, precision) + unitWan();
    else if (magnitude < 1e12)
        out = fixedText(value / 1e8, precision) + unitYi();
    else
        out = fixedText(value / 1e12, precision) + unitWanYi();
}

// Works on the unscaled value, so larger numbers within a unit get fewer decimals: 1234567 allows
// 1 and reads "123.5万", 23456789 gets none and reads "2346万". The signs are not treated alike:
// 5000 keeps its precision but -5000 is held to 1. Most ranges only lower the precision; from 1e14
// on it is set to 1, which can also raise it. Below -1e12 it is left as given.
void adjustUnitPrecision(double v, int &precision)
{
    const auto atMost = [&precision](int n) { precision = std::min(precision, n); };
    if (v > 10000 && v < 1e6)
        atMost(2);
    else if (v >= 1e6 && v < 1e7)
        atMost(1);
    else if (v >= 1e7 && v < 1e8)
        precision = 0;
    else if (v >= 1e8 && v < 1e11)
        atMost(2);
    else if (v >= 1e11 && v < 1e12)
        atMost(1);
    else if (v >= 1e12 && v < 1e14)
        atMost(2);
    else if (v >= 1e14)
        precision = 1;
    else if (v >= -1000 && v <= 10000)
        return;
    else if (v >= -10000 && v < -1000)
        atMost(1);
    else if (v >= -1e6 && v < -10000)
        atMost(2);
    else if (v >= -1e7 && v < -1e6)
        atMost(1);
    else if (v >= -1e8 && v < -1e7)
        precision = 0;
    else if (v >= -1e11 && v < -1e8)
        atMost(2);
    else if (v >= -1e12 && v < -1e11)
        atMost(1);
}

void formatWithUnitAuto(const double &value, QString &out, int precision)
{
    if (!isValidNumber(value)) {
        out = QStringLiteral("N/A");
        return;
    }
    // precision is this function's own copy, so the caller's value does not change.
    adjustUnitPrecision(value, precision);
    formatWithUnit(value, out, precision);
}

void formatPercent(const double &value, QString &out, int precision)
{
    if (!isValidNumber(value)) {
        out = QStringLiteral("---");
        return;
    }
    out = fixedText(value * 100, precision) + QLatin1Char('%');
}

void formatGrowthPercent(const double &value, QString &out, int precision)
{
    // An input of 1 gives 10%, 2 gives 21% and -1 about -9.09%. Where the power grows beyond the
    // valid bound, formatPercent writes "---".
    const double growth = isValidNumber(value) ? std::pow(1.1, value) - 1 : 0.0;
    formatPercent(growth, out, precision);
}

void formatFixed(const double &value, QString &out, int precision)
{
    if (!isValidNumber(value)) {
        out = QStringLiteral("N/A");
        return;
    }
    out = fixedText(value, precision);
}

void formatFixedCompact(const double &value, QString &out, int precision)
{
    // With precision 2, 12345.678 reads "12345.7". The cap looks at the signed value, so negative
    // numbers keep the full precision.
    formatFixed(value, out, value >= 10000 ? std::min(precision, 1) : precision);
}

ValueFormatter getValueFormatter(int type)
{
    switch (type) {
    case 0:
        return &formatWithUnit;
    case 2:
        return &formatPercent;
    case 3:
        return &formatGrowthPercent;
    default:
        return &formatWithUnitAuto;
    }
}

void formatDateDots(double time, QString &out)
{
    const int date = secondsToDate(secondsOf(time));
    // The packed date 20110919 splits into 2011, 9 and 19; months and days get no leading zero.
    out = QStringLiteral("%1.%2.%3").arg(date / 10000).arg(date / 100 % 100).arg(date % 100);
}

void formatDateWithWeekday(double time, QString &out)
{
    QString date;
    formatDateDots(time, date);
    out = QStringLiteral("%1(%2)").arg(date, weekdayName(secondsOf(time)));
}

void formatClockTime(double time, QString &out)
{
    // Held in long long for the arithmetic below, where 28800 is the 8 hours of UTC+8. One second
    // before 1970, t = -1, gives 28799 and so "07:59 59".
    const long long t = secondsOf(time);
    // Floor modulo, so times before 1970 keep a clock of 00:00 to 23:59.
    const long long s = (((t % 86400) + 28800) % 86400 + 86400) % 86400;
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d %02d", static_cast<int>(s / 3600),
                  static_cast<int>(s / 60 % 60), static_cast<int>(s % 60));
    out = QString::fromLatin1(text);
}

int currentDateInt()
{
    const auto now = std::chrono::system_clock::now();
    return secondsToDate(
        static_cast<int>(std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch()).count()));
}

QString withoutNegativeZero(const QString &text)
{
    if (!text.startsWith(QLatin1Char('-')))
        return text;
    // Only a number written with zeros loses the sign ("-0.00%"); "-inf" and
    // "-nan" keep theirs.
    int i = 1;
    // Set once a "0" is seen, so that a sign followed by letters, as in "-inf", is not taken for a
    // zero.
    bool zero = false;
    for (; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('0'))
            zero = true;
        else if (text.at(i) != QLatin1Char('.'))
            break;
    }
    if (!zero)
        return text;
    // The scan stopped at the first character that is neither "0" nor ".". A digit from there on
    // means a real negative number, as in "-0.05"; a mere suffix, as in "-0.00万", lets the sign
    // go.
    for (; i < text.size(); ++i) {
        if (text.at(i).isDigit())
            return text;
    }
    return text.mid(1);
}

QString doubleToShortText(double value)
{
    // The length is measured first because "%f" of a huge double runs to hundreds of characters.
    // The extra byte takes the terminator and is cut off again by resize.
    const int length = std::snprintf(nullptr, 0, "%f", value);
    std::string s(static_cast<std::size_t>(std::max(length, 0)) + 1, '\0');
    std::snprintf(&s[0], s.size(), "%f", value);
    s.resize(static_cast<std::size_t>(std::max(length, 0)));
    // A non-zero digit after the point ends the text: "1.500000" becomes "1.5". In "20.000000" the
    // last such digit lies before the point, so the text is cut at the point and gives "20". Texts
    // without a point, such as "inf", stay whole.
    const std::size_t last = s.find_last_of("123456789");
    const std::size_t dot = s.find('.');
    if (dot != std::string::npos && last != std::string::npos && dot < last)
        return QString::fromLatin1(s.substr(0, last + 1).c_str());
    return withoutNegativeZero(QString::fromLatin1(s.substr(0, dot).c_str()));
}

double volumeToLots(double volume)
{
    // Fractions of a share and of a lot are both dropped: 250.9 becomes 250 and then 2 lots.
    // Anything below 200, negative volumes and NaN give 1.
    const double lots = std::trunc(std::trunc(volume) / 100);
    return lots < 2 || std::isnan(lots) ? 1 : lots;
}

std::string sha1HexString(const std::string &text)
{
    SHA1 digest;
    digest.reset();
    digest.inputText(text.c_str());
    unsigned words[5] = {0, 0, 0, 0, 0};
    digest.result(words);
    std::string out;
    char piece[16];
    for (const unsigned word : words) {
        // "%8X" pads a short word with blanks, which the loop below turns into zeros. Each of the
        // 5 words thus fills 8 places, and the 40 digits keep their positions.
        std::snprintf(piece, sizeof piece, "%8X", word);
        out += piece;
    }
    for (char &c : out) {
        if (c == ' ')
            c = '0';
    }
    return out;
}

int parseIntOrHex(const std::string &text)
{
    // The decimal reading stands when there is no "x", or when no hexadecimal digits can be read,
    // as in "x" alone. For "0x1F" it is 0 and is replaced by 31.
    int value = toInt(text);
    if (text.find_first_of("xX") != std::string::npos) {
        // As "%x" reads: blanks, an optional sign and "0x", hexadecimal digits.
        char *end = nullptr;
        const unsigned long long hex = std::strtoull(text.c_str(), &end, 16);
        // The low 32 bits are kept, so "0xFFFFFFFF" becomes -1.
        if (end != text.c_str())
            value = static_cast<int>(static_cast<unsigned>(hex));
    }
    return value;
}

QString bytesToText(const QByteArray &bytes)
{
    // isUtf8 also refuses plain ASCII; that goes through GBK, which reads ASCII bytes the same
    // way.
    if (isUtf8(bytes))
        return QString::fromUtf8(bytes);
    return fromGbk(bytes);
}

bool splitKeyValue(const std::string &text, std::string &key, std::string &value)
{
    if (text.empty())
        return false;
    // key and value are left untouched on failure. "a=b=c" is refused, but "=" alone succeeds with
    // both parts empty.
    const std::vector<std::string> pieces = splitAll(text, '=');
    if (pieces.size() != 2)
        return false;
    key = withoutBlanks(pieces[0]);
    value = withoutBlanks(pieces[1]);
    return true;
}

QSize parseSizeText(const std::string &text)
{
    // Blanks before a number are skipped, so "10, 20" works. A part that is no number counts as 0:
    // "a,5" gives (0, 5).
    const std::vector<std::string> pieces = splitAll(text, ',');
    if (pieces.size() != 2)
        return QSize(0, 0);
    return QSize(toInt(pieces[0]), toInt(pieces[1]));
}

std::string getUrlParam(const std::string &url, const std::string &key)
{
    const std::size_t question = url.find('?');
    if (question == std::string::npos)
        return std::string();
    // Pieces that splitKeyValue refuses are passed over, and the first match wins. Blanks are gone
    // from a piece's key by then, so a key given with blanks cannot match. The value is returned
    // without percent-decoding.
    for (const std::string &piece : splitAll(url.substr(question + 1), '&')) {
        std::string pieceKey;
        std::string pieceValue;
        if (splitKeyValue(piece, pieceKey, pieceValue) && pieceKey == key)
            return pieceValue;
    }
    return std::string();
}

QString lookupString(const QMap<QString, QString> &map, const QString &key)
{
    // A missing key gives a null QString.
    return map.value(key);
}

} // namespace utils
