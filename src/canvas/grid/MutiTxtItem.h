#pragma once

#include "canvas/grid/BaseItem.h"

namespace canvas {
namespace gridItem {

// Two texts on one line, each in its own colour.
class MutiTxtItem : public BaseItem
{
public:
    int getType() const override { return MutiTxtItemType; }
    QRect paint(QPainter &painter, const QColor &color, const QRect &cell, bool highlighted) override;
    void update() override;

    void setTexts(const QString &text, int colorIndex, const QString &second, int secondColorIndex);
    const QString &secondText() const { return m_second; }

private:
    QString m_second;
    int m_secondColorIndex = 1;
    QColor m_secondColor;
};

} // namespace gridItem
} // namespace canvas
