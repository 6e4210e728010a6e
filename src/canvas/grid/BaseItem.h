#pragma once

#include <cstdint>
#include <memory>

#include <QColor>
#include <QRect>
#include <QString>

#include "ui/manager/Formatting.h"

class QPainter;

namespace canvas {
namespace gridItem {

class BaseItem;
using BaseItemPtr = std::shared_ptr<BaseItem>;
// Three-way: negative, 0 or positive.
using ItemComparator = int (*)(const BaseItem &, const BaseItem &);

enum GridItemType {
    CommonItemType = 0,
    ColorPriceItemType = 1,
    ColorRateItemType = 2,
    DoubleTagItemType = 3,
    ColorDoubleTagItemType = 4,
    AnalyticsItemType = 5,
    SwordItemType = 6,
    DiffItemType = 7,
    HeaderItemType = 8,
    BaseItemType = 9,
    HoldPositionItemType = 10,
    ColorItemType = 11,
    MutiCodeItemType = 12,
    CheckItemType = 13,
    MutiTxtItemType = 14,
    PokerItemType = 15,
};

// One cell of a grid (or one of its headers): its data, the text and pen
// colour made from them when they changed, its painting into the cell's
// rectangle and the comparison the grid sorts its column by.
class BaseItem
{
public:
    enum StateFlag : std::uint8_t {
        ValueGiven = 1,
        ReferenceGiven = 2,
        NoValue = 8,
        Changed = 0x80,
    };

    BaseItem();
    BaseItem(const BaseItem &) = default;
    BaseItem &operator=(const BaseItem &) = default;
    virtual ~BaseItem();

    virtual int getType() const { return BaseItemType; }
    virtual bool isText() const { return false; }
    // The rectangle drawn into; empty when nothing was drawn.
    virtual QRect paint(QPainter &painter, const QColor &color, const QRect &cell, bool highlighted);
    virtual void reset();
    virtual void setData(const QString &text);
    virtual ItemComparator getComparator() const;
    virtual void update();
    virtual void setExtra(int extra);
    virtual void updateColor();
    // False for a number a sort cannot rank (NaN, outside the valid range)
    // or data not complete: such cells go last like empty ones.
    virtual bool hasSortableValue() const { return true; }
    // The number the comparison of the kind orders by, when it orders by one:
    // lets a sort compare plain numbers.
    virtual bool sortKey(double &key) const
    {
        (void)key;
        return false;
    }

    void markChanged(bool changed);
    bool isChanged() const { return (m_stateFlags & Changed) != 0; }
    void setStateFlags(int set, int clear);
    bool testStateFlags(int mask) const { return (m_stateFlags & mask) == mask; }
    bool hasNoValue() const { return (m_stateFlags & NoValue) != 0; }
    std::uint8_t stateFlags() const { return m_stateFlags; }
    void setColorIndex(int index);
    int colorIndex() const { return m_colorIndex; }
    // Adds step to an age below 3; whether the age is 2 or less afterwards.
    bool stepAge(bool step);
    int changeAge() const { return m_changeAge; }
    int textWidth(QPainter &painter);
    // Whether the last paint showed the text elided to its cell.
    bool isElided() const { return m_elided; }

    const QString &text() const { return m_text; }
    QColor color() const { return m_color; }
    int textFlags() const { return m_textFlags; }
    void setTextFlags(int flags) { m_textFlags = flags; }
    int margin() const { return m_margin; }
    void setMargin(int margin) { m_margin = margin; }
    void setFormatter(utils::ValueFormatter formatter) { m_formatter = formatter; }
    void setImageId(int id) { m_imageId = id; }
    int imageId() const { return m_imageId; }
    void setTrendMark(int mark) { m_trendMark = mark; }
    int trendMark() const { return m_trendMark; }

protected:
    // The shared painting: text (and trend arrow or right-end image) in the
    // colour and text flags.
    QRect paintText(QPainter &painter, const QRect &cell);

    utils::ValueFormatter m_formatter = utils::formatWithUnit;
    QColor m_color;
    QString m_text;
    int m_colorIndex = 1;
    int m_margin = 5;
    std::uint8_t m_stateFlags = NoValue;
    int m_textFlags = Qt::AlignRight | Qt::AlignVCenter;
    int m_imageId = -1;
    int m_changeAge = 2;
    int m_trendMark = -2;
    bool m_elided = false;
};

// Three-way comparisons: 0 equal, -1 less, 1 otherwise (also NaN).
int threeWay(const QString &a, const QString &b);
int threeWay(double a, double b);
int threeWay(int a, int b);
int threeWay(unsigned int a, unsigned int b);
int compareTexts(const BaseItem &a, const BaseItem &b);

// Orders two items of the numeric kind Item by their value().
template<typename Item> int compareByValue(const BaseItem &a, const BaseItem &b)
{
    return threeWay(static_cast<const Item &>(a).value(), static_cast<const Item &>(b).value());
}

// The value through the formatter, followed by its tag unless the formatter left it empty.
void formatWithTag(utils::ValueFormatter formatter, double value, const QString &tag, int precision,
                   QString &text);

// A new item of the kind; null for 9, 15 and unknown ids.
BaseItemPtr createGridItem(int type);

} // namespace gridItem
} // namespace canvas
