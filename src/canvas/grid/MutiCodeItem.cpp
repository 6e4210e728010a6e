/*
 * Draws two centred lines, the upper one above the cell's middle and the lower one below it. The
 * upper text's width sets the box of both lines, so it is kept between paints and measured again
 * only after the text or the font changes.
 */
#include "canvas/grid/MutiCodeItem.h"

#include <QFontMetrics>
#include <QPainter>

#include "canvas/skin/ColorManager.h"
#include "canvas/skin/FontManager.h"

namespace canvas {
namespace gridItem {

void MutiCodeItem::reset()
{
    BaseItem::reset();
    m_upper.clear();
    // -1 means not measured; 0 is a real width, that of an empty text.
    m_upperWidth = -1;
}

void MutiCodeItem::setTexts(const QString &upper, const QString &lower)
{
    markChanged(true);
    // Compared before m_upper is overwritten; a new lower text alone keeps the measured width.
    if (upper != m_upper)
        m_upperWidth = -1;
    m_upper = upper;
    m_text = lower;
}

QRect MutiCodeItem::paint(QPainter &painter, const QColor &, const QRect &cell, bool)
{
    update();
    // An empty lower text leaves the whole cell undrawn, the upper text included.
    if (m_text.isEmpty())
        return QRect(0, 0, 0, 0);
    const manager::FontManager &fonts = manager::FontManager::instance();
    const manager::ColorManager &colors = manager::ColorManager::instance();
    painter.save();
    const QFont &upperFont = fonts.font(12);
    painter.setFont(upperFont);
    // The font is compared too, since the font manager may hand out another one while the text
    // stays the same.
    if (m_upperWidth < 0 || !(m_upperFont == upperFont)) {
        m_upperFont = upperFont;
        m_upperWidth = QFontMetrics(upperFont).horizontalAdvance(m_upper);
    }
    const int width = m_upperWidth;
    const int middle = cell.center().y();
    // A cell's left pixel is its boundary: the column line, and in the first
    // column the grid's clip, which would cut the first glyph of both lines.
    const int left = cell.left() + 1;
    painter.setPen(colors.color(12));
    painter.drawText(QRect(QPoint(left, cell.top()), QPoint(left + width, middle)),
                     Qt::TextSingleLine | Qt::AlignBottom | Qt::AlignHCenter, m_upper);
    painter.setFont(fonts.font(11));
    painter.setPen(colors.color(11));
    painter.drawText(QRect(QPoint(left, middle), QPoint(left + width, cell.bottom())),
                     Qt::TextSingleLine | Qt::AlignTop | Qt::AlignHCenter, m_text);
    painter.restore();
    return cell;
}

} // namespace gridItem
} // namespace canvas
