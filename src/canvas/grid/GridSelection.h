#pragma once

#include <set>
#include <utility>

#include "canvas/grid/GridRowStore.h"

namespace canvas {
namespace grid {

// Which rows of the grid are selected and which ticked (by row, so both
// follow their rows through a sort), where a shift-click range starts, and
// the current cell (row and column position, -1 for none).
class GridSelection
{
public:
    std::set<GridRowPtr> &selected() { return m_selected; }
    const std::set<GridRowPtr> &selected() const { return m_selected; }
    std::set<GridRowPtr> &checked() { return m_checked; }
    bool isSelected(const GridRowPtr &row) const { return row && m_selected.count(row) != 0; }
    bool isChecked(const GridRowPtr &row) const { return row && m_checked.count(row) != 0; }

    // Puts row in or out of the selection; a single selection first lets go
    // of every other row.
    void select(const GridRowPtr &row, bool on, bool single);
    // A row replaced under its key keeps its marks.
    void replaceRow(const GridRowPtr &old, const GridRowPtr &row);
    // Forgets the selected and the ticked rows.
    void clear();

    int anchor() const { return m_anchor; }
    void setAnchor(int position) { m_anchor = position; }
    const std::pair<int, int> &current() const { return m_current; }
    void setCurrent(const std::pair<int, int> &cell) { m_current = cell; }
    void setCurrentRow(int position) { m_current.first = position; }

private:
    std::set<GridRowPtr> m_selected;
    std::set<GridRowPtr> m_checked;
    int m_anchor = -1;
    std::pair<int, int> m_current {-1, -1};
};

} // namespace grid
} // namespace canvas
