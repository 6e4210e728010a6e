/*
 * Builds lists of search entries by kind number and finds them by text or by row key. An entry has
 * a row of two text cells for display and a set of search keys, among them the pinyin initials and
 * the GBK name. A loader clears its own kinds before filling them, so it can run again, but
 * pointers returned by find() and findKey() are valid only until then.
 */
#include "canvas/panel/KeySmartEntries.h"

#include <functional>
#include <memory>

#include "canvas/grid/CommonItem.h"
#include "canvas/manager/IndexDefManager.h"
#include "canvas/manager/PinyinInitials.h"
#include "canvas/manager/SectorManager.h"
#include "kxlib/GbkCodec.h"
#include "ui/manager/IKxQuoteDataMgr.h"
#include "ui/manager/SecurityCodes.h"

namespace canvas {
namespace popview {

namespace {

// Centred on one line.
constexpr int kCellTextFlags = 0x184;

grid::BaseItemPtr textCell(const QString &text)
{
    auto cell = std::make_shared<gridItem::CommonItem>();
    cell->setData(text);
    cell->setTextFlags(kCellTextFlags);
    return cell;
}

} // namespace

// These page numbers also serve as kinds in m_entries, so they must stay distinct from the kKind
// constants.
const std::vector<int> &KeySmartEntries::indicatorPages()
{
    static const std::vector<int> pages = {200, 201, 202, 100, 101};
    return pages;
}

const std::vector<std::string> &KeySmartEntries::systemLists()
{
    static const std::vector<std::string> lists = {"S_HS_A", "S00764", "S00930", "S00929", "S00489"};
    return lists;
}

// Number and name are parted by the first blank. GlobalPanel looks the numbers up in its own
// ranking table, so a command added here needs an entry there.
const std::vector<std::string> &KeySmartEntries::rankingCommands()
{
    static const std::vector<std::string> commands
        = {"61 沪A排名", "612 创业板排名", "613 切换排名", "63 深A排名", "67 沪深A排名", "69 深中小板排名"};
    return commands;
}

SearchEntry KeySmartEntries::makeEntry(const grid::RowKey &key, const QString &first, const QString &second)
{
    SearchEntry entry;
    entry.key = key;
    entry.row = std::make_shared<grid::GridRow>(grid::GridRow {textCell(first), textCell(second)});
    return entry;
}

// Expects the name in GBK and converts it for display only. Market SH with code 000001 gives
// "SH000001" both as the first cell and as a search key.
void KeySmartEntries::addStock(int marketId, const std::string &code, const std::string &gbkName)
{
    const QString market = utils::marketName(marketId);
    const QString qCode = QString::fromStdString(code);
    const int kind = utils::isIndexCode(market, qCode) ? kKindIndex : kKindStock;
    SearchEntry entry = makeEntry({marketId, code}, market + qCode, utils::fromGbkString(gbkName));
    entry.keys = manager::pinyinInitials(gbkName);
    entry.keys.push_back(market.toStdString() + code);
    entry.keys.push_back(gbkName);
    m_entries[kind].push_back(std::move(entry));
}

void KeySmartEntries::loadStocks(ui::manager::IKxQuoteDataMgr &quotes)
{
    // Both lists are cleared together because addStock() decides for each code which of them it
    // joins.
    m_entries[kKindStock].clear();
    m_entries[kKindIndex].clear();
    for (const char *market : {"SH", "SZ"}) {
        const QString qMarket = QString::fromLatin1(market);
        const int id = utils::marketId(qMarket);
        for (const auto &[code, info] : quotes.getStockReferenceInfos(market)) {
            if (utils::isKnownSecurityCode(qMarket, QString::fromStdString(code)))
                addStock(id, code, info.name);
        }
    }
}

// Unlike addStock(), takes the name in UTF-8 and converts it for the search keys. The row key
// holds the kind where a stock's key holds its market id.
void KeySmartEntries::addNamed(int kind, const std::string &code, const QString &first,
                               const std::string &utf8Name, const std::string &lastKey)
{
    SearchEntry entry = makeEntry({kind, code}, first, QString::fromStdString(utf8Name));
    const std::string gbkName = utils::utf8ToGbk(utf8Name);
    entry.keys = manager::pinyinInitials(gbkName);
    entry.keys.push_back(gbkName);
    if (!lastKey.empty())
        entry.keys.push_back(utils::utf8ToGbk(lastKey));
    m_entries[kind].push_back(std::move(entry));
}

void KeySmartEntries::loadSectors(const manager::SectorManager &sectors)
{
    m_entries[kKindSector].clear();
    const QString label = QString::fromUtf8("板块");
    std::function<void(const manager::SectorNode &)> walk = [&](const manager::SectorNode &node) {
        // Only leaves become entries. The root and the parent of the user's sectors are left out
        // by code, since they would pass for leaves while they have no children.
        if (node.children.empty() && node.code != manager::SectorManager::kUserSectorParent
            && node.code != manager::SectorManager::kRootCode)
            addNamed(kKindSector, node.code, label, node.fullName(), std::string());
        for (const auto &child : node.children)
            walk(*child);
    };
    // The root node has to exist, as the result is dereferenced without a test.
    walk(*sectors.sector(manager::SectorManager::kRootCode));
    for (const std::string &code : systemLists())
        addNamed(kKindSector, code, label, sectors.sectorName(code), std::string());
}

void KeySmartEntries::loadIndicators(const manager::IndexDefManager &definitions)
{
    for (int page : indicatorPages()) {
        m_entries[page].clear();
        for (const std::string &id : definitions.indexOrder(page)) {
            const manager::IndexDesc &desc = definitions.find(id);
            // The id goes into the row key, while ename is both the first cell and the last search
            // key, so typing it finds the indicator. An id used on several pages gets an entry
            // under each.
            addNamed(page, id, QString::fromStdString(desc.ename), desc.cname, desc.ename);
        }
    }
}

void KeySmartEntries::loadCommands()
{
    m_entries[kKindCommand].clear();
    for (const std::string &command : rankingCommands()) {
        // "612 创业板排名" is split into the number "612", which becomes code, first cell and last key,
        // and the name after the blank.
        const std::size_t blank = command.find(' ');
        const std::string number = command.substr(0, blank);
        addNamed(kKindCommand, number, QString::fromStdString(number), command.substr(blank + 1), number);
    }
}

std::vector<int> KeySmartEntries::kinds() const
{
    std::vector<int> all;
    for (const auto &kind : m_entries)
        all.push_back(kind.first);
    return all;
}

// Results follow the order of the given kinds, and within a kind the order of loading. Kinds that
// were never loaded are skipped, and an empty needle matches every entry.
std::vector<const SearchEntry *> KeySmartEntries::find(const std::vector<int> &kinds,
                                                       const std::string &needle) const
{
    std::vector<const SearchEntry *> found;
    for (int kind : kinds) {
        const auto entries = m_entries.find(kind);
        if (entries == m_entries.end())
            continue;
        for (const SearchEntry &entry : entries->second) {
            if (needle.empty() || manager::findInKeys(entry.keys, needle) != -1)
                found.push_back(&entry);
        }
    }
    return found;
}

// Looks through all kinds and stops at the first match. The kind is written only then; with a null
// result it keeps the caller's value.
const SearchEntry *KeySmartEntries::findKey(const grid::RowKey &key, int &kind) const
{
    for (const auto &[entryKind, entries] : m_entries) {
        for (const SearchEntry &entry : entries) {
            if (entry.key == key) {
                kind = entryKind;
                return &entry;
            }
        }
    }
    return nullptr;
}

} // namespace popview
} // namespace canvas
