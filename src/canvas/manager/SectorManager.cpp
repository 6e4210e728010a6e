/*
 * Keeps the sector tree in memory, where a node is held both by the child lists that name it and
 * by a table from code to node. loadSectors fills an empty table from the server's rows, adds the
 * user's stored sectors below B00011 and the fixed index list, then computes totals and images.
 * Later edits change the nodes in place and emit signals so that views follow. Codes starting with
 * M or B, plus S_HS_S and S_SELF, take their stocks from this tree, other S codes from the
 * reference data. Edits reach the user's settings when saveUserSectors runs.
 */
#include "canvas/manager/SectorManager.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <functional>
#include <iterator>

#include <QMetaType>

#include "canvas/manager/SelectItem.h"
#include "canvas/manager/StringListHelpers.h"
#include "canvas/manager/UserConfManager.h"
#include "canvas/skin/ImageManager.h"
#include "control/quotecommander/QuoteInitData.h"
#include "kxlib/GbkCodec.h"
#include "kxlib/KxLogger.h"

namespace canvas {
namespace manager {

using client2::control::quote::QuoteInitData;
using client2::control::quote::StockReferenceInfo;
using client2::kxlib::KxLogger;

const char *const SectorManager::kRootCode = "B00000";
const char *const SectorManager::kUserSectorParent = "B00011";
const char *const SectorManager::kAllShares = "S_HS_A";
const char *const SectorManager::kIndexList = "S_HS_S";
const char *const SectorManager::kRecentList = "S_SELF";

namespace {

// Each entry of a sector chooser is this wide and high.
constexpr int kSelectItemSide = 168;

// sectorId and sectorCode both search this list before applying their general rule, so the two
// directions agree. The ids stay clear of the user sectors, whose ids start at 10100001 for
// M00001.
struct FixedSectorId
{
    const char *code;
    int id;
};

// "S_HS_S" has an id of its own here: read by the general rule it would
// come back as "S00001", a sector of the reference data.
const FixedSectorId kFixedSectorIds[] = {
    {"S_HS_A", 10000000}, {"S00764", 10000001}, {"S00930", 10000002},
    {"S_SELF", 10000003}, {"S_HS_S", 10000004},
};

// Searched for in and appended to UTF-8 text, so a name has to be decoded before addSector sees
// it.
const char kMainBusiness[] = "主营";
const char kMainBusinessSuffix[] = "_主营";
const char kUserSectorNamePrefix[] = "自选";
// Keeps a new number within the five digits of an M code.
const int kLastUserSectorNumber = 99998;

const StockPair kIndexListStocks[] = {
    {"SH", "000001"}, {"SZ", "399001"}, {"SH", "000300"}, {"SH", "000016"},
    {"SH", "000010"}, {"SZ", "399005"}, {"SZ", "399006"},
};

bool startsWith(const std::string &text, char c)
{
    return !text.empty() && text[0] == c;
}

// Ids are added up in long long and cut here, so a sum above the int range becomes 2147483647
// instead of overflowing.
int clampToInt(long long value)
{
    return static_cast<int>(std::max<long long>(INT_MIN, std::min<long long>(INT_MAX, value)));
}

// The smallest number from 1 to the last user sector number not taken; 0
// when all are.
int firstFreeNumber(const std::set<int> &taken)
{
    for (int n = 1; n <= kLastUserSectorNumber; ++n) {
        if (taken.count(n) == 0)
            return n;
    }
    return 0;
}

// The part must not be empty: find would match at the same place for ever. The search resumes at
// the cut, so a match formed by the text joined across it stays.
std::string withoutAll(std::string text, const std::string &part)
{
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at))
        text.erase(at, part.size());
    return text;
}

} // namespace

SectorManager &SectorManager::getInstance()
{
    static SectorManager instance;
    return instance;
}

SectorManager::SectorManager(QObject *parent)
    : QObject(parent)
    , m_root(std::make_shared<SectorNode>())
    , m_emptyNode(std::make_shared<SectorNode>())
{
    // Qt needs the type registered by name before a queued connection can carry a std::string
    // argument.
    qRegisterMetaType<std::string>("std::string");
}

SectorManager::~SectorManager()
{
    // Server rows may make a sector its own descendant; the nodes own their
    // children, so such a cycle would keep itself alive. Every node is in
    // the table, so cutting all child links frees them all.
    for (auto &entry : m_nodes) {
        if (entry.second)
            entry.second->children.clear();
    }
}

// Names, reference stocks and amounts read the new data at once; the totals and images already in
// the nodes follow when computeValues next runs.
void SectorManager::setInitData(const QSharedPointer<QuoteInitData> &initData)
{
    m_initData = initData;
}

// The flag, not the list's size, marks the override: an empty list set here still replaces the
// ImageManager's cards, and computeValues then gives children the image -1.
void SectorManager::setCardImages(const std::vector<int> &imageIds)
{
    m_hasCardImages = true;
    m_cardImages = imageIds;
}

std::vector<int> SectorManager::cardImages() const
{
    return m_hasCardImages ? m_cardImages : ImageManager::instance().cardImages();
}

UserConfManager &SectorManager::userConf() const
{
    return m_userConf ? *m_userConf : UserConfManager::getInstance();
}

// Null for an unknown code, which callers use to tell a missing sector from an empty one; sector()
// is the variant that can be dereferenced without a test.
std::shared_ptr<SectorNode> SectorManager::node(const std::string &code) const
{
    const auto found = m_nodes.find(code);
    return found == m_nodes.end() ? nullptr : found->second;
}

std::shared_ptr<const SectorNode> SectorManager::sector(const std::string &code) const
{
    const std::shared_ptr<SectorNode> found = node(code);
    return found ? found : m_emptyNode;
}

// Three lists have fixed names, B and M codes are named by their tree node, and other codes by the
// reference data. A code found nowhere gives an empty string, or the empty node's full name if it
// starts with B or M.
std::string SectorManager::sectorName(const std::string &code) const
{
    if (code == kAllShares)
        return "沪深A股";
    if (code == kIndexList)
        return "沪深秒指";
    if (code == kRecentList)
        return "最近浏览";
    if (startsWith(code, 'B') || startsWith(code, 'M'))
        return sector(code)->fullName();
    if (!m_initData)
        return std::string();
    // SH's lists first; a list that only one market holds (such as the SZ
    // shares) is named by that market.
    const auto named = [&](const std::string &market) -> const std::string * {
        const auto lists = m_initData->sectorsByMarket.find(market);
        if (lists == m_initData->sectorsByMarket.end())
            return nullptr;
        const auto info = lists->second.find(code);
        return info == lists->second.end() ? nullptr : &info->second.name;
    };
    const std::string *name = named("SH");
    for (const char *market : {"SZ", "IF"}) {
        if (!name)
            name = named(market);
    }
    // The reference data keeps the server's GBK bytes.
    return name ? utils::gbkToUtf8(*name) : std::string();
}

std::set<StockPair> SectorManager::referenceSectorStocks(const std::string &code) const
{
    if (!m_initData)
        return {};
    const auto found = m_initData->stocksBySector.find(code);
    return found == m_initData->stocksBySector.end() ? std::set<StockPair>() : found->second;
}

// True only when value holds a finite amount. A NaN let through would turn a whole sector's total
// into NaN and break the ordering that the sort in computeValues relies on.
bool SectorManager::stockValue(const StockPair &stock, double &value) const
{
    if (!m_initData)
        return false;
    const auto market = m_initData->stocksByMarket.find(stock.first);
    if (market == m_initData->stocksByMarket.end())
        return false;
    const auto info = market->second.find(stock.second);
    if (info == market->second.end())
        return false;
    const StockReferenceInfo &reference = info->second;
    // A value the server did not deliver is no amount.
    if (reference.previousClose == StockReferenceInfo::notDelivered()
        || reference.value7 == StockReferenceInfo::notDelivered())
        return false;
    value = reference.value7 * reference.previousClose;
    return std::isfinite(value);
}

// The index and recent lists start with S but live in the tree, so they are tested before the
// general S case. Tree lists keep their stored order, while reference lists come sorted by market
// and code because they are sets. S_HS_A is a reference list.
std::vector<StockPair> SectorManager::stockList(const std::string &code) const
{
    if (startsWith(code, 'M') || startsWith(code, 'B') || code == kIndexList || code == kRecentList)
        return sector(code)->stocks;
    if (startsWith(code, 'S')) {
        const std::set<StockPair> stocks = referenceSectorStocks(code);
        return std::vector<StockPair>(stocks.begin(), stocks.end());
    }
    return {};
}

// Adds to what the set already holds; a stock that is in several of the sectors counts once.
void SectorManager::collectStocks(const std::vector<std::string> &codes, std::set<StockPair> &stocks) const
{
    for (const std::string &code : codes) {
        const std::vector<StockPair> list = stockList(code);
        stocks.insert(list.begin(), list.end());
    }
}

// Local sectors are the two built-in lists held in the tree and the user's own M sectors; the
// latter are the ones isUserSector accepts.
bool SectorManager::isLocalSector(const std::string &code)
{
    return code == kIndexList || code == kRecentList || isUserSector(code);
}

bool SectorManager::isUserSector(const std::string &code)
{
    return startsWith(code, 'M');
}

bool SectorManager::isLocalSectorId(int id)
{
    return isLocalSector(sectorCode(id));
}

bool SectorManager::isUserSectorId(int id)
{
    return isUserSector(sectorCode(id));
}

// "%" separates the fields and "~" the sectors in the text saveUserSectors writes, so either one
// in a name would shift what is read back. An empty name is valid.
bool SectorManager::isValidSectorName(const std::string &name)
{
    return name.find_first_of("%~|,") == std::string::npos;
}

// The parent also holds the recent and index lists, hence the filter. Before the tree is loaded
// the parent is missing and the list is empty.
std::vector<std::string> SectorManager::userSectorList() const
{
    std::vector<std::string> codes;
    if (const std::shared_ptr<SectorNode> parent = node(kUserSectorParent)) {
        for (const auto &child : parent->children) {
            if (isUserSector(child->code))
                codes.push_back(child->code);
        }
    }
    return codes;
}

std::vector<std::string> SectorManager::userSectorNames() const
{
    std::vector<std::string> names;
    for (const std::string &code : userSectorList())
        names.push_back(sectorName(code));
    return names;
}

std::vector<std::string> SectorManager::userSectorCodes(const std::vector<std::string> &codes)
{
    std::vector<std::string> userCodes;
    std::copy_if(codes.begin(), codes.end(), std::back_inserter(userCodes), isUserSector);
    return userCodes;
}

// Outside the fixed list, the first letter is replaced by 1 and the kind adds an offset: B00011
// gives 100011, S00123 gives 100123 + 1000000 = 1100123, and M00001 gives 100001 + 10000000 =
// 10100001. An empty code gives 0.
int SectorManager::sectorId(const std::string &code)
{
    for (const FixedSectorId &fixed : kFixedSectorIds) {
        if (code == fixed.code)
            return fixed.id;
    }
    if (code.empty())
        return 0;
    std::string number = code;
    number[0] = '1';
    const long long value = textToInt(number);
    switch (code[0]) {
    case 'B':
        return clampToInt(value);
    case 'S':
        return clampToInt(value + 1000000);
    case 'M':
        return clampToInt(value + 10000000);
    default:
        return clampToInt(static_cast<long long>(textToInt(code)) + 100000);
    }
}

// Undoes sectorId for five-digit B, S and M codes: the last five digits are kept and the size of
// the id picks the letter. For 1100123 the remainder 123 plus 100000 gives "100123", whose leading
// 1 becomes S, so S00123. Adding 100000 is what preserves the leading zeros.
std::string SectorManager::sectorCode(int id)
{
    for (const FixedSectorId &fixed : kFixedSectorIds) {
        if (id == fixed.id)
            return fixed.code;
    }
    std::string code = intToText(id % 100000 + 100000);
    code[0] = id > 9999999 ? 'M' : id > 999999 ? 'S' : 'B';
    return code;
}

// An empty code starts at the root and an unknown one gives a single item for the empty node. The
// prefix goes in front of the code in each item, not of its name, and the filter is matched
// against codes below the top, never the top itself.
std::shared_ptr<SelectItem> SectorManager::buildSelectTree(const std::string &code, const std::string &filter,
                                                           const std::string &prefix) const
{
    const std::shared_ptr<const SectorNode> top = code.empty() ? m_root : sector(code);
    auto makeItem = [&prefix](const SectorNode &sectorNode) {
        auto item
            = std::make_shared<SelectItem>(QString::fromStdString(sectorNode.name), prefix + sectorNode.code);
        item->setImages(kSelectImage, kSelectImage);
        item->setSize(kSelectItemSide, kSelectItemSide);
        return item;
    };
    // The server's rows may make a sector its own ancestor; such a child is
    // left out instead of recursing for ever.
    std::set<const SectorNode *> ancestors;
    std::function<void(const SectorNode &, SelectItem &)> addChildren
        = [&](const SectorNode &parent, SelectItem &parentItem) {
              ancestors.insert(&parent);
              for (const auto &child : parent.children) {
                  // Only the nodes on the path from the top are held in the set, as each is taken
                  // out again after its children. A sector listed under two parents therefore
                  // appears under both.
                  if (ancestors.count(child.get()) != 0)
                      continue;
                  std::shared_ptr<SelectItem> item = makeItem(*child);
                  addChildren(*child, *item);
                  // A child that fails the filter takes its whole subtree with it, including
                  // descendants whose codes would match.
                  if (filter.empty() || child->code.find(filter) != std::string::npos)
                      parentItem.addChild(item);
              }
              ancestors.erase(&parent);
          };
    std::shared_ptr<SelectItem> root = makeItem(*top);
    addChildren(*top, *root);
    return root;
}

// Finds or creates the node for a code, so a parent's row can name a child before the child's own
// row arrives and both end up on one node. The last call for a code decides its name and type;
// since the call for a child passes an empty name, a parent's row has to come before its
// children's rows.
void SectorManager::addSector(const std::string &code, const std::string &name,
                              const std::vector<std::string> &children,
                              const std::vector<std::string> &stocks, int type)
{
    std::shared_ptr<SectorNode> sectorNode = node(code);
    if (!sectorNode) {
        sectorNode = std::make_shared<SectorNode>();
        sectorNode->type = type;
        m_nodes[code] = sectorNode;
    }
    // The first two characters are the market and the rest is the code: "SH600000" becomes SH and
    // 600000. Stocks are appended to those already held, without a check for duplicates.
    for (const std::string &stock : stocks)
        sectorNode->stocks.emplace_back(stock.substr(0, 2),
                                        stock.size() > 2 ? stock.substr(2) : std::string());
    // A non-empty child list replaces the old one; an empty one leaves it, so the call made for a
    // child cannot wipe links that its own row set.
    if (!children.empty())
        sectorNode->children.clear();
    const bool mainBusiness = name.find(kMainBusiness) != std::string::npos;
    for (const std::string &childCode : children) {
        addSector(childCode, std::string(), {}, {}, SectorNode::kChildOnlyType);
        const std::shared_ptr<SectorNode> child = node(childCode);
        sectorNode->children.push_back(child);
        if (mainBusiness)
            child->suffix = kMainBusinessSuffix;
    }
    // A sector of level 1 hangs directly below the root; a deeper one is reached through the
    // parent that lists it.
    if (type == 1)
        m_root->children.push_back(sectorNode);
    sectorNode->type = type;
    sectorNode->code = code;
    sectorNode->name = name;
}

// The rows are used only while the table is empty. A later call ignores them, and just tops up the
// index list and computes the totals and images again.
void SectorManager::loadSectors(const std::vector<SectorRow> &rows)
{
    if (m_nodes.empty()) {
        // Asked first: following another user saves the previous user's
        // sectors, which must not meet a tree that holds none yet.
        const UserConfManager &conf = userConf();
        m_root = std::make_shared<SectorNode>();
        m_root->code = kRootCode;
        m_nodes[kRootCode] = m_root;
        // The tree holds UTF-8 only: the server's names are decoded here,
        // once, and the user's own names are UTF-8 already.
        for (const SectorRow &row : rows)
            addSector(row.code, utils::gbkToUtf8(row.name), row.children, row.stocks, row.level);
        // After the server's rows, because storeSector places new sectors below B00011, which
        // those rows have to bring first.
        loadUserSectors(conf);
    }
    // The empty name keeps the list's present name, or lets storeSector take the fixed one on
    // creation. Stocks already listed are skipped, so a repeated load reports no change.
    saveSector(kIndexList, std::string(),
               std::vector<StockPair>(std::begin(kIndexListStocks), std::end(kIndexListStocks)), false);
    // Last, so that the user's sectors and the index list have totals too.
    computeValues();
}

// Works in two passes, since ranking a parent's children needs all their totals first. A stock
// without a usable amount adds nothing to its sector's total.
void SectorManager::computeValues()
{
    for (const auto &entry : m_nodes) {
        SectorNode &sectorNode = *entry.second;
        if (sectorNode.stocks.empty())
            continue;
        double total = 0.0;
        for (const StockPair &stock : sectorNode.stocks) {
            double value = 0.0;
            if (stockValue(stock, value))
                total += value;
        }
        sectorNode.totalValue = total;
    }
    const std::vector<int> cards = cardImages();
    for (const auto &entry : m_nodes) {
        // A copy is sorted, so the order in which the tree shows the children stays as it was.
        std::vector<std::shared_ptr<SectorNode>> children = entry.second->children;
        if (children.empty())
            continue;
        std::stable_sort(children.begin(), children.end(),
                         [](const std::shared_ptr<SectorNode> &a, const std::shared_ptr<SectorNode> &b) {
                             return a->totalValue < b->totalValue;
                         });
        // The child with the smallest total gets the first card, and those beyond the last card
        // share it: cards 5, 6, 7 give five children 5, 6, 7, 7, 7.
        for (std::size_t i = 0; i < children.size(); ++i)
            children[i]->imageId = cards.empty() ? -1 : cards[std::min(i, cards.size() - 1)];
    }
}

// The checked way in for a sector's stocks and name: it refuses names that would break the stored
// text before anything changes, then leaves the work to storeSector.
bool SectorManager::saveSector(const std::string &code, const std::string &name,
                               const std::vector<StockPair> &stocks, bool clearFirst)
{
    if (!isValidSectorName(name)) {
        KxLogger::logStandardFile(client2::kxlib::LOG_WARN,
                                  "Sector %s not saved: its name holds a separator of the stored form",
                                  code.c_str());
        return false;
    }
    return storeSector(code, name, stocks, clearFirst);
}

// Merges stocks into a known sector or creates the sector below B00011; if that parent is missing
// too, nothing is stored. The result speaks of the stocks or a creation: a new name alone sends
// the rename signals but returns false.
bool SectorManager::storeSector(const std::string &code, const std::string &name,
                                const std::vector<StockPair> &stocks, bool clearFirst)
{
    bool changed = false;
    if (const std::shared_ptr<SectorNode> existing = node(code)) {
        std::vector<StockPair> &list = existing->stocks;
        // Clearing counts as a change even when the same stocks are put back below, so the signal
        // is sent in that case too.
        if (clearFirst && !list.empty()) {
            // Emptying the list is a change of its own.
            list.clear();
            changed = true;
        }
        const bool recent = code == kRecentList;
        for (const StockPair &stock : stocks) {
            const auto found = std::find(list.begin(), list.end(), stock);
            if (found == list.end()) {
                list.push_back(stock);
                changed = true;
                // New stocks go to the end, so the oldest are at the front and are the ones cut
                // once the list exceeds kRecentLimit.
                if (recent && list.size() > static_cast<std::size_t>(kRecentLimit))
                    list.erase(list.begin(), list.end() - kRecentLimit);
            } else if (recent) {
                // A stock visited again moves to the newest place. As the list still holds the
                // same stocks, this alone is not reported as a change.
                list.erase(found);
                list.push_back(stock);
            }
        }
        if (!name.empty() && name != existing->name)
            renameNode(code, name);
    } else if (const std::shared_ptr<SectorNode> parent = node(kUserSectorParent)) {
        auto created = std::make_shared<SectorNode>();
        created->type = SectorNode::kSavedType;
        created->code = code;
        // An empty name falls back on sectorName, which gives the recent and index lists their
        // fixed titles.
        created->name = name.empty() ? sectorName(code) : name;
        created->stocks = stocks;
        parent->children.push_back(created);
        m_nodes[code] = created;
        // Sent after the node is in both the child list and the table, so a directly connected
        // slot can already look the code up.
        emit sigResetSector();
        emit sigAddSector(code);
        changed = true;
    }
    if (changed)
        emit sigSectorStockChange(code);
    return changed;
}

// Takes out the first match of each stock given, and sends one signal for the whole batch, or none
// if nothing matched.
bool SectorManager::removeStocks(const std::string &code, const std::vector<StockPair> &stocks)
{
    const std::shared_ptr<SectorNode> existing = node(code);
    if (!existing)
        return false;
    bool removed = false;
    for (const StockPair &stock : stocks) {
        const auto found = std::find(existing->stocks.begin(), existing->stocks.end(), stock);
        if (found != existing->stocks.end()) {
            existing->stocks.erase(found);
            removed = true;
        }
    }
    if (removed)
        emit sigSectorStockChange(code);
    return removed;
}

bool SectorManager::renameSector(const std::string &code, const std::string &name)
{
    if (!isValidSectorName(name)) {
        KxLogger::logStandardFile(client2::kxlib::LOG_WARN,
                                  "Sector %s not renamed: the name holds a separator of the stored form",
                                  code.c_str());
        return false;
    }
    return renameNode(code, name);
}

// Takes the name unchecked, so that names already in the user's settings still load through
// storeSector; callers with new names go through renameSector. The reset signal precedes the one
// naming the sector.
bool SectorManager::renameNode(const std::string &code, const std::string &name)
{
    const std::shared_ptr<SectorNode> existing = node(code);
    if (!existing)
        return false;
    existing->name = name;
    emit sigResetSector();
    emit sigRenameSector(code);
    return true;
}

// Removes the node from the table and the first link to it found below the root. The local pointer
// keeps the node alive meanwhile. An unknown code does nothing, and the signal is sent only if a
// link was cut.
void SectorManager::deleteSector(const std::string &code)
{
    const std::shared_ptr<SectorNode> target = node(code);
    m_nodes.erase(code);
    if (!target)
        return;
    // Depth first from the root, each node once, so a cycle in the server's
    // rows cannot keep the search going.
    std::set<const SectorNode *> visited;
    std::function<bool(SectorNode &)> removeBelow = [&](SectorNode &parent) {
        if (!visited.insert(&parent).second)
            return false;
        for (auto it = parent.children.begin(); it != parent.children.end(); ++it) {
            if (*it == target) {
                // The erase invalidates the iterator, so the search has to end here; the true
                // result stops the callers' loops as well.
                parent.children.erase(it);
                return true;
            }
            if (removeBelow(**it))
                return true;
        }
        return false;
    };
    const bool removed = removeBelow(*m_root);
    // Out of the table, the sector no longer has its child links cut when
    // the manager goes; one that lists itself would keep itself alive.
    target->children.clear();
    if (removed)
        emit sigResetSector();
}

// The result says whether any codes were given, not whether they were known.
bool SectorManager::deleteSectors(const std::vector<std::string> &codes)
{
    for (const std::string &code : codes)
        deleteSector(code);
    return !codes.empty();
}

// Only proposes a code and name; nothing is reserved, so a second call before the sector is stored
// returns the same pair. If no number is free, both arguments stay as they were.
void SectorManager::newSectorCode(std::string &code, std::string &name) const
{
    std::set<int> codeNumbers;
    std::set<int> nameNumbers;
    if (const std::shared_ptr<SectorNode> parent = node(kUserSectorParent)) {
        for (const auto &child : parent->children) {
            if (!isUserSector(child->code))
                continue;
            codeNumbers.insert(textToInt(child->code.substr(1)));
            nameNumbers.insert(textToInt(withoutAll(child->name, kUserSectorNamePrefix)));
        }
    }
    // Code and name are numbered separately, each with its smallest gap: codes M00001 and M00003
    // with names 自选1 and 自选2 give M00002 named 自选3.
    const int codeNumber = firstFreeNumber(codeNumbers);
    const int nameNumber = firstFreeNumber(nameNumbers);
    if (codeNumber == 0 || nameNumber == 0)
        return;
    // Room for the letter, five digits and the closing zero.
    char text[8];
    std::snprintf(text, sizeof(text), "M%05d", codeNumber);
    code = text;
    name = kUserSectorNamePrefix + intToText(nameNumber);
}

void SectorManager::loadUserSectors()
{
    loadUserSectors(userConf());
}

// Merges the stored sectors into the tree, so sectors of an earlier user have to be dropped first,
// as replaceUserSectors does. The stored type is not read: a sector created here gets kSavedType.
void SectorManager::loadUserSectors(const UserConfManager &conf)
{
    std::vector<std::string> entries;
    splitString(conf.globalValue(kUserSectorParent), entries, "~");
    for (const std::string &entry : entries) {
        std::vector<std::string> fields;
        splitString(entry, fields, "%");
        // Code, name, type and a blank field come before the stocks, so an entry with fewer than
        // four fields is skipped.
        if (fields.size() <= 3)
            continue;
        std::vector<StockPair> stocks;
        // Market and code alternate from field 4 on; a market left without its code at the end is
        // ignored.
        for (std::size_t i = 4; i + 1 < fields.size(); i += 2)
            stocks.emplace_back(fields[i], fields[i + 1]);
        // Names stored before names were checked still load.
        storeSector(fields[0], fields[1], stocks, false);
    }
}

// Switches the tree to another user's sectors without touching the server's part or the index
// list. The previous user's sectors have to be saved before this call, as they are dropped here.
// Without a loaded tree it does nothing.
void SectorManager::replaceUserSectors(const UserConfManager &conf)
{
    const std::shared_ptr<SectorNode> parent = node(kUserSectorParent);
    if (!parent)
        return;
    // Exactly what saveUserSectors stores: the previous user's share.
    std::vector<std::string> dropped;
    auto &children = parent->children;
    for (auto it = children.begin(); it != children.end();) {
        const std::shared_ptr<SectorNode> child = *it;
        if (!isUserSector(child->code) && child->code != kRecentList) {
            ++it;
            continue;
        }
        // The table entry goes only if it is this very node, so another node filed under the same
        // code stays reachable.
        if (node(child->code) == child)
            m_nodes.erase(child->code);
        // Once out of the table, the node is beyond the destructor's reach, so its links are cut
        // here to keep a cycle from holding it.
        child->children.clear();
        dropped.push_back(child->code);
        it = children.erase(it);
    }
    // Sent before the new sectors are read, so views drop the old ones even if the new user has
    // none.
    if (!dropped.empty())
        emit sigResetSector();
    loadUserSectors(conf);
    // A list showing a sector the new user lacks shows it empty; those the
    // new user has were announced as they were read.
    for (const std::string &code : dropped) {
        // Tested after loading: a code that both users have is in the table again and needs no
        // extra signal.
        if (!node(code))
            emit sigSectorStockChange(code);
    }
}

void SectorManager::saveUserSectors()
{
    saveUserSectors(userConf());
}

// Writes the M sectors and the recent list as one text that replaces the stored one. The index
// list is left out, since loadSectors adds it from constants.
void SectorManager::saveUserSectors(UserConfManager &conf)
{
    const std::shared_ptr<SectorNode> parent = node(kUserSectorParent);
    // Before the tree has come from the server there is nothing to store,
    // and the user's stored sectors must not be replaced by none.
    if (!parent)
        return;
    std::vector<std::string> entries;
    for (const auto &child : parent->children) {
        if (!isUserSector(child->code) && child->code != kRecentList)
            continue;
        // The blank fourth field has to stay, because loadUserSectors looks for the stocks from
        // the fifth on.
        std::vector<std::string> fields {child->code, child->name, intToText(child->type), std::string()};
        for (const StockPair &stock : child->stocks) {
            fields.push_back(stock.first);
            fields.push_back(stock.second);
        }
        std::string text;
        joinStringList(fields, text, "%");
        entries.push_back(text);
    }
    std::string value;
    joinStringList(entries, value, "~");
    conf.setGlobalValue(kUserSectorParent, value);
}

} // namespace manager
} // namespace canvas
