/*
 * Keeps a scroll position in content pixels and paints a thumb in proportion to it. The owner sets
 * the scrolled area first and then the maximum, because the last reachable value is the maximum
 * less the visible length. A wheel turn over a vertical bar or its area moves the value and emits
 * sigScrollPos, while setValue moves it silently.
 */
#include "canvas/panel/ScrollBarCanvasStandIn.h"

#include <algorithm>

#include <QPainter>

#include "canvas/skin/DrawingUtils.h"
#include "canvas/skin/ImageManager.h"

namespace canvas {
namespace panel {
namespace standin {

namespace {

constexpr int kTrackImage = 227;
constexpr int kThumbImage = 223;
constexpr int kRotated = 20000;

} // namespace

ScrollBarCanvas::ScrollBarCanvas(int orientation)
    : m_orientation(orientation)
{
    setBackgroundImage(kTrackImage + (orientation == 0 ? kRotated : 0), QRect(5, 5, 1, 1));
}

void ScrollBarCanvas::setMaximum(int maximum)
{
    m_maximum = maximum;
    // Pulls the position back when the content shrinks: with 100 pixels visible, going from 400 to
    // 250 turns a value of 300 into 150.
    m_value = std::min(m_value, lastValue());
}

int ScrollBarCanvas::visibleLength() const
{
    return m_orientation == 1 ? m_scrollArea.height() : m_scrollArea.width();
}

int ScrollBarCanvas::lastValue() const
{
    return std::max(0, m_maximum - visibleLength());
}

int ScrollBarCanvas::value() const
{
    // Clamped again on reading, since setScrollArea may have changed the visible length without
    // touching m_value.
    return m_maximum <= 0 ? 0 : std::min(m_value, lastValue());
}

void ScrollBarCanvas::setValue(int value)
{
    m_value = std::max(0, std::min(value, lastValue()));
}

bool ScrollBarCanvas::wheel(Qt::MouseButtons, short delta, const QPoint &pos)
{
    if (m_orientation != 1 || delta == 0 || !(geometry().contains(pos) || m_scrollArea.contains(pos)))
        return false;
    const int old = value();
    setValue(old + (delta > 0 ? -m_lineStep : m_lineStep));
    // At either end nothing moves, so the wheel event is reported as not used.
    if (value() == old)
        return false;
    emit sigScrollPos(m_orientation, value());
    repaint();
    return true;
}

void ScrollBarCanvas::drawContent()
{
    QPixmap *device = paintDevice();
    const QRect bar = geometry();
    if (!device || !bar.isValid() || m_maximum <= 0)
        return;
    const bool vertical = m_orientation == 1;
    const int track = vertical ? bar.height() : bar.width();
    const int visible = std::min(visibleLength(), m_maximum);
    // Track 200, visible 100 and maximum 400 give a thumb of 50; value 150 of a last value of 300
    // then puts it at offset 75. The minimum of 16 keeps the thumb visible for very long content.
    const int length = std::max(16, track * visible / m_maximum);
    const int last = lastValue();
    const int offset = last > 0 ? (track - length) * value() / last : 0;
    const QRect thumb = vertical ? QRect(bar.left() + 1, bar.top() + offset, bar.width() - 2, length)
                                 : QRect(bar.left() + offset, bar.top() + 1, length, bar.height() - 2);
    utils::paintNinePatchImage(
        device, manager::ImageManager::instance().image(kThumbImage + (vertical ? 0 : kRotated)), thumb,
        QRect(5, 5, 1, 1), true);
}

std::shared_ptr<ScrollBarCanvas> createScrollBarCanvas(int orientation)
{
    return std::make_shared<ScrollBarCanvas>(orientation);
}

} // namespace standin
} // namespace panel
} // namespace canvas
