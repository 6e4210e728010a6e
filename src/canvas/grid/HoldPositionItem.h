#pragma once

#include "canvas/grid/BaseItem.h"

namespace canvas {
namespace gridItem {

// Two counts shown as "first/second", ranked by the second.
class HoldPositionItem : public BaseItem
{
public:
    int getType() const override { return HoldPositionItemType; }
    ItemComparator getComparator() const override;
    bool sortKey(double &key) const override
    {
        key = m_second;
        return true;
    }
    void update() override;

    void setCounts(int first, int second);
    int second() const { return m_second; }

private:
    int m_first = 0;
    int m_second = 0;
};

} // namespace gridItem
} // namespace canvas
