/*
 * Keeps the state common to grid cells, paints it and creates the cell kinds. markChanged records
 * that the data is new; update, which runs before measuring and painting, clears that mark, and
 * derived kinds such as AnalyticsItem rebuild their text there. paintText then puts the text into
 * the cell, with an image or a trend arrow when one is set. For sorting, getComparator hands out a
 * plain function that ends in one of the threeWay overloads.
 */
#include "canvas/grid/BaseItem.h"

#include <functional>
#include <map>

#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include "canvas/grid/AnalyticsItem.h"
#include "canvas/grid/CheckItem.h"
#include "canvas/grid/ColorDoubleTagItem.h"
#include "canvas/grid/ColorItem.h"
#include "canvas/grid/ColorPriceItem.h"
#include "canvas/grid/ColorRateItem.h"
#include "canvas/grid/CommonItem.h"
#include "canvas/grid/DiffItem.h"
#include "canvas/grid/DoubleTagItem.h"
#include "canvas/grid/HeaderItem.h"
#include "canvas/grid/HoldPositionItem.h"
#include "canvas/grid/MutiCodeItem.h"
#include "canvas/grid/MutiTxtItem.h"
#include "canvas/grid/SwordItem.h"
#include "canvas/skin/ColorManager.h"
#include "canvas/skin/DrawingUtils.h"
#include "canvas/skin/FontManager.h"
#include "canvas/skin/ImageManager.h"

namespace canvas {
namespace gridItem {

using canvas::manager::ColorManager;
using canvas::manager::FontManager;
using canvas::manager::ImageManager;

BaseItem::BaseItem()
{
    // Inside the constructor this runs BaseItem's own updateColor, even when a derived item is
    // being built.
    updateColor();
}

BaseItem::~BaseItem() = default;

void BaseItem::reset()
{
    // Assigned rather than combined, so NoValue and the value flags are dropped too.
    m_stateFlags = Changed;
}

void BaseItem::setData(const QString &) { }

ItemComparator BaseItem::getComparator() const
{
    return &compareTexts;
}

void BaseItem::update()
{
    if (isChanged())
        markChanged(false);
}

void BaseItem::setExtra(int) { }

void BaseItem::updateColor()
{
    m_color = ColorManager::instance().color(m_colorIndex);
}

void BaseItem::markChanged(bool changed)
{
    if (changed) {
        // New data also ends the NoValue state and restarts the age, so flags of 8 become 0x80.
        // Clearing the mark leaves the age alone.
        m_stateFlags = static_cast<std::uint8_t>((m_stateFlags | Changed) & ~NoValue);
        m_changeAge = 0;
    } else {
        m_stateFlags = static_cast<std::uint8_t>(m_stateFlags & ~Changed);
    }
}

void BaseItem::setStateFlags(int set, int clear)
{
    // A bit named in both masks ends up cleared.
    m_stateFlags = static_cast<std::uint8_t>((m_stateFlags | set) & ~clear);
}

void BaseItem::setColorIndex(int index)
{
    const bool changed = index != m_colorIndex;
    m_colorIndex = index;
    markChanged(changed);
}

bool BaseItem::stepAge(bool step)
{
    // After markChanged(true) two steps return true and the third returns false; the age then
    // stays at 3. With step false the age is only read.
    if (m_changeAge < 3)
        m_changeAge += step ? 1 : 0;
    return m_changeAge <= 2;
}

int BaseItem::textWidth(QPainter &painter)
{
    update();
    return utils::painterTextWidth(painter, m_text);
}

QRect BaseItem::paint(QPainter &painter, const QColor &, const QRect &cell, bool)
{
    return paintText(painter, cell);
}

QRect BaseItem::paintText(QPainter &painter, const QRect &cell)
{
    update();
    // Cleared before the early return, so that an empty text does not keep the result of the last
    // paint.
    m_elided = false;
    if (m_text.isEmpty())
        return QRect(0, 0, 0, 0);
    const double s = FontManager::instance().yFactor(-1);
    ImageManager &images = ImageManager::instance();
    const qreal ratio = painter.device()->devicePixelRatioF();
    // Drawn first so that the text lies on top of it. At scale 1, a cell 40 high gives an image 24
    // high, with its right edge moved 5 past the cell's.
    if (m_imageId > 0) {
        const QImage image = images.image(m_imageId, ratio);
        if (!image.isNull()) {
            QRect r(0, 0, static_cast<int>(images.size(m_imageId).width() * s), cell.height());
            const int inset = static_cast<int>(8 * s);
            r.adjust(0, inset, 0, -inset);
            r.moveCenter(QPoint(r.center().x(), cell.center().y()));
            r.moveRight(cell.right() + 5);
            utils::drawNinePatchImage(painter, image, r, utils::rectFromEdges(3, 3, 3, 3), false);
        }
    }
    // -2 stands for a cell without an arrow column. A mark of 0 goes on below and keeps the
    // arrow's room free, so its text lines up with rows that show one.
    if (m_trendMark == -2) {
        painter.setPen(m_color);
        QRect r = cell;
        if (m_margin >= 1) {
            if (m_textFlags & Qt::AlignRight)
                r.setRight(r.right() - m_margin);
            else if (m_textFlags & Qt::AlignLeft)
                r.translate(m_margin, 0);
        }
        // A value wider than its column is elided rather than cut.
        const QString shown = utils::fittedText(painter, m_text, r.width());
        m_elided = shown != m_text;
        painter.drawText(r, m_textFlags, shown);
        return cell;
    }
    const int arrowId = m_trendMark < 0 ? 171 : 170;
    const QImage arrow = images.image(arrowId, ratio);
    if (arrow.isNull())
        return cell;
    QSize size = images.size(arrowId);
    // An arrow of 10 by 20 in a cell 10 high shrinks to 5 by 10.
    if (size.height() > cell.height())
        size = size.scaled(QSize(size.width(), cell.height()), Qt::KeepAspectRatio);
    QRect r(QPoint(0, 0), size);
    r.moveCenter(cell.center());
    r.moveRight(cell.right() - m_margin);
    if (m_trendMark != 0)
        utils::drawNinePatchImage(painter, arrow, r, utils::rectFromEdges(3, 3, 3, 3), false);
    QRect textRect = cell;
    textRect.setRight(r.left() - static_cast<int>(3 * s));
    painter.setPen(m_color);
    const QString shown = utils::fittedText(painter, m_text, textRect.width());
    m_elided = shown != m_text;
    painter.drawText(textRect, m_textFlags, shown);
    return cell;
}

int threeWay(const QString &a, const QString &b)
{
    if (a == b)
        return 0;
    return a < b ? -1 : 1;
}

int threeWay(double a, double b)
{
    if (a == b)
        return 0;
    // With NaN both tests fail, so the result is 1 whichever side it is on. That gives a sort no
    // consistent order, so such cells have to be set aside through hasSortableValue first.
    return a < b ? -1 : 1;
}

void formatWithTag(utils::ValueFormatter formatter, double value, const QString &tag, int precision,
                   QString &text)
{
    formatter(value, text, precision);
    if (!text.isEmpty())
        text += tag;
}

int threeWay(int a, int b)
{
    if (a == b)
        return 0;
    return a < b ? -1 : 1;
}

int threeWay(unsigned int a, unsigned int b)
{
    if (a == b)
        return 0;
    return a < b ? -1 : 1;
}

int compareTexts(const BaseItem &a, const BaseItem &b)
{
    // Texts are ordered by character code, so "10" comes before "9".
    return threeWay(a.text(), b.text());
}

namespace {

// Gives the kinds creators of one signature, which the table below can hold as plain function
// pointers.
template<typename Item> BaseItemPtr make()
{
    return std::make_shared<Item>();
}

} // namespace

BaseItemPtr createGridItem(int type)
{
    static const std::map<int, BaseItemPtr (*)()> creators = {
        {CommonItemType, &make<CommonItem>},
        {ColorPriceItemType, &make<ColorPriceItem>},
        {ColorRateItemType, &make<ColorRateItem>},
        {DoubleTagItemType, &make<DoubleTagItem>},
        {ColorDoubleTagItemType, &make<ColorDoubleTagItem>},
        {AnalyticsItemType, &make<AnalyticsItem>},
        {SwordItemType, &make<SwordItem>},
        {DiffItemType, &make<DiffItem>},
        {HeaderItemType, &make<HeaderItem>},
        {HoldPositionItemType, &make<HoldPositionItem>},
        {ColorItemType, &make<ColorItem>},
        {MutiCodeItemType, &make<MutiCodeItem>},
        {CheckItemType, &make<CheckItem>},
        {MutiTxtItemType, &make<MutiTxtItem>},
    };
    // A kind without an entry yields null, so a new one has to be added to the table as well as to
    // the enum.
    const auto it = creators.find(type);
    return it == creators.end() ? nullptr : it->second();
}

} // namespace gridItem
} // namespace canvas
