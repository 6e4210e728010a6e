#pragma once

#include <memory>
#include <string>
#include <vector>

#include "canvas/data/MutiDailyRequest.h"
#include "canvas/grid/GridCtrl.h"
#include "canvas/manager/BrowseColumnDesc.h"

namespace canvas {
namespace components {

// Fills one column of a stock grid, and the columns linked to it, from the
// combined day-bar answers: for every code that all sub-requests answered
// it evaluates the column's expressions over the values and writes the
// results into the cells.
class MutiGridDailyRequest : public data::MutiDailyRequest
{
    Q_OBJECT

public:
    MutiGridDailyRequest(std::weak_ptr<command::INotify> owner, std::shared_ptr<grid::GridCtrl> grid,
                         const manager::BrowseColumnDesc &column);
    ~MutiGridDailyRequest() override;

    void request() override;

    // The results of the column's expressions over one row's values; false
    // when a value index or an expression fails (the row is skipped).
    static bool evaluate(const manager::BrowseColumnDesc &column, const std::vector<double> &values,
                         std::vector<double> &results);
    // Writes one cell; nothing where the grid lacks the column.
    static void fillCell(const manager::BrowseColumnDesc &column, const std::string &market,
                         const grid::RowKey &key, grid::GridCtrl &grid, const std::vector<double> &v);

protected:
    void onRows(const ui::manager::DailyRows &rows) override;

private:
    manager::BrowseColumnDesc m_column;
    std::shared_ptr<grid::GridCtrl> m_grid;
};

} // namespace components
} // namespace canvas
