/*
 * Draws one entry as a card on the left, a number in a circle on the right, and a name over a
 * value between them. All sizes follow from the cell's height. paint() reads the fields directly
 * and picks every colour itself, so setCard() raises no changed mark and updateColor() has nothing
 * to do.
 */
#include "canvas/grid/PokerItem.h"

#include <algorithm>

#include <QPainter>
#include <QPixmap>

#include "canvas/skin/ColorManager.h"
#include "canvas/skin/DrawingUtils.h"
#include "canvas/skin/FontManager.h"
#include "canvas/skin/ImageManager.h"

namespace canvas {
namespace gridItem {

void PokerItem::setCard(const QString &name, int cardKey, int number, double value)
{
    m_name = name;
    m_cardKey = cardKey;
    m_number = number;
    m_value = value;
}

QRect PokerItem::paint(QPainter &painter, const QColor &, const QRect &cell, bool)
{
    manager::ImageManager &images = manager::ImageManager::instance();
    const manager::ColorManager &colors = manager::ColorManager::instance();
    const manager::FontManager &fonts = manager::FontManager::instance();
    const int h = cell.height();
    const qreal pictureRatio = painter.device()->devicePixelRatioF();
    painter.save();
    // When selected, this one pen serves the circle, the number and both texts; the later pen
    // changes by sign apply to unselected entries only.
    if (m_selected)
        painter.setPen(colors.color(1));
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const int background = m_selected ? (m_value >= 0 ? 82 : 83) : 76;
    utils::drawNinePatchImage(painter, images.image(background, pictureRatio), cell,
                              utils::rectFromEdges(4, 4, 4, 4), false);
    double ratio = 1.0;
    // The proportions come from one fixed card image, so every entry has the same layout whichever
    // card it shows. An image without height leaves the ratio at 1.
    if (const QSize base = images.size(images.cardImage(30)); base.height() > 0)
        ratio = double(base.width()) / base.height();
    // With a height of 100 and a base image of 60 by 80 the ratio is 0.75, the card 67 by 90 and
    // its box 75 by 100.
    QRect card(0, 0, static_cast<int>(h * ratio * 0.9), static_cast<int>(h * 0.9));
    const QRect box(cell.topLeft(), QSize(static_cast<int>(h * ratio), h));
    card.moveCenter(box.center());
    // Without a picture the card's room stays empty and the rest keeps its place.
    if (QPixmap *pixmap = images.pixmap(images.cardImage(m_cardKey), pictureRatio))
        utils::drawPicture(painter, card, *pixmap);
    QRect circleBox = card;
    // The circle's box ends as far from the cell's right edge as the card's centre lies from the
    // left one.
    circleBox.moveRight(cell.right() - (card.center().x() - cell.left()));
    const int d = std::min(circleBox.width(), circleBox.height());
    QRect circle(0, 0, static_cast<int>(d * 0.8), static_cast<int>(d * 0.8));
    circle.moveCenter(circleBox.center());
    if (!m_selected)
        painter.setPen(QPen(utils::signColor(m_value), 2));
    painter.drawEllipse(circle);
    if (!m_selected)
        painter.setPen(colors.color(1));
    QString number;
    utils::formatWithUnitAuto(m_number, number, 0);
    painter.setFont(fonts.font(16));
    painter.drawText(circle, Qt::AlignHCenter | Qt::AlignVCenter, number);
    QRect area = cell;
    area.setLeft(card.right() + 10);
    area.setRight(circleBox.left() - 10);
    QRect upper = area;
    upper.setBottom(area.center().y() - 2);
    painter.setPen(colors.color(1));
    painter.drawText(upper, Qt::AlignLeft | Qt::AlignBottom, m_name);
    QRect lower = area;
    lower.setTop(area.center().y() + 2);
    if (!m_selected)
        painter.setPen(utils::signColor(m_value));
    QString value;
    utils::formatWithUnitAuto(m_value, value, 2);
    painter.drawText(lower, Qt::AlignLeft | Qt::AlignTop, value);
    painter.restore();
    return cell;
}

} // namespace gridItem
} // namespace canvas
