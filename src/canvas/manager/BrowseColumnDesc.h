#pragma once

#include <string>
#include <vector>

#include "canvas/manager/StringListHelpers.h"
#include "ui/manager/Formatting.h"

class QDomElement;

namespace canvas {
namespace manager {

// One column of the stock browse lists: its title, width and alignment,
// where its data comes from and how its numbers are written. A "browse"
// element of the browse definition file, or built in code.
struct BrowseColumnDesc
{
    int id = 0;
    std::string name;
    int width = 0;
    // Qt alignment flags of the cell text.
    int align = 0;
    int clr = 1;
    int type = 0;
    // Further columns whose data this one needs; set by the column manager.
    std::vector<int> linked;
    int lreserved = 5;
    // A column whose data this one requests; -1 none.
    int requestcol = -1;
    // Always at least one entry once read.
    std::vector<std::string> exprs;
    std::vector<std::vector<IntPair>> fields;
    std::vector<std::vector<int>> data;
    // A copy of data when the element gives none.
    std::vector<std::vector<int>> dataindex;
    utils::ValueFormatter formatter = utils::formatWithUnit;
    // Decimals handed to the formatter.
    int digital = 2;
    std::string authority;

    BrowseColumnDesc(int id, const std::string &name, int width, int align, int type);

    void fromXml(const QDomElement &element);
    // linked followed by requestcol (also when that is -1).
    std::vector<int> requestColumns() const;
    int requestCol() const { return requestcol; }
};

} // namespace manager
} // namespace canvas
