#pragma once

#include "canvas/index/BaseBar.h"

namespace canvas {
namespace components {

// The tab strip at the bottom of a component group: tabs as wide as their
// picture at the strip's height, side by side from the left, sharing one
// pixel column; tabs that do not fit are hidden.
class GroupBar : public index::BaseBar
{
    Q_OBJECT

public:
    GroupBar();
    ~GroupBar() override;

    // The tabs come from the group.
    void layout() override;

protected:
    void layoutItems(int &hiddenCount) override;
    void paintItem(QPainter &painter, const index::BarItem &item, bool selected) override;
};

} // namespace components
} // namespace canvas
