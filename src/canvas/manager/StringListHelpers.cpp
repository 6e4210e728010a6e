/*
 * Turns separator-joined texts into lists and back. The split functions all cut with splitString
 * and read numbers through textToInt or textToDouble; the list joins share joinWith, which appends
 * to one running text. Nested lists use a comma inside, so their outer separator has to be another
 * character. Items are not escaped: one that holds the separator comes back as several pieces.
 */
#include "canvas/manager/StringListHelpers.h"

#include <array>
#include <charconv>
#include <climits>
#include <cmath>

namespace canvas {
namespace manager {

namespace {

// Compares characters directly because the C library's isspace depends on the locale and is
// undefined for negative char values, which bytes of non-ASCII text can be.
bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

template<typename Item, typename Format>
int joinWith(const std::vector<Item> &list, std::string &out, const std::string &separator, Format format)
{
    for (std::size_t i = 0; i < list.size(); ++i) {
        // The separator goes in whole between items, while splitString cuts at each of its
        // characters: 1 and 2 joined with "||" read back as "1", "" and "2". An empty list leaves
        // out unchanged.
        if (i > 0)
            out += separator;
        format(list[i], out);
    }
    return static_cast<int>(list.size());
}

} // namespace

int textToInt(const std::string &text)
{
    std::size_t i = 0;
    while (i < text.size() && isBlank(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    // Accumulated wide and clamped, so a long digit run cannot overflow.
    long long value = 0;
    for (; i < text.size() && isDigit(text[i]); ++i) {
        value = value * 10 + (text[i] - '0');
        // The limit is one above INT_MAX so that "-2147483648" still reaches INT_MIN after the
        // sign is applied; a positive value that large is cut to INT_MAX below.
        if (value > static_cast<long long>(INT_MAX) + 1)
            value = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative)
        value = -value;
    if (value > INT_MAX)
        value = INT_MAX;
    return static_cast<int>(value);
}

// Finds the extent of the number itself and gives from_chars just that part: " -2.5e3x" passes on
// "2.5e3" and returns -2500. The sign is kept apart because from_chars does not accept a leading
// plus.
double textToDouble(const std::string &text)
{
    std::size_t i = 0;
    while (i < text.size() && isBlank(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    const std::size_t start = i;
    std::size_t digits = 0;
    while (i < text.size() && isDigit(text[i])) {
        ++i;
        ++digits;
    }
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && isDigit(text[i])) {
            ++i;
            ++digits;
        }
    }
    // Covers "" and "-." as well as "inf" and "nan", which from_chars would accept.
    if (digits == 0)
        return 0.0;
    // An exponent counts only when digits follow it ("2e" reads as 2).
    bool tinyExponent = false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t j = i + 1;
        const bool exponentNegative = j < text.size() && text[j] == '-';
        if (j < text.size() && (text[j] == '+' || text[j] == '-'))
            ++j;
        if (j < text.size() && isDigit(text[j])) {
            while (j < text.size() && isDigit(text[j]))
                ++j;
            i = j;
            tinyExponent = exponentNegative;
        }
    }
    // from_chars ignores the locale that the GUI toolkit installs.
    double value = 0.0;
    // from_chars leaves value untouched when out of range and does not tell too large from too
    // small, so the exponent's sign decides: "1e999" gives HUGE_VAL, "1e-999" gives 0.
    if (std::from_chars(text.data() + start, text.data() + i, value).ec == std::errc::result_out_of_range)
        value = tinyExponent ? 0.0 : HUGE_VAL;
    return negative ? -value : value;
}

std::string intToText(int value)
{
    return std::to_string(value);
}

std::string doubleToText(double value)
{
    // 17 significant digits bring the same double back on reading; 0.1 becomes
    // "0.10000000000000001". The longest such text, with sign, point and exponent, is about 24
    // characters, well within the buffer. to_chars writes no terminating zero, hence the explicit
    // end.
    std::array<char, 64> buffer {};
    const auto result
        = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::general, 17);
    return std::string(buffer.data(), result.ptr);
}

// Gives at least one piece, which callers rely on when they take element 0: "" gives one empty
// piece, and "a,,b," gives "a", "", "b" and "". An empty separator returns the text whole. As out
// is cleared first, text must not be one of its elements.
void splitString(const std::string &text, std::vector<std::string> &out, const std::string &separator)
{
    out.clear();
    std::size_t begin = 0;
    for (;;) {
        const std::size_t end = separator.empty() ? std::string::npos : text.find_first_of(separator, begin);
        if (end == std::string::npos) {
            out.push_back(text.substr(begin));
            return;
        }
        out.push_back(text.substr(begin, end - begin));
        begin = end + 1;
    }
}

void splitToIntList(const std::string &text, std::vector<int> &out, const std::string &separator)
{
    out.clear();
    // Without this check the single empty piece of an empty text would read as one 0. Empty pieces
    // inside a text do count: "3,,x" gives 3, 0, 0.
    if (text.empty())
        return;
    std::vector<std::string> pieces;
    splitString(text, pieces, separator);
    for (const std::string &piece : pieces)
        out.push_back(textToInt(piece));
}

void splitToDoubleList(const std::string &text, std::vector<double> &out, const std::string &separator)
{
    out.clear();
    if (text.empty())
        return;
    std::vector<std::string> pieces;
    splitString(text, pieces, separator);
    for (const std::string &piece : pieces)
        out.push_back(textToDouble(piece));
}

void splitToIntListList(const std::string &text, std::vector<std::vector<int>> &out,
                        const std::string &separator)
{
    std::vector<std::string> pieces;
    splitString(text, pieces, separator);
    // "1,2|3" cut at "|" gives {1,2} and {3}; an empty text gives one empty inner list, not an
    // empty outer one.
    out.resize(pieces.size());
    for (std::size_t i = 0; i < pieces.size(); ++i)
        splitToIntList(pieces[i], out[i], ",");
}

void splitToIntPairListList(const std::string &text, std::vector<std::vector<IntPair>> &out,
                            const std::string &separator)
{
    std::vector<std::string> pieces;
    splitString(text, pieces, separator);
    out.resize(pieces.size());
    std::vector<int> values;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        // values is cleared by each call, so nothing carries over from the previous piece.
        splitToIntList(pieces[i], values, ",");
        // An odd trailing value has no partner and is dropped.
        out[i].resize(values.size() / 2);
        for (std::size_t k = 0; k < out[i].size(); ++k)
            out[i][k] = IntPair(values[2 * k], values[2 * k + 1]);
    }
}

void splitToIntPairList(const std::string &text, std::vector<IntPair> &out, const std::string &separator)
{
    std::vector<std::string> pieces;
    splitString(text, pieces, separator);
    // Resized, not cleared: pairs already in out show through where a piece gives no value. With
    // (7,8) in out, "5" gives (5,8); newly added pairs start at (0,0).
    out.resize(pieces.size());
    for (std::size_t i = 0; i < pieces.size(); ++i)
        intPairFromString(pieces[i], out[i], ",");
}

void splitToIntTripleList(const std::string &text, std::vector<IntTriple> &out, const std::string &separator)
{
    std::vector<std::string> pieces;
    splitString(text, pieces, separator);
    out.resize(pieces.size());
    for (std::size_t i = 0; i < pieces.size(); ++i)
        intTripleFromString(pieces[i], out[i], ",");
}

void intPairFromString(const std::string &text, IntPair &out, const std::string &separator)
{
    // An empty text leaves the pair as it was; any other gives at least one value, so values[0]
    // exists.
    if (text.empty())
        return;
    std::vector<int> values;
    splitToIntList(text, values, separator);
    // A piece with one value gives no second one; it keeps what it held.
    out.first = values[0];
    if (values.size() > 1)
        out.second = values[1];
}

void intTripleFromString(const std::string &text, IntTriple &out, const std::string &separator)
{
    if (text.empty())
        return;
    std::vector<int> values;
    splitToIntList(text, values, separator);
    out.first = values[0];
    // Unlike in a pair, missing values become 0: "4" gives 4, 0, 0. Only an empty text leaves the
    // old triple standing.
    out.second = values.size() > 1 ? values[1] : 0;
    out.third = values.size() > 2 ? values[2] : 0;
}

void splitToStringPair(const std::string &text, StringPair &out, const std::string &separator)
{
    std::vector<std::string> pieces;
    splitString(text, pieces, separator);
    // An empty text empties first. Without a separator second keeps what it held, and pieces after
    // the second are dropped.
    out.first = pieces[0];
    if (pieces.size() > 1)
        out.second = pieces[1];
}

int joinStringList(const std::vector<std::string> &list, std::string &out, const std::string &separator)
{
    return joinWith(list, out, separator, [](const std::string &item, std::string &text) { text += item; });
}

int joinIntList(const std::vector<int> &list, std::string &out, const std::string &separator)
{
    return joinWith(list, out, separator, [](int item, std::string &text) { text += intToText(item); });
}

int joinDoubleList(const std::vector<double> &list, std::string &out, const std::string &separator)
{
    return joinWith(list, out, separator, [](double item, std::string &text) { text += doubleToText(item); });
}

int joinIntListList(const std::vector<std::vector<int>> &list, std::string &out, const std::string &separator)
{
    // The inner join can write straight into the running text because it appends; its count is not
    // used.
    return joinWith(list, out, separator,
                    [](const std::vector<int> &inner, std::string &text) { joinIntList(inner, text, ","); });
}

int joinIntPairListList(const std::vector<std::vector<IntPair>> &list, std::string &out,
                        const std::string &separator)
{
    return joinWith(list, out, separator, [](const std::vector<IntPair> &inner, std::string &text) {
        // Pairs are flattened, so (1,2) and (3,4) become "1,2,3,4"; splitToIntPairListList pairs
        // them up again by position.
        std::vector<int> flat;
        for (const IntPair &pair : inner) {
            flat.push_back(pair.first);
            flat.push_back(pair.second);
        }
        joinIntList(flat, text, ",");
    });
}

int joinIntPairList(const std::vector<IntPair> &list, std::string &out, const std::string &separator)
{
    return joinWith(list, out, separator,
                    [](const IntPair &pair, std::string &text) { intPairToString(pair, text, ","); });
}

int joinIntTripleList(const std::vector<IntTriple> &list, std::string &out, const std::string &separator)
{
    return joinWith(list, out, separator,
                    [](const IntTriple &triple, std::string &text) { intTripleToString(triple, text, ","); });
}

void intPairToString(const IntPair &pair, std::string &out, const std::string &separator)
{
    // Appends, since joinIntPairList passes the text built so far; assigning would lose the
    // earlier pairs.
    out += intToText(pair.first) + separator + intToText(pair.second);
}

void intTripleToString(const IntTriple &triple, std::string &out, const std::string &separator)
{
    out += intToText(triple.first) + separator + intToText(triple.second) + separator
        + intToText(triple.third);
}

void joinStringPair(const StringPair &pair, std::string &out, const std::string &separator)
{
    out += pair.first + separator + pair.second;
}

} // namespace manager
} // namespace canvas
