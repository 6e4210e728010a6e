#pragma once

#include "canvas/grid/BaseItem.h"

namespace canvas {
namespace gridItem {

// A check box with a text.
class CheckItem : public BaseItem
{
public:
    int getType() const override { return CheckItemType; }
    QRect paint(QPainter &painter, const QColor &color, const QRect &cell, bool highlighted) override;
    void setData(const QString &text) override;
    void update() override;

    void setChecked(int checked, const QString &text);
    void toggle();
    int checked() const { return m_checked; }
    // The image shown for the current state.
    int currentImage() const { return m_images[m_checked ? 1 : 0]; }

private:
    int m_checked = 0;
    int m_images[2] = {174, 163};
};

} // namespace gridItem
} // namespace canvas
