/*
 * Draws a total as a pie of coloured slices with a caption, and lets the user point at and select
 * slices. setData stores the slices and the scale, and setValue sizes the pie from them within the
 * square that setGeometry computes. paint and sliceAt each walk the slices in order to work out
 * their angles, so a change to direction, starting angle or skipping in one has to be made in the
 * other. A selection comes from leftPress, which announces it, or from slotSelect, which doesn't,
 * and paint marks it with a rotated pointer.
 */
#include "canvas/components/CakeView.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <QCursor>
#include <QPainter>
#include <QWidget>

#include "canvas/manager/SectorManager.h"
#include "canvas/popview/TipView.h"
#include "canvas/skin/ColorManager.h"
#include "canvas/skin/DrawingUtils.h"
#include "canvas/skin/FontManager.h"
#include "canvas/skin/ImageManager.h"
#include "ui/manager/Formatting.h"
#include "ui/manager/Geometry.h"

namespace canvas {
namespace components {

namespace {

// Image drawn over the pie.
constexpr int kOverlayImage = 74;
// No selected slice to point at.
constexpr double kNoMarker = 100000;

// An angle in sixteenths of a degree that an int holds (not NaN, not
// infinite, not beyond int's range).
bool fitsAngle(double sixteenths)
{
    // Callers test with this before relying on an angle, since converting a double outside int's
    // range would be undefined.
    return sixteenths >= std::numeric_limits<int>::min() && sixteenths <= std::numeric_limits<int>::max();
}

// The square whose QRect::center is the centre, so that equal sides coincide.
QRect squareAround(const QPoint &centre, int side)
{
    // QRect::center halves the sum of the first and last pixel. For centre 200, side 101 covers
    // 150 to 250 and side 100 covers 151 to 250, and both give 200 back.
    return QRect(centre.x() - (side - 1) / 2, centre.y() - (side - 1) / 2, side, side);
}

} // namespace

CakeView::CakeView() = default;

CakeView::~CakeView() = default;

void CakeView::setCaption(const QString &text)
{
    m_caption = text + QStringLiteral(":");
}

void CakeView::setValue(double v)
{
    m_value = v;
    if (m_scale > 0) {
        const double half = m_squareRect.width() / 2.0;
        // The area, not the radius, follows the value. With a square 200 wide, a scale of 400 and
        // a value of 100, the radius is sqrt(100 * 100 * 100 / 400) = 50, a quarter of the full
        // area.
        double r = std::sqrt(half * half * std::fabs(m_value) / m_scale);
        // Negated so that a NaN radius also becomes 2.
        if (!(r >= 2))
            r = 2;
        // A total above the scale still keeps to its square.
        r = std::min(r, std::max(2.0, half));
        m_pieRect = squareAround(m_squareRect.center(), static_cast<int>(2 * r));
    } else {
        // Without a positive scale there is nothing to measure against, so the pie fills its
        // square.
        m_pieRect = m_squareRect;
    }
}

void CakeView::setData(const std::vector<PieSlice> &slices, double scale, double value)
{
    m_slices = slices;
    m_scale = scale;
    // Must come after the scale is stored, because the size of the pie is computed from it.
    setValue(value);
    setFlag(FlagDirty, true);
}

// Takes a selection from outside without emitting sigSelect. A key that no slice has simply leaves
// the pointer undrawn.
void CakeView::slotSelect(int key)
{
    if (key == m_selectedSlice)
        return;
    m_selectedSlice = key;
    update();
}

// Tests only the angle, not the distance from the centre, so callers check m_pieRect first.
int CakeView::sliceAt(const QPoint &point) const
{
    // As painted: a total or a slice that is no number is none.
    if (!(std::fabs(m_value) > 0) || !std::isfinite(m_value))
        return -1;
    const double sign = m_value < 0 ? -1 : 1;
    const QPoint centre = m_pieRect.center();
    const double a = utils::vectorAngle(point.x() - centre.x(), point.y() - centre.y());
    // Positive totals run up from -90 and negative ones down from 270. For a total of 200 with
    // slices 50 and 150, the first covers -90 to 0 and the second 0 to 270; for -200 the first
    // covers 270 to 180.
    double start = m_value < 0 ? 270 : -90;
    for (const PieSlice &slice : m_slices) {
        const double span = std::fabs(slice.value) * 360 / std::fabs(m_value) * sign;
        // A skipped slice doesn't move start, so the next one takes up its angle, as it does in
        // paint.
        if (!fitsAngle(span * 16) || !fitsAngle((start + span) * 16))
            continue;
        const double low = std::min(start, start + span);
        const double high = std::max(start, start + span);
        // Both ends count, so on a shared edge the earlier slice wins.
        if (a >= low && a <= high)
            return slice.key;
        start += span;
    }
    return -1;
}

const PieSlice &CakeView::findSlice(int key) const
{
    // Static so that the returned reference stays valid after the call. A reference to a real
    // slice lasts only until setData replaces the list.
    static const PieSlice none;
    for (const PieSlice &slice : m_slices) {
        if (slice.key == key)
            return slice;
    }
    return none;
}

// The key serves as an index into the sector's children.
std::string CakeView::childName(int key) const
{
    const std::shared_ptr<const manager::SectorNode> sector
        = manager::SectorManager::getInstance().sector(m_sectorCode);
    // The page keeps keys within the child list; one outside has no name.
    if (!sector || key < 0 || static_cast<std::size_t>(key) >= sector->children.size()
        || !sector->children[static_cast<std::size_t>(key)])
        return std::string();
    return sector->children[static_cast<std::size_t>(key)]->fullName();
}

void CakeView::setGeometry(const QRect &rect)
{
    PanelCanvas::setGeometry(rect);
    // Leaves 30 pixels of height for the caption and 5 spare. A 200 by 180 rectangle gives
    // min(200, 150) - 5 = 145, and the centre is moved down by 15 so that the room opens at the
    // top.
    const int side = std::min(rect.width(), rect.height() - 30) - 5;
    m_squareRect = squareAround(QPoint(rect.center().x(), rect.center().y() + 15), side);
    // The value is unchanged, but the pie's rectangle depends on the square and has to be derived
    // again.
    setValue(m_value);
    m_captionRect = rect;
    m_captionRect.setBottom(m_squareRect.top());
}

void CakeView::setVisible(bool visible)
{
    registerRedraw(visible);
    PanelCanvas::setVisible(visible);
}

bool CakeView::leftPress(Qt::MouseButtons buttons, const QPoint &pos)
{
    const bool result = PanelCanvas::leftPress(buttons, pos);
    if (m_pieRect.contains(pos)) {
        const int key = sliceAt(pos);
        if (key != -1) {
            // Stored before the signal goes out, so a receiver that passes the same key back to
            // slotSelect returns at its equality test.
            m_selectedSlice = key;
            emit sigSelect(key);
            update();
        }
    }
    return result;
}

bool CakeView::mouseHover(const QPoint &pos)
{
    const int key = m_pieRect.contains(pos) ? sliceAt(pos) : -1;
    const PieSlice &slice = findSlice(key);
    if (key != -1 && slice.key != -1) {
        if (popview::TipView *tip = showTip()) {
            QString text;
            utils::formatWithUnit(slice.value, text, 2);
            const QSize size = tip->setTip(QString::fromStdString(childName(key)), text);
            // Centres the tip under the cursor, 16 pixels below it, which is why its size must be
            // known first: a tip 120 wide starts 60 to the left.
            const QPoint at = QCursor::pos() + QPoint(static_cast<int>(-size.width() / 2), 16);
            tip->showAt(QRect(at, size));
            tip->showAndRaise();
        }
    } else {
        emit sigCloseTip();
    }
    return false;
}

// Appends the caption and total, followed by a space, when the given screen rectangle touches this
// view; otherwise the text is left as it was.
void CakeView::collectText(const QRect &globalRect, QString &text)
{
    QWidget *host = hostWidget();
    if (!host)
        return;
    const QRect local(host->mapFromGlobal(globalRect.topLeft()), globalRect.size());
    if (!local.intersects(geometry()))
        return;
    QString number;
    utils::formatWithUnit(m_value, number, 2);
    text += m_caption + number + QStringLiteral(" ");
}

void CakeView::paint()
{
    SimpleCanvas::paint();
    QPixmap *device = paintDevice();
    if (!device)
        return;
    QPainter painter(device);
    manager::ImageManager &images = manager::ImageManager::instance();
    const manager::ColorManager &colors = manager::ColorManager::instance();
    const qreal ratio = device->devicePixelRatioF();
    double marker = kNoMarker;
    double s = 1;
    if (QPixmap *background = images.pixmap(m_backgroundImage, ratio)) {
        const int backgroundHeight = images.size(m_backgroundImage).height();
        painter.save();
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        const double total = std::fabs(m_value);
        // A total that is no number shows as none, like a zero one.
        if (!(total >= 1e-6) || !std::isfinite(total)) {
            utils::drawPicture(painter, m_pieRect, *background);
        } else {
            const QPointF centre = QRectF(m_pieRect).center();
            if (m_value >= 0) {
                // Mirrored, so that the pie runs clockwise.
                painter.translate(centre);
                // drawPie runs counter-clockwise for positive spans. The flip is made about the
                // pie's centre so that the pie stays in place; negative totals keep the
                // counter-clockwise direction.
                painter.scale(-1, 1);
                painter.translate(-centre);
            }
            // Angles are in sixteenths of a degree, so 1440 is 90 degrees, the top of the pie.
            double start = 1440;
            // The margin is 20 pixels of the background image, scaled to the pie: at half the
            // image's height it is 10.
            const int inset
                = backgroundHeight > 0 ? static_cast<int>(20 * m_pieRect.height() / backgroundHeight) : 0;
            const QRect r = m_pieRect.adjusted(inset, inset, -inset, -inset);
            for (std::size_t n = 0; n < m_slices.size(); ++n) {
                // Seven colours repeat from id 40 to 46. Negative totals start three further on,
                // so their first slice gets 43 and their fifth wraps round to 40.
                const int colorId = static_cast<int>((m_value < 0 ? n + 3 : n) % 7) + 40;
                painter.setPen(colors.color(colorId));
                painter.setBrush(colors.color(colorId));
                const double span = std::fabs(m_slices[n].value) * 5760 / total;
                // A slice the peer gave no usable value is left out; the
                // others keep their places.
                if (!fitsAngle(span) || !fitsAngle(start + span))
                    continue;
                if (m_slices[n].key == m_selectedSlice) {
                    // The middle of the slice, in degrees from the top. A first slice of a quarter
                    // has span 1440, which gives 720 / 16 = 45; for a negative total it becomes
                    // -45, matching the opposite direction.
                    marker = (span / 2 + start - 1440) / 16;
                    if (m_value < 0)
                        marker = -marker;
                }
                const int drawn = static_cast<int>(span);
                // A sliver is still drawn, at one sixteenth of a degree. start advances by the
                // unrounded span, so truncation doesn't add up over many slices.
                painter.drawPie(r, static_cast<int>(start), drawn < 2 ? 1 : drawn);
                start += span;
            }
        }
        if (backgroundHeight > 0)
            s = m_pieRect.height() * 0.618 * 0.8 / backgroundHeight;
        // Ends the mirroring before the overlay is drawn, which would otherwise come out reversed.
        painter.restore();
        if (QPixmap *overlay = images.pixmap(kOverlayImage, ratio)) {
            painter.save();
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            utils::drawPicture(painter, m_pieRect, *overlay);
            painter.restore();
        }
    }
    // kNoMarker fails this test, so no pointer is drawn when the selected key matches no painted
    // slice or the total counts as none.
    if (marker < 10000) {
        if (QPixmap *pointer = images.pixmap(m_pointerImage, ratio)) {
            const QSize pointerSize = images.size(m_pointerImage);
            painter.save();
            painter.setRenderHints(QPainter::SmoothPixmapTransform | QPainter::HighQualityAntialiasing);
            const QPointF centre = QRectF(m_pieRect).center();
            // Rotates about the pie's centre: the pointer is placed as if for the top, and the
            // rotation carries it to the middle of the slice.
            painter.translate(centre);
            painter.rotate(marker);
            painter.translate(-centre);
            const QSize size(static_cast<int>(pointerSize.width() * s),
                             static_cast<int>(pointerSize.height() * s));
            const QRect target(static_cast<int>(centre.x() - size.width() / 2.0),
                               static_cast<int>(centre.y() - 246 * s), size.width(), size.height());
            utils::drawPicture(painter, target, *pointer);
            painter.restore();
        }
    }
    painter.setFont(manager::FontManager::instance().font(fontId()));
    QRect captionArea = m_captionRect;
    // The caption ends 2 pixels left of the view's centre and the number starts 2 pixels right of
    // it, so the pair meets at the middle whatever their lengths.
    captionArea.setRight(geometry().center().x() - 2);
    painter.setPen(colors.color(1));
    painter.drawText(captionArea, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, m_caption);
    QString number;
    utils::formatWithUnit(m_value, number, 2);
    QRect numberArea = m_captionRect;
    numberArea.setLeft(geometry().center().x() + 2);
    painter.setPen(utils::signColor(m_value));
    painter.drawText(numberArea, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, number);
}

} // namespace components
} // namespace canvas
