/*
 * Moves a title's attributes between an XML element and the struct, and computes the number the
 * title shows at one bar. For that number, evaluate turns the entries of fields into values
 * through fieldValue. A lone field without expr is the result itself; otherwise the values are put
 * into the expr template and the finished text is computed as an expression. A failure at one of
 * these stages ends in 0.
 */
#include "canvas/manager/IndexTitle.h"

#include <iterator>

#include <QDomDocument>
#include <QDomElement>

#include "canvas/manager/AttributeHelpers.h"
#include "canvas/manager/ExpressionEvaluator.h"
#include "canvas/manager/FormulaTemplate.h"
#include "canvas/manager/StringListHelpers.h"

namespace canvas {
namespace manager {

namespace {

// The value a field names, or false when it lies outside its list.
bool fieldValue(int field, const std::vector<double> &values, const std::vector<double> &alternatives,
                double &value)
{
    // Zero and above index values only, even when alternatives are given.
    if (field >= 0) {
        if (static_cast<std::size_t>(field) >= values.size())
            return false;
        value = values[static_cast<std::size_t>(field)];
        return true;
    }
    // Without alternatives the negative fields fall back to values, so -1002 then reads values[2].
    // The negation below is done in long long because negating the lowest int would overflow.
    const std::vector<double> &list = alternatives.empty() ? values : alternatives;
    // -1000 names the first entry; fields from -999 to -1 name none.
    const long long index = -static_cast<long long>(field) - 1000;
    if (index < 0 || static_cast<unsigned long long>(index) >= list.size())
        return false;
    value = list[static_cast<std::size_t>(index)];
    return true;
}

} // namespace

void IndexTitle::fromXml(const QDomElement &element)
{
    readIntListAttribute(element, "clr", clr);
    readIntAttribute(element, "clrTxt", clrTxt);
    readIntAttribute(element, "dgital", dgital);
    readStringAttribute(element, "expr", expr);
    readIntAttribute(element, "format", format);
    readIntAttribute(element, "flag", flag);
    readIntAttribute(element, "drawDate", drawDate);
    readStringAttribute(element, "txt", txt);
    readIntListAttribute(element, "txtfield", txtfield);
    readIntAttribute(element, "compare", compare);
    readIntAttribute(element, "price", price);
    readIntAttribute(element, "drawcode", drawcode);
    readStringAttribute(element, "tag", tag);

    // Runs after clr is read, so that colours can be picked by sign with an index from 0 to 2. Ids
    // 7 and 8 become 7, 7, 7, while a list of three or more stays as it is.
    if (clr.empty())
        clr.assign(std::begin(kDefaultSignColorIds), std::end(kDefaultSignColorIds));
    else if (clr.size() < 3)
        clr.assign(3, clr.front());

    // The list is split at "|" here; without the check an absent attribute would be split as an
    // empty text instead of leaving fields alone.
    if (element.hasAttribute(QStringLiteral("fields")))
        splitToIntList(element.attribute(QStringLiteral("fields")).toStdString(), fields, "|");
}

void IndexTitle::toXml(QDomDocument &, QDomElement &element) const
{
    // Takes clr as fromXml completed it, so a title read with one colour id hands on three.
    writeIntListAttribute(element, "clr", clr);
    writeIntAttribute(element, "clrTxt", clrTxt);
    writeIntAttribute(element, "dgital", dgital);
    writeStringAttribute(element, "expr", expr);
    writeIntAttribute(element, "format", format);
    writeIntAttribute(element, "flag", flag);
    writeIntAttribute(element, "drawDate", drawDate);
    writeStringAttribute(element, "txt", txt);
    writeIntListAttribute(element, "txtfield", txtfield);
    writeIntAttribute(element, "compare", compare);
    writeIntAttribute(element, "drawcode", drawcode);
    std::string text;
    joinIntList(fields, text, "|");
    writeStringAttribute(element, "fields", text);
}

double IndexTitle::evaluate(const std::vector<double> &values, const std::vector<double> &alternatives,
                            bool *ok) const
{
    bool computed = true;
    double result = 0.0;
    // The shortcut needs both conditions: one field with an expr still goes through the template,
    // and so does an expr without fields, which is then fed nothing.
    if (fields.size() == 1 && expr.empty()) {
        computed = fieldValue(fields.front(), values, alternatives, result);
    } else {
        std::vector<double> fed;
        // The order of fields decides the placeholder. With fields 0 and -1001, values 10, 20 and
        // alternatives 3, 4, the template is fed 10 for %1% and 4 for %2%.
        for (int field : fields) {
            double value = 0.0;
            if (!fieldValue(field, values, alternatives, value)) {
                computed = false;
                break;
            }
            fed.push_back(value);
        }
        std::string formula;
        // The chain stops at the first failure, so a template is not filled from an incomplete
        // list and a formula that was not filled is not evaluated.
        computed = computed && fillTemplate(expr, fed, formula) && evaluateExpression(formula, result);
    }
    // Drops whatever a failed step left in result. A caller that passes no ok cannot tell this 0
    // from a computed one.
    if (!computed)
        result = 0.0;
    if (ok)
        *ok = computed;
    return result;
}

} // namespace manager
} // namespace canvas
