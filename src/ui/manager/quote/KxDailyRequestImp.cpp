/*
 * Fetches a day-bar table with one leaf per sub-request and joins the leaves' columns by stock
 * code. start creates and starts the leaves and hands out what the store already holds. Later
 * answers come in through onDailyData, which passes nothing on until the leaves are complete, then
 * sends the whole table or one-column increments to the parent. The order of m_children decides
 * the column order in both.
 */
#include "ui/manager/quote/KxDailyRequestImp.h"

#include <algorithm>
#include <iterator>

#include "ui/manager/quote/QuoterDailyAtomRequest.h"

namespace ui {
namespace manager {

DailyRows joinDailyColumns(const std::vector<DailyColumn> &columns)
{
    std::vector<std::string> codes;
    // Builds the sorted union of codes, one column at a time, which needs ascending input. Codes
    // A, C merged with a column of B, C give A, B, C: the equal C is taken once and both iterators
    // move on.
    for (const DailyColumn &column : columns) {
        std::vector<std::string> merged;
        merged.reserve(codes.size() + column.size());
        auto code = codes.begin();
        auto entry = column.begin();
        while (code != codes.end() || entry != column.end()) {
            if (entry == column.end() || (code != codes.end() && *code < entry->first)) {
                merged.push_back(std::move(*code++));
            } else if (code == codes.end() || entry->first < *code) {
                merged.push_back((entry++)->first);
            } else {
                merged.push_back(std::move(*code++));
                ++entry;
            }
        }
        codes.swap(merged);
    }

    DailyRows rows;
    rows.reserve(codes.size());
    for (std::string &code : codes)
        rows.emplace_back(std::move(code), std::vector<QVariant>(columns.size()));
    // Rows and column both ascend, so row never moves back and a column costs one walk instead of
    // a search per code.
    for (std::size_t j = 0; j < columns.size(); ++j) {
        auto row = rows.begin();
        for (const auto &entry : columns[j]) {
            while (row != rows.end() && row->first < entry.first)
                ++row;
            if (row == rows.end())
                break;
            if (row->first == entry.first)
                row->second[j] = entry.second;
        }
    }
    return rows;
}

KxDailyRequestImp::KxDailyRequestImp(int id, IDailyReceiver *parent, KxQuoterBridge *bridge,
                                     const DailyRequestParam &param)
    : IBaseDailyRequest(id, parent, bridge)
    , m_param(param)
{
}

KxDailyRequestImp::~KxDailyRequestImp() = default;

void KxDailyRequestImp::start(DailyRows *out, bool *complete)
{
    m_children.clear();
    for (std::size_t i = 0; i < m_param.subRequests.size(); ++i) {
        const int index = static_cast<int>(i);
        m_children[index].reset(new QuoterDailyAtomRequest(index, this, m_bridge, m_param.subRequests[i],
                                                           m_param.type, m_param.market, m_param.codes));
    }
    // All leaves exist before the first one starts, so a check of the children cannot pass on a
    // partly built set.
    for (auto &child : m_children) {
        bool childComplete = false;
        child.second->start(nullptr, &childComplete);
    }
    m_complete = allChildrenComplete();
    if (complete)
        *complete = m_complete;
    // What the store holds goes out even when the table is not complete.
    if (out)
        collect(out);
}

void KxDailyRequestImp::collect(DailyRows *out)
{
    if (!out)
        return;
    std::lock_guard<std::recursive_mutex> lock(m_collectMutex);
    std::vector<DailyColumn> columns(m_children.size());
    std::size_t j = 0;
    for (auto &child : m_children)
        child.second->pull(&columns[j++]);
    *out = joinDailyColumns(columns);
}

void KxDailyRequestImp::onDailyData(int index, int backType, const DailyRows &rows)
{
    // Once set, m_complete is not cleared here, so increments flow from then on.
    if (!m_complete && backType == DailyComplete)
        m_complete = allChildrenComplete();
    // Increments before the whole table are dropped.
    if (!m_complete)
        return;
    DailyRows answer;
    if (backType == DailyComplete) {
        collect(&answer);
    } else {
        const auto position = m_children.find(index);
        if (position == m_children.end())
            return;
        // A table of one column takes each row as it came: no copy of
        // thousands of rows per push.
        if (m_children.size() == 1 && std::all_of(rows.begin(), rows.end(), [](const DailyRow &row) {
                return row.second.size() == 1;
            })) {
            if (m_parent)
                m_parent->onDailyData(m_index, backType, rows);
            return;
        }
        // The position in the map, not the index itself, is the column, as in collect. With three
        // leaves, an increment from the middle one becomes {invalid, value, invalid}.
        const std::size_t column = static_cast<std::size_t>(std::distance(m_children.begin(), position));
        answer.reserve(rows.size());
        for (const DailyRow &row : rows) {
            std::vector<QVariant> values(m_children.size());
            if (!row.second.empty())
                values[column] = row.second.front();
            answer.emplace_back(row.first, std::move(values));
        }
    }
    if (m_parent)
        m_parent->onDailyData(m_index, backType, answer);
}

void KxDailyRequestImp::pull(DailyColumn *) { }

void KxDailyRequestImp::stop()
{
    for (auto &child : m_children)
        child.second->stop();
}

} // namespace manager
} // namespace ui
