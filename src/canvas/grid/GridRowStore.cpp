/*
 * Holds the rows in two ways: m_rows is the display order, which callers may rearrange through
 * rows(), while the records keep each key's row regardless of that order. A sorted map and a hash
 * index both refer to the records. Adding a row must update all of them, which setRow and listRow
 * do through insertEntry. Records are not removed one by one; clear() drops everything together.
 * Index slots are only good until the next insertion, since that may rebuild the index.
 */
#include "canvas/grid/GridRowStore.h"

#include <algorithm>
#include <memory>
#include <unordered_map>

namespace canvas {
namespace grid {

// Probes linearly from the key's home slot and wraps at the end: in 16 slots, home 15 is followed
// by 0. The search ends because the load limit always leaves free slots. A position of -1 turns
// the prefetch off.
std::size_t GridRowStore::findSlot(const RowKey &key, int position) const
{
    if (m_rowIndex.empty())
        return kNoSlot;
    const std::uint64_t hash = RowKeyHash()(key);
    const std::size_t mask = m_rowIndex.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        const RowSlot &slot = m_rowIndex[i];
        if (slot.tagIndex == 0)
            return kNoSlot;
        // The upper hash half rejects most other keys without reading their records. Equal halves
        // prove nothing, so the full key is compared below.
        if ((slot.tagIndex >> 32) == (hash >> 32)) {
            if (position >= 0 && slot.cellsSeen) {
                // These addresses may be out of date, as the cells can have moved since noteSeen.
                // A prefetch of a stale address does not fault, so that costs only time.
                __builtin_prefetch(reinterpret_cast<const void *>(slot.rowSeen));
                __builtin_prefetch(reinterpret_cast<const void *>(
                    slot.cellsSeen + static_cast<std::uintptr_t>(position) * sizeof(BaseItemPtr)));
            }
            // The low half stores the record number plus one, so 8 means record 7.
            if (m_rowRecords[(slot.tagIndex & 0xffffffffu) - 1].key == key)
                return i;
        }
    }
}

const GridRowStore::RowEntry *GridRowStore::findEntry(const RowKey &key) const
{
    const std::size_t slot = findSlot(key, -1);
    if (slot == kNoSlot)
        return nullptr;
    return &m_rowRecords[(m_rowIndex[slot].tagIndex & 0xffffffffu) - 1].entry;
}

GridRowStore::RowEntry *GridRowStore::findEntry(const RowKey &key)
{
    return const_cast<RowEntry *>(static_cast<const GridRowStore *>(this)->findEntry(key));
}

// Stores the row under its key but does not touch m_rows; callers do the listing. A known key is
// overwritten in place, which keeps the map's pointer to its entry good.
GridRowStore::RowEntry &GridRowStore::insertEntry(const RowKey &key, const GridRowPtr &row)
{
    if (RowEntry *entry = findEntry(key)) {
        *entry = RowEntry {1, row};
        return *entry;
    }
    m_rowRecords.push_back(RowRecord {key, RowEntry {1, row}});
    RowEntry &entry = m_rowRecords.back().entry;
    // The map may keep this address because push_back on a deque does not move existing elements.
    m_rowMap.emplace(key, &entry);
    const std::size_t count = m_rowRecords.size();
    // With 16 slots, 11 records fit (110 against 112), and the 12th (120) forces a rebuild to 32.
    // The first record finds an index of size 0 and so creates it. A rebuild already indexes the
    // new record, hence the else.
    if (count * 10 > m_rowIndex.size() * 7)
        rebuildRowIndex();
    else
        indexRecord(RowKeyHash()(key), count - 1);
    return entry;
}

// Does not look for duplicates, so the key must not be indexed yet, and a free slot must exist or
// the loop would not end.
void GridRowStore::indexRecord(std::size_t hash, std::size_t record)
{
    const std::size_t mask = m_rowIndex.size() - 1;
    std::size_t i = hash & mask;
    while (m_rowIndex[i].tagIndex != 0)
        i = (i + 1) & mask;
    m_rowIndex[i] = RowSlot {(static_cast<std::uint64_t>(hash) >> 32 << 32) | (record + 1), 0, 0};
}

// All slot numbers handed out earlier become meaningless, and the remembered addresses start again
// at 0 until noteSeen fills them.
void GridRowStore::rebuildRowIndex()
{
    std::size_t size = 16;
    while (size * 7 < m_rowRecords.size() * 10)
        size *= 2;
    m_rowIndex.assign(size, RowSlot());
    for (std::size_t r = 0; r < m_rowRecords.size(); ++r)
        indexRecord(RowKeyHash()(m_rowRecords[r].key), r);
}

// A reference, not a shared pointer: a push touches no reference count.
GridRow &GridRowStore::listRow(const RowKey &key, int position, std::size_t &slot)
{
    slot = findSlot(key, position);
    RowEntry *entry
        = slot == kNoSlot ? nullptr : &m_rowRecords[(m_rowIndex[slot].tagIndex & 0xffffffffu) - 1].entry;
    if (!entry) {
        auto row = std::make_shared<GridRow>();
        entry = &insertEntry(key, row);
        m_rows.push_back(row);
        // Looked up only after the insertion, which may have rebuilt the index.
        slot = findSlot(key, -1);
    } else if (!entry->shown) {
        entry->shown = 1;
        if (!entry->row)
            entry->row = std::make_shared<GridRow>();
        m_rows.push_back(entry->row);
    }
    // The reference lasts only while something holds the row; setRow on this key or clear() gives
    // up the store's hold.
    return *entry->row;
}

// Call it after the row has been changed, because growth can move its cells, and with a slot from
// before no other insertion.
void GridRowStore::noteSeen(std::size_t slot, const GridRow &row)
{
    if (slot == kNoSlot)
        return;
    RowSlot &seen = m_rowIndex[slot];
    const auto rowAddress = reinterpret_cast<std::uintptr_t>(&row);
    const auto cellsAddress = reinterpret_cast<std::uintptr_t>(row.data());
    // Writing only on a difference avoids dirtying the cache line at each push.
    if (seen.rowSeen != rowAddress || seen.cellsSeen != cellsAddress) {
        seen.rowSeen = rowAddress;
        seen.cellsSeen = cellsAddress;
    }
}

GridRowPtr GridRowStore::setRow(const RowKey &key, const GridRowPtr &row)
{
    RowEntry *entry = findEntry(key);
    if (entry && entry->shown && entry->row) {
        // Appending would leave the old row listed without a key.
        GridRowPtr old = entry->row;
        std::replace(m_rows.begin(), m_rows.end(), old, row);
        entry->row = row;
        return old;
    }
    insertEntry(key, row);
    m_rows.push_back(row);
    return nullptr;
}

bool GridRowStore::isListed(const RowKey &key) const
{
    const RowEntry *entry = findEntry(key);
    return entry && entry->shown;
}

GridRowPtr GridRowStore::rowOf(const RowKey &key) const
{
    const RowEntry *entry = findEntry(key);
    return entry ? entry->row : nullptr;
}

int GridRowStore::indexOf(const GridRowPtr &row) const
{
    const auto it = std::find(m_rows.begin(), m_rows.end(), row);
    return it == m_rows.end() ? -1 : static_cast<int>(it - m_rows.begin());
}

// Scans the map in key order, so a row stored under several keys yields the lowest one.
RowKey GridRowStore::keyOf(const GridRowPtr &row) const
{
    for (const auto &entry : m_rowMap) {
        if (entry.second->row == row)
            return entry.first;
    }
    return RowKey {-1, std::string()};
}

std::vector<RowKey> GridRowStore::keysOf(int first, int last) const
{
    // The range is clamped first: -2 to 100 over ten rows gives ten keys, and the first belongs to
    // row 0, not to -2.
    first = std::max(first, 0);
    last = std::min(last, count() - 1);
    if (first > last)
        return {};
    // Each row's lowest key, as keyOf finds it; the records, not the map:
    // they lie together in memory.
    std::unordered_map<const GridRow *, const RowKey *> found;
    for (int r = first; r <= last; ++r) {
        if (const GridRow *row = m_rows[static_cast<std::size_t>(r)].get())
            found.emplace(row, nullptr);
    }
    for (const RowRecord &record : m_rowRecords) {
        const auto wanted = found.find(record.entry.row.get());
        if (wanted != found.end() && (!wanted->second || record.key < *wanted->second))
            wanted->second = &record.key;
    }
    std::vector<RowKey> keys;
    keys.reserve(static_cast<std::size_t>(last - first + 1));
    // One key per position, in display order, with (-1, "") keeping the place of a row without a
    // key.
    for (int r = first; r <= last; ++r) {
        const auto row = found.find(m_rows[static_cast<std::size_t>(r)].get());
        keys.push_back(row != found.end() && row->second ? *row->second : RowKey {-1, std::string()});
    }
    return keys;
}

GridRowPtr GridRowStore::rowAt(int position) const
{
    if (position < 0 || position >= static_cast<int>(m_rows.size()))
        return nullptr;
    return m_rows[static_cast<std::size_t>(position)];
}

void GridRowStore::clearCell(int keyInt, std::size_t position)
{
    for (auto &entry : m_rowMap) {
        if (keyInt != -1 && entry.first.first != keyInt)
            continue;
        // The cell is emptied, not removed, so later cells keep their columns. Rows too short for
        // the position are skipped.
        if (entry.second->row && entry.second->row->size() > position)
            (*entry.second->row)[position].reset();
    }
}

void GridRowStore::clear()
{
    m_rows.clear();
    m_rowMap.clear();
    m_rowIndex.clear();
    m_rowRecords.clear();
}

} // namespace grid
} // namespace canvas
