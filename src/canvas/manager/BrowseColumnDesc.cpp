/*
 * Fills a column description from a DOM element, starting from the values the object already
 * holds. Attributes the element lacks keep those values, so the constructor's arguments and the
 * member defaults act as fallbacks. After reading, the gaps in exprs and dataindex are filled, and
 * requestColumns derives its list from the stored members on each call.
 */
#include "canvas/manager/BrowseColumnDesc.h"

#include <QDomElement>

#include "canvas/manager/AttributeHelpers.h"

namespace canvas {
namespace manager {

BrowseColumnDesc::BrowseColumnDesc(int id, const std::string &name, int width, int align, int type)
    : id(id)
    , name(name)
    , width(width)
    , align(align)
    , type(type)
{
}

void BrowseColumnDesc::fromXml(const QDomElement &element)
{
    readIntAttribute(element, "id", id);
    readStringAttribute(element, "name", name);
    readIntAttribute(element, "width", width);
    readIntAttribute(element, "align", align);
    readIntAttribute(element, "type", type);
    readStringListAttribute(element, "exprs", exprs);
    if (exprs.empty())
        exprs.emplace_back();
    readIntAttribute(element, "lreserved", lreserved);
    readIntAttribute(element, "requestcol", requestcol);
    readIntAttribute(element, "clr", clr);
    readIntAttribute(element, "digital", digital);
    readStringAttribute(element, "authority", authority);
    // Presence is tested first because code starts at 0: without the test, a missing attribute
    // would replace the default formatter with the one for 0.
    if (element.hasAttribute(QStringLiteral("format"))) {
        int code = 0;
        readIntAttribute(element, "format", code);
        formatter = utils::getValueFormatter(code);
    }
    std::string text;
    if (attributeText(element, "fields", text))
        splitToIntPairListList(text, fields, "|");
    if (attributeText(element, "data", text))
        splitToIntListList(text, data, "|");
    if (attributeText(element, "dataindex", text))
        splitToIntListList(text, dataindex, "|");
    // Must follow the reading of data, or the copy would miss what this element gives.
    if (dataindex.empty())
        dataindex = data;
}

std::vector<int> BrowseColumnDesc::requestColumns() const
{
    // Works on a copy, so appending requestcol leaves linked as it was.
    std::vector<int> columns = linked;
    columns.push_back(requestcol);
    return columns;
}

} // namespace manager
} // namespace canvas
