#pragma once

#include "canvas/grid/BaseItem.h"

namespace canvas {
namespace gridItem {

// A plain text cell (codes, names): the text kept as given, trimmed.
class CommonItem : public BaseItem
{
public:
    int getType() const override { return CommonItemType; }
    bool isText() const override { return true; }
    void setData(const QString &text) override;
    void update() override;
};

} // namespace gridItem
} // namespace canvas
