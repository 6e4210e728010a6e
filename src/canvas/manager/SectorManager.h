#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <QObject>
#include <QSharedPointer>

#include "canvas/manager/SectorNode.h"

namespace client2 {
namespace control {
namespace quote {
class QuoteInitData;
}
} // namespace control
} // namespace client2

namespace canvas {

class SelectItem;

namespace manager {

class UserConfManager;

// One row of the sector answer (market "BK", meta 10006): a sector, its
// name, the codes of the sectors below it, its stocks (market and code in
// one text, such as "SH600000") and its level (1 directly below the root).
// The name is as the server sends it, in GBK.
struct SectorRow
{
    std::string code;
    std::string name;
    std::vector<std::string> children;
    std::vector<std::string> stocks;
    int level = 0;
};

// The client's sector tree: the server's board groups and boards, the
// client's own lists ("S_HS_S" the index list, "S_SELF" the recently
// browsed stocks) and the user's sectors ("M" and five digits) below
// "B00011". Answers names and stock lists, changes user sectors, keeps them
// in the user's page settings and announces every change. Every name it
// holds or answers is UTF-8. GUI thread only.
class SectorManager : public QObject
{
    Q_OBJECT

public:
    static const char *const kRootCode; // "B00000"
    static const char *const kUserSectorParent; // "B00011"
    static const char *const kAllShares; // "S_HS_A"
    static const char *const kIndexList; // "S_HS_S"
    static const char *const kRecentList; // "S_SELF"
    // The recently browsed list keeps this many stocks.
    static constexpr int kRecentLimit = 10;
    // Picture of every entry of the selection trees.
    static constexpr int kSelectImage = 168;

    static SectorManager &getInstance();

    explicit SectorManager(QObject *parent = nullptr);
    ~SectorManager() override;

    // The reference data the quote commander handed over on entering its
    // working state: sector names, the stocks of its sectors and the stock
    // values. Until it is set those answers are empty.
    void setInitData(const QSharedPointer<client2::control::quote::QuoteInitData> &initData);
    // Where the user's sectors are kept; the process's user configuration
    // unless set.
    void setUserConfManager(UserConfManager *userConf) { m_userConf = userConf; }
    // The card pictures handed to the children of a node, instead of those
    // of the image catalogue.
    void setCardImages(const std::vector<int> &imageIds);

    // The node of the code; an empty node (type -1) when there is none.
    std::shared_ptr<const SectorNode> sector(const std::string &code) const;
    std::string sectorName(const std::string &code) const;
    std::vector<StockPair> stockList(const std::string &code) const;
    void collectStocks(const std::vector<std::string> &codes, std::set<StockPair> &stocks) const;

    // Lists the client keeps itself: "S_HS_S", "S_SELF" and user sectors.
    static bool isLocalSector(const std::string &code);
    static bool isUserSector(const std::string &code);
    static bool isLocalSectorId(int id);
    static bool isUserSectorId(int id);
    // Sector names are stored joined with these characters, so a name
    // holding one of "%", "~", "|" or "," is refused.
    static bool isValidSectorName(const std::string &name);

    // The user sectors below "B00011", in child order.
    std::vector<std::string> userSectorList() const;
    std::vector<std::string> userSectorNames() const;
    static std::vector<std::string> userSectorCodes(const std::vector<std::string> &codes);

    // Integer ids of sector codes, both ways.
    static int sectorId(const std::string &code);
    static std::string sectorCode(int id);

    // The node of the code (the root when empty) and below it the children
    // whose code contains the filter; keys are prefix + code.
    std::shared_ptr<SelectItem> buildSelectTree(const std::string &code, const std::string &filter,
                                                const std::string &prefix) const;

    // Builds the tree from the server's rows the first time, then (always)
    // refreshes the index list and computes values and card pictures.
    void loadSectors(const std::vector<SectorRow> &rows);
    // Adds the stocks to the sector (emptied first when asked), renaming it
    // when a name is given; a sector that does not exist is created below
    // "B00011". True when the stocks changed. A refused name changes
    // nothing.
    bool saveSector(const std::string &code, const std::string &name, const std::vector<StockPair> &stocks,
                    bool clearFirst);
    bool removeStocks(const std::string &code, const std::vector<StockPair> &stocks);
    // False when the code is unknown or the name refused.
    bool renameSector(const std::string &code, const std::string &name);
    void deleteSector(const std::string &code);
    // False for an empty list.
    bool deleteSectors(const std::vector<std::string> &codes);
    // A free user sector code and a free default name; both unchanged when
    // every number is taken.
    void newSectorCode(std::string &code, std::string &name) const;

    // The user's sectors in the global value "B00011" of the page settings.
    void loadUserSectors();
    void loadUserSectors(const UserConfManager &userConf);
    // Another user's settings took over: the user sectors and the recently
    // browsed list below "B00011" become those stored there; the server's
    // sectors stay. Nothing happens before the tree has come, which reads
    // them itself.
    void replaceUserSectors(const UserConfManager &userConf);
    void saveUserSectors();
    void saveUserSectors(UserConfManager &userConf);

    // Totals of the nodes' stock values and the card pictures of children.
    void computeValues();

signals:
    void sigSectorStockChange(std::string code);
    void sigResetSector();
    void sigAddSector(std::string code);
    void sigRenameSector(std::string code);

private:
    void addSector(const std::string &code, const std::string &name, const std::vector<std::string> &children,
                   const std::vector<std::string> &stocks, int type);
    std::shared_ptr<SectorNode> node(const std::string &code) const;
    bool storeSector(const std::string &code, const std::string &name, const std::vector<StockPair> &stocks,
                     bool clearFirst);
    bool renameNode(const std::string &code, const std::string &name);
    UserConfManager &userConf() const;
    std::vector<int> cardImages() const;
    // Stocks of a reference sector and reference values of a stock.
    std::set<StockPair> referenceSectorStocks(const std::string &code) const;
    bool stockValue(const StockPair &stock, double &value) const;

    std::shared_ptr<SectorNode> m_root;
    std::map<std::string, std::shared_ptr<SectorNode>> m_nodes;
    const std::shared_ptr<const SectorNode> m_emptyNode;
    QSharedPointer<client2::control::quote::QuoteInitData> m_initData;
    UserConfManager *m_userConf = nullptr;
    bool m_hasCardImages = false;
    std::vector<int> m_cardImages;
};

} // namespace manager
} // namespace canvas
