// The quick search over the real commander logged in to the local quote
// peer: what it lists is what the market holds, found by the initials,
// codes and names of the synthetic stocks; picks reach a recording target.
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include <QTest>
#include <QWidget>

#include "CanvasFixtures.h"
#include "QuoteServicesFixture.h"
#include "canvas/Canvas.h"
#include "canvas/manager/SectorManager.h"
#include "canvas/panel/KeySmartMgr.h"
#include "canvas/skin/ColorManager.h"
#include "kxlib/GbkCodec.h"
#include "peers/MarketPeer.h"
#include "ui/manager/KxQuoteDataMgrImp.h"
#include "ui/manager/MsgCenterBaseData.h"
#include "ui/manager/MsgIds.h"
#include "ui/manager/SecurityCodes.h"

namespace {

using canvas::grid::RowKey;
using canvas::popview::KeySmartEntries;
using canvas::popview::KeySmartMgr;
using kxtest::waitUntil;

const testing::Environment *const kRuntime = testing::AddGlobalTestEnvironment(new kxtest::CanvasRuntime);

// Built on the first call and then shared as a constant by the peers and the expectations of all
// tests here, so both sides speak of the same stocks.
std::shared_ptr<const kxpeer::SyntheticMarket> market()
{
    static const auto shared = std::make_shared<const kxpeer::SyntheticMarket>();
    return shared;
}

using Command = std::tuple<int, std::string, std::string>;

// Stands for the main panel: notes every pick and takes it when told to.
class RecordingTarget : public canvas::Canvas
{
public:
    explicit RecordingTarget(bool takes)
        : m_takes(takes)
    {
    }
    // The pick is noted before the answer is given, so a target that declines still shows that it
    // was asked.
    bool execCommand(int kind, const std::string &market, const std::string &code) override
    {
        commands.emplace_back(kind, market, code);
        return m_takes;
    }
    std::vector<Command> commands;

private:
    bool m_takes;
};

// Gives each test its own peer, quote manager and quick search, logged in and filled with the
// market's codes. The search is a local object, not the process-wide one, and its pop-up opens
// over a plain widget.
class KeySmartMgrTest : public kxtest::QuoteServicesTest
{
protected:
    // The order matters: the peer must listen before the login, and the search and the recorder
    // must be subscribed before it, so that neither misses the messages the login brings.
    void SetUp() override
    {
        QuoteServicesTest::SetUp();
        // The sector tree as the main panel loads it, with the recently browsed list.
        static const bool sectorsLoaded = [] {
            // Run once for the process, since the sector manager is a singleton that outlives each
            // test. The static result lets every later SetUp check that this one load succeeded.
            auto &sectors = canvas::manager::SectorManager::getInstance();
            // Names in GBK, as the server sends them.
            sectors.loadSectors({{"B00001", utils::utf8ToGbk("行业"), {"B00100"}, {}, 1},
                                 {"B00011", utils::utf8ToGbk("自选"), {}, {}, 1},
                                 {"B00100", utils::utf8ToGbk("银行"), {}, {"SH600000"}, 2}});
            return sectors.saveSector("S_SELF", std::string(), {{"SH", "600000"}}, false);
        }();
        ASSERT_TRUE(sectorsLoaded);
        m_peer.reset(new kxpeer::MarketPeer(market(), kxtest::shippedDataDef()));
        ASSERT_TRUE(m_peer->start());
        m_mgr.reset(new ui::manager::KxQuoteDataMgrImp(m_controller, dataDir().toStdString(), links()));
        ASSERT_TRUE(m_user->setUser("trader", "secret"));
        m_search.reset(new KeySmartMgr(nullptr, m_mgr.get()));
        m_search->subscribe(m_center.get());
        record(ui::pubdef::MSG_QUOTE);
        m_mgr->loginQuoter("127.0.0.1", m_peer->port(), "trader", "secret");
        ASSERT_TRUE(waitUntil([&] { return m_mgr->isWorking() == 1; }));
        // The working state alone does not prove that the search holds its codes, so their arrival
        // is waited for separately.
        ASSERT_TRUE(waitUntil([&] { return stockEntryCount() > 0; }));
        m_host.resize(800, 600);
    }

    // Released from the user to the used: the search holds a plain pointer to the quote manager
    // and is subscribed to the centre, and the manager is connected to the peer. The base fixture
    // follows last.
    void TearDown() override
    {
        m_search.reset();
        m_mgr.reset();
        m_peer.reset();
        QuoteServicesTest::TearDown();
    }

    // Adds up stocks and indexes. A kind without entries may be absent from the map, so it is
    // looked up with find and counted as zero.
    std::size_t stockEntryCount() const
    {
        std::size_t count = 0;
        for (int kind : {KeySmartEntries::kKindStock, KeySmartEntries::kKindIndex}) {
            const auto found = m_search->entries().entries().find(kind);
            count += found == m_search->entries().entries().end() ? 0 : found->second.size();
        }
        return count;
    }

    // What typing the text lists, in order.
    std::vector<RowKey> listed(const QString &text)
    {
        // Leaves the pop-up open with this listing. Tests read cells, rows and the selection from
        // it afterwards, so another call replaces what they would see.
        m_search->showFor(&m_host, text, false);
        std::vector<RowKey> keys;
        for (int i = 0; i < m_search->list()->rowCount(); ++i)
            keys.push_back(m_search->list()->getRowKey(i));
        return keys;
    }

    // The market's stocks and indexes the quick search offers.
    std::set<RowKey> marketKeys() const
    {
        std::set<RowKey> keys;
        for (const char *name : {"SH", "SZ"}) {
            for (const auto &stock : market()->stocks(name)) {
                // The market may hold codes of kinds the search does not offer; the same check
                // decides what is expected here. The key starts with the market's number, not with
                // the kind of the entry.
                if (utils::isKnownSecurityCode(name, QString::fromStdString(stock.code)))
                    keys.insert({utils::marketId(name), stock.code});
            }
        }
        return keys;
    }

    static bool contains(const std::vector<RowKey> &keys, const RowKey &key)
    {
        return std::find(keys.begin(), keys.end(), key) != keys.end();
    }

    // Sized by the fixture but not shown; it serves as the widget the pop-up is opened for and
    // placed over.
    QWidget m_host;
    std::unique_ptr<kxpeer::MarketPeer> m_peer;
    std::unique_ptr<ui::manager::KxQuoteDataMgrImp> m_mgr;
    std::unique_ptr<KeySmartMgr> m_search;
};

TEST_F(KeySmartMgrTest, EveryStockIsFoundByInitialsCodeAndName)
{
    const std::set<RowKey> expected = marketKeys();
    // Keeps the test from passing on a nearly empty market, where the loop below would check next
    // to nothing.
    ASSERT_GT(expected.size(), 200u);
    // The expected keys are a set, so an equal count leaves no room for a stock entered twice once
    // each one has been found below.
    EXPECT_EQ(stockEntryCount(), expected.size());

    for (const char *name : {"SH", "SZ"}) {
        const int id = utils::marketId(name);
        for (const auto &stock : market()->stocks(name)) {
            const RowKey key {id, stock.code};
            if (!expected.count(key))
                continue;
            SCOPED_TRACE(std::string(name) + stock.code);
            // The peer's short name is the initials of its own name parts.
            EXPECT_TRUE(contains(listed(QString::fromStdString(stock.shortName).toLower()), key));
            EXPECT_TRUE(contains(listed(QString::fromStdString(stock.code)), key));
            // The market keeps its names in GBK, so the name is decoded before it is typed.
            EXPECT_TRUE(contains(listed(utils::fromGbkString(stock.name)), key));
            // Stops at the first stock that fails. HasFailure also sees the non-fatal checks
            // above, and a general fault would otherwise be reported for hundreds of stocks.
            if (::testing::Test::HasFailure())
                return;
        }
    }
}

TEST_F(KeySmartMgrTest, ListingsFollowKindOrderAndIgnoreCase)
{
    EXPECT_EQ(listed("pf"), listed("PF"));
    EXPECT_EQ(listed("yh"), listed("YH"));
    // Two empty listings would also be equal, so the comparison above needs at least one hit to
    // mean anything.
    EXPECT_FALSE(listed("yh").empty());

    // 61: every stock and index holding it before the ranking command.
    const std::vector<RowKey> sixtyOne = listed("61");
    const std::vector<RowKey> commands = {{KeySmartEntries::kKindCommand, "61"},
                                          {KeySmartEntries::kKindCommand, "612"},
                                          {KeySmartEntries::kKindCommand, "613"}};
    // Strictly greater, which makes end() - 3 valid and leaves at least one stock or index for the
    // loop below.
    ASSERT_GT(sixtyOne.size(), commands.size());
    EXPECT_EQ(std::vector<RowKey>(sixtyOne.end() - 3, sixtyOne.end()), commands);
    // Stock and index keys start with a market number, 1 for SH, and not with their kind. A first
    // part above 2 would therefore be some other entry standing between the stocks and the
    // commands.
    for (auto key = sixtyOne.begin(); key != sixtyOne.end() - 3; ++key)
        EXPECT_LE(key->first, 2) << key->second;

    // Typed Chinese finds the names holding it.
    const std::vector<RowKey> banks = listed(QString::fromUtf8("银行"));
    ASSERT_FALSE(banks.empty());
    for (const RowKey &key : banks) {
        // Keys above 2 are not stocks or indexes; the bank sector among them is checked on its own
        // below.
        if (key.first > 2)
            continue;
        // Column 1 holds the name. The row is looked up in the current list, so no other text may
        // be listed between filling banks and this loop.
        const QString cell = m_search->list()->cellAt(m_search->list()->findRow(key), 1)->text();
        EXPECT_TRUE(cell.contains(QString::fromUtf8("银行"))) << cell.toStdString();
    }
    // The server's GBK sector name is found by its characters and its
    // initials, and shown decoded.
    const RowKey bankSector {KeySmartEntries::kKindSector, "B00100"};
    ASSERT_TRUE(contains(banks, bankSector));
    EXPECT_TRUE(contains(listed("YH"), bankSector));
    // Listed again because the YH search just above replaced the rows, and the cell is read from
    // the list as it stands now.
    listed(QString::fromUtf8("银行"));
    EXPECT_EQ(m_search->list()->cellAt(m_search->list()->findRow(bankSector), 1)->text(),
              QString::fromUtf8("银行"));

    // Empty input: everything, stocks first, the first row selected.
    const std::vector<RowKey> all = listed(QString());
    // With nothing typed no entry is filtered out, so the rows must number as many as the entries
    // of all kinds together.
    std::size_t total = 0;
    for (const auto &kind : m_search->entries().entries())
        total += kind.second.size();
    EXPECT_EQ(all.size(), total);
    EXPECT_EQ(m_search->entries().entries().begin()->first, KeySmartEntries::kKindStock);
    EXPECT_EQ(all.front(), m_search->entries().entries().begin()->second.front().key);
    EXPECT_EQ(m_search->list()->getSelectedKeys(), (std::vector<RowKey> {all.front()}));

    // Down and Up move the selection.
    bool handled = false;
    // Called directly as the input's key hook. The last argument is passed by reference and tells
    // the caller that the key has been used up.
    m_search->slotPreKeyDown(Qt::Key_Down, QString(), 0, handled);
    EXPECT_EQ(m_search->list()->getSelectedKeys(), (std::vector<RowKey> {all[1]}));
    m_search->slotPreKeyDown(Qt::Key_Up, QString(), 0, handled);
    EXPECT_EQ(m_search->list()->getSelectedKeys(), (std::vector<RowKey> {all[0]}));
    // Taken, so that the list under the pointer does not move once more.
    EXPECT_TRUE(handled);

    // Sectors only.
    m_search->showFor(&m_host, QString(), true);
    for (int i = 0; i < m_search->list()->rowCount(); ++i)
        EXPECT_EQ(m_search->list()->getRowKey(i).first, KeySmartEntries::kKindSector);
}

// Types a code into the open pop-up, grabs it as an image and counts the pixels of the input box
// that come close to the skin's text colour.
TEST_F(KeySmartMgrTest, TypedTextIsDrawnInTheSkinsTextColour)
{
    ASSERT_TRUE(m_search->acceptKey(&m_host, Qt::Key_6, "6"));
    // The remaining five digits go in as real key events. Had the opening 6 been left selected,
    // the first 0 would have replaced it and the text would be 00000.
    for (const char key : std::string("00000"))
        QTest::keyClick(m_search->input(), key);
    ASSERT_EQ(m_search->input()->text(), "600000");
    EXPECT_FALSE(m_search->input()->hasSelectedText());
    const QImage shot = m_search->grab().toImage();
    // The image shows the whole pop-up, so the input's rectangle is moved into the pop-up's
    // coordinates.
    const QRect box(m_search->input()->mapTo(m_search.get(), QPoint(0, 0)), m_search->input()->size());
    const QColor text = canvas::manager::ColorManager::instance().color(1);
    // One pixel inside the left edge at half height, taken as the box's background.
    const QColor base = shot.pixelColor(box.left() + 1, box.center().y());
    // More than 100 apart in lightness means that some colour channel differs by more than 100. A
    // pixel of the sampled background can then not pass the limit of 60 below and be counted as
    // text.
    ASSERT_GT(std::abs(text.lightness() - base.lightness()), 100) << "the skin's text colour stands out";
    // The glyphs' cores take the text colour: many pixels close to it.
    int near = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x) {
            const QColor pixel = shot.pixelColor(x, y);
            // Adds 1 if the three channel differences sum to less than 60: 19 in each gives 57 and
            // counts, 20 in each gives 60 and does not.
            near += std::abs(pixel.red() - text.red()) + std::abs(pixel.green() - text.green())
                    + std::abs(pixel.blue() - text.blue()) < 60;
        }
    EXPECT_GT(near, 30);
    m_search->hide();
}

TEST_F(KeySmartMgrTest, PicksReachTheFirstTargetThatTakesThem)
{
    auto declines = std::make_shared<RecordingTarget>(false);
    auto takes = std::make_shared<RecordingTarget>(true);
    auto never = std::make_shared<RecordingTarget>(true);
    auto gone = std::make_shared<RecordingTarget>(true);
    m_search->registerTarget(true, gone);
    m_search->registerTarget(true, declines);
    m_search->registerTarget(true, declines);
    m_search->registerTarget(true, takes);
    m_search->registerTarget(true, never);
    m_search->registerTarget(false, std::make_shared<RecordingTarget>(true));
    // Six calls leave four targets: the repeated registration adds nothing, and neither does the
    // call with false.
    EXPECT_EQ(m_search->targetCount(), 4u);
    // The search must not keep a target alive. Were this one still held, it would stand first,
    // take the pick, and the next target would see nothing.
    gone.reset();

    const std::string code = "600003";
    listed(QString::fromStdString(code));
    ASSERT_TRUE(m_search->isVisible());
    // Return picks the selected row.
    m_search->slotLineEditReturned();
    EXPECT_FALSE(m_search->isVisible());
    // One entry although this target was registered twice. The row's market number has been turned
    // into the text SH on the way.
    EXPECT_EQ(declines->commands, (std::vector<Command> {{0, "SH", code}}));
    EXPECT_EQ(takes->commands, (std::vector<Command> {{0, "SH", code}}));
    // Stands behind the target that took the pick, so the pick must not get this far.
    EXPECT_TRUE(never->commands.empty());

    // A double click on the recently browsed list.
    listed(QString::fromUtf8("最近"));
    m_search->slotSelectChange(1, {KeySmartEntries::kKindSector, "S_SELF"});
    // A sector arrives as kind 10 with no market, and its code is the sector's.
    EXPECT_EQ(takes->commands.back(), (Command {10, "", "S_SELF"}));

    // Return with nothing listed closes.
    listed("~~~");
    EXPECT_EQ(m_search->list()->rowCount(), 0);
    m_search->slotLineEditReturned();
    EXPECT_FALSE(m_search->isVisible());
    // Still the stock and the sector from before: closing without a row sends nothing to the
    // targets.
    EXPECT_EQ(takes->commands.size(), 2u);
}

TEST_F(KeySmartMgrTest, PickModeListsStocksOnlyAndEmitsThePick)
{
    std::vector<Command> picks;
    int closes = 0;
    m_search->showForPick(&m_host, QString());
    // Connected after showForPick, because entering pick mode drops the receivers connected
    // earlier, as the end of this test shows.
    QObject::connect(m_search.get(), &KeySmartMgr::sigSelCodeChange,
                     [&](int kind, std::string marketText, std::string code) {
                         picks.emplace_back(kind, marketText, code);
                     });
    QObject::connect(m_search.get(), &KeySmartMgr::sigCloseKeySmart, [&] { ++closes; });
    EXPECT_TRUE(m_search->isPickMode());
    ASSERT_GT(m_search->list()->rowCount(), 0);
    std::set<RowKey> stocks;
    for (const auto &entry : m_search->entries().entries().at(KeySmartEntries::kKindStock))
        stocks.insert(entry.key);
    // Equal numbers here and membership for each row below together mean that the list holds the
    // stocks and no index, sector or command.
    EXPECT_EQ(std::size_t(m_search->list()->rowCount()), stocks.size());
    for (int i = 0; i < m_search->list()->rowCount(); ++i)
        EXPECT_EQ(stocks.count(m_search->list()->getRowKey(i)), 1u);
    auto target = std::make_shared<RecordingTarget>(true);
    // Registered to show that in pick mode the choice goes out by signal and passes the targets
    // by.
    m_search->registerTarget(true, target);
    // The 1 is the market number of SH, which reaches the receiver as text. The pick also ends the
    // mode and closes the pop-up once.
    m_search->slotSelectChange(0, {1, "600000"});
    EXPECT_EQ(picks, (std::vector<Command> {{0, "SH", "600000"}}));
    EXPECT_TRUE(target->commands.empty());
    EXPECT_FALSE(m_search->isPickMode());
    EXPECT_EQ(closes, 1);

    // A later pick mode drops the earlier receivers.
    m_search->showForPick(&m_host, QString());
    m_search->slotSelectChange(0, {1, "600000"});
    EXPECT_EQ(picks.size(), 1u);
}

TEST_F(KeySmartMgrTest, KeysOpenThePopUpAndSectorsFollowResets)
{
    // The key and its text must both be fit for typing. A space, a cursor key with a letter, a
    // letter key without text and a control character are each refused, and none of them opens the
    // pop-up.
    EXPECT_FALSE(m_search->acceptKey(&m_host, Qt::Key_Space, " "));
    EXPECT_FALSE(m_search->acceptKey(&m_host, Qt::Key_Down, "x"));
    EXPECT_FALSE(m_search->acceptKey(&m_host, Qt::Key_A, ""));
    EXPECT_FALSE(m_search->acceptKey(&m_host, Qt::Key_Escape, "\x1b"));
    EXPECT_FALSE(m_search->isVisible());
    EXPECT_TRUE(m_search->acceptKey(&m_host, Qt::Key_Y, "y"));
    EXPECT_TRUE(m_search->isVisible());
    EXPECT_EQ(m_search->input()->text(), "y");
    EXPECT_GT(m_search->list()->rowCount(), 0);

    // A user sector added while the pop-up is open is listed at once.
    auto &sectors = canvas::manager::SectorManager::getInstance();
    std::string code;
    std::string name;
    // Fills in an unused code and a proposed name; just the code is used here.
    sectors.newSectorCode(code, name);
    m_search->input()->setText(QString::fromUtf8("钛合金"));
    // Nothing matches yet, so the single row after saving can come from nowhere but the new
    // sector, with the text left untouched.
    EXPECT_EQ(m_search->list()->rowCount(), 0);
    ASSERT_TRUE(sectors.saveSector(code, "钛合金", {}, false));
    EXPECT_EQ(m_search->list()->rowCount(), 1);
    EXPECT_EQ(m_search->list()->getRowKey(0), (RowKey {KeySmartEntries::kKindSector, code}));
    EXPECT_TRUE(contains(listed("thj"), RowKey {KeySmartEntries::kKindSector, code}));
    // The sector manager outlives this test, so the sector is removed to keep it out of the
    // listings of others.
    sectors.deleteSector(code);
}

TEST_F(KeySmartMgrTest, CodeListMessagesReplaceTheStocks)
{
    const std::size_t count = stockEntryCount();
    // The fixture's login has already sent this message, so later counts are compared with this
    // one rather than with zero.
    const int workingSeen = m_recorder.count(ui::pubdef::MSG_QUOTE, ui::pubdef::QUOTE_WORKING);
    EXPECT_GE(workingSeen, 1);
    // The code-list message is the quick search's alone; the working state
    // still reaches the others.
    for (int second : {ui::pubdef::QUOTE_QUICK_SEARCH, ui::pubdef::QUOTE_WORKING}) {
        int sender = 0;
        ui::pubdef::MsgCenterBaseData msg(ui::pubdef::MSG_QUOTE, second, &sender);
        m_center->sendMsg(&msg);
    }
    // Both messages make the search take the code list again; an unchanged count shows that it
    // replaces its stocks instead of adding to them.
    EXPECT_EQ(stockEntryCount(), count);
    EXPECT_EQ(m_recorder.count(ui::pubdef::MSG_QUOTE, ui::pubdef::QUOTE_QUICK_SEARCH), 0);
    EXPECT_EQ(m_recorder.count(ui::pubdef::MSG_QUOTE, ui::pubdef::QUOTE_WORKING), workingSeen + 1);

    // A second login: the stocks once, not twice.
    m_mgr->logoutQuoter("again");
    ASSERT_TRUE(waitUntil(
        [&] { return m_recorder.count(ui::pubdef::MSG_QUOTE, ui::pubdef::QUOTE_LOGGED_OUT) == 1; }));
    QTest::qWait(500);
    m_mgr->loginQuoter("127.0.0.1", m_peer->port(), "trader", "secret");
    // The message sent by hand above already raised the count to workingSeen + 1, so a further one
    // must come from the new login.
    ASSERT_TRUE(waitUntil([&] {
        return m_recorder.count(ui::pubdef::MSG_QUOTE, ui::pubdef::QUOTE_WORKING) > workingSeen + 1;
    })) << ::testing::PrintToString(m_recorder.ids());
    EXPECT_EQ(stockEntryCount(), count);
    const std::vector<RowKey> all = listed(QString());
    // A set drops repeated keys, so equal sizes mean that no row is listed twice.
    EXPECT_EQ(std::set<RowKey>(all.begin(), all.end()).size(), all.size());
}

// The pop-up is built lazily: neither the working message nor a refused key may build it, while
// the first accepted key does.
TEST_F(KeySmartMgrTest, BuiltOnFirstUseWithTheCurrentCodeList)
{
    KeySmartMgr fresh(nullptr, m_mgr.get());
    fresh.subscribe(m_center.get());
    int sender = 0;
    ui::pubdef::MsgCenterBaseData working(ui::pubdef::MSG_QUOTE, ui::pubdef::QUOTE_WORKING, &sender);
    m_center->sendMsg(&working);
    EXPECT_FALSE(fresh.isBuilt());
    EXPECT_FALSE(fresh.acceptKey(&m_host, Qt::Key_Space, " "));
    EXPECT_FALSE(fresh.isBuilt());

    // The first key opens it with every code the session knows.
    EXPECT_TRUE(fresh.acceptKey(&m_host, Qt::Key_6, "6"));
    EXPECT_TRUE(fresh.isBuilt());
    EXPECT_TRUE(fresh.isVisible());
    EXPECT_EQ(fresh.geometry().size(), QSize(KeySmartMgr::kWidth, KeySmartMgr::kHeight));
    // Collects the keys of each kind in their stored order, so the comparison covers order as well
    // as content.
    const auto keysOf = [](KeySmartMgr &search) {
        std::map<int, std::vector<RowKey>> keys;
        for (const auto &kind : search.entries().entries())
            for (const auto &entry : kind.second)
                keys[kind.first].push_back(entry.key);
        return keys;
    };
    // The new search was created after the login, yet it must hold the same entries as the one
    // that followed it from the start.
    EXPECT_EQ(keysOf(fresh), keysOf(*m_search));
    EXPECT_GT(fresh.list()->rowCount(), 0);
    fresh.hide();
    fresh.subscribe(nullptr);
}

TEST_F(KeySmartMgrTest, OpensCentredOnTheWidgetAndKeptInsideIt)
{
    m_host.setGeometry(100, 80, 800, 600);
    m_search->showFor(&m_host, "a", false);
    // The pop-up's geometry is in screen coordinates, so the widget's rectangle is mapped there
    // before the two are compared.
    QRect area(m_host.mapToGlobal(QPoint(0, 0)), m_host.size());
    QRect shown = m_search->geometry();
    EXPECT_EQ(shown.size(), QSize(KeySmartMgr::kWidth, KeySmartMgr::kHeight));
    EXPECT_TRUE(area.contains(shown));
    // Centres are whole pixels, so rounding may put them slightly apart; an offset of 2 in all is
    // allowed.
    EXPECT_LE((shown.center() - area.center()).manhattanLength(), 2);

    // A widget smaller than the pop-up: the bottom and right edges, moved last, hold.
    m_search->hide();
    m_host.setGeometry(300, 200, 200, 150);
    m_search->showFor(&m_host, "a", false);
    area = QRect(m_host.mapToGlobal(QPoint(0, 0)), m_host.size());
    shown = m_search->geometry();
    EXPECT_EQ(shown.bottom(), area.bottom());
    EXPECT_EQ(shown.right(), area.right());
}

// The message centre may go before the quick search, as the services are
// released before the process's quick search: it is left alone then, by a
// new subscription and by the quick search's own end.
TEST(KeySmartMgrCentre, ACentreThatGoesFirstIsLeftAlone)
{
    auto search = std::make_unique<KeySmartMgr>();
    auto first = std::make_unique<ui::manager::KxMsgCenterMgr>();
    search->subscribe(first.get());
    EXPECT_EQ(search->subscribedCenter(), first.get());
    first.reset();
    // The search notices the end of its centre and forgets it, so subscribing to the next one does
    // not reach back to a destroyed object.
    EXPECT_EQ(search->subscribedCenter(), nullptr);

    ui::manager::KxMsgCenterMgr second;
    search->subscribe(&second);
    EXPECT_EQ(search->subscribedCenter(), &second);
    // Subscribed once, at the front: the working state reaches it.
    kxtest::MsgRecorder behind;
    // This recorder shows whether a message gets past the search, which keeps the code-list
    // message to itself.
    second.registerReceiver(nullptr, &behind, ui::pubdef::MSG_QUOTE, -1, false);
    int sender = 0;
    ui::pubdef::MsgCenterBaseData list(ui::pubdef::MSG_QUOTE, ui::pubdef::QUOTE_QUICK_SEARCH, &sender);
    second.sendMsg(&list);
    EXPECT_TRUE(behind.seen.empty());
    // The quick search going first leaves the centre without it.
    search.reset();
    // The same message now arrives, so the search removed itself from the centre when it was
    // destroyed. A receiver left behind would be called after its end.
    second.sendMsg(&list);
    EXPECT_EQ(behind.seen.size(), 1u);
}

} // namespace
