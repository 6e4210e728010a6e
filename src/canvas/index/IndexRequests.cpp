/*
 * Turns an index definition into data requests and manages them through the day sets that hold
 * them. build only creates requests and passes them to the caller's callback; the other functions
 * work on a map from day position to set, in ascending order. Starting, stopping and checking are
 * left to the sets themselves, while rekeyDays rebuilds the map when the list of days changes.
 */
#include "canvas/index/IndexRequests.h"

#include <algorithm>

#include "canvas/data/DailyRequest.h"
#include "canvas/data/StocklyEms250Request.h"
#include "canvas/data/StocklyRequest.h"
#include "canvas/index/Index.h"
#include "canvas/manager/GetCode.h"
#include "canvas/manager/StockSelection.h"
#include "kxlib/KxLogger.h"

using client2::kxlib::KxLogger;

namespace canvas {
namespace index {

bool IndexRequests::build(const manager::IndexDesc &desc, const std::vector<int> &stockSlots,
                          const std::weak_ptr<Index> &owner,
                          const std::function<void(const RequestPtr &)> &add)
{
    const auto &entries = desc.drawerDesc.data;
    if (static_cast<int>(entries.size()) > IndexDataSet::kMaxRequests) {
        KxLogger::logStandardFile(client2::kxlib::LOG_ERROR,
                                  "Chart index %s: %d data entries, at most %d are served", desc.id.c_str(),
                                  static_cast<int>(entries.size()), IndexDataSet::kMaxRequests);
        return false;
    }
    auto &selection = manager::StockSelection::getInstance();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const std::vector<int> &entry = entries[i];
        if (entry.size() < 3) {
            KxLogger::logStandardFile(client2::kxlib::LOG_WARN, "Chart index %s: data entry %d too short",
                                      desc.id.c_str(), static_cast<int>(i));
            continue;
        }
        // An entry reads meta, fields, kind, slot: {5, 10, 11, 0, 2} gives meta 5, fields 10 and
        // 11, kind 0 and slot 2. The length check above guarantees the three fixed parts; with
        // exactly three numbers the field list is empty.
        const int meta = entry.front();
        const int kind = entry[entry.size() - 2];
        const int slot = entry.back();
        const std::vector<int> fields(entry.begin() + 1, entry.end() - 2);
        std::shared_ptr<data::GetCode> stock = selection.stock(slot);
        // A slot given by the caller replaces the entry's own at the same index. The first such
        // slot without a stock ends the loop: requests already handed to add stay, and the result
        // is still true.
        if (i < stockSlots.size()) {
            stock = selection.stock(stockSlots[i]);
            if (!stock)
                break;
        }
        RequestPtr request;
        if (kind == 0 || kind == 2 || kind == 3) {
            std::shared_ptr<data::StocklyRequest> series;
            if (kind == 3)
                series = std::make_shared<data::StocklyEms250Request>(owner, true);
            else
                series = std::make_shared<data::StocklyRequest>(owner, true);
            series->setNotify(std::weak_ptr<command::IStocklyNotify>(owner));
            if (kind == 2)
                series->setTimeRange(2, 3);
            else
                series->setTimeRange(0, 0);
            for (int field : fields)
                series->addSubRequest(meta, field, true, stock);
            request = series;
        } else if (kind == 1) {
            auto daily = std::make_shared<data::DailyRequest>(owner);
            daily->setParam(2, "SH", stock);
            for (int field : fields)
                daily->addSubRequest(meta, field, 0, true);
            daily->setNotify(std::weak_ptr<command::ISingleNotify>(owner));
            request = daily;
        }
        // A kind outside 0 to 3 leaves request null, so the entry adds nothing.
        if (request)
            add(request);
    }
    return true;
}

bool IndexRequests::resolve(const DaySets &sets, int id, IndexDataSet *&set, int &position, int &key)
{
    for (const auto &entry : sets) {
        // A negative position means that the set does not hold the id. The out parameters are
        // written only on a match, so the caller must not read them after false.
        const int at = entry.second->requestPosition(id);
        if (at >= 0) {
            set = entry.second.get();
            position = at;
            key = entry.first;
            return true;
        }
    }
    return false;
}

void IndexRequests::startNextDay(const DaySets &sets)
{
    for (const auto &entry : sets) {
        if (entry.second->isStarted())
            continue;
        entry.second->startRequests();
        // Set 0 does not end the pass. With keys 0, 1 and 2 and nothing started, one call starts
        // sets 0 and 1, and a later call starts set 2.
        if (entry.first != 0)
            break;
    }
}

void IndexRequests::stopAll(const DaySets &sets)
{
    for (const auto &entry : sets)
        entry.second->stopRequests();
}

bool IndexRequests::checkAll(const DaySets &sets)
{
    bool changed = false;
    // Has no early exit, so each set gets its check even after one has reported a change.
    for (const auto &entry : sets)
        if (entry.second->checkRequests())
            changed = true;
    return changed;
}

std::shared_ptr<data::GetCode> IndexRequests::firstStock(const DaySets &sets)
{
    const auto found = sets.find(0);
    const IndexDataSetPtr set
        = found != sets.end() ? found->second : (sets.empty() ? nullptr : sets.begin()->second);
    // The sets are taken to share their stock, so one request speaks for them; the result is a new
    // object built from its market pair, or null when both parts are empty.
    if (!set || set->requests.empty())
        return nullptr;
    const auto stock = set->requests.front()->market();
    if (stock.first.empty() && stock.second.empty())
        return nullptr;
    return std::make_shared<data::GetCode>(stock.first, stock.second);
}

void IndexRequests::rekeyDays(DaySets &sets, const IndexDataSet &templateSet, const std::vector<int> &days,
                              const std::vector<int> &oldDays)
{
    const int count = static_cast<int>(days.size());
    DaySets old;
    // Empties the map first, so that sets can be filed under new keys without meeting old ones.
    // For old days {10, 11} and new days {11, 12}, the set at key 1 moves to key 0, the set at key
    // 0 is stopped, and key 1 gets a clone.
    old.swap(sets);
    std::vector<bool> reused(days.size(), false);
    for (auto &entry : old) {
        IndexDataSetPtr &set = entry.second;
        const int oldKey = entry.first;
        // A key is a position in oldDays; one outside it counts as a day that is gone, and -1
        // marks that.
        const int day = oldKey >= 0 && oldKey < static_cast<int>(oldDays.size()) ? oldDays[oldKey] : -1;
        const auto found = day == -1 ? days.end() : std::find(days.begin(), days.end(), day);
        if (found == days.end()) {
            set->stopRequests();
            set->resetResults();
            continue;
        }
        const int j = static_cast<int>(found - days.begin());
        // Reached when two old sets stand for the same day. The one with the lower key keeps the
        // place and the other is stopped like a day that is gone.
        if (sets.count(j)) {
            set->stopRequests();
            set->resetResults();
            continue;
        }
        set->updateDayOffset(count);
        set->setDay(j);
        sets[j] = set;
        reused[j] = true;
    }
    for (int j = 0; j < count; ++j) {
        const bool wasThere = std::find(oldDays.begin(), oldDays.end(), days[j]) != oldDays.end();
        if (sets.count(j) || (wasThere && reused[j]))
            continue;
        // Fills each position that no kept set took. A day listed twice keeps its old set at the
        // first position and gets a clone at the second.
        sets[j] = templateSet.clone(j, count);
    }
}

} // namespace index
} // namespace canvas
