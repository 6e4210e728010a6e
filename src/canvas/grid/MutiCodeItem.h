#pragma once

#include <QFont>

#include "canvas/grid/BaseItem.h"

namespace canvas {
namespace gridItem {

// A code over a second line (a name or market).
class MutiCodeItem : public BaseItem
{
public:
    int getType() const override { return MutiCodeItemType; }
    bool isText() const override { return true; }
    QRect paint(QPainter &painter, const QColor &color, const QRect &cell, bool highlighted) override;
    void reset() override;

    void setTexts(const QString &upper, const QString &lower);
    const QString &upperText() const { return m_upper; }

private:
    QString m_upper;
    // The upper text's width as last measured, and the font it was measured
    // in: measuring on every paint costs more than drawing.
    QFont m_upperFont;
    int m_upperWidth = -1;
};

} // namespace gridItem
} // namespace canvas
