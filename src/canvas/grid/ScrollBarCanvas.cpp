/*
 * Runs a scroll bar whose state is m_position, the thumb's offset along the track in fractional
 * pixels. Presses, drags, the wheel and keys change that offset, clamp it, then go through
 * notifyMoved(), which emits the matching content value and repaints. setValue() and stepLines()
 * move the thumb without the signal or a repaint. Conversions between content and track depend on
 * the current track and thumb lengths, so setGeometry() has to lay those out first.
 */
#include "canvas/grid/ScrollBarCanvas.h"

#include <cmath>

#include "canvas/button/Button.h"
#include "canvas/grid/ScrollMath.h"
#include "ui/manager/WindowUtils.h"

namespace canvas {
namespace grid {

ScrollBarCanvasPtr createScrollBarCanvas(int orientation)
{
    auto bar = std::make_shared<ScrollBarCanvas>();
    // Must come before layout(), which picks the images by orientation.
    bar->setOrientation(orientation);
    bar->setThickness(17);
    bar->layout();
    return bar;
}

ScrollBarCanvas::ScrollBarCanvas() = default;

ScrollBarCanvas::~ScrollBarCanvas() = default;

int ScrollBarCanvas::lengthOf(const QRect &rect) const
{
    const int length = m_orientation == 1 ? rect.height() : rect.width();
    // An empty rectangle counts as 100 long, so the length is never 0.
    return length == 0 ? 100 : length;
}

int ScrollBarCanvas::trackLength() const
{
    return m_orientation == 1 ? m_trackRect.height() : m_trackRect.width();
}

int ScrollBarCanvas::thumbLengthNow() const
{
    return m_orientation == 1 ? m_thumbRect.height() : m_thumbRect.width();
}

// The order of adding fixes the child indexes used elsewhere: 0 first arrow, 1 thumb, 2 second
// arrow. A horizontal bar takes the same numbers 20000 higher, such as 20206 for 206.
void ScrollBarCanvas::layout()
{
    const int add = m_orientation == 1 ? 0 : 20000;
    addChild(button::createButton(206 + add));
    addChild(button::createToggleButton(223 + add, 226 + add, 223 + add, 224 + add, 224 + add, 224 + add));
    addChild(button::createButton(207 + add));
    setBackgroundImage(227 + add, QRect(5, 5, 1, 1));
}

void ScrollBarCanvas::setGeometry(const QRect &rect)
{
    SimpleCanvas::setGeometry(rect);
    if (rect.isEmpty())
        return;
    m_barRect = rect;
    const bool vertical = m_orientation == 1;
    m_firstArrow = QRect(rect.topLeft(), QSize(m_thickness, m_thickness))
                       .translated(vertical ? 0 : 1, vertical ? 1 : 0);
    m_secondArrow = QRect(QPoint(0, 0), QSize(m_thickness, m_thickness));
    m_secondArrow.moveBottomRight(rect.bottomRight());
    if (vertical) {
        // setLeft() trims one pixel off the width, while moveLeft() below only shifts. For a bar
        // from x 100 to 116 and a thickness of 17, both arrows become 16 wide and lie at 101 to
        // 116.
        m_firstArrow.setLeft(m_firstArrow.left() + 1);
        m_secondArrow.setLeft(m_secondArrow.left() + 1);
        m_firstArrow.moveLeft(rect.center().x() - m_firstArrow.width() / 2 + 1);
        m_secondArrow.moveLeft(m_firstArrow.left());
        // The track fills the gap between the arrows. With a height of 200 from y 0 and a
        // thickness of 17, the arrows take 1 to 17 and 183 to 199, the track 18 to 182.
        m_trackRect = QRect(QPoint(m_firstArrow.left(), m_firstArrow.bottom() + 1),
                            QPoint(m_firstArrow.right(), m_secondArrow.top() - 1));
    } else {
        m_firstArrow.setTop(m_firstArrow.top() + 1);
        m_secondArrow.setTop(m_secondArrow.top() + 1);
        m_firstArrow.moveTop(rect.center().y() - m_firstArrow.height() / 2 + 1);
        m_secondArrow.moveTop(m_firstArrow.top());
        m_trackRect = QRect(QPoint(m_firstArrow.right() + 1, m_firstArrow.top()),
                            QPoint(m_secondArrow.left() - 1, m_firstArrow.bottom()));
    }
    // The first call sets the thumb's length, which clampPosition() needs for its limit; the
    // second places the thumb at the clamped position.
    updateThumb();
    clampPosition();
    updateThumb();
    const auto &parts = children();
    if (parts.size() >= 3) {
        parts[1]->setGeometry(m_thumbRect);
        parts[0]->setGeometry(m_firstArrow);
        parts[2]->setGeometry(m_secondArrow);
    }
}

void ScrollBarCanvas::updateThumb()
{
    if (geometry().isEmpty())
        return;
    const int length = thumbLength(trackLength(), visibleLength(), m_maximum);
    QRect thumb(0, 0, m_trackRect.width(), m_trackRect.height());
    if (m_orientation == 1)
        thumb.setHeight(length);
    else
        thumb.setWidth(length);
    thumb.moveTopLeft(m_trackRect.topLeft());
    // Only the drawn place is cut to whole pixels. m_position keeps its fraction, so steps smaller
    // than a pixel still add up.
    const int along = static_cast<int>(m_position);
    thumb.translate(m_orientation == 1 ? 0 : along, m_orientation == 1 ? along : 0);
    m_thumbRect = thumb;
    if (children().size() >= 2)
        children()[1]->setGeometry(m_thumbRect);
}

void ScrollBarCanvas::setMaximum(int maximum)
{
    if (maximum == m_maximum)
        return;
    m_maximum = maximum;
    updateThumb();
}

int ScrollBarCanvas::maxPosition() const
{
    return trackLength() - thumbLengthNow();
}

double ScrollBarCanvas::pixelsFor(double distance) const
{
    return scrollPixelsFor(distance, trackLength(), thumbLengthNow(), visibleLength(), m_maximum);
}

int ScrollBarCanvas::value() const
{
    return scrollValueAt(m_position, trackLength(), thumbLengthNow(), visibleLength(), m_maximum);
}

void ScrollBarCanvas::setValue(int value)
{
    m_position = scrollPositionFor(value, trackLength(), thumbLengthNow(), visibleLength(), m_maximum);
    clampPosition();
    updateThumb();
}

void ScrollBarCanvas::stepLines(int n)
{
    m_position += n * pixelsFor(m_lineStep);
    clampPosition();
    updateThumb();
}

void ScrollBarCanvas::clampPosition()
{
    // The upper limit goes first: a thumb of 40 on a track of 30 gives a limit of -10, which the
    // second test lifts to 0.
    if (m_position > maxPosition())
        m_position = maxPosition();
    if (m_position < 0)
        m_position = 0;
}

void ScrollBarCanvas::notifyMoved(bool relayout)
{
    if (relayout)
        updateThumb();
    emit sigScrollPos(m_orientation, value());
    repaint();
}

// The order matters, since the bar's rectangle also covers the arrows and the track. Bar is what
// remains, such as the pixel above a vertical bar's first arrow.
int ScrollBarCanvas::hitPart(const QPoint &point) const
{
    if (!geometry().contains(point))
        return Outside;
    if (m_firstArrow.contains(point))
        return FirstArrow;
    if (m_secondArrow.contains(point))
        return SecondArrow;
    if (m_trackRect.contains(point))
        return m_thumbRect.contains(point) ? Thumb : Track;
    if (m_barRect.contains(point))
        return Bar;
    return Outside;
}

// Returns false when clamping undoes the whole step, as at either end, so that callers skip the
// signal.
bool ScrollBarCanvas::changeBy(double delta)
{
    const double old = m_position;
    m_position += delta;
    clampPosition();
    return m_position != old;
}

bool ScrollBarCanvas::leftPress(Qt::MouseButtons buttons, const QPoint &pos)
{
    m_lastPoint = pos;
    const double old = m_position;
    m_pressedPart = hitPart(pos);
    const bool vertical = m_orientation == 1;
    switch (m_pressedPart) {
    case FirstArrow:
        m_position -= pixelsFor(m_lineStep);
        break;
    case SecondArrow:
        m_position += pixelsFor(m_lineStep);
        break;
    case Track: {
        const int centre = vertical ? m_thumbRect.center().y() : m_thumbRect.center().x();
        const int at = vertical ? pos.y() : pos.x();
        // Moves one visible length towards the side of the thumb that was pressed.
        m_position += (at < centre ? -1 : 1) * pixelsFor(visibleLength());
        break;
    }
    case Thumb: {
        // The hold area is the bar less 2 pixels on each side, shifted from the canvas's
        // coordinates to global ones.
        const QPoint offset = globalRect().topLeft() - geometry().topLeft();
        m_hold.begin(m_barRect.adjusted(2, 2, -2, -2).translated(offset));
        break;
    }
    default:
        break;
    }
    clampPosition();
    if (m_position != old) {
        // The thumb is drawn at whole pixels, so it is laid out again only when the whole part
        // changed; the signal goes out either way.
        notifyMoved(std::floor(m_position) != std::floor(old));
        return true;
    }
    // A press on the thumb moves nothing yet but is still taken, as it starts a drag.
    if (m_pressedPart == Thumb)
        return true;
    return SimpleCanvas::leftPress(buttons, pos);
}

bool ScrollBarCanvas::mouseMove(Qt::MouseButtons buttons, const QPoint &pos)
{
    // While the hold lasts, a drag goes on even with the pointer outside the bar and the scroll
    // area.
    if ((m_scrollArea.contains(pos) || geometry().contains(pos) || m_hold.isHeld())
        && (buttons & Qt::LeftButton) && m_pressedPart == Thumb) {
        const int delta = m_orientation == 1 ? pos.y() - m_lastPoint.y() : pos.x() - m_lastPoint.x();
        // Each step counts from the previous one: moves from 100 to 103 to 105 add 3, then 2.
        m_lastPoint = pos;
        if (changeBy(delta)) {
            notifyMoved(true);
            return true;
        }
    }
    return SimpleCanvas::mouseMove(buttons, pos);
}

bool ScrollBarCanvas::leftHold(Qt::MouseButtons buttons, const QPoint &pos)
{
    // The part is looked up afresh on each call, so paging stops once the thumb arrives under the
    // pointer.
    const int part = hitPart(pos);
    if (part == FirstArrow || part == SecondArrow || part == Track)
        return leftPress(buttons, pos);
    return false;
}

bool ScrollBarCanvas::leftRelease(Qt::MouseButtons buttons, const QPoint &pos)
{
    m_hold.end();
    // Forgetting the part keeps later moves from dragging the thumb.
    m_pressedPart = Outside;
    return SimpleCanvas::leftRelease(buttons, pos);
}

bool ScrollBarCanvas::wheel(Qt::MouseButtons buttons, short delta, const QPoint &pos)
{
    // A delta of 0 (sideways touchpad scrolling) has no direction.
    if (m_orientation == 1 && delta != 0 && (geometry().contains(pos) || m_scrollArea.contains(pos))) {
        // Only the sign counts, so one event moves one line step whatever its size; a positive
        // delta scrolls towards the start.
        const int direction = delta > 0 ? 1 : -1;
        if (changeBy(-pixelsFor(m_lineStep) * direction)) {
            notifyMoved(true);
            return true;
        }
        return false;
    }
    return SimpleCanvas::wheel(buttons, delta, pos);
}

bool ScrollBarCanvas::keyPress(int key, const QString &text, quint32 nativeScanCode, quint32 nativeModifiers,
                               const QPoint &cursorPos, bool autoRepeat)
{
    if (geometry().contains(cursorPos) || m_scrollArea.contains(cursorPos)) {
        bool matched = true;
        double target = m_position;
        if (m_orientation == 1) {
            switch (key) {
            case Qt::Key_Home:
                target = 0;
                break;
            case Qt::Key_End:
                target = maxPosition();
                break;
            case Qt::Key_Up:
                target -= pixelsFor(m_lineStep);
                break;
            case Qt::Key_Down:
                target += pixelsFor(m_lineStep);
                break;
            case Qt::Key_PageUp:
                target -= pixelsFor(visibleLength());
                break;
            case Qt::Key_PageDown:
                target += pixelsFor(visibleLength());
                break;
            default:
                matched = false;
            }
        } else {
            switch (key) {
            case Qt::Key_Left:
                target -= pixelsFor(m_lineStep);
                break;
            case Qt::Key_Right:
                target += pixelsFor(m_lineStep);
                break;
            default:
                matched = false;
            }
        }
        if (matched) {
            // The target may lie beyond the ends, as changeBy() clamps it. A matched key is taken
            // even if nothing moves.
            if (changeBy(target - m_position))
                notifyMoved(true);
            return true;
        }
    }
    return SimpleCanvas::keyPress(key, text, nativeScanCode, nativeModifiers, cursorPos, autoRepeat);
}

void ScrollBarCanvas::paint()
{
    if (!geometry().isValid())
        return;
    eraseBackground(m_barRect);
    const auto &parts = children();
    if (parts.size() >= 3) {
        // The thumb is painted before the arrows, so they cover it where they overlap.
        parts[1]->paint();
        parts[0]->paint();
        parts[2]->paint();
    }
}

void ScrollBarCanvas::setVisible(bool visible)
{
    SimpleCanvas::setVisible(visible);
    // Hiding the bar ends a drag under way, so it does not resume when the bar is shown again.
    if (!visible) {
        m_hold.end();
        m_pressedPart = Outside;
    }
}

} // namespace grid
} // namespace canvas
