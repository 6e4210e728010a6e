#pragma once

#include "canvas/grid/BaseItem.h"

namespace canvas {
namespace gridItem {

// A column header: title, width (pixels, or a fraction of the grid width
// when 1 or less), sort mark and column id.
class HeaderItem : public BaseItem
{
public:
    enum SortMark { Ascending = 0, Descending = 1, Unsorted = 2, NotSortable = 3 };

    int getType() const override { return HeaderItemType; }
    QRect paint(QPainter &painter, const QColor &color, const QRect &cell, bool highlighted) override;
    void update() override;

    void setTitle(const QString &title, double width);
    void setWidth(double width);
    double width() const { return m_width; }
    void setId(int id) { m_id = id; }
    int getId() const { return m_id; }
    int sortMark() const { return m_sortMark; }
    void toggleSort();
    bool setSortMark(int mark);
    // Title, width, alignment and id from the browse column definitions.
    void loadColumn(int columnId);

private:
    double m_width = 0;
    int m_sortMark = Unsorted;
    int m_id = 0;
};
using HeaderItemPtr = std::shared_ptr<HeaderItem>;

} // namespace gridItem
} // namespace canvas
