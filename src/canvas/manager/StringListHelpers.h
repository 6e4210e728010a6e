#pragma once

#include <string>
#include <utility>
#include <vector>

// Lists kept in the GUI's configuration as one separator-joined text. A
// separator argument is a set of characters, each of which separates on its
// own. The join functions append to an output text that callers pass empty
// and return the number of elements joined.
//
// Numbers are read the C way, whatever the process locale: leading blanks,
// an optional sign, then the digits up to the first other character; a text
// without digits reads as 0. Reals are written with 17 significant digits.
namespace canvas {
namespace manager {

struct IntTriple
{
    int first = 0;
    int second = 0;
    int third = 0;
};

using IntPair = std::pair<int, int>;
using StringPair = std::pair<std::string, std::string>;

// The number rules shared by every reader of such lists.
int textToInt(const std::string &text);
double textToDouble(const std::string &text);
std::string intToText(int value);
std::string doubleToText(double value);

void splitString(const std::string &text, std::vector<std::string> &out, const std::string &separator);
void splitToIntList(const std::string &text, std::vector<int> &out, const std::string &separator);
void splitToDoubleList(const std::string &text, std::vector<double> &out, const std::string &separator);
void splitToIntListList(const std::string &text, std::vector<std::vector<int>> &out,
                        const std::string &separator);
void splitToIntPairListList(const std::string &text, std::vector<std::vector<IntPair>> &out,
                            const std::string &separator);
void splitToIntPairList(const std::string &text, std::vector<IntPair> &out, const std::string &separator);
void splitToIntTripleList(const std::string &text, std::vector<IntTriple> &out, const std::string &separator);
void intPairFromString(const std::string &text, IntPair &out, const std::string &separator);
void intTripleFromString(const std::string &text, IntTriple &out, const std::string &separator);
void splitToStringPair(const std::string &text, StringPair &out, const std::string &separator);

int joinStringList(const std::vector<std::string> &list, std::string &out, const std::string &separator);
int joinIntList(const std::vector<int> &list, std::string &out, const std::string &separator);
int joinDoubleList(const std::vector<double> &list, std::string &out, const std::string &separator);
int joinIntListList(const std::vector<std::vector<int>> &list, std::string &out,
                    const std::string &separator);
int joinIntPairListList(const std::vector<std::vector<IntPair>> &list, std::string &out,
                        const std::string &separator);
int joinIntPairList(const std::vector<IntPair> &list, std::string &out, const std::string &separator);
int joinIntTripleList(const std::vector<IntTriple> &list, std::string &out, const std::string &separator);
void intPairToString(const IntPair &pair, std::string &out, const std::string &separator);
void intTripleToString(const IntTriple &triple, std::string &out, const std::string &separator);
void joinStringPair(const StringPair &pair, std::string &out, const std::string &separator);

} // namespace manager
} // namespace canvas
