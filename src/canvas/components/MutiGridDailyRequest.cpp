/*
 * Turns combined day-bar answers into cells of one grid column and of the columns linked to it.
 * Once every stored answer holds rows, onRows walks the incoming rows and the stored answers in
 * step, code by code, and flattens the values of each code found in all of them into one list.
 * evaluate reduces that list to the column's results, and fillCell writes the same results to the
 * column and to each linked one. The walk relies on all row lists being in ascending code order.
 */
#include "canvas/components/MutiGridDailyRequest.h"

#include <cmath>

#include <QString>

#include "canvas/grid/BrowseDefManager.h"
#include "canvas/grid/ColorPriceItem.h"
#include "canvas/grid/ColorRateItem.h"
#include "canvas/grid/DoubleTagItem.h"
#include "canvas/index/IndexText.h"
#include "canvas/manager/ExpressionEvaluator.h"
#include "ui/manager/CollectionUtils.h"
#include "ui/manager/Formatting.h"
#include "ui/manager/SecurityCodes.h"

namespace canvas {
namespace components {

using grid::GridCtrl;
using ui::manager::DailyRows;

namespace {

constexpr int kFallImage = 133;
constexpr int kRiseImage = 134;

} // namespace

MutiGridDailyRequest::MutiGridDailyRequest(std::weak_ptr<command::INotify> owner,
                                           std::shared_ptr<GridCtrl> grid,
                                           const manager::BrowseColumnDesc &column)
    : MutiDailyRequest(std::move(owner))
    , m_column(column)
    , m_grid(std::move(grid))
{
}

MutiGridDailyRequest::~MutiGridDailyRequest() = default;

void MutiGridDailyRequest::request()
{
    MutiDailyRequest::request();
}

// Each fields[e] group names the inputs of exprs[e], and pair.second is an index into the
// flattened values. With values {10, 11, 12}, a group whose second numbers are 0 and 2 picks {10,
// 12}. On false the results may be only partly computed, so a caller has to drop them.
bool MutiGridDailyRequest::evaluate(const manager::BrowseColumnDesc &column,
                                    const std::vector<double> &values, std::vector<double> &results)
{
    results.assign(column.exprs.size(), 0.0);
    std::vector<double> picked;
    for (std::size_t e = 0; e < column.exprs.size(); ++e) {
        // An expression beyond the "fields" groups has no values.
        if (e >= column.fields.size())
            return false;
        picked.clear();
        for (const manager::IntPair &pair : column.fields[e]) {
            if (pair.second < 0 || static_cast<std::size_t>(pair.second) >= values.size())
                return false;
            picked.push_back(values[static_cast<std::size_t>(pair.second)]);
        }
        // An empty expression passes on the last picked value, 12 for {10, 12}; with nothing
        // picked the result stays 0.
        if (column.exprs[e].empty()) {
            if (!picked.empty())
                results[e] = picked.back();
            continue;
        }
        // Every significant digit reaches the evaluator.
        std::string text;
        if (!index::fillExpression(column.exprs[e], picked, text)
            || !manager::evaluateExpression(text, results[e]))
            return false;
    }
    return true;
}

void MutiGridDailyRequest::fillCell(const manager::BrowseColumnDesc &c, const std::string &market,
                                    const grid::RowKey &key, GridCtrl &grid, const std::vector<double> &v)
{
    // The test for an empty list makes v[0] valid in every branch below; v[1] still needs its own
    // size check.
    if (grid.getColumnPos(c.id) < 0 || v.empty())
        return;
    // The texts only for the columns that look up the code's price decimals:
    // a push fills thousands of cells.
    const auto pricePrecision = [&market, &key] {
        return utils::getPricePrecision(QString::fromStdString(market), QString::fromStdString(key.second));
    };
    // The built-in columns need the previous close as a second result; a
    // description may give only one, and a close of 0 has no change.
    const bool haveClose = v.size() >= 2 && std::fabs(v[1]) > 1e-12 && utils::isValidNumber(v[1]);
    if (c.id == 1) {
        const auto item
            = std::dynamic_pointer_cast<gridItem::ColorPriceItem>(grid.getOrCreateCell(key, c.id, c.type));
        if (!item)
            return;
        item->setPrice(v[0], v.size() >= 2 ? v[1] : 0, pricePrecision());
        item->setFormatter(utils::formatFixed);
        return;
    }
    if (c.id == 2) {
        if (!haveClose)
            return;
        const auto item
            = std::dynamic_pointer_cast<gridItem::DoubleTagItem>(grid.getOrCreateCell(key, c.id, c.type));
        if (!item)
            return;
        // Percent change against the previous close: 11 against 10 gives 11 / 10 * 100 - 100 = 10.
        item->setValue(v[0] / v[1] * 100 - 100, QStringLiteral("%"), 2);
        // An unchanged price counts as a rise here, because the comparison includes equality.
        item->setImageId(v[1] <= v[0] ? kRiseImage : kFallImage);
        return;
    }
    // The same ratio as column 2 but kept as a fraction: 11 against 10 gives 0.1. Without a usable
    // close the cell stays untouched.
    if (c.id == 7) {
        if (!haveClose)
            return;
        const auto item
            = std::dynamic_pointer_cast<gridItem::ColorRateItem>(grid.getOrCreateCell(key, c.id, c.type));
        if (item)
            item->setRate(v[0] / v[1] - 1);
        return;
    }
    // Only columns other than 1, 2 and 7 get here, since those return above. An invalid first
    // result leaves the cell as it was.
    if (!utils::isValidNumber(v[0]))
        return;
    // A digital of -2 asks for the price decimals of the code itself; any other value is used as
    // the precision directly.
    const int p = c.digital == -2 ? pricePrecision() : c.digital;
    if (c.type == gridItem::ColorPriceItemType) {
        const auto item
            = std::dynamic_pointer_cast<gridItem::ColorPriceItem>(grid.getOrCreateCell(key, c.id, c.type));
        if (!item)
            return;
        item->setMargin(c.lreserved);
        item->setPrice(v[0], v.size() >= 2 ? v[1] : 0, p);
        item->setFormatter(c.formatter);
        grid.setCell(key, c.id, item);
    } else if (c.type == gridItem::DoubleTagItemType) {
        const auto item
            = std::dynamic_pointer_cast<gridItem::DoubleTagItem>(grid.getOrCreateCell(key, c.id, c.type));
        if (!item)
            return;
        item->setColorIndex(c.clr);
        item->setMargin(c.lreserved);
        item->setValue(v[0], QString(), p);
        item->setFormatter(c.formatter);
        grid.setCell(key, c.id, item);
    }
}

// The incoming rows only supply the codes to refresh; the values come from m_rows, so a push from
// one sub-request is still evaluated together with the stored answers of the others.
void MutiGridDailyRequest::onRows(const DailyRows &rows)
{
    if (!m_grid || m_requests.empty())
        return;
    const int marketId = m_requests.front()->marketNumber();
    const std::string market = m_requests.front()->firstCode();
    // Starts false when there are no stored answers, so an empty m_rows fills nothing. A single
    // empty answer also holds back the filling, but not the sorting at the end.
    bool allStored = !m_rows.empty();
    for (const DailyRows &stored : m_rows)
        allStored = allStored && !stored.empty();
    if (allStored) {
        m_grid->markColumnChanged(m_grid->getColumnPos(m_column.id));
        std::vector<const manager::BrowseColumnDesc *> linked;
        for (const int id : m_column.linked) {
            const int position = m_grid->getColumnPos(id);
            if (position >= 0) {
                m_grid->markColumnChanged(position);
                linked.push_back(&grid::BrowseDefManager::instance().getColumn(id));
            }
        }
        // One cursor per stored answer that only moves forward, so a whole push needs a single
        // pass. For incoming codes A and C and stored codes B and C, the cursor waits on B while A
        // is skipped, then moves to C and matches.
        std::vector<std::size_t> cursors(m_rows.size(), 0);
        // Reused from row to row: a push brings thousands of rows.
        std::vector<double> values;
        std::vector<double> results;
        bool ended = false;
        for (const ui::manager::DailyRow &row : rows) {
            const std::string &code = row.first;
            bool everywhere = true;
            for (std::size_t l = 0; l < m_rows.size() && !ended; ++l) {
                const DailyRows &stored = m_rows[l];
                while (cursors[l] < stored.size() && stored[cursors[l]].first < code)
                    ++cursors[l];
                // A stored answer that has run out cannot hold any later code either, so the whole
                // walk ends rather than just this row.
                if (cursors[l] >= stored.size())
                    ended = true;
                else if (stored[cursors[l]].first != code)
                    everywhere = false;
            }
            if (ended)
                break;
            if (!everywhere)
                continue;
            // The order is answer by answer, then value by value, and it defines the indexes
            // evaluate uses. If the first answer gives two numbers, index 2 is the first number of
            // the second answer.
            values.clear();
            bool converted = true;
            for (std::size_t l = 0; l < m_rows.size() && converted; ++l) {
                for (const QVariant &value : m_rows[l][cursors[l]].second) {
                    converted = utils::appendVariantNumbers(value, values);
                    if (!converted)
                        break;
                }
            }
            if (!converted)
                continue;
            if (!evaluate(m_column, values, results) || results.empty())
                continue;
            const grid::RowKey key(marketId, code);
            fillCell(m_column, market, key, *m_grid, results);
            // Linked columns get the results of m_column's expressions; their own expressions are
            // not evaluated, only their id, type and format settings matter.
            for (const manager::BrowseColumnDesc *definition : linked)
                fillCell(*definition, market, key, *m_grid, results);
        }
    }
    if (m_grid->sortIfNeeded())
        m_grid->onScrolled();
}

} // namespace components
} // namespace canvas
