#pragma once

#include <array>
#include <string>
#include <vector>

#include "canvas/manager/CycleProcess.h"
#include "canvas/manager/DrawerDesc.h"
#include "canvas/manager/IndexTitle.h"

class QDomDocument;
class QDomElement;

namespace canvas {
namespace manager {

// The definition of one indicator (or of an entry that only groups or
// orders indicators): an "index" element of the indicator definition file.
// Texts are UTF-8.
struct IndexDesc
{
    // Lines, and so aggregation functions and price flags, of one indicator.
    static constexpr int kLineCount = 15;

    std::string id;
    // Kind under which the index factory creates the indicator.
    int type = -1;
    std::string name;
    // The name shown; name when the element gives none.
    std::string cname;
    std::string ename;
    // Style words ("classic", "zelmor").
    std::string indicators;
    std::string classification;
    int granularity = 0;
    std::string authority;
    // Non-zero: offered in the index lists of the pages.
    int visual = 0;
    // Drawer kind of the pane: 0 intraday price, 1 sub-pane, 2 bar chart,
    // 3 mapping only.
    int drawer = 0;
    // Handed to the drawer: 0 logarithmic scale.
    int drawer_type = 1;
    // Value range type.
    int minmax = -1;
    int drawname = 1;
    int setting = 0;
    // Bits: 1 can be overlaid, 2 shows trade marks, 4 a third flag.
    int trade = 0;
    std::string tradeindex;
    int drawself = 0;
    // Default parameters, their labels before and after the values, and
    // minimum, step and maximum of their editors (when exactly three).
    std::vector<double> params;
    std::vector<std::string> pbnames;
    std::vector<std::string> panames;
    std::vector<double> vspan;
    // One shown flag per line.
    std::vector<int> vindexshow;
    // Colour ids of the pane's drawer.
    std::vector<int> clrs;
    // Aggregation codes, one per line.
    std::vector<int> cycle_process;
    // The functions of those codes; take-last where none is given.
    std::array<CycleProcess, kLineCount> aggregators;
    // Columns of the ex-rights factor, the close and the marked value.
    int td = 0;
    int lp = -1;
    int tq = -1;
    // Per line: >= 1 multiplied by the rights factor, < 0 divided, 0 left;
    // always kLineCount entries once read.
    std::vector<int> pfield;
    int lastpos = -1;
    int center = 0;
    std::vector<IndexTitle> titles;
    DrawerDesc drawerDesc;

    IndexDesc();

    // Reads an "index" element: its attributes, every "title" below it and
    // every "drawer" below it (a later one overrides what an earlier one
    // set). Aggregation codes outside 0-5 and entries past the fifteenth
    // are logged and left at take-last.
    void fromXml(const QDomElement &element);
    // Writes the attributes the definition file keeps, the titles and the
    // drawer into an empty "index" element.
    void toXml(QDomDocument &document, QDomElement &element) const;
    void assign(const IndexDesc &other) { *this = other; }

    bool isValid() const { return !id.empty(); }
    bool hasSettings() const;
    bool canOver() const { return (trade & 1) != 0; }
    bool canShowTrade() const { return (trade & 2) != 0; }
    bool hasTradeFlag4() const { return (trade & 4) != 0; }
    bool hasPriceField() const;
    bool firstTitleUsesFormat2() const;
    bool isZelmorStyle() const;
    bool isClassicStyle() const;
};

} // namespace manager
} // namespace canvas
