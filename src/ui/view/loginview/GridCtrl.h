#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include <QString>

#include "canvas/SimpleCanvas.h"

namespace ui {
namespace view {
namespace loginview {

// The list grid as far as the login settings use it, until the grid lands:
// header columns whose right edges are fractions of the width, rows keyed by
// (int, text) in the order they were made, cells that are texts or check
// boxes; a press on a check cell toggles it and reports sigCheck.
class GridCtrl : public canvas::SimpleCanvas
{
    Q_OBJECT

public:
    using RowKey = std::pair<int, std::string>;
    static constexpr int kCheckedImage = 163;
    static constexpr int kUncheckedImage = 174;

    struct HeaderItem
    {
        int textFlags = 0;
        QString title;
        double right = 1.0;
        int id = 0;
    };
    struct Cell
    {
        bool check = false;
        bool ticked = false;
        QString text;
    };

    void setSelectedRowImage(int imageId) { m_selectedRowImage = imageId; }
    void setRowHeight(int height) { m_rowHeight = height; }
    void setHeaderHeight(int height) { m_headerHeight = height; }
    void setHeaderFont(int fontId) { m_headerFont = fontId; }
    void setGridFlag(int bits, bool on);
    void addColumn(const HeaderItem &column) { m_columns.push_back(column); }
    void rebuildColumns() { update(); }
    void clear();
    // Makes the row when the key is new.
    void setCell(const RowKey &key, int column, const Cell &cell);
    const Cell *cellAt(const RowKey &key, int column) const;
    int rowCount() const { return int(m_rows.size()); }
    const std::vector<RowKey> &rowKeys() const { return m_rows; }
    // The column's horizontal extent at the current geometry.
    QRect columnRect(int column) const;
    QRect rowRect(int row) const;

    bool leftPress(Qt::MouseButtons buttons, const QPoint &pos) override;
    void drawContent() override;

signals:
    void sigCheck(std::pair<int, std::string> key, bool ticked);

private:
    int m_selectedRowImage = -1;
    int m_rowHeight = 32;
    int m_headerHeight = 32;
    int m_headerFont = 18;
    int m_gridFlags = 0;
    std::vector<HeaderItem> m_columns;
    std::vector<RowKey> m_rows;
    std::map<RowKey, std::map<int, Cell>> m_cells;
};

} // namespace loginview
} // namespace view
} // namespace ui
