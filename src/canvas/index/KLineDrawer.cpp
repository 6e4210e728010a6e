/*
 * Places horizontal grid lines at steps of ten percent above the lowest value and draws them with
 * the frame and axis texts. paint() calls prepare() first.
 */
#include "canvas/index/KLineDrawer.h"

#include <QPainter>
#include <QPen>

#include "canvas/index/DrawSpace.h"
#include "canvas/skin/DrawingUtils.h"

namespace canvas {
namespace index {

void KLineDrawer::prepare()
{
    updateRect();
    m_ticks.clear();
    m_hLines.clear();
    if (!isRangeValid())
        return;
    const QRect plot = m_owner->getPlotRect();
    m_ticks.push_back(plot.top());
    if (m_min > 0 && m_max > 0) {
        // More rows than the plot has pixels would only repeat themselves.
        int rows = 0;
        // From 10 to 14 this yields 11, 12.1 and 13.31. A minimum of zero would never grow by
        // multiplication, hence the positive check.
        for (double v = 1.1 * m_min; v < m_max && rows <= plot.height(); v *= 1.1, ++rows) {
            const int row = static_cast<int>(valueToPixel(v, plot));
            m_ticks.push_back(row);
            m_hLines.emplace_back(plot.left(), row, plot.right(), row);
        }
    } else {
        m_ticks.push_back(plot.center().y());
    }
    m_ticks.push_back(plot.bottom());
}

void KLineDrawer::paint(QPainter &painter, const QRect &plot, int flags)
{
    // Runs before the flag test, so the ticks are current even when nothing is drawn.
    prepare();
    if (!(flags & 2))
        return;
    painter.save();
    painter.setPen(QPen(listColor(1), 1, Qt::DashLine));
    for (const QLine &line : m_hLines)
        utils::drawStraightLine(painter, line);
    painter.setPen(QPen(listColor(1), 1));
    paintFrame(painter, plot);
    paintAxisTexts(painter, plot, listColor(0), false, m_pivot);
    painter.restore();
}

} // namespace index
} // namespace canvas
