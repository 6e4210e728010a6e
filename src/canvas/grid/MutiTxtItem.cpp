/*
 * Draws two texts side by side, 5 pixels apart, in reading order for left and right alignment
 * alike. setTexts() stores colour indexes, and update() turns them into the colours that paint()
 * uses, which is why paint() calls it first.
 */
#include "canvas/grid/MutiTxtItem.h"

#include <QPainter>

#include "canvas/skin/ColorManager.h"
#include "canvas/skin/DrawingUtils.h"

namespace canvas {
namespace gridItem {

void MutiTxtItem::update()
{
    if (!isChanged())
        return;
    BaseItem::update();
    updateColor();
    m_secondColor = manager::ColorManager::instance().color(m_secondColorIndex);
}

void MutiTxtItem::setTexts(const QString &text, int colorIndex, const QString &second, int secondColorIndex)
{
    markChanged(true);
    m_text = text;
    m_colorIndex = colorIndex;
    m_second = second;
    m_secondColorIndex = secondColorIndex;
}

QRect MutiTxtItem::paint(QPainter &painter, const QColor &, const QRect &cell, bool)
{
    update();
    // Without a first text the second is not drawn either.
    if (m_text.isEmpty())
        return QRect(0, 0, 0, 0);
    QRect r = cell;
    // Right alignment works inwards from the edge, so the second text comes first. With the edge
    // at 195 and a second text 30 wide, the first ends at 160.
    if (m_textFlags & Qt::AlignRight) {
        r.setRight(r.right() - m_margin);
        painter.setPen(m_secondColor);
        painter.drawText(r, m_textFlags, m_second);
        r.setRight(r.right() - utils::painterTextWidth(painter, m_second) - 5);
        painter.setPen(m_color);
        painter.drawText(r, m_textFlags, m_text);
    } else if (m_textFlags & Qt::AlignLeft) {
        r.translate(m_margin, 0);
        painter.setPen(m_color);
        painter.drawText(r, m_textFlags, m_text);
        // Only the left edge moves, past the first text and the gap.
        r.setLeft(r.left() + utils::painterTextWidth(painter, m_text) + 5);
        painter.setPen(m_secondColor);
        painter.drawText(r, m_textFlags, m_second);
    }
    return cell;
}

} // namespace gridItem
} // namespace canvas
