/*
 * Maps values and bars to pixels for one pane and draws its frame, grid, axis texts and cursor
 * label. setRange() fixes the value scale that the conversions and labels share, while horizontal
 * positions follow the owner's bar window at each call. prepare() caches line positions and
 * rebuilds them when the plot rectangle differs from the cached one. The rows in m_ticks depend on
 * the pivot too, so paint() sets them anew before paintAxisTexts() reads them.
 */
#include "canvas/index/Drawer.h"

#include <algorithm>
#include <cmath>

#include <QPainter>
#include <QPen>

#include "canvas/index/DrawSpace.h"
#include "canvas/manager/DataManager.h"
#include "canvas/manager/TimeAxisManager.h"
#include "canvas/skin/ColorManager.h"
#include "canvas/skin/DrawingUtils.h"
#include "ui/manager/Formatting.h"
#include "ui/manager/TradingTime.h"

namespace canvas {
namespace index {

namespace {

constexpr int kMinutesPerDay = 241;
constexpr int kLabelHeight = 25;

QColor skinColor(int id)
{
    return manager::ColorManager::instance().color(id);
}

} // namespace

Drawer::Drawer(DrawSpace *owner)
    : IDrawer(owner)
    , m_formatter(&utils::formatWithUnitAuto)
{
}

Drawer::~Drawer() = default;

ValueScale Drawer::scale() const
{
    return {m_min, m_max, m_pivot, m_logarithmic};
}

double Drawer::pixelToValue(int y, const QRect &plot) const
{
    // The qualifier selects the namespace function; a bare name would find this member first.
    return index::pixelToValue(scale(), y, plot);
}

double Drawer::valueToPixel(double value, const QRect &plot) const
{
    return index::valueToPixel(scale(), value, plot);
}

double Drawer::pixelToIndex(double x, const QRect &plot) const
{
    return index::pixelToIndex(x, m_owner->getFirst(), m_owner->getLast(), plot);
}

double Drawer::indexToPixel(double index, const QRect &plot) const
{
    // Called per point: the bounds without copying the shared range.
    return index::indexToPixel(index, m_owner->getFirst(), m_owner->getLast(), plot);
}

void Drawer::setRange(double min, double max, const double *pivot)
{
    // Widening needs a positive pivot, while the stored pivot may be any valid number and is 0
    // otherwise.
    const bool pivotValid = pivot && utils::isValidNumber(*pivot) && *pivot > 0;
    if (m_centered && pivotValid) {
        // The larger distance counts for both sides: 95..108 around 100 becomes 92..108.
        const double d = std::max(std::fabs(min - *pivot), std::fabs(max - *pivot));
        min = *pivot - d;
        max = *pivot + d;
    }
    if (m_logarithmic && pivotValid) {
        // Each end has to reach at least the mirror image of the other. With 5..30 around 10 the
        // mirror of 30 is -10, so the floor of 1e-8 applies and keeps the lower end positive for
        // the logarithm.
        if (*pivot < max)
            min = std::max(std::min(min, 2 * *pivot - max), 1e-8);
        if (*pivot > min)
            max = std::max(max, 2 * *pivot - min);
    }
    m_min = min;
    m_max = max;
    m_pivot = pivot && utils::isValidNumber(*pivot) ? *pivot : 0;
}

void Drawer::ensureMinSpan()
{
    if (!isRangeValid())
        return;
    const std::pair<double, double> range = minSpanRange(m_min, m_max);
    m_min = range.first;
    m_max = range.second;
}

std::pair<double, double> Drawer::swapRange(double min, double max)
{
    const std::pair<double, double> before {m_min, m_max};
    // A pivot of 0 stops setRange() from widening, so the limits are stored as given. The old
    // pivot is not in the returned pair; saveRange() and restoreRange() carry it.
    const double none = 0;
    setRange(min, max, &none);
    return before;
}

QString Drawer::clockText(int offset)
{
    if (offset == utils::morningLength)
        return QStringLiteral("11:30 00");
    const QTime t = utils::tradeOffsetToTime(offset);
    return QString::asprintf("%02d:%02d %02d", t.hour(), t.minute(), t.second());
}

QString Drawer::getTimeText(int index) const
{
    const ViewRangePtr range = m_owner->getViewRange();
    if (range->isSecondsMode())
        return clockText(index);
    // Bars 0 and 241 both give offset 900 and bar 242 gives 960; a negative index counts as 0. In
    // seconds mode the index already is the offset.
    if (range->isIntraday())
        return clockText((std::max(index, 0) % kMinutesPerDay) * 60 + 900);
    return manager::TimeAxisManager::getInstance().timeText(chartKey(), index);
}

void Drawer::resetCache()
{
    m_plotCache = QRect(0, 0, 1, 1);
    m_owner->restart();
}

bool Drawer::updateRect()
{
    const QRect plot = m_owner->getPlotRect();
    if (plot == m_plotCache)
        return false;
    m_plotCache = plot;
    clearLines();
    return true;
}

void Drawer::clearLines()
{
    m_separators.clear();
    m_hLines.clear();
    m_vLines.clear();
    m_lines.clear();
    m_ticks.clear();
}

void Drawer::prepare()
{
    // A new day count or new separators alone do not rebuild the lines; that takes another plot
    // rectangle or resetCache().
    if (!updateRect())
        return;
    const QRect plot = m_plotCache;
    const int w = plot.width() - 1;
    const ViewRangePtr range = m_owner->getViewRange();
    if (range->isIntraday()) {
        const int days = static_cast<int>(manager::DataManager::getInstance().dayList(chartKey()).size());
        if (days > 1) {
            // Several days need one separator fewer than there are days: with w = 600 from column
            // 0, three days give 200 and 400.
            for (int i = 1; i < days; ++i) {
                const int x = plot.left() + (w * i) / days;
                m_separators.emplace_back(x, plot.top(), x, plot.bottom());
            }
            return;
        }
        const int cx = plot.left() + w / 2;
        m_lines.emplace_back(cx, plot.top(), cx, plot.bottom());
        // The fourth eighth is left out because the middle line already stands there.
        for (int eighth : {1, 2, 3, 5, 6, 7}) {
            const int x = plot.left() + (w * eighth) / 8;
            m_vLines.emplace_back(x, plot.top(), x, plot.bottom());
        }
        return;
    }
    const std::vector<int> &positions = m_owner->getSeparators();
    // Writing i + 1 on the left avoids the unsigned wrap that size() - 1 would have for an empty
    // list.
    for (std::size_t i = 1; i + 1 < positions.size(); ++i)
        m_lines.emplace_back(positions[i], plot.top(), positions[i], plot.bottom());
}

void Drawer::paint(QPainter &painter, const QRect &plot, int flags)
{
    prepare();
    const QColor frame = skinColor(0);
    painter.save();
    if (!m_separators.empty()) {
        painter.setPen(QPen(frame, 2));
        for (const QLine &line : m_separators)
            painter.drawLine(line);
    }
    if (flags & 2) {
        // The pivot row and quarter heights above and below it.
        const int pivotRow
            = std::min(std::max(static_cast<int>(valueToPixel(m_pivot, plot)), plot.top()), plot.bottom());
        const double quarter = plot.height() / 4.0;
        m_ticks = {pivotRow, plot.top(), plot.bottom()};
        // A plot from 0 to 399 with the pivot at 200 gets 100 and 300, then 0 alone since 400 lies
        // outside, and stops at k = 3. Without the test on quarter, a height of 0 would never
        // leave the loop.
        for (int k = 1; quarter > 0; ++k) {
            const int up = static_cast<int>(pivotRow - k * quarter);
            const int down = static_cast<int>(pivotRow + k * quarter);
            const bool upInside = up >= plot.top();
            const bool downInside = down <= plot.bottom();
            if (!upInside && !downInside)
                break;
            if (upInside)
                m_ticks.push_back(up);
            if (downInside)
                m_ticks.push_back(down);
        }
        painter.setPen(QPen(frame, 1, Qt::DashLine));
        for (int row : m_ticks)
            utils::drawStraightLine(painter, QLine(plot.left(), row, plot.right(), row));
        for (const QLine &line : m_vLines)
            utils::drawStraightLine(painter, line);
        painter.setPen(QPen(frame, 1));
        paintFrame(painter, plot);
        for (const QLine &line : m_lines)
            utils::drawStraightLine(painter, line);
        paintAxisTexts(painter, plot, listColor(0), true, m_pivot);
    }
    painter.restore();
}

void Drawer::paintFrame(QPainter &painter, const QRect &plot)
{
    utils::drawRectOutline(
        painter, QRect(plot.left() - 1, plot.top(), plot.width() + 2, plot.height()).adjusted(0, 0, -1, -1));
}

QColor Drawer::listColor(std::size_t i) const
{
    // An index past the end takes the last id, so a single id can serve every role.
    if (m_colorIds.empty())
        return skinColor(1);
    return skinColor(m_colorIds[std::min(i, m_colorIds.size() - 1)]);
}

void Drawer::paintAxisTexts(QPainter &painter, const QRect &plot, const QColor &color, bool percent,
                            double reference)
{
    if (!isRangeValid())
        return;
    const int fh = painter.fontMetrics().height();
    const int centre = plot.center().y();
    const double pixelStep = std::fabs(pixelToValue(centre, plot) - pixelToValue(centre + 1, plot));
    const int referenceRow = static_cast<int>(valueToPixel(reference, plot));
    m_axisTextBoxes.clear();
    for (const auto &label : labelTops(labelRows(m_ticks, fh), fh, plot.top(), plot.bottom())) {
        const int row = label.first;
        const int top = label.second;
        double value = pixelToValue(row, plot);
        // Rows are whole pixels, so converting one back misses the exact figure slightly. Within
        // one pixel's worth the centre shows the pivot itself, and the reference row shows the
        // reference.
        if (row == centre && std::fabs(value - m_pivot) <= pixelStep)
            value = m_pivot;
        if (row == referenceRow && inRange(reference))
            value = reference;
        if (std::fabs(value) >= 1e20)
            continue;
        QString text;
        m_formatter(value, text, m_decimals);
        painter.setPen(percent ? utils::signColor(reference > 0 ? value - reference : 0) : color);
        QRect drawn;
        painter.drawText(QRect(plot.left() - 200, top, 198, fh), Qt::AlignRight | Qt::AlignVCenter, text, &drawn);
        m_axisTextBoxes.push_back(drawn);
        // The first test keeps the division away from a reference near 0. A value of 10.5 against
        // 10 gives 0.05.
        if (percent && std::fabs(reference) > 1e-6 && value > 0) {
            QString ratio;
            utils::formatPercent(value / reference - 1, ratio, 2);
            painter.drawText(QRect(plot.right() + 4, top, 200, fh), Qt::AlignLeft | Qt::AlignVCenter, ratio);
        }
    }
}

void Drawer::paintCursor(QPainter &painter, const QPoint &point)
{
    const QRect box = cursorBox(point);
    if (!box.isValid())
        return;
    QString text;
    m_formatter(pixelToValue(point.y(), m_owner->getPlotRect()), text, m_decimals);
    utils::drawLabelBox(painter, box, text);
}

QRect Drawer::cursorBox(const QPoint &point) const
{
    const QRect plot = m_owner->getPlotRect();
    if (!plot.isValid() || !isRangeValid())
        return QRect();
    const QRect left = m_owner->getLeftAxisRect();
    if (!left.contains(point) && !plot.contains(point) && !m_owner->getRightAxisRect().contains(point))
        return QRect();
    QRect box(0, 0, m_owner->getMargins().left() - 1, kLabelHeight);
    box.moveRight(left.right());
    // The box is centred on the pointer, then pushed inside the axis: at y = 365 with an axis
    // ending at 369 it spans 353..377 and moves to 345..369. The top is tested last, so it wins
    // when the axis is shorter than the box.
    box.moveTop(point.y() - kLabelHeight / 2);
    if (box.bottom() > left.bottom())
        box.moveBottom(left.bottom());
    if (box.top() < left.top())
        box.moveTop(left.top());
    return box;
}

void Drawer::saveRange()
{
    // There is one slot, so a second save overwrites the first.
    m_savedMin = m_min;
    m_savedMax = m_max;
    m_savedPivot = m_pivot;
}

void Drawer::restoreRange()
{
    // Written directly, since setRange() could widen the limits again.
    m_min = m_savedMin;
    m_max = m_savedMax;
    m_pivot = m_savedPivot;
}

} // namespace index
} // namespace canvas
