/*
 * Exercises the tree of sectors that SectorManager builds from server rows and the user's stored
 * sectors, using the small fixture rows. Settings pass through a UserConfManager, browsed stocks
 * through a StockSelection, and both point back at the manager. The usual path is to set the
 * stored value, load the rows, change sectors and then compare the tree, the signals in their
 * order and what a second manager reads back. Stored user sectors are picked up while the tree
 * loads, so they have to be set before loadSectors. The last test maps sector codes to numeric ids
 * and needs no tree.
 */
#include "canvas/manager/SectorManager.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QObject>
#include <QSize>

#include "canvas/manager/SelectItem.h"
#include "canvas/manager/StockSelection.h"
#include "canvas/manager/UserConfManager.h"
#include "canvas/manager/UserPageFile.h"
#include "SectorFixture.h"
#include "support/TempDir.h"

using namespace canvas::manager;

namespace {

const std::vector<int> kCards {301, 302, 303};

// Every signal of the manager as a line, in the order they came.
class SignalLog
{
public:
    // The lambdas are connected without a receiver object, so they run inside the emit and the
    // lines keep the order of the signals. The connections also last as long as the manager, which
    // therefore must not emit once the log is gone.
    explicit SignalLog(SectorManager &sectors)
    {
        QObject::connect(&sectors, &SectorManager::sigSectorStockChange,
                         [this](std::string code) { m_lines.push_back("stocks " + code); });
        QObject::connect(&sectors, &SectorManager::sigResetSector, [this] { m_lines.push_back("reset"); });
        QObject::connect(&sectors, &SectorManager::sigAddSector,
                         [this](std::string code) { m_lines.push_back("add " + code); });
        QObject::connect(&sectors, &SectorManager::sigRenameSector,
                         [this](std::string code) { m_lines.push_back("rename " + code); });
    }
    // Swapping empties the log, so each call returns only what came since the last one.
    std::vector<std::string> take()
    {
        std::vector<std::string> lines;
        lines.swap(m_lines);
        return lines;
    }

private:
    std::vector<std::string> m_lines;
};

// Codes of the direct children in tree order, so a comparison also checks how siblings are sorted.
std::vector<std::string> childCodes(const SectorNode &node)
{
    std::vector<std::string> codes;
    for (const auto &child : node.children)
        codes.push_back(child->code);
    return codes;
}

// A sector manager over the fixture, its user sectors kept in a settings
// file of a temporary directory.
class SectorManagerTest : public kxtest::TempDirTest
{
protected:
    // The reference data is set before any test loads rows, since totals and card images are
    // worked out from it. No rows are loaded here, which lets tests look at the manager before its
    // tree has come.
    void SetUp() override
    {
        TempDirTest::SetUp();
        m_path = filePath("index_user.xml");
        m_conf = std::make_unique<UserConfManager>(m_path, &m_selection, &m_sectors);
        m_sectors.setUserConfManager(m_conf.get());
        m_sectors.setCardImages(kCards);
        m_sectors.setInitData(kxtest::fixtureInitData());
    }

    // A fresh manager reading what the first one saved.
    std::unique_ptr<SectorManager> reloaded()
    {
        // Saving comes first because the new manager gets everything from the file. Selection and
        // conf are kept as members, as the manager is given only a raw pointer to the conf. A
        // second call in one test would destroy the pair that the first returned manager uses. The
        // new manager gets no reference data.
        m_conf->save();
        auto sectors = std::make_unique<SectorManager>();
        m_reloadedSelection = std::make_unique<StockSelection>(sectors.get());
        m_reloadedConf = std::make_unique<UserConfManager>(m_path, m_reloadedSelection.get(), sectors.get());
        sectors->setUserConfManager(m_reloadedConf.get());
        sectors->setCardImages(kCards);
        sectors->loadSectors(kxtest::fixtureSectorRows());
        return sectors;
    }

    QString m_path;
    // Declared before the selection and the conf, which are built with its address and so are
    // destroyed before it.
    SectorManager m_sectors;
    StockSelection m_selection {&m_sectors};
    std::unique_ptr<UserConfManager> m_conf;
    std::unique_ptr<StockSelection> m_reloadedSelection;
    std::unique_ptr<UserConfManager> m_reloadedConf;
};

TEST_F(SectorManagerTest, TreeFromTheServerRowsHasItsLevelsFixedListsAndCardImages)
{
    m_sectors.loadSectors(kxtest::fixtureSectorRows());

    // No server row describes the root; the loader makes it itself, and rows of level 1 become its
    // children.
    const auto root = m_sectors.sector("B00000");
    EXPECT_EQ(root->type, -1);
    EXPECT_EQ(childCodes(*root), (std::vector<std::string> {"B00001", "B00002", "B00011"}));
    const auto industry = m_sectors.sector("B00001");
    EXPECT_EQ(industry->type, 1);
    EXPECT_EQ(industry->name, "行业");
    // The order is that of the row's child list, not of the codes: B00101 stands before B00100.
    EXPECT_EQ(childCodes(*industry), (std::vector<std::string> {"B00101", "B00100"}));
    const auto bank = m_sectors.sector("B00100");
    EXPECT_EQ(bank->type, 2);
    // A server stock such as SH600000 is split after its first two characters into market and
    // code.
    EXPECT_EQ(bank->stocks, (std::vector<StockPair> {{"SH", "600000"}, {"SH", "600036"}}));
    // Children of a main-business group carry its suffix.
    EXPECT_EQ(m_sectors.sectorName("B00200"), "芯片_主营");
    EXPECT_EQ(m_sectors.sectorName("B00100"), "银行");

    // The index list is the one list the load always refreshes.
    EXPECT_EQ(childCodes(*m_sectors.sector("B00011")), (std::vector<std::string> {"S_HS_S"}));
    EXPECT_EQ(m_sectors.stockList("S_HS_S"),
              (std::vector<StockPair> {{"SH", "000001"},
                                       {"SZ", "399001"},
                                       {"SH", "000300"},
                                       {"SH", "000016"},
                                       {"SH", "000010"},
                                       {"SZ", "399005"},
                                       {"SZ", "399006"}}));
    EXPECT_EQ(m_sectors.sectorName("S_HS_S"), "沪深秒指");

    // Totals from the reference data; a close never delivered adds nothing.
    EXPECT_DOUBLE_EQ(bank->totalValue, 3000);
    // One stock, 30 x 200. The bank sector above adds 10 x 100 and 20 x 100.
    EXPECT_DOUBLE_EQ(m_sectors.sector("B00101")->totalValue, 6000);
    // Only SH600519 counts here, 5 x 100, because SZ000001 has no close.
    EXPECT_DOUBLE_EQ(m_sectors.sector("B00200")->totalValue, 500);
    // Cards go by ascending value; past the list's end the last one repeats.
    EXPECT_EQ(bank->imageId, 301);
    // Ranks start anew under each parent: 3000 and 6000 below B00001 take the first and second
    // card, while the only child of B00002 takes the first again.
    EXPECT_EQ(m_sectors.sector("B00101")->imageId, 302);
    EXPECT_EQ(m_sectors.sector("B00200")->imageId, 301);
    EXPECT_EQ(m_sectors.sector("B00001")->imageId, 301);
    EXPECT_EQ(m_sectors.sector("B00002")->imageId, 302);
    EXPECT_EQ(m_sectors.sector("B00011")->imageId, 303);
    EXPECT_EQ(m_sectors.sector("S_HS_S")->imageId, 301);
}

// The server names its sectors in GBK, the user types UTF-8: the tree holds
// UTF-8 only, so no reader has to guess.
TEST_F(SectorManagerTest, EveryNameIsUtf8AfterTheServersGbkAnswerAndTheUsersOwnSectors)
{
    // A stored entry holds code, name, level and an empty field, then market and code in turn, all
    // split by %. It is set before the load, because the load is what reads it. This gives the
    // tree one user sector from storage, and the save further down adds one from typing.
    m_conf->setGlobalValue("B00011", "M00001%我的%2%%SH%600000");
    m_sectors.loadSectors(kxtest::fixtureSectorRows());
    ASSERT_TRUE(m_sectors.saveSector("M00002", "钢铁", {{"SH", "600036"}}, false));

    const struct
    {
        const char *code;
        const char *name;
    } expected[] = {
        {"B00001", "行业"},     {"B00002", "概念主营"},  {"B00011", "自选"}, {"B00100", "银行"},
        {"B00101", "地产"},     {"B00200", "芯片_主营"}, {"M00001", "我的"}, {"M00002", "钢铁"},
        {"S_HS_S", "沪深秒指"}, {"S00764", "沪深300"},
    };
    for (const auto &e : expected) {
        SCOPED_TRACE(e.code);
        EXPECT_EQ(m_sectors.sectorName(e.code), e.name);
    }
    // Bytes that are no valid UTF-8 would turn into the replacement character when the item text
    // is made, so GBK left in a name shows up here. A std::function is used because the lambda has
    // to call itself.
    std::function<void(const canvas::SelectItem &)> walkItems = [&](const canvas::SelectItem &item) {
        EXPECT_FALSE(item.text.contains(QChar::ReplacementCharacter)) << item.key;
        for (const auto &child : item.children)
            walkItems(*child);
    };
    walkItems(*m_sectors.buildSelectTree("", "", ""));
    std::function<void(const SectorNode &)> walk = [&](const SectorNode &node) {
        const std::string name = node.fullName();
        // Decoding and encoding again gives the same bytes only if the name was valid UTF-8 to
        // begin with.
        EXPECT_EQ(QString::fromUtf8(name.data(), static_cast<int>(name.size())).toStdString(), name)
            << node.code;
        for (const auto &child : node.children)
            walk(*child);
    };
    walk(*m_sectors.sector("B00000"));
    EXPECT_EQ(m_sectors.userSectorNames(), (std::vector<std::string> {"我的", "钢铁"}));
}

TEST_F(SectorManagerTest, NamesAndStocksComeFromTheTreeTheFixedNamesOrTheReferenceData)
{
    EXPECT_EQ(m_sectors.sectorName("S_SELF"), "最近浏览");
    EXPECT_EQ(m_sectors.sectorName("S_HS_A"), "沪深A股");
    // Without a tree, a sector known only from server rows has no name, and asking for it yields
    // an empty node of type -1. The fixed names above do not depend on the load.
    EXPECT_EQ(m_sectors.sectorName("B00100"), "");
    EXPECT_EQ(m_sectors.sector("B00100")->type, -1);
    m_sectors.loadSectors(kxtest::fixtureSectorRows());
    EXPECT_EQ(m_sectors.sectorName("B09999"), "");
    // S00764 is not in the tree; its name and stocks come from the reference data. S00999 is in
    // neither place and stays empty.
    EXPECT_EQ(m_sectors.sectorName("S00764"), "沪深300");
    EXPECT_EQ(m_sectors.sectorName("S00999"), "");
    EXPECT_EQ(m_sectors.stockList("S00764"), (std::vector<StockPair> {{"SH", "600000"}, {"SZ", "000002"}}));
    EXPECT_TRUE(m_sectors.stockList("X00001").empty());

    std::set<StockPair> stocks;
    // SH600000 is in both sectors but enters the set once, and the unknown code adds nothing.
    m_sectors.collectStocks({"B00100", "S00764", "B09999"}, stocks);
    EXPECT_EQ(stocks, (std::set<StockPair> {{"SH", "600000"}, {"SH", "600036"}, {"SZ", "000002"}}));
}

TEST_F(SectorManagerTest, NewUserSectorIsSavedUnderItsParentWithResetAddAndStockChangeInThatOrder)
{
    // Refused because there is no tree yet to hang the sector in.
    EXPECT_FALSE(m_sectors.saveSector("M00001", "早于树", {{"SH", "600000"}}, false));
    m_sectors.loadSectors(kxtest::fixtureSectorRows());
    SignalLog log(m_sectors);

    std::string code;
    std::string name;
    m_sectors.newSectorCode(code, name);
    EXPECT_EQ(code, "M00001");
    EXPECT_EQ(name, "自选1");
    EXPECT_TRUE(m_sectors.saveSector(code, name, {{"SH", "600000"}, {"SZ", "000002"}}, false));
    // A new sector announces the changed tree first, then itself, then its stocks, so a listener
    // that reacts to the add already finds it in the tree.
    EXPECT_EQ(log.take(), (std::vector<std::string> {"reset", "add M00001", "stocks M00001"}));
    EXPECT_EQ(childCodes(*m_sectors.sector("B00011")), (std::vector<std::string> {"S_HS_S", "M00001"}));
    EXPECT_EQ(m_sectors.sector("M00001")->type, 2);
    EXPECT_EQ(m_sectors.userSectorList(), (std::vector<std::string> {"M00001"}));
    EXPECT_EQ(m_sectors.userSectorNames(), (std::vector<std::string> {"自选1"}));

    // Adding known stocks changes nothing; a new name renames first.
    EXPECT_FALSE(m_sectors.saveSector(code, "", {{"SH", "600000"}}, false));
    // With false as last argument, stocks are added to those already there; true replaces the
    // whole list.
    EXPECT_TRUE(m_sectors.saveSector(code, "银行股", {{"SH", "600036"}}, false));
    EXPECT_EQ(log.take(), (std::vector<std::string> {"reset", "rename M00001", "stocks M00001"}));
    // One stock that was really there is enough for true, and the unknown one is passed over.
    // Removing the same stock again changes nothing, so it returns false and sends no signal.
    EXPECT_TRUE(m_sectors.removeStocks(code, {{"SH", "600000"}, {"SH", "999999"}}));
    EXPECT_FALSE(m_sectors.removeStocks(code, {{"SH", "600000"}}));
    EXPECT_EQ(log.take(), (std::vector<std::string> {"stocks M00001"}));
    // The stock that stayed keeps its place and the added one follows it.
    EXPECT_EQ(m_sectors.stockList(code), (std::vector<StockPair> {{"SZ", "000002"}, {"SH", "600036"}}));

    // Emptying a sector is a change of its stocks too.
    EXPECT_TRUE(m_sectors.saveSector(code, "", {}, true));
    EXPECT_EQ(log.take(), (std::vector<std::string> {"stocks M00001"}));
    // The sector is already empty, so replacing nothing by nothing is no change.
    EXPECT_FALSE(m_sectors.saveSector(code, "", {}, true));

    const auto reloadedSectors = reloaded();
    // The saves with an empty name left the name as it was, and the emptied sector is still
    // stored.
    EXPECT_EQ(reloadedSectors->sectorName("M00001"), "银行股");
    EXPECT_EQ(reloadedSectors->sector("M00001")->type, 2);
}

TEST_F(SectorManagerTest, NamesWithTheStoredFormsSeparatorsAreRefusedAndLeaveTheFileUnchanged)
{
    m_sectors.loadSectors(kxtest::fixtureSectorRows());
    ASSERT_TRUE(m_sectors.saveSector("M00001", "我的", {{"SH", "600000"}}, false));
    m_conf->save();
    // The bytes are kept for comparison, so even a change that reads back the same would be
    // noticed.
    const QByteArray before = kxtest::readFile(m_path);
    SignalLog log(m_sectors);

    for (const std::string bad : {"a%b", "a~b", "a|b", "a,b"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(SectorManager::isValidSectorName(bad));
        // Tried for a new sector and for an existing one. A bad name refuses the whole call, so
        // SZ000002 must not end up in M00001 either.
        EXPECT_FALSE(m_sectors.saveSector("M00002", bad, {{"SZ", "000002"}}, false));
        EXPECT_FALSE(m_sectors.saveSector("M00001", bad, {{"SZ", "000002"}}, false));
        EXPECT_FALSE(m_sectors.renameSector("M00001", bad));
    }
    EXPECT_TRUE(log.take().empty());
    EXPECT_EQ(m_sectors.userSectorList(), (std::vector<std::string> {"M00001"}));
    EXPECT_EQ(m_sectors.sectorName("M00001"), "我的");
    EXPECT_EQ(m_sectors.stockList("M00001"), (std::vector<StockPair> {{"SH", "600000"}}));
    m_conf->save();
    EXPECT_EQ(kxtest::readFile(m_path), before);

    EXPECT_TRUE(m_sectors.renameSector("M00001", "新名字"));
    // A valid name is not enough; the sector has to exist.
    EXPECT_FALSE(m_sectors.renameSector("M09999", "新名字"));
}

TEST_F(SectorManagerTest, UserSectorsAndTheRecentListPersistThroughTheGlobalValue)
{
    struct Case
    {
        const char *what;
        std::string stored;
        std::vector<std::string> userSectors;
        std::vector<std::vector<StockPair>> stocks;
    };
    // Entries are split by ~ and fields by %. "M00001%甲%2" has three fields and is dropped, while
    // "M00002%乙%2%" has an empty fourth one and loads without stocks. A market left without a code
    // at the end is ignored. A comma in a name is still read, although saving such a name anew is
    // refused.
    const Case cases[] = {
        {"two sectors",
         "M00001%甲%2%%SH%600000%SZ%000002~M00003%乙%2%",
         {"M00001", "M00003"},
         {{{"SH", "600000"}, {"SZ", "000002"}}, {}}},
        {"too few fields", "M00001%甲%2~M00002%乙%2%", {"M00002"}, {{}}},
        {"unpaired last field", "M00004%丁%2%%SH%600000%SZ", {"M00004"}, {{{"SH", "600000"}}}},
        {"older name with a comma", "M00005%甲,乙%2%%SH%600000", {"M00005"}, {{{"SH", "600000"}}}},
        {"nothing stored", "", {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        SectorManager sectors;
        StockSelection selection(&sectors);
        // The difference of the addresses is the number of the case, so each case has its own
        // settings file and cannot read what another one stored.
        UserConfManager conf(filePath(QString("case_%1.xml").arg(&c - cases)), &selection, &sectors);
        sectors.setUserConfManager(&conf);
        sectors.setCardImages(kCards);
        conf.setGlobalValue("B00011", c.stored);
        sectors.loadSectors(kxtest::fixtureSectorRows());
        EXPECT_EQ(sectors.userSectorList(), c.userSectors);
        for (std::size_t i = 0; i < c.userSectors.size() && i < c.stocks.size(); ++i)
            EXPECT_EQ(sectors.stockList(c.userSectors[i]), c.stocks[i]);
        // Storing what was read gives the same entries back.
        sectors.saveUserSectors();
        SectorManager again;
        StockSelection againSelection(&again);
        UserConfManager againConf(filePath("unused.xml"), &againSelection, &again);
        again.setUserConfManager(&againConf);
        again.setCardImages(kCards);
        // The value is handed over directly, which checks the written form itself apart from
        // reading and writing files.
        againConf.setGlobalValue("B00011", conf.globalValue("B00011"));
        again.loadSectors(kxtest::fixtureSectorRows());
        EXPECT_EQ(again.userSectorList(), c.userSectors);
        for (const std::string &code : c.userSectors) {
            // Compared with the first manager and not with the literals, so names and stocks have
            // to survive the round trip in every case.
            EXPECT_EQ(again.sectorName(code), sectors.sectorName(code));
            EXPECT_EQ(again.stockList(code), sectors.stockList(code));
        }
    }
}

TEST_F(SectorManagerTest, RecentListKeepsTheTenNewestStocksAndMovesARepeatToTheEnd)
{
    m_sectors.loadSectors(kxtest::fixtureSectorRows());
    SignalLog log(m_sectors);
    // Eleven stocks, 600000 to 600010, are browsed one after the other. The list holds ten, so the
    // oldest drops out and 600001 becomes the first. The stocks enter through the selection, not
    // through saveSector, as they do when browsing.
    for (int i = 0; i < 11; ++i)
        m_selection.setStock(1000, "SH", std::to_string(600000 + i));
    std::vector<StockPair> recent = m_sectors.stockList("S_SELF");
    ASSERT_EQ(recent.size(), 10u);
    EXPECT_EQ(recent.front(), StockPair("SH", "600001"));
    EXPECT_EQ(recent.back(), StockPair("SH", "600010"));
    // Drops the signals of the browsing, so that the next check sees only those of the repeat.
    log.take();

    // Moving a stock already in the list changes only the order, which is not reported: the call
    // returns false and stays silent. 600005 stood at index 4, so 600006 moves up to that place.
    EXPECT_FALSE(m_sectors.saveSector("S_SELF", "", {{"SH", "600005"}}, false));
    EXPECT_TRUE(log.take().empty());
    recent = m_sectors.stockList("S_SELF");
    EXPECT_EQ(recent.back(), StockPair("SH", "600005"));
    EXPECT_EQ(recent[4], StockPair("SH", "600006"));

    // Boards and empty markets are no browsed stocks.
    m_selection.setStock(1024, "BK", "B00100");
    m_selection.setStock(1001, "", "");
    EXPECT_EQ(m_sectors.stockList("S_SELF"), recent);

    // The order is stored too, so the repeat is still last after reloading.
    const auto reloadedSectors = reloaded();
    EXPECT_EQ(reloadedSectors->stockList("S_SELF"), recent);
    EXPECT_EQ(reloadedSectors->sectorName("S_SELF"), "最近浏览");
}

TEST_F(SectorManagerTest, SavingBeforeTheTreeHasComeKeepsTheStoredUserSectors)
{
    const std::string stored = "M00001%甲%2%%SH%600000";
    m_conf->setGlobalValue("B00011", stored);
    m_conf->save();
    // An empty manager has no user sectors to write. Storing that emptiness would wipe what the
    // user had, so the save has to leave the value alone until the tree has come.
    EXPECT_EQ(m_conf->globalValue("B00011"), stored);
    StockSelection selection(&m_sectors);
    // Opens the same path again to prove that the file kept the value, not just the conf in
    // memory.
    UserConfManager reread(m_path, &selection, &m_sectors);
    EXPECT_EQ(reread.globalValue("B00011"), stored);
}

TEST_F(SectorManagerTest, FreeCodesAndNamesSkipThoseTakenByUserSectors)
{
    // Preset to a marker so that both outputs are seen to be overwritten.
    std::string code = "unchanged";
    std::string name = "unchanged";
    m_sectors.newSectorCode(code, name);
    EXPECT_EQ(code, "M00001");
    EXPECT_EQ(name, "自选1");

    m_sectors.loadSectors(kxtest::fixtureSectorRows());
    m_sectors.saveSector("M00001", "自选1", {}, false);
    m_sectors.saveSector("M00003", "自选2", {}, false);
    // The lowest free number is taken for code and name separately. Codes 1 and 3 are in use,
    // which leaves M00002, while names 1 and 2 are in use, which leaves 自选3.
    m_sectors.newSectorCode(code, name);
    EXPECT_EQ(code, "M00002");
    EXPECT_EQ(name, "自选3");
}

TEST_F(SectorManagerTest, DeletedSectorsLeaveTheTreeWithOneReset)
{
    m_sectors.loadSectors(kxtest::fixtureSectorRows());
    m_sectors.saveSector("M00001", "甲", {}, false);
    m_sectors.saveSector("M00002", "乙", {}, false);
    SignalLog log(m_sectors);
    // The whole batch gives one reset, and an unknown code in it does no harm. An empty batch
    // returns false.
    EXPECT_TRUE(m_sectors.deleteSectors({"M00001", "M09999"}));
    EXPECT_EQ(log.take(), (std::vector<std::string> {"reset"}));
    EXPECT_EQ(m_sectors.userSectorList(), (std::vector<std::string> {"M00002"}));
    EXPECT_EQ(m_sectors.sector("M00001")->type, -1);
    EXPECT_FALSE(m_sectors.deleteSectors({}));

    // Server sectors can be deleted as well and then leave their parent's list of children.
    m_sectors.deleteSector("B00100");
    EXPECT_EQ(childCodes(*m_sectors.sector("B00001")), (std::vector<std::string> {"B00101"}));
}

TEST_F(SectorManagerTest, SecondLoadKeepsTheTreeButRecomputesValuesAndImages)
{
    m_sectors.loadSectors(kxtest::fixtureSectorRows());
    m_sectors.saveSector("M00001", "甲", {}, false);
    m_sectors.setCardImages({401, 402});
    auto rows = kxtest::fixtureSectorRows();
    // The first row is B00001. Its changed name must not show up, because a tree that is already
    // there is not built again.
    rows[0].name = utils::utf8ToGbk("不会用到");
    m_sectors.loadSectors(rows);
    EXPECT_EQ(m_sectors.sectorName("B00001"), "行业");
    EXPECT_EQ(m_sectors.userSectorList(), (std::vector<std::string> {"M00001"}));
    // The two sectors keep their ranks by value but take their images from the new list.
    EXPECT_EQ(m_sectors.sector("B00100")->imageId, 401);
    EXPECT_EQ(m_sectors.sector("B00101")->imageId, 402);

    // With no images to choose from, the id becomes -1 and no entry of the empty list is read.
    m_sectors.setCardImages({});
    m_sectors.computeValues();
    EXPECT_EQ(m_sectors.sector("B00100")->imageId, -1);
}

// Another user's settings take over: the user sectors and the recent list
// become that user's, the server's sectors and the index list stay, and
// every list that showed a sector of the previous user is told.
TEST_F(SectorManagerTest, ReplacedUserSectorsAreTheNewUsersOnlyAndTheServersStay)
{
    struct Case
    {
        const char *what;
        std::string stored;
        std::vector<std::string> userSectors;
        std::vector<StockPair> recent;
        std::vector<std::string> told;
    };
    // Each sector taken over sends reset, add and stocks. Codes that the new user does not have
    // are told last, so that lists showing them can empty themselves. M00002 exists for both users
    // and is told only once, with its own add.
    const Case cases[] = {
        {"sectors of their own",
         "M00002%丙%2%%SZ%000002~S_SELF%最近浏览%2%%SH%600519",
         {"M00002"},
         {{"SH", "600519"}},
         {"reset", "reset", "add M00002", "stocks M00002", "reset", "add S_SELF", "stocks S_SELF",
          "stocks M00001"}},
        {"nothing stored", "", {}, {}, {"reset", "stocks M00001", "stocks M00002", "stocks S_SELF"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        SectorManager sectors;
        StockSelection selection(&sectors);
        UserConfManager previous(filePath("previous.xml"), &selection, &sectors);
        sectors.setUserConfManager(&previous);
        sectors.setCardImages(kCards);
        previous.setGlobalValue("B00011", "M00001%甲%2%%SH%600000~M00002%乙%2%~S_SELF%最近浏览%2%%SZ%000002");
        sectors.loadSectors(kxtest::fixtureSectorRows());
        ASSERT_EQ(sectors.userSectorList(), (std::vector<std::string> {"M00001", "M00002"}));

        // The new user's value is set before the log starts, so the log holds nothing but the
        // signals of the replacement. The manager still has the previous conf set; the new one is
        // passed as an argument.
        UserConfManager next(filePath(QString("next_%1.xml").arg(&c - cases)), &selection, &sectors);
        next.setGlobalValue("B00011", c.stored);
        SignalLog log(sectors);
        sectors.replaceUserSectors(next);
        EXPECT_EQ(log.take(), c.told);
        EXPECT_EQ(sectors.userSectorList(), c.userSectors);
        EXPECT_EQ(sectors.stockList("S_SELF"), c.recent);
        EXPECT_EQ(sectors.sector("M00001")->type, -1);
        if (!c.userSectors.empty()) {
            // Both users have a sector with this code, and nothing of the previous name or its
            // empty stock list may remain.
            EXPECT_EQ(sectors.sectorName("M00002"), "丙");
            EXPECT_EQ(sectors.stockList("M00002"), (std::vector<StockPair> {{"SZ", "000002"}}));
        }
        EXPECT_EQ(sectors.sectorName("B00100"), "银行");
        EXPECT_EQ(sectors.stockList("B00100"), (std::vector<StockPair> {{"SH", "600000"}, {"SH", "600036"}}));
        EXPECT_EQ(sectors.stockList("S_HS_S").size(), 7u);
        // Stored again, only the new user's.
        sectors.saveUserSectors(next);
        // Storing into the new conf must give back the same text, which shows that no sector of
        // the previous user slipped in.
        EXPECT_EQ(next.globalValue("B00011"), c.stored);
    }

    // Before the tree has come there is nothing to replace; the tree reads
    // the user's sectors as it comes.
    m_conf->setGlobalValue("B00011", "M00001%甲%2%");
    m_sectors.replaceUserSectors(*m_conf);
    // Without a tree, even the code of the parent is empty, so the replacement had nowhere to put
    // sectors.
    EXPECT_TRUE(m_sectors.sector("B00011")->code.empty());
    m_sectors.loadSectors(kxtest::fixtureSectorRows());
    EXPECT_EQ(m_sectors.userSectorNames(), (std::vector<std::string> {"甲"}));
}

TEST_F(SectorManagerTest, MalformedServerRowsNeitherHangNorThrow)
{
    // B00001 and B00002 name each other as children and B00002 also names itself, a loop that
    // would never end if followed. The stock strings are shorter than market and code need, and no
    // row lists B00300 as its child.
    std::vector<SectorRow> rows {
        {"B00001", utils::utf8ToGbk("甲"), {"B00002"}, {"S", "", "SH"}, 1},
        {"B00002", utils::utf8ToGbk("乙"), {"B00001", "B00002"}, {}, 2},
        {"B00011", utils::utf8ToGbk("自选"), {}, {}, 1},
        {"B00300", utils::utf8ToGbk("无父"), {}, {}, 2},
    };
    m_sectors.loadSectors(rows);
    const std::shared_ptr<canvas::SelectItem> tree = m_sectors.buildSelectTree("", "", "");
    // Only the two rows of level 1 hang below the root; B00300 is left out.
    ASSERT_EQ(tree->children.size(), 2u);
    const auto &first = tree->children[0];
    EXPECT_EQ(first->key, "B00001");
    ASSERT_EQ(first->children.size(), 1u);
    // The links from B00002 back to B00001 and to itself are dropped, which makes the tree finite.
    EXPECT_TRUE(first->children[0]->children.empty());
    // A string too short to split gives what there is as market and an empty code, and the empty
    // string still yields a pair.
    EXPECT_EQ(m_sectors.stockList("B00001"), (std::vector<StockPair> {{"S", ""}, {"", ""}, {"SH", ""}}));

    // Not below the root: the search walks every node once and gives up.
    m_sectors.deleteSector("B00300");
    // B00002 is below B00001, so this deletion does take effect.
    m_sectors.deleteSector("B00002");
    EXPECT_TRUE(m_sectors.sector("B00001")->children.empty());
}

TEST_F(SectorManagerTest, SelectTreeKeysChildrenByPrefixAndKeepsThoseMatchingTheFilter)
{
    m_sectors.loadSectors(kxtest::fixtureSectorRows());
    // The arguments are the code to start from, the filter and the prefix, which is put in front
    // of each key. An empty code starts at the root.
    const std::shared_ptr<canvas::SelectItem> tree = m_sectors.buildSelectTree("B00001", "", "10,");
    EXPECT_EQ(tree->text, QString("行业"));
    EXPECT_EQ(tree->key, "10,B00001");
    EXPECT_EQ(tree->image, 168);
    EXPECT_EQ(tree->highlightImage, 168);
    ASSERT_EQ(tree->children.size(), 2u);
    EXPECT_EQ(tree->children[0]->key, "10,B00101");
    EXPECT_EQ(tree->children[0]->text, QString("地产"));
    EXPECT_EQ(tree->children[0]->kind, 1);
    // Every item, the top one and those at every depth, is 168 x 168.
    int deepest = 0;
    std::function<void(const canvas::SelectItem &, int)> expectSized
        = [&](const canvas::SelectItem &item, int depth) {
              EXPECT_EQ(item.size, QSize(168, 168)) << item.key;
              deepest = std::max(deepest, depth);
              for (const auto &child : item.children)
                  expectSized(*child, depth + 1);
          };
    expectSized(*m_sectors.buildSelectTree("", "", ""), 0);
    // Makes sure that the walk got past the groups to the sectors below them, so the size was
    // checked at more than the top.
    EXPECT_GE(deepest, 2);

    // No group below the root matches, so each one goes together with its children, although their
    // codes begin with the filter text. The item the tree starts from stays whether it matches or
    // not.
    const auto filtered = m_sectors.buildSelectTree("", "B0010", "");
    EXPECT_EQ(filtered->key, "B00000");
    EXPECT_TRUE(filtered->children.empty());
    const auto industry = m_sectors.buildSelectTree("B00001", "B00100", "");
    // The starting item B00001 does not match the filter either, yet it stays, and only the child
    // that matches is kept.
    ASSERT_EQ(industry->children.size(), 1u);
    EXPECT_EQ(industry->children[0]->key, "B00100");
}

TEST(SectorIdTest, CodesAndIdsMapBothWays)
{
    struct Case
    {
        std::string code;
        int id;
    };
    // The letter picks a base and the digits are added: B00100 gives 100000 + 100, S00489 gives
    // 1100000 + 489 and M00001 gives 10100000 + 1. Some S codes have fixed ids from 10000000 on
    // instead.
    const Case cases[] = {
        {"B00100", 100100},   {"S00764", 10000001}, {"S00930", 10000002}, {"S_HS_A", 10000000},
        {"S_SELF", 10000003}, {"S_HS_S", 10000004}, {"M00001", 10100001}, {"S00489", 1100489},
        {"B00011", 100011},   {"M99998", 10199998},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(SectorManager::sectorId(c.code), c.id);
        EXPECT_EQ(SectorManager::sectorCode(c.id), c.code);
    }
    // An empty code gives 0, and a code with an unknown first letter gives the bare base 100000.
    EXPECT_EQ(SectorManager::sectorId(""), 0);
    EXPECT_EQ(SectorManager::sectorId("X12"), 100000);
    // The regular id of S00764 is understood too, so two ids lead to this code, while sectorId
    // gives only the fixed one.
    EXPECT_EQ(SectorManager::sectorCode(1100764), "S00764");
    // A number too large for an int stops at the largest int and does not wrap round.
    EXPECT_EQ(SectorManager::sectorId("M99999999999"), 2147483647);

    EXPECT_TRUE(SectorManager::isLocalSectorId(10000004));
    EXPECT_TRUE(SectorManager::isLocalSectorId(10000003));
    EXPECT_TRUE(SectorManager::isUserSectorId(10100001));
    EXPECT_FALSE(SectorManager::isLocalSectorId(100100));
    // S_HS_A has a fixed id next to those of the local lists but does not count as one of them.
    EXPECT_FALSE(SectorManager::isLocalSector("S_HS_A"));
    // Keeps only the M codes, in the order given and not sorted; S_SELF is no user sector here
    // although it is stored along with them.
    EXPECT_EQ(SectorManager::userSectorCodes({"B00100", "M00002", "S_SELF", "M00001"}),
              (std::vector<std::string> {"M00002", "M00001"}));
}

} // namespace
