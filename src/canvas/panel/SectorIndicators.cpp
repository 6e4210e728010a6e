/*
 * Paints one row from back to front: the hover background, an icon box with its icon, the text and
 * a sub-menu marker at the right. mouseHover keeps the hover flag that paintRow reads and asks for
 * an update when it changes. drawContent only supplies the spacing, so a derived row can reuse
 * paintRow with other distances.
 */
#include "canvas/panel/SectorIndicators.h"

#include <QPainter>

#include "canvas/skin/ColorManager.h"
#include "canvas/skin/DrawingUtils.h"
#include "canvas/skin/FontManager.h"
#include "canvas/skin/ImageManager.h"

namespace canvas {
namespace indicators {

namespace {

constexpr int kTextFlags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
constexpr int kTextColor = 1;
constexpr int kHoverImage = 179;
constexpr int kSubMenuImage = 195;
constexpr int kSubMenuRight = 5;

const QPixmap *skinPixmap(int id, qreal ratio)
{
    // A negative id, an unknown picture and an empty one all come back as null, so callers have a
    // single test to make.
    const QPixmap *pixmap = id >= 0 ? manager::ImageManager::instance().pixmap(id, ratio) : nullptr;
    return pixmap && !pixmap->isNull() ? pixmap : nullptr;
}

} // namespace

SectorIndicators::SectorIndicators(const QString &text, bool hasSubMenu)
    : m_text(text)
    , m_hasSubMenu(hasSubMenu)
{
}

void SectorIndicators::setIcons(int iconImage, int iconBoxImage)
{
    m_iconImage = iconImage;
    m_iconBoxImage = iconBoxImage;
}

int SectorIndicators::textLeft(const QRect &row, int iconBoxWidth, const Spacing &spacing)
{
    // A negative width means no box, and the text then starts at the row's edge without any
    // spacing. With left 10, boxLeft 5, a box of 20 and no gap it starts at 35.
    if (iconBoxWidth < 0)
        return row.left();
    return row.left() + spacing.boxLeft + iconBoxWidth + spacing.textGap;
}

bool SectorIndicators::mouseHover(const QPoint &pos)
{
    const bool hovered = geometry().contains(pos);
    // Mouse moves within the row leave the flag alone and cause no repaint.
    if (hovered != m_hovered) {
        m_hovered = hovered;
        update();
    }
    return BaseIndicators::mouseHover(pos);
}

void SectorIndicators::drawContent()
{
    paintRow({5, 0, 25});
}

void SectorIndicators::paintRow(const Spacing &spacing)
{
    QPixmap *device = paintDevice();
    const QRect r = geometry();
    if (!device || !r.isValid())
        return;
    manager::ImageManager &images = manager::ImageManager::instance();
    const qreal ratio = device->devicePixelRatioF();
    if (m_hovered)
        utils::paintNinePatchImage(device, images.image(kHoverImage, ratio), r, QRect(0, 0, 1, 1), true);
    QPainter painter(device);
    int boxWidth = -1;
    // The icon is drawn inside the box, so without a box picture it is left out and boxWidth stays
    // -1 for textLeft.
    if (const QPixmap *box = m_iconBoxImage >= 0 ? skinPixmap(m_iconBoxImage, ratio) : nullptr) {
        const QSize boxSize = images.size(m_iconBoxImage);
        boxWidth = boxSize.width();
        const QRect boxRect(r.left() + spacing.boxLeft, r.top() + (r.height() - boxSize.height()) / 2,
                            boxSize.width(), boxSize.height());
        painter.drawPixmap(boxRect.topLeft(), *box);
        if (const QPixmap *icon = skinPixmap(m_iconImage, ratio))
            utils::drawPicture(painter, boxRect, *icon);
    }
    const int left = textLeft(r, boxWidth, spacing);
    painter.setFont(manager::FontManager::instance().font(spacing.fontId >= 0 ? spacing.fontId : fontId()));
    painter.setPen(manager::ColorManager::instance().color(kTextColor));
    // QRect::right() is the last pixel inside the row, hence the + 1: a row from 10 to 109 with
    // text at 35 leaves 75 pixels.
    painter.drawText(QRect(left, r.top(), r.right() - left + 1, r.height()), kTextFlags, m_text);
    if (!m_hasSubMenu)
        return;
    if (const QPixmap *marker = skinPixmap(kSubMenuImage, ratio)) {
        const QSize markerSize = images.size(kSubMenuImage);
        // Leaves 5 free pixels at the right: a marker 8 wide in a row ending at 109 covers 97 to
        // 104.
        painter.drawPixmap(r.right() - kSubMenuRight - markerSize.width() + 1,
                           r.top() + (r.height() - markerSize.height()) / 2, *marker);
    }
}

} // namespace indicators
} // namespace canvas
