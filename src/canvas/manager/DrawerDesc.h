#pragma once

#include <string>
#include <vector>

#include "canvas/manager/StringListHelpers.h"

class QDomDocument;
class QDomElement;

namespace canvas {
namespace manager {

// How an indicator computes and draws its lines: the "drawer" element of an
// indicator definition.
struct DrawerDesc
{
    // Line painting style.
    int graph = 0;
    // Colour ids of the lines.
    std::vector<int> clrs;
    // Per output line: a formula over its sources (%1%, %2% ...), or empty.
    std::vector<std::string> exprs;
    // Per output line: its sources as (data entry, column) pairs.
    std::vector<std::vector<IntPair>> fields;
    // The lines drawn and ranged.
    std::vector<int> drawFields;
    // Per data entry: meta id, field ids, request kind, stock slot.
    std::vector<std::vector<int>> data;
    // One entry per data entry.
    std::vector<int> getitem;
    // Calculator ids and, per calculator, the column it reads.
    std::vector<int> calc;
    std::vector<int> calcpos;
    int tradeField = 2;
    std::vector<int> overField {0, 1};

    // A present attribute replaces its list (an empty "clrs" empties it);
    // calcpos then follows the length of calc and getitem that of data.
    void fromXml(const QDomElement &element);
    // Every list, even an empty one; calc and calcpos are not written.
    void toXml(QDomDocument &document, QDomElement &element) const;
};

} // namespace manager
} // namespace canvas
