/*
 * Draws a column title and, when the column is sorted, an arrow beside it. The title and width
 * setters only raise the changed mark, and the next update() refreshes the colour. The sort mark
 * raises nothing, because paint() reads it directly. paint() does not call update() itself.
 */
#include "canvas/grid/HeaderItem.h"

#include <QImage>
#include <QPainter>

#include "canvas/grid/BrowseDefManager.h"
#include "canvas/skin/DrawingUtils.h"
#include "canvas/skin/ImageManager.h"

namespace canvas {
namespace gridItem {

void HeaderItem::update()
{
    if (!isChanged())
        return;
    BaseItem::update();
    updateColor();
}

void HeaderItem::setTitle(const QString &title, double width)
{
    m_text = title;
    m_width = width;
    markChanged(true);
}

void HeaderItem::setWidth(double width)
{
    m_width = width;
    markChanged(true);
}

void HeaderItem::toggleSort()
{
    if (m_sortMark == NotSortable)
        return;
    // Unsorted goes to Ascending, as Descending does; only Ascending turns to Descending.
    m_sortMark = m_sortMark == Ascending ? Descending : Ascending;
}

// NotSortable is final: once set, neither this nor toggleSort() leaves it. The result tells
// whether the mark really changed.
bool HeaderItem::setSortMark(int mark)
{
    if (m_sortMark == NotSortable)
        return false;
    const bool changed = mark != m_sortMark;
    m_sortMark = mark;
    return changed;
}

void HeaderItem::loadColumn(int columnId)
{
    const manager::BrowseColumnDesc &desc = grid::BrowseDefManager::instance().getColumn(columnId);
    setTextFlags(desc.align);
    setWidth(desc.width);
    setTitle(QString::fromStdString(desc.name), desc.width);
    setId(desc.id);
}

QRect HeaderItem::paint(QPainter &painter, const QColor &, const QRect &cell, bool)
{
    QImage arrow;
    QSize arrowSize;
    if (m_sortMark == Ascending || m_sortMark == Descending) {
        const int id = m_sortMark == Ascending ? 170 : 171;
        arrow = manager::ImageManager::instance().image(id, painter.device()->devicePixelRatioF());
        arrowSize = manager::ImageManager::instance().size(id);
    }
    int textEnd = cell.right();
    // Keeps 12 pixels for the arrow. In a cell from x 100 to 179 the text gets 100 to 166 and the
    // arrow starts at 167.
    if (!arrow.isNull() && (m_textFlags & Qt::AlignRight))
        textEnd -= 12;
    const QRect drawn
        = paintText(painter, QRect(cell.left(), cell.top(), textEnd - cell.left(), cell.height()));
    if (arrow.isNull())
        return drawn;
    const int textWidth = utils::painterTextWidth(painter, m_text);
    int x = textEnd;
    if (m_textFlags & Qt::AlignRight)
        x = textEnd;
    else if (m_textFlags & Qt::AlignLeft)
        x = cell.left() + textWidth + 1;
    else if (m_textFlags & Qt::AlignHCenter)
        x = static_cast<int>(drawn.center().x() + textWidth * 0.5 + 1);
    const int y = cell.top() + (cell.height() - arrowSize.height()) / 2;
    painter.drawImage(QPoint(x, y), arrow);
    return drawn;
}

} // namespace gridItem
} // namespace canvas
