/*
 * Converts between numbers and text for formulas and for parameter lists. Formula values are
 * written so that they can stand inside an expression; list values are written for reading back,
 * and joinNumbers and parseNumberList undo each other for finite numbers when the separator cannot
 * occur in a number.
 */
#include "canvas/index/IndexText.h"

#include <cctype>
#include <cmath>

#include <QLocale>
#include <QString>
#include <QStringList>

namespace canvas {
namespace index {

std::string expressionNumber(double value)
{
    // Seventeen significant digits identify a double exactly. The parentheses keep a sign apart
    // from an operator before it: 3-%1% with -2.5 becomes 3-(-2.5).
    const std::string digits = QString::number(value, 'g', 17).toStdString();
    return value < 0 ? "(" + digits + ")" : digits;
}

bool fillExpression(const std::string &pattern, const std::vector<double> &values, std::string &text)
{
    text.clear();
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '%') {
            text += pattern[i];
            continue;
        }
        if (i + 1 < pattern.size() && pattern[i + 1] == '%') {
            text += '%';
            ++i;
            continue;
        }
        std::size_t j = i + 1;
        long n = 0;
        // The cap on n stops the reading of digits long before a long could overflow.
        while (j < pattern.size() && std::isdigit(static_cast<unsigned char>(pattern[j])) && n <= 1000000)
            n = n * 10 + (pattern[j++] - '0');
        // Numbers count from 1: %1%+%2% with 3 and -4 gives 3+(-4), while %3% fails with two
        // values. On failure text keeps what was filled so far.
        if (j == i + 1 || j >= pattern.size() || pattern[j] != '%' || n < 1
            || n > static_cast<long>(values.size()))
            return false;
        text += expressionNumber(values[n - 1]);
        i = j;
    }
    return true;
}

bool parseNumberList(const std::string &text, char separator, std::vector<double> &out)
{
    out.clear();
    // Splitting an empty text would give one empty piece, which does not convert.
    if (text.empty())
        return true;
    const QStringList pieces = QString::fromStdString(text).split(QLatin1Char(separator));
    for (const QString &piece : pieces) {
        bool ok = false;
        const double v = piece.trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(v)) {
            out.clear();
            return false;
        }
        out.push_back(v);
    }
    return true;
}

std::string joinNumbers(const std::vector<double> &values, const char *separator)
{
    std::string text;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i)
            text += separator;
        text += QString::number(values[i], 'g', QLocale::FloatingPointShortest).toStdString();
    }
    return text;
}

} // namespace index
} // namespace canvas
