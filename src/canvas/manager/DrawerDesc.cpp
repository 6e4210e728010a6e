/*
 * Moves the drawing part of an indicator definition between a DrawerDesc and the attributes of its
 * XML element. Reading fills the lists first and then evens out the ones that run in parallel, so
 * a position in calc or data is also valid in calcpos or getitem. Nested lists travel as one text
 * whose outer level is separated by "|".
 */
#include "canvas/manager/DrawerDesc.h"

#include <QDomDocument>
#include <QDomElement>

#include "canvas/manager/AttributeHelpers.h"

namespace canvas {
namespace manager {

void DrawerDesc::fromXml(const QDomElement &element)
{
    readIntAttribute(element, "graph", graph);
    std::string text;
    if (attributeText(element, "clrs", text))
        splitToIntList(text, clrs, ",");
    // Formulas are separated by "|" because a comma can belong to one, as in p(%1%,2).
    if (attributeText(element, "exprs", text))
        splitString(text, exprs, "|");
    if (attributeText(element, "fields", text))
        splitToIntPairListList(text, fields, "|");
    readIntListAttribute(element, "drawFields", drawFields);
    if (attributeText(element, "data", text))
        splitToIntListList(text, data, "|");
    if (attributeText(element, "getitem", text))
        splitToIntList(text, getitem, "|");
    readIntListAttribute(element, "calc", calc);
    readIntListAttribute(element, "calcpos", calcpos);
    readIntAttribute(element, "tradeField", tradeField);
    readIntListAttribute(element, "overField", overField);

    // Missing positions become column 0 and surplus ones are dropped: three calc ids with calcpos
    // {1} give {1, 0, 0}.
    if (calcpos.size() != calc.size())
        calcpos.resize(calc.size(), 0);
    if (getitem.size() != data.size())
        getitem.resize(data.size(), 0);
}

void DrawerDesc::toXml(QDomDocument &, QDomElement &element) const
{
    writeIntAttribute(element, "graph", graph);
    writeIntListAttribute(element, "clrs", clrs);
    std::string text;
    joinStringList(exprs, text, "|");
    writeStringAttribute(element, "exprs", text);
    writeIntListAttribute(element, "drawFields", drawFields);
    text.clear();
    joinIntPairListList(fields, text, "|");
    writeStringAttribute(element, "fields", text);
    text.clear();
    joinIntListList(data, text, "|");
    writeStringAttribute(element, "data", text);
    text.clear();
    joinIntList(getitem, text, "|");
    writeStringAttribute(element, "getitem", text);
    writeIntAttribute(element, "tradeField", tradeField);
    writeIntListAttribute(element, "overField", overField);
}

} // namespace manager
} // namespace canvas
