/*
 * Keeps selected and ticked rows in two separate sets of row pointers; select touches only the
 * first, while replaceRow and clear handle both.
 */
#include "canvas/grid/GridSelection.h"

namespace canvas {
namespace grid {

void GridSelection::select(const GridRowPtr &row, bool on, bool single)
{
    if (single)
        m_selected.clear();
    if (row) {
        if (on)
            m_selected.insert(row);
        else
            m_selected.erase(row);
    }
}

void GridSelection::replaceRow(const GridRowPtr &old, const GridRowPtr &row)
{
    // erase returns 0 for an unmarked row, so only existing marks are passed on.
    if (m_selected.erase(old))
        m_selected.insert(row);
    if (m_checked.erase(old))
        m_checked.insert(row);
}

void GridSelection::clear()
{
    m_checked.clear();
    m_selected.clear();
}

} // namespace grid
} // namespace canvas
