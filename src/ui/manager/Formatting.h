#pragma once

#include <string>

#include <QByteArray>
#include <QMap>
#include <QSize>
#include <QString>

// The texts of quote values in grids, bars and tips, and the small text
// parsers and digests of the panels, skin readers and login. Dates and clock
// times are those of UTC+8 whatever the machine's zone.
namespace utils {

// Missing quote values travel as huge doubles: valid is -1e160 < v < 1e160.
bool isValidNumber(double value);

// The shared signature of the number formatters, chosen at run time.
using ValueFormatter = void (*)(const double &value, QString &out, int precision);

// "N/A" when invalid; plain below 10000, else scaled with 万, 亿 or 万亿.
void formatWithUnit(const double &value, QString &out, int precision);
// formatWithUnit after adjustUnitPrecision.
void formatWithUnitAuto(const double &value, QString &out, int precision);
// "---" when invalid; value x 100 with "%".
void formatPercent(const double &value, QString &out, int precision);
// formatPercent of 1.1^value - 1; of 0 when invalid.
void formatGrowthPercent(const double &value, QString &out, int precision);
// "N/A" when invalid.
void formatFixed(const double &value, QString &out, int precision);
// formatFixed with at most 1 decimal from 10000 on (price axes of indices).
void formatFixedCompact(const double &value, QString &out, int precision);
// 0 formatWithUnit, 2 formatPercent, 3 formatGrowthPercent, else
// formatWithUnitAuto.
ValueFormatter getValueFormatter(int type);
// Lowers the precision by the value's magnitude (the table behind
// formatWithUnitAuto).
void adjustUnitPrecision(double value, int &precision);

// "2011.9.19".
void formatDateDots(double time, QString &out);
// "2011.9.19(一)".
void formatDateWithWeekday(double time, QString &out);
// "15:06 40".
void formatClockTime(double time, QString &out);
// Today as YYYYMMDD.
int currentDateInt();

// A zero's text loses its minus: a change that rounds to nothing reads
// "0.00", never "-0.00"; "-inf" and "-nan" keep it.
QString withoutNegativeZero(const QString &text);
// "%f" cut after its last non-zero decimal: 1.5, 2, -0.25.
QString doubleToShortText(double value);
// Lots of 100, at least 1.
double volumeToLots(double volume);
// 40 upper-case hexadecimal digits of the SHA-1 of the text's bytes up to
// its first zero byte.
std::string sha1HexString(const std::string &text);
// Decimal, or hexadecimal when the text holds an "x" or "X".
int parseIntOrHex(const std::string &text);
// UTF-8 when isUtf8 accepts the bytes, else the system code page (GBK).
QString bytesToText(const QByteArray &bytes);

// "key = value" with every blank removed; false unless exactly one "=".
bool splitKeyValue(const std::string &text, std::string &key, std::string &value);
// "w,h"; (0, 0) for anything else.
QSize parseSizeText(const std::string &text);
// The value of the first "key=value" of the query; empty when absent.
std::string getUrlParam(const std::string &url, const std::string &key);
QString lookupString(const QMap<QString, QString> &map, const QString &key);

} // namespace utils
