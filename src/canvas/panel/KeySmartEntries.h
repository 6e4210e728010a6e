#pragma once

#include <map>
#include <string>
#include <vector>

#include <QString>

#include "canvas/grid/GridCtrl.h"

namespace ui {
namespace manager {
class IKxQuoteDataMgr;
}
} // namespace ui

namespace canvas {
namespace manager {
class SectorManager;
class IndexDefManager;
} // namespace manager

namespace popview {

// One thing the quick search finds: its row key (market id for stocks and
// indexes, else the kind; and the code), the GBK texts the typed text is
// sought in, and the row the list shows.
struct SearchEntry
{
    grid::RowKey key;
    std::vector<std::string> keys;
    grid::GridRowPtr row;
};

// The quick search's entries by kind, the keys of every name computed once,
// and the search over them. Widget-free.
class KeySmartEntries
{
public:
    static constexpr int kKindStock = 0;
    static constexpr int kKindIndex = 1;
    static constexpr int kKindSector = 10;
    static constexpr int kKindCommand = 12;
    // Pages whose indicators are listed, in the order they are loaded.
    static const std::vector<int> &indicatorPages();
    // The system lists that follow the sector tree's leaves.
    static const std::vector<std::string> &systemLists();
    // "number name" of every ranking command.
    static const std::vector<std::string> &rankingCommands();

    // Replaces the stocks (kind 0) and indexes (kind 1) with those of "SH",
    // then "SZ"; names are the server's GBK bytes.
    void loadStocks(ui::manager::IKxQuoteDataMgr &quotes);
    // Replaces the sectors (kind 10): the leaves of the tree, then the system lists.
    void loadSectors(const manager::SectorManager &sectors);
    void loadIndicators(const manager::IndexDefManager &definitions);
    void loadCommands();

    // One stock or index of the market (1 "SH", 2 "SZ").
    void addStock(int marketId, const std::string &code, const std::string &gbkName);

    // The entries of the kinds, in kind order, whose keys hold the GBK
    // needle (every entry for an empty needle).
    std::vector<const SearchEntry *> find(const std::vector<int> &kinds, const std::string &needle) const;
    // The first entry with the row key, and its kind; null when none.
    const SearchEntry *findKey(const grid::RowKey &key, int &kind) const;

    const std::map<int, std::vector<SearchEntry>> &entries() const { return m_entries; }
    std::vector<int> kinds() const;
    bool empty() const { return m_entries.empty(); }

private:
    static SearchEntry makeEntry(const grid::RowKey &key, const QString &first, const QString &second);
    void addNamed(int kind, const std::string &code, const QString &first, const std::string &utf8Name,
                  const std::string &lastKey);

    std::map<int, std::vector<SearchEntry>> m_entries;
};

} // namespace popview
} // namespace canvas
