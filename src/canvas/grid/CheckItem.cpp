/*
 * Draws a state image and a text side by side as one aligned block. The setters store state and
 * text, and paint reads them directly, so update has nothing to compute and only clears the
 * changed mark.
 */
#include "canvas/grid/CheckItem.h"

#include <QImage>
#include <QPainter>

#include "canvas/skin/DrawingUtils.h"
#include "canvas/skin/ImageManager.h"

namespace canvas {
namespace gridItem {

void CheckItem::setData(const QString &text)
{
    m_text = text;
}

void CheckItem::update()
{
    markChanged(false);
}

void CheckItem::setChecked(int checked, const QString &text)
{
    // Any nonzero value is stored as 1.
    m_checked = checked ? 1 : 0;
    m_text = text;
    markChanged(true);
}

void CheckItem::toggle()
{
    m_checked = m_checked ? 0 : 1;
    markChanged(true);
}

QRect CheckItem::paint(QPainter &painter, const QColor &, const QRect &cell, bool)
{
    update();
    manager::ImageManager &images = manager::ImageManager::instance();
    const QImage image = images.image(currentImage(), painter.device()->devicePixelRatioF());
    // Without an image the text is not drawn either.
    if (image.isNull())
        return cell;
    const QSize size = images.size(currentImage());
    // The block is the image, a gap of 2 and the text. Centred in a cell from 0 to 99, a block of
    // 60 starts at 49 - 30 = 19. With neither flag set it starts at the left edge.
    const int total = utils::painterTextWidth(painter, m_text) + size.width() + 2;
    int x = cell.left();
    if (m_textFlags & Qt::AlignHCenter)
        x = cell.center().x() - static_cast<int>(total * 0.5);
    else if (m_textFlags & Qt::AlignRight)
        x = cell.right() - total;
    const int y = cell.top() + (cell.height() - size.height()) / 2;
    painter.drawImage(QPoint(x, y), image);
    painter.setPen(m_color);
    painter.drawText(QRect(x + size.width() + 2, cell.top(), total - size.width(), cell.height()),
                     m_textFlags, m_text);
    return cell;
}

} // namespace gridItem
} // namespace canvas
