/*
 * Draws the chip distribution at the rows where a neighbouring price chart shows the same prices.
 * Pointer movement is turned into a date that slotDateChange stores while marking the picture
 * dirty; paintContent later has computeForDate fill the buckets and paintChips draw them.
 * drawOverlay then adds the read-out from those same buckets. Rows come from the drawer handed to
 * slotRefDrawer, so without it neither distribution nor read-out is drawn.
 */
#include "canvas/components/CostCanvas.h"

#include <cmath>

#include <QFontMetrics>
#include <QPainter>

#include "canvas/index/DrawSpace.h"
#include "canvas/index/Index.h"
#include "canvas/index/IndexDataSet.h"
#include "canvas/manager/DataManager.h"
#include "canvas/manager/TimeAxisManager.h"
#include "canvas/skin/ColorManager.h"
#include "canvas/skin/DrawingUtils.h"
#include "canvas/skin/FontManager.h"
#include "ui/manager/Formatting.h"

namespace canvas {
namespace components {

using index::IndexPoint;

namespace {

constexpr int kFlagDirty = 1;
// Whose trade date is still moving.
const char *const kMarket = "SH";
const char *const kLossLabel = "套牢盘:";
const char *const kProfitLabel = "获利盘:";
// The read-out moves right over the lowest pixels of the plot.
constexpr int kLowRegion = 150;

int truncated(double v)
{
    return static_cast<int>(v);
}

QColor schemeColour(int id)
{
    return manager::ColorManager::instance().color(id);
}

} // namespace

CostCanvasPtr createCostCanvas()
{
    auto canvas = std::make_shared<CostCanvas>();
    canvas->layout();
    return canvas;
}

CostCanvas::CostCanvas() = default;

CostCanvas::~CostCanvas() = default;

ChipBucket CostCanvas::findBucket(double x, const std::vector<ChipBucket> &buckets)
{
    return ChipDistribution::find(x, buckets);
}

// Only stores the date; the computing waits for paintContent. Ignoring an unchanged date keeps
// pointer moves within one day from marking the picture dirty.
void CostCanvas::slotDateChange(int date)
{
    if (date < 1 || date == m_selectedDate)
        return;
    m_selectedDate = date;
    setFlag(kFlagDirty, true);
}

void CostCanvas::slotRefDrawer(index::DrawerPtr drawer)
{
    m_refDrawer = std::move(drawer);
}

void CostCanvas::slotTradeListChange(index::Index *index)
{
    recalcIndexes(index);
}

void CostCanvas::clearData()
{
    IndexCanvas::clearData();
    m_selectedDate = 0;
    // Without this reset, computeForDate would take the same date as already done and leave the
    // emptied buckets empty.
    m_lastDate = 0;
    m_selectedDay = -1;
    m_maxChips = 0;
    m_concentrated = false;
    m_current.clear();
    m_earlier.clear();
}

// Points into the index's own data set rather than at a copy, so callers fetch it anew for each
// use. Null when the index or its data set is absent.
const std::vector<IndexPoint> *CostCanvas::results(size_t position) const
{
    if (position >= indexes().size())
        return nullptr;
    index::IndexDataSet *set = indexes()[position]->findDataSet(0);
    return set ? &set->results : nullptr;
}

bool CostCanvas::computeForDate(int date)
{
    if (date <= 0 || !isVisible())
        return false;
    if (date == m_lastDate && date != manager::DataManager::getInstance().tradeDate(kMarket))
        return false;
    const std::vector<IndexPoint> *days = results(0);
    if (!days || days->empty())
        return false;
    // Stands in for absent float-share records; compute then relies on the values in the day bars.
    static const std::vector<IndexPoint> none;
    const std::vector<IndexPoint> *floats = results(1);
    if (!floats)
        floats = &none;

    // Takes the first bar on or after the date, or the last bar when the date lies beyond them
    // all. With bars on the 1st, 2nd and 5th, the 3rd selects the 5th.
    int i = 0;
    while (i + 1 < static_cast<int>(days->size()) && (*days)[static_cast<size_t>(i)].time < date)
        ++i;
    m_selectedDay = i;
    ChipDistribution::compute(*days, *floats, i + 1, m_current, m_history);
    // compute wants a count, hence the + 1: for i = 100 the earlier distribution covers 41 bars,
    // and for i = 20 just the first one. Both calls can share m_history since each clears it
    // before use.
    ChipDistribution::compute(*days, *floats, std::max(0, i - kEarlierDays) + 1, m_earlier, m_history);
    computeStats();
    // A date without a bar of its own is not recorded, so later paints compute it again and pick
    // up a bar that has arrived since.
    if ((*days)[static_cast<size_t>(i)].time == date)
        m_lastDate = date;
    return true;
}

void CostCanvas::computeStats()
{
    const ChipDistribution::Stats stats = ChipDistribution::stats(m_current, m_earlier);
    m_maxChips = stats.maxChips;
    m_concentrated = stats.concentrated;
}

// Depends on m_selectedDay, which computeForDate sets.
double CostCanvas::selectedClose() const
{
    const std::vector<IndexPoint> *days = results(0);
    if (!days || m_selectedDay < 0 || m_selectedDay >= static_cast<int>(days->size()))
        return 0;
    return (*days)[static_cast<size_t>(m_selectedDay)].at(3);
}

std::pair<QString, QString> CostCanvas::shareTexts() const
{
    const ChipBucket at = findBucket(selectedClose(), m_current);
    if (std::fabs(at.price) <= 0.001)
        return {};
    // The loss share comes first. A cumulative share of 0.37 at the close gives 63.00% at a loss
    // and 37.00% in profit; rounding could otherwise print -0.00%.
    return {utils::withoutNegativeZero(QString::asprintf("%.2f%%", 100 - at.cumulative * 100)),
            utils::withoutNegativeZero(QString::asprintf("%.2f%%", at.cumulative * 100))};
}

CostCanvas::Area CostCanvas::area() const
{
    const QRect plot = getPlotRect();
    // Leaves two pixels free on each side: a plot 200 wide gives a width of 196.
    return {plot.left() + 2.0, plot.top() + 2.0, plot.width() - 4.0, plot.height() - 4.0};
}

void CostCanvas::paintContent()
{
    BufferCanvas::paintContent();
    QPixmap *device = paintDevice();
    if (!device)
        return;
    // The painter lives only in this block, because a pixmap takes one active painter at a time
    // and the border is drawn on the same one afterwards.
    if (geometry().isValid()) {
        QPainter painter(device);
        calcRange();
        painter.save();
        painter.setFont(manager::FontManager::instance().font(fontId()));
        // Without the price chart's mapping there is nothing to line up with.
        if (m_refDrawer) {
            // Must come before paintChips, which draws from the buckets, the selected day and the
            // maximum set here.
            computeForDate(m_selectedDate);
            paintChips(painter);
        }
        painter.restore();
    }
    utils::paintBorderLines(device, getPlotRect(), QRect(1, 1, 1, 1));
}

void CostCanvas::paintChips(QPainter &painter)
{
    const std::vector<IndexPoint> *days = results(0);
    // m_maxChips divides every bar length below, so a zero maximum ends the drawing here.
    if (m_current.empty() || m_maxChips == 0 || !days || m_selectedDay < 0
        || m_selectedDay >= static_cast<int>(days->size()) || !m_refDrawer || !m_refDrawer->owner())
        return;
    const QRect plot = getPlotRect();
    const Area a = area();
    const QRect ref = m_refDrawer->owner()->getPlotRect();
    if (const index::DrawerPtr own = getDrawer())
        own->setRange(0, 0, nullptr);
    const double close = selectedClose();
    const double right = a.left + a.width;
    const double bottom = a.top + a.height;
    painter.setClipRect(plot);

    const QPen barPen(m_concentrated ? Qt::red : Qt::magenta);
    const QPen agedPen(Qt::blue);
    for (const ChipBucket &bucket : m_current) {
        if (std::fabs(bucket.price) < 1e-6)
            continue;
        // Uses the price chart's plot rectangle, not this one, so a level lands on the row where
        // that chart shows its price.
        const double y = m_refDrawer->valueToPixel(bucket.price, ref);
        if (!(a.top < y && y < bottom))
            continue;
        const int row = truncated(y);
        painter.setPen(barPen);
        // Bars grow leftwards from the right edge: with a width of 196, a bucket holding half the
        // maximum is 98 pixels long.
        painter.drawLine(truncated(right - a.width * bucket.chips / m_maxChips), row, truncated(right), row);
        painter.setPen(agedPen);
        // Drawn second, over the same row, so the blue part stays visible. With chips 0.04 and
        // decayed 0.03, a quarter of the bar turns blue; the rest keeps the first colour.
        painter.drawLine(truncated(right - a.width * (bucket.chips - bucket.decayed) / m_maxChips), row,
                         truncated(right), row);
    }

    const int closeRow = truncated(m_refDrawer->valueToPixel(close, ref));
    painter.setPen(QPen(Qt::cyan));
    painter.drawLine(truncated(a.left), closeRow, truncated(right), closeRow);

    m_outline.clear();
    int y = 0;
    bool any = false;
    for (size_t j = 0; j < m_earlier.size(); ++j) {
        const ChipBucket &bucket = m_earlier[j];
        if (bucket.price == 0)
            continue;
        y = truncated(m_refDrawer->valueToPixel(bucket.price, ref));
        any = true;
        if (!(a.top < y && y < bottom))
            continue;
        // Starts the outline on the right edge when the lowest level is in view; the check after
        // the loop ends it there likewise, at the last level's row.
        if (j == 0)
            m_outline << QPoint(truncated(right), y);
        m_outline << QPoint(truncated(right - a.width * bucket.chips / m_maxChips), y);
    }
    // y still holds the row of the last priced bucket; any tells a real row from the initial 0.
    if (any && a.top <= y && y <= bottom)
        m_outline << QPoint(truncated(right), y);
    if (!m_outline.isEmpty()) {
        // Keeps antialiasing and the outline's pen from reaching the labels drawn next.
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(QPen(QColor(192, 192, 0, 255), 1, Qt::SolidLine));
        painter.drawPolyline(m_outline);
        painter.restore();
    }

    const std::pair<QString, QString> shares = shareTexts();
    if (shares.first.isEmpty())
        return;
    // One width, measured on the loss label, serves both labels, so the two values start in the
    // same column.
    const int labelWidth = utils::painterTextWidth(painter, QString::fromUtf8(kLossLabel) + QLatin1Char(' '));
    const int h = QFontMetrics(painter.font()).height();
    const int valueX = truncated(labelWidth + a.left + 5);
    const int valueWidth = geometry().width() - labelWidth;
    const int left = truncated(a.left);
    const int align = Qt::AlignRight | Qt::AlignVCenter;
    const int valueAlign = Qt::AlignLeft | Qt::AlignVCenter;
    painter.setPen(schemeColour(5));
    painter.drawText(QRect(left, plot.top(), labelWidth, h), align, QString::fromUtf8(kLossLabel));
    painter.setPen(schemeColour(1));
    painter.drawText(QRect(valueX, plot.top(), valueWidth, 20), valueAlign, shares.first);
    painter.setPen(schemeColour(4));
    painter.drawText(QRect(left, plot.bottom() - h, labelWidth, h), align, QString::fromUtf8(kProfitLabel));
    painter.setPen(schemeColour(1));
    painter.drawText(QRect(valueX, plot.bottom() - h, valueWidth, h), valueAlign, shares.second);
}

void CostCanvas::drawOverlay(const QPoint &cursorPos)
{
    // Comes first, since the read-out is drawn on top of the repainted picture.
    BufferCanvas::repaintArea(geometry());
    QPixmap *device = backBuffer();
    if (!device || !m_refDrawer || !m_refDrawer->owner())
        return;
    QPainter painter(device);
    painter.setFont(manager::FontManager::instance().font(fontId()));
    painter.setClipRect(geometry());
    const Area a = area();
    const double bottom = a.top + a.height;
    const QRect ref = m_refDrawer->owner()->getPlotRect();
    const int y = cursorPos.y();
    ChipBucket chosen;
    // The search for the nearest level starts from this limit, so levels 1000 or more pixels away
    // are not taken.
    int best = 1000;
    for (const ChipBucket &bucket : m_current) {
        if (std::fabs(bucket.price) < 1e-6)
            continue;
        const double row = m_refDrawer->valueToPixel(bucket.price, ref);
        if (!(a.top < row && row < bottom))
            continue;
        const double distance = std::fabs(row - y);
        if (distance < best) {
            chosen = bucket;
            best = truncated(distance);
        }
    }
    // No level was in view, so chosen is still the empty bucket and there are no shares to show.
    if (std::fabs(chosen.price) <= 0.001)
        return;
    int x = 0;
    // Near the bottom the read-out goes to the right, as the profit label occupies the lower left.
    // With a.top = 2 and bottom = 402, a pointer at 200 reads out left, at 300 right.
    if (a.top < y && y < bottom - kLowRegion)
        x = truncated(a.left + 4);
    else if (bottom - kLowRegion < y && y < bottom)
        x = truncated(a.left + a.width - 25);
    painter.setPen(schemeColour(1));
    const int top = truncated(y - 2.0);
    // The loss share has its baseline 2 pixels above the pointer's row, the profit share 12 below
    // it, so the dashed line runs between them.
    painter.drawText(QPoint(x, top), utils::withoutNegativeZero(QString::asprintf("%.2f", 100 - chosen.cumulative * 100)));
    painter.drawText(QPoint(x, top + 14), utils::withoutNegativeZero(QString::asprintf("%.2f", chosen.cumulative * 100)));
    painter.setPen(QPen(Qt::darkCyan, 1, Qt::DashLine));
    painter.drawLine(truncated(a.left), y, truncated(a.left + a.width), y);
}

bool CostCanvas::mouseMove(Qt::MouseButtons buttons, const QPoint &pos)
{
    const bool result = Canvas::mouseMove(buttons, pos);
    if (m_refDrawer) {
        // The chart sits beside the price pane, so the pointer's x lies right
        // of the pane's plot and would always name its last shown day: its
        // place across this plot is taken as that place across the pane's.
        const QRect plot = getPlotRect();
        const QRect ref = m_refDrawer->owner()->getPlotRect();
        double x = pos.x();
        if (plot.width() > 1 && ref.width() > 1)
            x = ref.left() + double(pos.x() - plot.left()) * (ref.width() - 1) / (plot.width() - 1);
        // Adding 0.5 before truncating picks the nearest bar: 41.7 becomes 42.
        const int bar = truncated(m_refDrawer->pixelToIndexAt(x) + 0.5);
        slotDateChange(manager::TimeAxisManager::getInstance().segmentLastDay(pageId(), bar));
    }
    // Runs without a reference drawer too; it then only repaints the area, which the flush below
    // passes on.
    drawOverlay(pos);
    flushArea(geometry(), 1);
    return result;
}

} // namespace components
} // namespace canvas
