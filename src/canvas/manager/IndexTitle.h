#pragma once

#include <string>
#include <vector>

class QDomDocument;
class QDomElement;

namespace canvas {
namespace manager {

// The colour ids of a falling, an unchanged and a rising value where a
// title names none.
inline constexpr int kDefaultSignColorIds[3] = {5, 6, 4};

// One label of an indicator, printed above its plot: a text, the value of
// one series (or a formula over several) at the cursor bar, its colours.
struct IndexTitle
{
    // Colour id of the text.
    int clrTxt = 0;
    // Colour ids by the sign of the value: falling, unchanged, rising.
    std::vector<int> clr;
    // Decimals handed to the formatter.
    int dgital = 0;
    // Bit value 2: coloured by the difference from a reference value and
    // written with the current stock's price precision.
    int flag = 0;
    // Formatter code: 0 with units, 2 percent, 3 growth percent, other
    // codes with units and automatic decimals.
    int format = 0;
    // A formula template with the placeholders %1%, %2% ... fed by fields.
    std::string expr;
    // Text before the value (a format fed with parameters when txtfield is
    // not empty) and text after it.
    std::string txt;
    std::string tag;
    std::vector<int> txtfield;
    int drawDate = 0;
    int drawcode = 0;
    // Series indexes; a negative f names entry -f - 1000 of the alternative
    // values.
    std::vector<int> fields;
    int compare = -1;
    int price = 0;

    // Absent attributes leave their field; then one or two colour ids
    // become three copies of the first, none the default sign colours.
    void fromXml(const QDomElement &element);
    // price and tag are not written.
    void toXml(QDomDocument &document, QDomElement &element) const;
    // The title's value at one bar. ok (when given) becomes false, and the
    // result 0, when a field lies outside the list it names, when the
    // template does not take the fields or when the formula does not
    // compute.
    double evaluate(const std::vector<double> &values, const std::vector<double> &alternatives,
                    bool *ok = nullptr) const;
    void assign(const IndexTitle &other) { *this = other; }
};

} // namespace manager
} // namespace canvas
