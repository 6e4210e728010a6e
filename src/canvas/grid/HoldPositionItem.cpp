/*
 * Shows two counts as one text and ranks by the second.
 */
#include "canvas/grid/HoldPositionItem.h"

namespace canvas {
namespace gridItem {

namespace {
int compareCounts(const BaseItem &a, const BaseItem &b)
{
    // The casts hold only for two items of this kind; RowLess compares types before it calls a
    // comparator.
    return threeWay(static_cast<const HoldPositionItem &>(a).second(),
                    static_cast<const HoldPositionItem &>(b).second());
}
} // namespace

ItemComparator HoldPositionItem::getComparator() const
{
    return &compareCounts;
}

void HoldPositionItem::update()
{
    if (!isChanged())
        return;
    BaseItem::update();
    updateColor();
    // Built here and not in setCounts(), so counts of 3 and 10 become "3/10" at the next update().
    m_text = QString::asprintf("%d/%d", m_first, m_second);
}

void HoldPositionItem::setCounts(int first, int second)
{
    m_first = first;
    m_second = second;
    markChanged(true);
}

} // namespace gridItem
} // namespace canvas
