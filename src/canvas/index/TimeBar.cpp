/*
 * Draws date and time labels into a buffered strip and turns drags, clicks and keys into moves of
 * the bar window those labels describe. The window and its follow state live in the draw space
 * that owns the current drawer, not in the bar. Dragging, both buttons and the side and page keys
 * meet in scrollBy(), which bounds the window; the zoom keys change its width directly. Drags and
 * keys switch following off first, and resumeFollow() switches it on again once the window reaches
 * the end of the data. The date box goes over the painted strip and relies on the label boxes
 * noted by the last paint.
 */
#include "canvas/index/TimeBar.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <QPainter>
#include <QWidget>

#include "canvas/button/Button.h"
#include "canvas/index/DrawSpace.h"
#include "canvas/index/Drawer.h"
#include "canvas/manager/DataManager.h"
#include "canvas/manager/TimeAxisManager.h"
#include "canvas/skin/ColorManager.h"
#include "canvas/skin/DrawingUtils.h"
#include "canvas/skin/FontManager.h"
#include "ui/manager/Formatting.h"
#include "ui/manager/WindowUtils.h"

namespace canvas {
namespace index {

namespace {

// Far left of the strip, so the first label passes the test against the previous label's right
// edge.
constexpr int kNoLabelYet = -102400;
constexpr int kSingleLine = Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine;

QColor colour(int id)
{
    return manager::ColorManager::instance().color(id);
}

} // namespace

TimeBar::TimeBar()
{
    setFlag(FlagLayoutSpace, true);
}

TimeBar::~TimeBar() = default;

// Moves the change signal from the old drawer to the new one. For a drawer set while the bar is
// hidden, setVisible() makes the connection. The tick marks go because they were taken from the
// old drawer's grid lines.
void TimeBar::setDrawer(const DrawerPtr &drawer)
{
    if (m_drawer)
        disconnect(m_drawer.get(), &IDrawer::sigChange, this, &TimeBar::slotChange);
    m_drawer = drawer;
    if (m_drawer && isVisible())
        connect(m_drawer.get(), &IDrawer::sigChange, this, &TimeBar::slotChange, Qt::UniqueConnection);
    m_tickMarks.clear();
}

// On these pages scrollBy() and the arrow keys use a step of 1, and the zoom keys change the
// window by a quarter of its width.
bool TimeBar::isBarChartPage() const
{
    const int id = pageId();
    return id == 101 || id == 202 || id == 102 || id == 203;
}

QRect TimeBar::axisRect() const
{
    QRect axis = geometry();
    if (const DrawSpace *s = space()) {
        const QRect m = s->getMargins();
        axis.setLeft(axis.left() + m.left());
        axis.setRight(axis.right() - m.right());
    }
    return axis;
}

// Gives the bar a drawer and space of its own. This replaces any drawer already set, so a shared
// one has to be set after this call.
void TimeBar::layout()
{
    m_leftButton = button::createButton(192, 193, 192);
    m_leftButton->setId(0);
    m_rightButton = button::createButton(194, 195, 194);
    m_rightButton->setId(1);
    connect(m_leftButton.get(), &button::Button::sigClicked, this, &TimeBar::slotClicked);
    connect(m_rightButton.get(), &button::Button::sigClicked, this, &TimeBar::slotClicked);
    // A passive bar still owns both buttons, but as they are not added as children here,
    // paintContent() does not paint them.
    if (!testFlag(FlagPassive)) {
        addChild(m_leftButton);
        addChild(m_rightButton);
    }
    // The drawer gets a raw pointer to the space, so this member has to keep the space alive for
    // it.
    m_ownSpace = std::make_shared<DrawSpace>();
    auto drawer = std::make_shared<Drawer>(m_ownSpace.get());
    // The margins are read as the edges of a QRect: left() is 50 and right() is 50 + 1 - 1 = 50,
    // the two values axisRect() takes off.
    m_ownSpace->setMargins(QRect(50, 50, 1, 1));
    m_ownSpace->setRange(0, 50, 5, 500);
    setDrawer(drawer);
    setBorder(0, 1, 0, 1);
}

void TimeBar::setGeometry(const QRect &rect)
{
    // The marks are pixel positions within the old geometry.
    m_tickMarks.clear();
    BufferCanvas::setGeometry(rect);
    DrawSpace *s = space();
    if (s && testFlag(FlagLayoutSpace))
        s->layout(rect);
    if (testFlag(FlagPassive) || !m_leftButton || !s)
        return;
    // Centred only to find the top edge; the horizontal places are worked out below.
    QRect r(0, 0, 22, 15);
    r.moveCenter(rect.center());
    const QRect m = s->getMargins();
    // The buttons keep half the strip's height away from the axis. With a left edge of 0, a height
    // of 20 and a margin of 50, xl is 40 and the left button covers 18 to 39.
    const int xl = static_cast<int>((m.left() + rect.left()) - rect.height() * 0.5);
    const int xr = static_cast<int>(rect.height() * 0.5 + (rect.right() - m.right()));
    m_leftButton->setGeometry(QRect(xl - 22, r.top(), 22, 15));
    m_rightButton->setGeometry(QRect(xr, r.top(), 22, 15));
}

// Fills the list only when it is empty; setDrawer() and setGeometry() empty it. The points go in
// pairs, top end then lower end, and paintContent() draws one line per pair.
void TimeBar::buildTickMarks()
{
    const DrawSpace *s = space();
    if (!m_tickMarks.empty() || !s)
        return;
    for (double x : s->getGridLines()) {
        const int ix = static_cast<int>(x);
        m_tickMarks.emplace_back(ix, geometry().top());
        m_tickMarks.emplace_back(ix, geometry().top() + 5);
    }
}

// Chooses one of three labelings: day starts at their bars for minute bars, grid line times when
// there are fewer than two days, and equal day columns for an intraday window of several days. In
// each, a label is drawn only if it begins right of the last one drawn.
void TimeBar::paintContent()
{
    buildTickMarks();
    setFlag(FlagBufferStale, false);
    eraseBackground(geometry());
    // Emptied even if nothing is drawn below, so paintCursorDate() never works with boxes of an
    // earlier paint.
    m_labelBoxes.clear();
    QPixmap *device = paintDevice();
    DrawSpace *s = space();
    if (device && s && geometry().isValid()) {
        const QRect plot = s->getPlotRect();
        QRect axis = geometry();
        axis.setLeft(plot.left());
        axis.setRight(plot.right());
        const int top = geometry().top();
        const int bottom = geometry().bottom();
        const ViewRangePtr range = s->getViewRange();

        QPainter painter(device);
        painter.setFont(manager::FontManager::instance().font(fontId()));
        painter.setPen(colour(0));
        const int key = pageId();
        const std::vector<int> days = manager::DataManager::getInstance().dayList(key);
        if (range->isMinuteBarMode()) {
            if (!days.empty()) {
                const auto &axes = manager::TimeAxisManager::getInstance();
                int p = axes.barToDayIndex(key, range->first);
                // Keeps the index inside the list whatever position the lookup gives for a window
                // that starts outside the known days.
                p = std::clamp(p, 0, static_cast<int>(days.size()) - 1);
                int lastRight = kNoLabelYet;
                bool firstLabel = true;
                // Counts down because lower indexes lie further right on the axis; the loop can
                // therefore stop at the first day beyond the plot.
                for (int i = p; i >= 0; --i) {
                    const int day = days[static_cast<size_t>(i)];
                    int x = static_cast<int>(m_drawer->indexToPixelAt(axes.dayToBar(key, day)));
                    if (x > plot.right() && !firstLabel)
                        break;
                    // The first day may have begun left of the window, so its label is pinned to
                    // the axis edge instead of its own bar.
                    if (firstLabel)
                        x = axis.left();
                    firstLabel = false;
                    QString text;
                    utils::formatDateWithWeekday(day, text);
                    QRect box(x, top, m_widths.width(painter, text), bottom - top);
                    utils::moveRectInside(axis, box);
                    if (box.left() > lastRight) {
                        // Leaves a gap of one strip height: after a label ending at 120 in a strip
                        // 20 high, the next must begin beyond 140.
                        lastRight = box.right() + axis.height();
                        painter.drawText(box, kSingleLine, text);
                        m_labelBoxes.push_back(box);
                    }
                }
            }
        } else if (days.size() < 2) {
            for (size_t i = 0; i + 1 < m_tickMarks.size(); i += 2)
                utils::drawStraightLine(painter, QLine(m_tickMarks[i], m_tickMarks[i + 1]));
            painter.setPen(colour(range->isDayBarMode() ? 0 : 1));
            const std::vector<double> &grid = s->getGridLines();
            const int n = static_cast<int>(grid.size());
            std::vector<bool> shown(static_cast<size_t>(n), true);
            int lastRight = kNoLabelYet;
            for (int i = 0; i < n; ++i) {
                const double x = grid[static_cast<size_t>(i)];
                // Adding 0.5 before the cut rounds to the nearest bar, so 41.7 gives 42.
                const int index = static_cast<int>(m_drawer->pixelToIndexAt(x) + 0.5);
                const QString text = m_drawer->getTimeText(index);
                const int w = m_widths.width(painter, text);
                QRect box(static_cast<int>(x - w * 0.5), top, w, bottom - top);
                utils::moveRectInside(axis, box);
                if (box.left() > lastRight && shown[static_cast<size_t>(i)]) {
                    lastRight = box.right();
                    painter.drawText(box, kSingleLine, text);
                    m_labelBoxes.push_back(box);
                } else {
                    // A skipped label takes its mirror with it: the labels stay symmetric.
                    shown[static_cast<size_t>(i)] = false;
                    // With five grid lines, skipping number 1 also rules out number 3, counted
                    // from 0.
                    shown[static_cast<size_t>(n - 1 - i)] = false;
                }
            }
        } else if (range->isIntraday()) {
            const int n = static_cast<int>(days.size());
            std::vector<bool> shown(static_cast<size_t>(n), true);
            int lastRight = kNoLabelYet;
            for (int i = 0; i < n; ++i) {
                // The list is read from its end, which puts its last entry in the leftmost column.
                const int day = days[static_cast<size_t>(n - 1 - i)];
                // Multiplied as double before dividing, so rounding does not add up: 4 days on a
                // width of 400 start at 0, 100, 200 and 300 from the axis edge.
                const int x = static_cast<int>(axis.left() + static_cast<double>(axis.width()) * i / n);
                utils::drawStraightLine(painter, QLine(x, top, x, top + 3));
                QString text;
                utils::formatDateDots(day, text);
                const QRect box(x, top, m_widths.width(painter, text), bottom - top);
                if (box.left() > lastRight && shown[static_cast<size_t>(i)]) {
                    lastRight = box.right();
                    painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, text);
                    m_labelBoxes.push_back(box);
                } else {
                    shown[static_cast<size_t>(i)] = false;
                    shown[static_cast<size_t>(n - 1 - i)] = false;
                }
            }
        }
    }
    // The painter above is out of scope by now, which matters because a pixmap takes only one
    // active painter at a time.
    for (const CanvasPtr &child : children())
        child->paint();
    if (device)
        utils::paintBorderLines(device, geometry(), border());
}

// Shifts the window by delta bars and keeps its width: the last bar is bounded first and the first
// bar follows from the span. With 100 to 199 shown and data up to 210, a delta of 20 ends at 111
// to 210. If the data is shorter than the window, the first position can fall below zero.
void TimeBar::scrollBy(int delta)
{
    DrawSpace *s = space();
    if (delta == 0 || !s)
        return;
    const ViewRangePtr range = s->getViewRange();
    const int step = range->isDayBarMode() || isBarChartPage() ? 1 : range->zoomStep;
    int newFirst = range->first + delta;
    int newLast = range->last + delta;
    const int span = std::abs(newLast - newFirst);
    if (newLast < range->getLower() || newLast > range->getUpper()) {
        newLast = std::clamp(newLast, range->getLower(), range->getUpper());
        newFirst = newLast - span;
    }
    const int dataEnd = range->dataEnd;
    newLast = std::min(newLast, dataEnd);
    newLast = std::max(newLast, step);
    newFirst = newLast - span;
    // Raising the last bar to the step can push it past the data: a step of 5 with data up to 3
    // gives 5, and the window stays as it was.
    if (newLast > dataEnd || newLast < 0)
        return;
    // A nonzero result marks the range's owner dirty; otherwise the bar repaints itself.
    if (s->setRange(newFirst, newLast, step, dataEnd) != 0)
        range->notifyOwner();
    else
        repaint();
}

void TimeBar::scrollToStart()
{
    DrawSpace *s = space();
    if (!s)
        return;
    // Switched off before the move, as the window is leaving the end of the data on purpose.
    s->setFollow(false);
    scrollBy(s->getViewRange()->getLower() - s->getFirst());
}

void TimeBar::scrollToEnd()
{
    DrawSpace *s = space();
    if (!s)
        return;
    s->setFollow(true);
    scrollBy(s->getDataEnd() - s->getLast());
}

// Follows again only if the last bar shown has reached the data's end, so a window parked in older
// bars stays there.
void TimeBar::resumeFollow()
{
    DrawSpace *s = space();
    if (s && s->getLast() >= s->getDataEnd() && !s->isFollowing()) {
        s->setFollow(true);
        update();
    }
}

void TimeBar::slotClicked(int id)
{
    if (id == 0)
        scrollToStart();
    else
        scrollToEnd();
    // scrollBy() may return without painting, for instance when the window already stands at that
    // end.
    repaint();
}

void TimeBar::slotChange()
{
    setFlag(FlagDirty, true);
}

void TimeBar::setVisible(bool visible)
{
    if (!visible)
        releaseCursor();
    BufferCanvas::setVisible(visible);
    registerRedraw(visible);
    if (m_drawer) {
        // Disconnecting first keeps it to one connection however often the bar is shown.
        disconnect(m_drawer.get(), &IDrawer::sigChange, this, &TimeBar::slotChange);
        connect(m_drawer.get(), &IDrawer::sigChange, this, &TimeBar::slotChange);
    }
}

// Starts a drag only on the axis part; a press beside it, where the buttons stand, goes to the
// base class.
bool TimeBar::leftPress(Qt::MouseButtons buttons, const QPoint &pos)
{
    if (!geometry().contains(pos))
        return false;
    const QRect axis = axisRect();
    if (!axis.contains(pos) || testFlag(FlagPassive) || !space())
        return Canvas::leftPress(buttons, pos);
    space()->setFollow(false);
    if (QWidget *host = hostWidget()) {
        host->setCursor(Qt::SplitHCursor);
        // The pointer is held within the axis, less 2 pixels at top and bottom, in global
        // coordinates.
        const QRect clip = axis.adjusted(0, 2, 0, -2);
        m_cursorHold.begin(QRect(host->mapToGlobal(clip.topLeft()), clip.size()));
    }
    m_dragX = pos.x();
    return true;
}

bool TimeBar::mouseMove(Qt::MouseButtons buttons, const QPoint &pos)
{
    const bool result = Canvas::mouseMove(buttons, pos);
    const QRect axis = axisRect();
    if (isVisible() && geometry().contains(pos) && !testFlag(FlagPassive) && axis.contains(pos)
        && (buttons & Qt::LeftButton) && m_drawer) {
        // Both positions are turned into whole bars in the current window. Dragging right makes b
        // larger than a, so the difference is negative and earlier bars come into view.
        const int a = static_cast<int>(m_drawer->pixelToIndex(m_dragX, axis));
        const int b = static_cast<int>(m_drawer->pixelToIndex(pos.x(), axis));
        const int diff = a - b;
        // The start position moves only after a whole bar was crossed; otherwise slow drags made
        // of tiny moves would never add up to a scroll.
        if (diff != 0) {
            scrollBy(diff);
            m_dragX = pos.x();
            resumeFollow();
        }
        paintCursorDate(pos);
        return false;
    }
    if (!result)
        paintCursorDate(pos);
    return result;
}

bool TimeBar::leftRelease(Qt::MouseButtons buttons, const QPoint &pos)
{
    // The confinement ends at the release wherever it happens.
    releaseCursor();
    if (geometry().contains(pos))
        resumeFollow();
    return Canvas::leftRelease(buttons, pos);
}

bool TimeBar::leave()
{
    releaseCursor();
    const bool result = Canvas::leave();
    update();
    return result;
}

bool TimeBar::focusOut()
{
    releaseCursor();
    return Canvas::focusOut();
}

// Called on hiding, button release, leaving and loss of focus, so the pointer does not stay
// confined after a drag is cut short.
void TimeBar::releaseCursor()
{
    m_cursorHold.end();
}

// Turns the key into a signed factor, then scrolls or zooms by it. A factor of 0, from another key
// or a pointer outside the draw space, leaves the window and its follow state alone.
bool TimeBar::keyPress(int key, const QString &, quint32, quint32, const QPoint &cursorPos, bool autoRepeat)
{
    DrawSpace *s = space();
    if (testFlag(FlagPassive) || !s)
        return false;
    int dir = 0;
    if (s->hitTest(cursorPos)) {
        switch (key) {
        case Qt::Key_Left:
        case Qt::Key_Right:
            dir = key == Qt::Key_Left ? -1 : 1;
            if (autoRepeat)
                dir *= 2;
            break;
        case Qt::Key_Up:
        case Qt::Key_Down:
            if (testFlag(FlagNoZoomKeys))
                return false;
            dir = key == Qt::Key_Up ? -1 : 1;
            // Counts only for zoomToCount(). With a zoom step of 1 and a width of 400, one Up asks
            // for 395 and a held Up for 400 - 125 = 275.
            if (autoRepeat)
                dir *= 25;
            break;
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            if (testFlag(FlagNoPageKeys))
                return false;
            dir = key == Qt::Key_PageUp ? -1 : 1;
            break;
        default:
            break;
        }
    }
    if (dir == 0)
        return false;

    s->setFollow(false);
    const ViewRangePtr range = s->getViewRange();
    int step = range->zoomStep * 5;
    if (utils::currentKeyboardModifiers() == Qt::ShiftModifier)
        step *= 2;
    // Comes after the Shift test and overrides it, so Shift has no effect here.
    if (range->isDayBarMode() || isBarChartPage())
        step = 1;

    if (key == Qt::Key_Left || key == Qt::Key_Right) {
        scrollBy(dir * step);
    } else if (key == Qt::Key_Up || key == Qt::Key_Down) {
        // Kept because the zoom calls change the shared range in place; the comparison below tells
        // whether the owner has to be notified.
        const int before = range->last - range->first;
        if (isBarChartPage()) {
            const int sign = key == Qt::Key_Up ? -1 : 1;
            // From a width of 100, Up gives 75 and Down 125, held or not.
            s->setVisibleCount(static_cast<int>(before + sign * before / 4.0));
        } else {
            s->zoomToCount(before + step * dir);
        }
        if (range->last - range->first != before)
            range->notifyOwner();
    } else {
        // Last minus first is one less than the bars shown, so a page keeps one bar in common: 100
        // to 199 becomes 1 to 100.
        scrollBy((range->last - range->first) * dir);
    }
    resumeFollow();
    return true;
}

// Shows the date box only while the pointer is over the parent but not over the bar itself, and
// within the axis sideways. The strip is repainted before that test, so it is refreshed even when
// no box follows.
void TimeBar::paintCursorDate(const QPoint &point)
{
    DrawSpace *s = space();
    if (!s || !m_drawer || !s->getViewRange()->crossHair)
        return;
    const CanvasPtr parent = parentCanvas();
    if (!hoverTest(point) && !(parent && parent->hoverTest(point)))
        return;
    // Leaves the lowest pixel row, where the border runs, out of the repaint.
    QRect a = axisRect();
    a.setBottom(a.bottom() - 1);
    repaintArea(a);
    const QRect parentRect = parent ? parent->geometry() : QRect();
    if (parentRect.contains(point) && a.left() <= point.x() && point.x() <= a.right()
        && point.y() <= parentRect.bottom() - 19 && !geometry().contains(point)
        && m_drawer->pixelToIndex(point.x(), a) >= 0) {
        // A sample text gives the box one width, so it does not jump in size as the date changes.
        const int w = utils::textWidth(fontId(), QStringLiteral("2012.11.21(五) "));
        QRect box(static_cast<int>(point.x() - w * 0.5), geometry().top(), w, geometry().height() - 1);
        // A box centred on the pointer that would stick out is set against the axis edge instead.
        if (point.x() + w * 0.5 > a.right()) {
            box.setLeft(a.right() - w - 1);
            box.setRight(a.right() - 1);
        } else if (point.x() - w * 0.5 < a.left()) {
            box.setLeft(a.left());
            box.setRight(a.left() + w);
        }
        const int index = static_cast<int>(m_drawer->pixelToIndex(point.x(), a) + 0.5);
        const QString text = m_drawer->getTimeText(index);
        if (QPixmap *buffer = backBuffer()) {
            QPainter painter(buffer);
            // A time label that the cursor's box would cover in part goes
            // whole: no piece of it shows beside the box or through it.
            // (Its text only: the lines along the bar's edges stay.)
            for (const QRect &label : m_labelBoxes) {
                if (label.intersects(box))
                    drawBackground(painter, label.adjusted(0, 1, 0, -1));
            }
            painter.setFont(manager::FontManager::instance().font(fontId()));
            utils::drawLabelBox(painter, box, text);
        }
    }
    flushArea(a, 2);
}

// Refreshes the whole strip first, because paintCursorDate() can return before repainting
// anything.
void TimeBar::drawOverlay(const QPoint &cursorPos)
{
    repaintArea(geometry());
    paintCursorDate(cursorPos);
}

} // namespace index
} // namespace canvas
