/*
 * Paints the result columns of an index into a plot, in the style that createLinePainter() looks
 * up by number. The style functions share one signature and one path: take the view range from the
 * drawer's owner, find the visible points of each set, map bars and values to pixels through the
 * drawer, collect shapes in static buffers and draw them in batches. Sets are taken from the
 * highest map key to the lowest. Without a view range nothing is painted. As the buffers are
 * shared between the styles, two of these functions must not run at the same time.
 */
#include "canvas/index/LinePainter.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <QPainter>
#include <QPolygon>
#include <QRegion>

#include "canvas/Canvas.h"
#include "canvas/index/DrawSpace.h"
#include "canvas/index/IDrawer.h"
#include "canvas/index/IIndexPane.h"
#include "canvas/index/Index.h"
#include "canvas/index/IndexDataSet.h"
#include "canvas/manager/IndexTitleItem.h"
#include "canvas/manager/TimeAxisManager.h"
#include "canvas/skin/ColorManager.h"
#include "canvas/skin/DrawingUtils.h"
#include "kxlib/KxLogger.h"
#include "ui/manager/Formatting.h"

using client2::kxlib::KxLogger;

namespace canvas {
namespace index {

namespace {

using Sets = std::map<int, std::shared_ptr<IndexDataSet>>;

// Pixels far beyond any screen; coordinates are clamped to them before
// they become integers.
constexpr double kPixelLimit = 1e6;

// Reused between calls: painting runs in the GUI thread only.
std::vector<QPoint> &pointBuffer(int n)
{
    // The vectors keep their capacity between paints, but also whatever was left in them, so a
    // painter clears its buffer before filling it. Two buffers in use at once need different
    // numbers, and n must be 0 to 2.
    static std::vector<QPoint> buffers[3];
    return buffers[n];
}
std::vector<QLine> &lineBuffer(int n)
{
    static std::vector<QLine> buffers[3];
    return buffers[n];
}

// Truncates toward zero rather than rounding: 12.9 becomes 12. The clamp comes first because
// converting a double beyond the range of int is undefined. It does not catch NaN, which has to be
// ruled out before.
int pixel(double v)
{
    return static_cast<int>(std::clamp(v, -kPixelLimit, kPixelLimit));
}

QColor colourOf(int id)
{
    return manager::ColorManager::instance().color(id);
}

// colours[i], or the text colour when the list is too short.
int colourAt(const std::vector<int> &colours, std::size_t i)
{
    if (i < colours.size())
        return colours[i];
    // One warning for the whole run of the program, whichever list is short first; painting
    // repeats too often to log it each time.
    static bool logged = false;
    if (!logged) {
        logged = true;
        KxLogger::logStandardFile(client2::kxlib::LOG_WARN,
                                  "Chart painter: colour list of %d entries too short for its style",
                                  static_cast<int>(colours.size()));
    }
    return 1;
}

// Binds the drawer and the plot so that a bar number or a value becomes a pixel in one call. It
// holds a pointer and a reference, so it must not outlive the paint call that made it.
struct Mapper
{
    IDrawer *drawer;
    const QRect &plot;
    double x(int bar) const { return drawer->indexToPixel(bar, plot); }
    double y(double v) const { return drawer->valueToPixel(v, plot); }
};

// Half-open range of positions in a set's results; the default, 0 to 0, is the empty one.
struct Span
{
    int begin = 0;
    int end = 0; // one past the last point drawn
};

// The points of a set inside the visible bars [first, last] and up to
// maxIndex when cut; empty when the set lies outside.
Span visibleSpan(const IndexDataSet &set, int first, int last, int maxIndex, bool cut)
{
    Span span;
    const auto &r = set.results;
    if (r.empty() || set.timeToIndex(r.front().key) > last || set.timeToIndex(r.back().key) < first)
        return span;
    // Both ends are found by binary search, which needs results sorted so that their bar numbers
    // never decrease. With bars 10 to 50 visible and maxIndex 30, a cut span covers bars 10 to 30.
    const auto begin = std::partition_point(
        r.begin(), r.end(), [&](const IndexPoint &p) { return set.timeToIndex(p.key) < first; });
    span.begin = static_cast<int>(begin - r.begin());
    const int limit = cut ? std::min(last, maxIndex) : last;
    // Searching from begin onwards keeps the end from falling before it: with maxIndex left of the
    // view the span is simply empty.
    const auto end = std::partition_point(
        begin, r.end(), [&](const IndexPoint &p) { return set.timeToIndex(p.key) <= limit; });
    span.end = static_cast<int>(end - r.begin());
    return span;
}

// Visits the drawn points of every set, the oldest day first.
template<typename Visit>
void walk(const Sets &sets, const ViewRange &range, int maxIndex, bool cut, Visit visit)
{
    // visit gets the set, the point's position in its results and its bar number. Nothing signals
    // the change from one set to the next, so a polyline collected through here runs on across
    // days.
    for (auto it = sets.rbegin(); it != sets.rend(); ++it) {
        const IndexDataSet &set = *it->second;
        const Span span = visibleSpan(set, range.first, range.last, maxIndex, cut);
        for (int i = span.begin; i < span.end; ++i)
            visit(set, i, set.timeToIndex(set.results[i].key));
    }
}

// i is the position in the index's list of lines, not the result column. A list that is empty or
// too short hides nothing beyond its end.
bool lineShown(const Index *index, std::size_t i)
{
    const auto &show = index->desc().vindexshow;
    return show.empty() || i >= show.size() || show[i] != 0;
}

// A lone point draws nothing but is dropped all the same, so the next stretch of line starts
// empty.
void flushPolyline(QPainter *painter, std::vector<QPoint> &points)
{
    if (points.size() >= 2)
        painter->drawPolyline(points.data(), static_cast<int>(points.size()));
    points.clear();
}

// Leaves the painter with the new pen if there was something to draw. Width 0 is Qt's cosmetic
// pen, one pixel wide under any transform.
void flushLines(QPainter *painter, std::vector<QLine> &lines, const QColor &colour)
{
    if (!lines.empty()) {
        QPen pen(colour, 0);
        painter->setPen(pen);
        utils::drawStraightLines(*painter, lines.data(), static_cast<int>(lines.size()));
    }
    lines.clear();
}

// Null tells the painters that there is nothing to draw against, and they return at once.
ViewRangePtr rangeOf(IDrawer *drawer)
{
    return drawer && drawer->owner() ? drawer->owner()->getViewRange() : nullptr;
}

// Draws one line per column. colourBase and showBase shift the position looked up in the colour
// and show lists, for a caller that passes only the tail of its columns: paintHistogram() hands
// over the columns from the second on with bases 2 and 1, so the first of them takes colours[2]
// and show entry 1.
void polylines(QPainter *painter, QRect *plot, IDrawer *drawer, const Sets &sets,
               const std::vector<int> &colours, Index *index, const std::vector<int> &lines, int maxIndex,
               int width, std::size_t colourBase, std::size_t showBase = 0)
{
    const ViewRangePtr range = rangeOf(drawer);
    if (!range)
        return;
    const Mapper map {drawer, *plot};
    auto &points = pointBuffer(0);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (!lineShown(index, i + showBase))
            continue;
        const int column = lines[i];
        painter->setPen(QPen(colourOf(colourAt(colours, colourBase + i)), width, Qt::SolidLine));
        points.clear();
        walk(sets, *range, maxIndex, true, [&](const IndexDataSet &set, int at, int bar) {
            const double raw = set.results[at].at(column);
            // A missing value must not reach transformValue(), and what comes back is tested again
            // before it is mapped.
            const double v = utils::isValidNumber(raw) ? index->transformValue(&raw) : raw;
            if (!utils::isValidNumber(v)) {
                // A missing point breaks the line.
                flushPolyline(painter, points);
                return;
            }
            points.emplace_back(pixel(map.x(bar)), pixel(map.y(v)));
        });
        flushPolyline(painter, points);
    }
}

void paintThin(QPainter *p, QRect *plot, IDrawer *d, const Sets &s, const std::vector<int> &c, Index *i,
               const std::vector<int> &l, int m)
{
    polylines(p, plot, d, s, c, i, l, m, 1, 0);
}

void paintThick(QPainter *p, QRect *plot, IDrawer *d, const Sets &s, const std::vector<int> &c, Index *i,
                const std::vector<int> &l, int m)
{
    polylines(p, plot, d, s, c, i, l, m, 2, 0);
}

int chartPage(IDrawer *drawer)
{
    return drawer ? drawer->chartKey() : 0;
}

// Fills the polygon from two pictures, one for the part above the reference row and one for the
// part below. Each picture is laid at the plot's corner and the clip alone gives it its shape, so
// it stays aligned with the pane however the curve runs. The reference row belongs to both parts,
// and the lower picture, drawn second, wins there.
void shade(QPainter *painter, const QRect &plot, const std::vector<QPoint> &points, int reference,
           IIndexPane *pane)
{
    if (!pane)
        return;
    painter->save();
    const QRegion region
        = QRegion(QPolygon(QVector<QPoint>(points.begin(), points.end())), Qt::OddEvenFill).intersected(plot);
    QRect above = plot;
    above.setBottom(reference);
    QRect below = plot;
    below.setTop(reference);
    if (above.isValid()) {
        painter->setClipRegion(region.intersected(above));
        painter->drawPixmap(plot.topLeft(), pane->fillPicture(true));
    }
    if (below.isValid()) {
        painter->setClipRegion(region.intersected(below));
        painter->drawPixmap(plot.topLeft(), pane->fillPicture(false));
    }
    painter->restore();
}

// Strokes only the curve of the closed shape built by paintShaded(): its first and last points lie
// on the reference line and would add vertical edges. Both must be present, or real points are
// lost.
void drawShapeLine(QPainter *painter, std::vector<QPoint> &points)
{
    if (!points.empty()) {
        points.pop_back();
        points.erase(points.begin());
    }
    flushPolyline(painter, points);
}

// For each column, builds a shape that starts on the reference line, follows the values and
// returns to it. Values at x 10, 11 and 12 with the reference at y 200 give (10,200), (10,150),
// (11,140), (12,160), (12,200). A missing value is stepped over, so the line bridges the gap,
// unlike in polylines().
void paintShaded(QPainter *painter, QRect *plot, IDrawer *drawer, const Sets &sets,
                 const std::vector<int> &colours, Index *, const std::vector<int> &lines, int maxIndex)
{
    const ViewRangePtr range = rangeOf(drawer);
    if (!range)
        return;
    const Mapper map {drawer, *plot};
    const int page = chartPage(drawer);
    // On these two pages all sets form one shape, closed after the last of them. Elsewhere each
    // set is closed and stroked by itself, and filled only if it is the single set and the page's
    // setting asks for it.
    const bool joined = page == 102 || page == 203;
    const bool fill
        = (manager::TimeAxisManager::getInstance().fillCandles(page) != 0 && sets.size() == 1) || joined;
    IIndexPane *pane = drawer->owner() ? dynamic_cast<IIndexPane *>(drawer->owner()) : nullptr;
    auto &points = pointBuffer(0);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const int column = lines[i];
        painter->setPen(QPen(colourOf(colourAt(colours, i)), 2, Qt::SolidLine));
        points.clear();
        int reference = plot->bottom();
        for (auto it = sets.rbegin(); it != sets.rend(); ++it) {
            const IndexDataSet &set = *it->second;
            // A set without a valid reference value is measured from zero. The clamp keeps the
            // baseline on the plot, so shade() splits at a row inside it; for a joined shape that
            // is the row of the last set walked.
            const double refY = utils::isValidNumber(set.refValue) ? map.y(set.refValue) : map.y(0);
            reference = std::clamp(pixel(refY), plot->top(), plot->bottom());
            const Span span = visibleSpan(set, range->first, range->last, maxIndex, false);
            for (int at = span.begin; at < span.end; ++at) {
                const int bar = set.timeToIndex(set.results[at].key);
                const double v = set.results[at].at(column);
                if (!utils::isValidNumber(v))
                    continue;
                const int x = pixel(map.x(bar));
                if (points.empty())
                    points.emplace_back(x, reference);
                points.emplace_back(x, pixel(map.y(v)));
            }
            if (joined)
                continue;
            if (points.empty())
                continue;
            points.emplace_back(points.back().x(), reference);
            if (points.size() < 2) {
                points.clear();
                continue;
            }
            // The fill goes first so that the line lies on top of it. shade() restores the
            // painter, so the pen chosen for this column is still in force.
            if (fill)
                shade(painter, *plot, points, reference, pane);
            drawShapeLine(painter, points);
        }
        if (joined && !points.empty()) {
            points.emplace_back(points.back().x(), reference);
            if (points.size() >= 2)
                shade(painter, *plot, points, reference, pane);
            drawShapeLine(painter, points);
        }
        points.clear();
    }
}

// With zero outside the visible values this is the nearer plot edge, so sticks start there instead
// of off the pane.
int zeroLine(const Mapper &map, const QRect &plot)
{
    return std::clamp(pixel(map.y(0)), plot.top(), plot.bottom());
}

// The column gives the stick's length and the column after it the direction: a value of 500 with
// direction -2 is a falling stick between zero and 500. A point that lacks either number has no
// stick. Rising and falling sticks have fixed colours; only flat ones take theirs from the list.
void paintDirectionSticks(QPainter *painter, QRect *plot, IDrawer *drawer, const Sets &sets,
                          const std::vector<int> &colours, Index *, const std::vector<int> &lines,
                          int maxIndex)
{
    const ViewRangePtr range = rangeOf(drawer);
    if (!range)
        return;
    const Mapper map {drawer, *plot};
    const int z = zeroLine(map, *plot);
    auto &rising = lineBuffer(0);
    auto &falling = lineBuffer(1);
    auto &flat = lineBuffer(2);
    for (int column : lines) {
        rising.clear();
        falling.clear();
        flat.clear();
        walk(sets, *range, maxIndex, true, [&](const IndexDataSet &set, int at, int bar) {
            const IndexPoint &point = set.results[at];
            const double v = point.at(column);
            const double d = point.at(column + 1);
            if (!utils::isValidNumber(v) || !utils::isValidNumber(d))
                return;
            const int x = pixel(map.x(bar));
            const QLine stick(x, pixel(map.y(v)), x, z);
            (d > 0 ? rising : d < 0 ? falling : flat).push_back(stick);
        });
        // Where sticks share a pixel column the later group covers the earlier one: rising over
        // falling, flat over both.
        flushLines(painter, falling, colourOf(5));
        flushLines(painter, rising, colourOf(4));
        flushLines(painter, flat, colourOf(colourAt(colours, 0)));
    }
}

// Sticks from the zero line, with colours[0] for values above zero and colours[1] for the rest,
// zero included. The positive ones are drawn last and so lie on top.
void signSticks(QPainter *painter, QRect *plot, IDrawer *drawer, const Sets &sets,
                const std::vector<int> &colours, const std::vector<int> &lines, int maxIndex)
{
    const ViewRangePtr range = rangeOf(drawer);
    if (!range)
        return;
    const Mapper map {drawer, *plot};
    const int z = zeroLine(map, *plot);
    auto &positive = lineBuffer(0);
    auto &other = lineBuffer(1);
    for (int column : lines) {
        positive.clear();
        other.clear();
        walk(sets, *range, maxIndex, true, [&](const IndexDataSet &set, int at, int bar) {
            const double v = set.results[at].at(column);
            if (!utils::isValidNumber(v))
                return;
            const int x = pixel(map.x(bar));
            (v > 0 ? positive : other).emplace_back(x, z, x, pixel(map.y(v)));
        });
        for (auto *list : {&other, &positive}) {
            const QColor colour = colourOf(colourAt(colours, list == &other ? 1 : 0));
            if (!list->empty()) {
                painter->setPen(QPen(colour));
                utils::drawStraightLines(*painter, list->data(), static_cast<int>(list->size()));
            }
            list->clear();
        }
    }
}

// Only drops the index argument, which the shared signature asks for and signSticks() has no use
// for.
void paintSignSticks(QPainter *painter, QRect *plot, IDrawer *drawer, const Sets &sets,
                     const std::vector<int> &colours, Index *, const std::vector<int> &lines, int maxIndex)
{
    signSticks(painter, plot, drawer, sets, colours, lines, maxIndex);
}

// The first column becomes sticks, which use up the first two colours; the remaining columns are
// drawn over them as thin lines.
void paintHistogram(QPainter *painter, QRect *plot, IDrawer *drawer, const Sets &sets,
                    const std::vector<int> &colours, Index *index, const std::vector<int> &lines,
                    int maxIndex)
{
    if (lines.empty()) {
        // Called for its one-time warning alone; the colour is not used.
        colourAt({}, 0);
        return;
    }
    signSticks(painter, plot, drawer, sets, colours, {lines.front()}, maxIndex);
    const std::vector<int> rest(lines.begin() + 1, lines.end());
    polylines(painter, plot, drawer, sets, colours, index, rest, maxIndex, 1, 2, 1);
}

// Strokes the same polyline twice, clipped first to the rows above zero and then to those below,
// so the colour changes exactly where the line crosses zero, even between two bars.
void paintZeroSplit(QPainter *painter, QRect *plot, IDrawer *drawer, const Sets &sets,
                    const std::vector<int> &colours, Index *, const std::vector<int> &lines, int maxIndex)
{
    const ViewRangePtr range = rangeOf(drawer);
    if (!range)
        return;
    const Mapper map {drawer, *plot};
    auto &points = pointBuffer(0);
    for (int column : lines) {
        points.clear();
        for (auto it = sets.rbegin(); it != sets.rend(); ++it) {
            const IndexDataSet &set = *it->second;
            // Not clamped, unlike zeroLine(): with zero off the plot one of the two rectangles
            // below comes out invalid and is skipped, which leaves the line in one colour.
            const int z = pixel(map.y(0));
            const Span span = visibleSpan(set, range->first, range->last, maxIndex, true);
            for (int at = span.begin; at < span.end; ++at) {
                const double v = set.results[at].at(column);
                if (!utils::isValidNumber(v))
                    continue;
                points.emplace_back(pixel(map.x(set.timeToIndex(set.results[at].key))), pixel(map.y(v)));
            }
            if (points.size() < 2)
                continue;
            painter->save();
            QRect above = *plot;
            above.setBottom(z);
            QRect below = *plot;
            below.setTop(z);
            if (above.isValid()) {
                painter->setClipRect(above);
                painter->setPen(QPen(colourOf(colourAt(colours, 2)), 2, Qt::SolidLine));
                painter->drawPolyline(points.data(), static_cast<int>(points.size()));
            }
            if (below.isValid()) {
                painter->setClipRect(below);
                painter->setPen(QPen(colourOf(colourAt(colours, 0)), 2, Qt::SolidLine));
                painter->drawPolyline(points.data(), static_cast<int>(points.size()));
            }
            painter->restore();
            // The points just drawn are dropped, so the next day starts a line of its own.
            points.clear();
        }
    }
}

// The highest or lowest mark of the candle style.
void paintMark(QPainter *painter, const QRect &plot, const Mapper &map, int bar, double v)
{
    const double x = map.x(bar);
    const double y = map.y(v);
    if (!std::isfinite(x) || !std::isfinite(y))
        return;
    QString text;
    utils::formatFixed(v, text, manager::IndexTitleItem::currentPrecision());
    painter->setPen(QPen(colourOf(1), 0, Qt::DashLine));
    const int width = utils::painterTextWidth(*painter, text);
    const int height = painter->fontMetrics().height();
    // Line and text run towards the middle of the plot, which keeps them inside it near an edge.
    // In a plot from 0 to 500 the gap is 40: for a bar at x 100 the line runs to 140 and the text
    // starts there; for a bar at 400 it runs back to 360 and the text ends there.
    const double gap = 0.08 * plot.width();
    const QPointF centre = QRectF(plot).center();
    QRectF box(0, 0, width, height);
    if (centre.y() > y)
        box.moveTop(y);
    else
        box.moveBottom(y);
    double end;
    if (centre.x() > x) {
        box.moveLeft(x + gap);
        end = box.left();
    } else {
        box.moveRight(x - gap);
        end = box.right();
    }
    painter->drawLine(QLineF(x, y, end, y));
    painter->drawText(box, Qt::AlignCenter, text);
}

void paintMarks(QPainter *painter, const QRect &plot, const Mapper &map, const IndexDataSet &set,
                Index *index, const ViewRange &range)
{
    const std::vector<int> lines = index->getShowLines();
    for (int which = 0; which < 2; ++which) {
        const Index::Position pos = which == 0 ? index->maxPos() : index->minPos();
        const int n = static_cast<int>(set.results.size());
        // An extreme belongs to one day, so the sets of other days pass it over.
        if (pos.first != set.dayNumber || pos.second < 0 || pos.second >= n)
            continue;
        // The position counts back from the last point: with 240 results, 0 is results[239] and
        // 239 is results[0].
        const IndexPoint &point = set.results[n - 1 - pos.second];
        const int bar = set.timeToIndex(point.key);
        if (bar < range.first || bar > range.last)
            continue;
        const double v = which == 0 ? point.maxOf(lines) : point.minOf(lines);
        if (utils::isValidNumber(v))
            paintMark(painter, plot, map, bar, v);
    }
}

// Candles (columns open, high, low, close) or volume bars (volume, open,
// close), at most one per pixel column.
void bars(QPainter *painter, QRect *plot, IDrawer *drawer, const Sets &sets, const std::vector<int> &colours,
          Index *index, bool candles)
{
    // Works in two stages: bodies are filled as the points are walked, while outlines and wicks
    // are gathered in three groups and drawn after the last set. The kind of bar fixes the result
    // columns, and the visible range is drawn without a cut at a maximum index.
    const ViewRangePtr range = rangeOf(drawer);
    if (!range)
        return;
    const Mapper map {drawer, *plot};
    const double w = drawer->barBodyWidth();
    const int page = chartPage(drawer);
    const bool solid = manager::TimeAxisManager::getInstance().solidUpCandles(page) != 0;
    const int tq = index->desc().tq;
    auto &falling = lineBuffer(0);
    auto &rising = lineBuffer(1);
    auto &marked = lineBuffer(2);
    falling.clear();
    rising.clear();
    marked.clear();
    const QColor fallColour = colourOf(colourAt(colours, 0));
    const QColor riseColour = colourOf(colourAt(colours, 2));
    const int openCol = candles ? 0 : 1;
    const int closeCol = candles ? 3 : 2;
    double lastX = -10000;
    double prev = 0;
    for (auto it = sets.rbegin(); it != sets.rend(); ++it) {
        const IndexDataSet &set = *it->second;
        const Span span = visibleSpan(set, range->first, range->last, Index::kNoMaxIndex, false);
        if (span.begin >= span.end)
            continue;
        const auto &r = set.results;
        // tq is a column whose change from one bar to the next turns a bar grey; a negative number
        // means there is none. The point just before the view seeds the comparison, so the first
        // visible bar can be marked too. For a set visible from its start, prev still holds what
        // the set before left.
        if (span.begin > 0 && span.begin < static_cast<int>(r.size()))
            prev = tq >= 0 ? r[span.begin - 1].at(tq) : 0;
        // With several days shown, a small grey square on the plot's top edge marks where a day
        // begins.
        if (candles && sets.size() > 1 && span.begin == 0) {
            const int x = pixel(map.x(set.timeToIndex(r.front().key)));
            painter->fillRect(QRect(x - 1, plot->top() - 1, 3, 3), Qt::gray);
        }
        for (int at = span.begin; at < span.end; ++at) {
            const IndexPoint &point = r[at];
            const double open = point.at(openCol);
            const double close = point.at(closeCol);
            const double top = point.at(candles ? 1 : 0);
            const double low = candles ? point.at(2) : 0;
            if (!utils::isValidNumber(open) || !utils::isValidNumber(close) || !utils::isValidNumber(top)
                || !utils::isValidNumber(low))
                continue;
            const double x = map.x(set.timeToIndex(point.key));
            // A bar within a pixel of the last one drawn is dropped before prev is updated, so a
            // change in the tq column that falls on a dropped bar still shows on the next one
            // drawn.
            if (std::fabs(x - lastX) <= 1)
                continue;
            lastX = x;
            const double yO = map.y(open);
            const double yC = map.y(close);
            double yR = yO;
            // A bar that closes where it opened takes its direction from the close before it: open
            // and close at 10.00 after a close of 10.05 count as falling. The first point of a set
            // has no such close to look at and counts as rising.
            if (pixel(yC) == pixel(yO) && at > 0 && std::fabs(open - close) <= 1e-6) {
                const double before = r[at - 1].at(closeCol);
                if (utils::isValidNumber(before))
                    yR = map.y(before);
            }
            const double cur = tq >= 0 ? point.at(tq) : 0;
            // The change has to exceed 0.1 %: from 1.000 to 1.002 marks the bar, from 1.000 to
            // 1.0005 does not. A zero or missing number on either side never marks it.
            const bool jumped = utils::isValidNumber(prev) && utils::isValidNumber(cur) && prev > 0 && cur > 0
                && std::fabs(prev - cur) > prev * 0.001;
            prev = cur;
            // Pixel rows grow downwards, so a close above the open has the smaller y.
            const bool up = yR >= yC;
            auto &group = jumped ? marked : (up ? rising : falling);
            const int left = pixel(x - w / 2);
            const int right = pixel(x + w / 2);
            const int cx = pixel(x);
            if (candles) {
                const int o = pixel(yO);
                const int c = pixel(yC);
                // Both edge rows are included: an open at row 120 and a close at 100 fill 21 rows,
                // the same as the outline spans. A rising body stays hollow unless the page asks
                // for solid ones.
                if (up && solid)
                    painter->fillRect(QRect(left, c, pixel(w + 1), o + 1 - c),
                                      jumped ? QColor(Qt::gray) : riseColour);
                else if (!up)
                    painter->fillRect(QRect(left, o, pixel(w + 1), c + 1 - o),
                                      jumped ? QColor(Qt::gray) : fallColour);
                group.emplace_back(left, o, right, o);
                group.emplace_back(left, c, right, c);
                group.emplace_back(left, o, left, c);
                group.emplace_back(right, o, right, c);
                const double yH = map.y(top);
                const double yL = map.y(low);
                const double bodyTop = std::min(yO, yC);
                const double bodyBottom = std::max(yO, yC);
                // Wicks start at the edge of the body instead of running through it, so a hollow
                // body stays empty.
                if (yH < bodyTop)
                    group.emplace_back(cx, pixel(bodyTop), cx, pixel(yH));
                if (yL > bodyBottom)
                    group.emplace_back(cx, pixel(bodyBottom), cx, pixel(yL));
            } else {
                const int z = pixel(map.y(0));
                const int v = pixel(map.y(top));
                if ((up && solid) || !up)
                    painter->fillRect(QRect(left, v, pixel(w + 1), z + 1 - v),
                                      jumped ? QColor(Qt::gray) : (up ? riseColour : fallColour));
                group.emplace_back(left, v, right, v);
                group.emplace_back(left, z, right, z);
                group.emplace_back(left, v, left, z);
                group.emplace_back(right, v, right, z);
            }
        }
        if (candles)
            paintMarks(painter, *plot, map, set, index, *range);
    }
    // Drawn after all the fills, so the body of a neighbouring bar cannot cover an outline; the
    // grey group comes last and lies on top.
    flushLines(painter, falling, fallColour);
    flushLines(painter, rising, riseColour);
    flushLines(painter, marked, QColor(Qt::gray));
}

// The columns and the maximum index of the shared signature go unused here, as bars() settles both
// itself.
void paintCandles(QPainter *p, QRect *plot, IDrawer *d, const Sets &s, const std::vector<int> &c, Index *i,
                  const std::vector<int> &, int)
{
    bars(p, plot, d, s, c, i, true);
}

void paintVolumes(QPainter *p, QRect *plot, IDrawer *d, const Sets &s, const std::vector<int> &c, Index *i,
                  const std::vector<int> &, int)
{
    bars(p, plot, d, s, c, i, false);
}

} // namespace

// A number not in the table falls back to the thin line, so the caller gets a painter for whatever
// style it asks. Styles 0 and 10 share one painter, as do 5 and 8. A new style needs a function of
// the shared signature and an entry in the table.
LinePainter createLinePainter(int style)
{
    static const std::vector<std::pair<int, LinePainter>> table = {
        {0, paintThin},       {1, paintThick},      {2, paintShaded},  {3, paintDirectionSticks},
        {4, paintHistogram},  {5, paintSignSticks}, {6, paintCandles}, {7, paintVolumes},
        {8, paintSignSticks}, {9, paintZeroSplit},  {10, paintThin},
    };
    for (const auto &entry : table)
        if (entry.first == style)
            return entry.second;
    return paintThin;
}

} // namespace index
} // namespace canvas
