/*
 * Builds and draws the value axis of a pane around its centre row, with prepare() refreshing lines
 * and label rows when the plot rectangle changes and paint() calling it first because
 * paintAxisTexts() reads those rows.
 */
#include "canvas/index/CommonDrawer.h"

#include <QPainter>
#include <QPen>

#include "canvas/skin/DrawingUtils.h"

namespace canvas {
namespace index {

void CommonDrawer::prepare()
{
    // updateRect() also empties the old lines, so appending here does not pile up copies.
    if (!updateRect())
        return;
    const QRect plot = m_plotCache;
    const int centre = plot.center().y();
    const int axis = plot.left() - 1;
    m_lines.emplace_back(axis, plot.top(), axis, plot.bottom());
    for (int row : {plot.top() - 1, centre, plot.bottom() + 1})
        m_lines.emplace_back(plot.left() - 5, row, plot.left() - 1, row);
    m_ticks = {plot.top(), centre, plot.bottom()};
}

void CommonDrawer::paint(QPainter &painter, const QRect &plot, int flags)
{
    prepare();
    if (!(flags & 2))
        return;
    painter.save();
    const int centre = plot.center().y();
    painter.setPen(QPen(listColor(1), 1, Qt::DashLine));
    utils::drawStraightLine(painter, QLine(plot.left(), centre, plot.right(), centre));
    painter.setPen(QPen(listColor(1), 1));
    paintFrame(painter, plot);
    painter.setPen(QPen(listColor(2), 1));
    for (const QLine &line : m_lines)
        utils::drawStraightLine(painter, line);
    // Passing false leaves out the percentages on the right and gives the texts one colour.
    paintAxisTexts(painter, plot, listColor(0), false, m_pivot);
    painter.restore();
}

} // namespace index
} // namespace canvas
