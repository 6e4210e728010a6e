/*
 * Draws a picture of fixed size in the middle of a cell and sorts such cells by picture, then by
 * order. setImage only stores the numbers and marks the item changed; the next paint runs update
 * before it draws.
 */
#include "canvas/grid/SwordItem.h"

#include <QImage>
#include <QPainter>

#include "canvas/skin/DrawingUtils.h"
#include "canvas/skin/ImageManager.h"

namespace canvas {
namespace gridItem {

namespace {
// Both items must be SwordItems, as the casts are not checked. Order counts only between equal
// images.
int compareSwords(const BaseItem &a, const BaseItem &b)
{
    const auto &x = static_cast<const SwordItem &>(a);
    const auto &y = static_cast<const SwordItem &>(b);
    const int byImage = threeWay(x.image(), y.image());
    return byImage != 0 ? byImage : threeWay(x.order(), y.order());
}
} // namespace

ItemComparator SwordItem::getComparator() const
{
    return &compareSwords;
}

void SwordItem::update()
{
    if (!isChanged())
        return;
    BaseItem::update();
    // The text is not drawn; paint only tests whether it is empty.
    m_text = QStringLiteral("light");
}

void SwordItem::setImage(int imageId, int order)
{
    m_image = imageId;
    m_order = order;
    markChanged(true);
}

QRect SwordItem::paint(QPainter &painter, const QColor &, const QRect &cell, bool)
{
    update();
    if (m_text.isEmpty())
        return cell;
    const QImage image
        = manager::ImageManager::instance().image(m_image, painter.device()->devicePixelRatioF());
    if (image.isNull())
        return cell;
    // A cell of 100 by 20 at the origin has its centre at (49, 9), so the picture starts at (43,
    // 3).
    const QPoint c = cell.center();
    utils::drawPicture(painter, QRect(c.x() - 6, c.y() - 6, 12, 12), image);
    return cell;
}

} // namespace gridItem
} // namespace canvas
