/*
 * Paints one list row: the name, the description and a separator along the bottom. Both texts
 * start to the right of a square as wide as the row is high, and descriptionLeft derives the
 * second column from the row's rectangle alone, so callers can find it without an instance.
 */
#include "canvas/panel/SimpleIndicators.h"

#include <QPainter>

#include "canvas/skin/ColorManager.h"
#include "canvas/skin/FontManager.h"
#include "canvas/skin/DrawingUtils.h"
#include "canvas/skin/ImageManager.h"

namespace canvas {
namespace indicators {

namespace {

constexpr int kTextFlags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
constexpr int kNameFont = 24;
constexpr int kDescriptionFont = 25;
constexpr int kTextColor = 19;
constexpr int kSeparatorImage = 205;

} // namespace

SimpleIndicators::SimpleIndicators(const QString &name, const QString &description)
    : m_name(name)
    , m_description(description)
{
}

int SimpleIndicators::descriptionLeft(const QRect &row)
{
    // A row at 0, 400 wide and 32 high, gives 32 + 180 = 212; fractions are cut off.
    return static_cast<int>((row.left() + row.height()) + 0.45 * row.width());
}

void SimpleIndicators::drawContent()
{
    QPixmap *device = paintDevice();
    const QRect r = geometry();
    if (!device || !r.isValid())
        return;
    QPainter painter(device);
    const manager::FontManager &fonts = manager::FontManager::instance();
    painter.setPen(manager::ColorManager::instance().color(kTextColor));
    painter.setFont(fonts.font(kNameFont));
    painter.drawText(QRect(r.left() + r.height(), r.top(), r.width() - r.height(), r.height()), kTextFlags,
                     m_name);
    const int left = descriptionLeft(r);
    painter.setFont(fonts.font(kDescriptionFont));
    // right() is the last column inside the row, so the width needs the + 1: 399 - 212 + 1 = 188.
    painter.drawText(QRect(left, r.top(), r.right() - left + 1, r.height()), kTextFlags, m_description);
    const QPixmap *separator
        = manager::ImageManager::instance().pixmap(kSeparatorImage, painter.device()->devicePixelRatioF());
    // bottom() still lies inside the row, so the one-pixel line does not spill into the next one.
    if (separator && !separator->isNull())
        utils::drawPicture(painter, QRect(r.left(), r.bottom(), r.width() - 1, 1), *separator);
}

void SimpleIndicators::layout() { }

} // namespace indicators
} // namespace canvas
