#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "canvas/grid/RowLess.h"

namespace canvas {
namespace grid {

// A market or kind number and a code; (-1, "") is no row.
using RowKey = std::pair<int, std::string>;
using gridItem::BaseItemPtr;
using gridItem::GridRow;
using gridItem::GridRowPtr;

// The grid's rows: the display order that sorting rearranges, and every key
// ever given a row with an index by key order and by hash, so a pushed value
// finds its row in constant time with few dependent cache misses on
// thousands of rows.
class GridRowStore
{
public:
    static constexpr std::size_t kNoSlot = static_cast<std::size_t>(-1);

    std::vector<GridRowPtr> &rows() { return m_rows; }
    const std::vector<GridRowPtr> &rows() const { return m_rows; }
    int count() const { return static_cast<int>(m_rows.size()); }
    bool hasKeys() const { return !m_rowMap.empty(); }
    // The lowest key has no code: the grid lists kinds, not securities.
    bool firstKeyHasNoCode() const { return !m_rowMap.empty() && m_rowMap.begin()->first.second.empty(); }

    // Lists row under key; a key already listed is replaced where it stands
    // and its old row returned (null when the row was appended).
    GridRowPtr setRow(const RowKey &key, const GridRowPtr &row);
    // The row of a key, made and listed when missing; slot is its index slot.
    GridRow &listRow(const RowKey &key, int position, std::size_t &slot);
    // Remembers where the row and its cells now live, for the next lookup.
    void noteSeen(std::size_t slot, const GridRow &row);
    bool isListed(const RowKey &key) const;
    GridRowPtr rowOf(const RowKey &key) const;
    int indexOf(const GridRowPtr &row) const;
    RowKey keyOf(const GridRowPtr &row) const;
    // keyOf of the rows at positions first..last (none for a missing row),
    // in one pass over the keys.
    std::vector<RowKey> keysOf(int first, int last) const;
    GridRowPtr rowAt(int position) const;
    // Empties the cell at position of every row whose key's number is
    // keyInt, or of every row for -1.
    void clearCell(int keyInt, std::size_t position);
    void clear();

private:
    struct RowEntry
    {
        int shown = 0;
        GridRowPtr row;
    };

    struct RowKeyHash
    {
        std::size_t operator()(const RowKey &key) const
        {
            return std::hash<std::string>()(key.second) * 31u + std::hash<int>()(key.first);
        }
    };

    // A row's key beside its entry, 64 bytes: all a lookup reads before the
    // row itself. Not over-aligned: aligned allocations fragment the heap
    // that painting allocates from.
    struct RowRecord
    {
        RowKey key;
        RowEntry entry;
    };

    // A slot of the hash index: the upper half of the key's hash and the
    // record's number plus one (0: free), and where the row and its cells
    // were last seen. Those two are only prefetched, never read through, so
    // the row's cells come in while the key is being compared.
    struct RowSlot
    {
        std::uint64_t tagIndex = 0;
        std::uintptr_t rowSeen = 0;
        std::uintptr_t cellsSeen = 0;
    };

    std::size_t findSlot(const RowKey &key, int position) const;
    const RowEntry *findEntry(const RowKey &key) const;
    RowEntry *findEntry(const RowKey &key);
    RowEntry &insertEntry(const RowKey &key, const GridRowPtr &row);
    void indexRecord(std::size_t hash, std::size_t record);
    void rebuildRowIndex();

    std::vector<GridRowPtr> m_rows;
    // The rows' keys and entries in the order they came (stable addresses),
    // by key order and by hash (open addressing, a power of two of slots, at
    // most 70% used).
    std::deque<RowRecord> m_rowRecords;
    std::map<RowKey, RowEntry *> m_rowMap;
    std::vector<RowSlot> m_rowIndex;
};

} // namespace grid
} // namespace canvas
