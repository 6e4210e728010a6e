/*
 * Draws a bar with its value and percentage as text beside it. setValues stores the numbers and
 * marks the item changed, update turns them into text once per change, and paint calls update
 * itself before it draws.
 */
#include "canvas/grid/AnalyticsItem.h"

#include <QPainter>

#include "canvas/skin/ColorManager.h"
#include "canvas/skin/DrawingUtils.h"
#include "ui/manager/Formatting.h"

namespace canvas {
namespace gridItem {

void AnalyticsItem::reset()
{
    BaseItem::reset();
    m_value = 0;
}

ItemComparator AnalyticsItem::getComparator() const
{
    return &compareByValue<AnalyticsItem>;
}

void AnalyticsItem::update()
{
    if (!isChanged())
        return;
    BaseItem::update();
    updateColor();
    m_formatter(m_value, m_text, 0);
    // A rate of 0.1234 becomes 12.34%, while -0.00001 would print as -0.00, the case the helper is
    // for.
    m_percentText = utils::withoutNegativeZero(QString::asprintf("%.2f", m_rate * 100)) + QStringLiteral("%");
    m_text += QLatin1Char(0x20) + m_percentText;
}

bool AnalyticsItem::hasSortableValue() const
{
    return utils::isValidNumber(m_value);
}

void AnalyticsItem::setValues(double value, double rate, double maximum)
{
    m_value = value;
    m_rate = rate;
    m_maximum = maximum;
    markChanged(true);
}

QRect AnalyticsItem::paint(QPainter &painter, const QColor &, const QRect &cell, bool)
{
    update();
    // Written as a negation so that NaN is caught along with zero and negative maxima.
    if (!(m_maximum > 0))
        return cell;
    // Measured once, with the font of the first painter, and then used for all items.
    static const int reserved = utils::painterTextWidth(painter, QStringLiteral("1010 99.99%")) + 5;
    const int full = cell.width() > reserved ? cell.width() - reserved : cell.width() / 2;
    // In a cell 200 wide with 80 reserved, a value of 30 out of 60 gives a bar 60 wide.
    double ratio = m_value / m_maximum;
    if (!(ratio >= 0))
        ratio = 0;
    if (ratio > 1)
        ratio = 1;
    const int barEnd = cell.left() + static_cast<int>(full * ratio);
    const int top = cell.top() + 5;
    const int bottom = cell.bottom() - 4;
    const manager::ColorManager &colors = manager::ColorManager::instance();
    painter.setPen(colors.color(0));
    painter.drawRect(QRect(QPoint(cell.left(), top), QPoint(barEnd, bottom)));
    painter.setPen(colors.color(1));
    painter.drawText(QRect(QPoint(barEnd, top), QPoint(cell.right() - m_margin, bottom)),
                     Qt::AlignLeft | Qt::AlignTop, m_text);
    return cell;
}

} // namespace gridItem
} // namespace canvas
