// The main panel over the real commander logged in to the local quote peer:
// its sector request brings the market's sector tree, the first answer shows
// page 201 and the window once, and a ready notice asks again. The first
// answer may come while the panel is being shown (a table the store already
// holds whole is answered at once), so its signals are watched before that.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include "CanvasFixtures.h"
#include "MainPanelHost.h"
#include "QuoteServicesFixture.h"
#include "canvas/GlobalCanvasView.h"
#include "canvas/WidgetCanvas.h"
#include "canvas/data/DailyRequest.h"
#include "canvas/manager/DataManager.h"
#include "canvas/manager/SectorManager.h"
#include "canvas/panel/BasePanel.h"
#include "canvas/panel/GlobalPanel.h"
#include "canvas/panel/KeySmartMgr.h"
#include "data/KxData.h"
#include "peers/MarketPeer.h"
#include "support/TimerOrder.h"
#include "ui/manager/KxMsgCenterMgr.h"
#include "ui/manager/KxQuoteDataMgrImp.h"
#include "ui/manager/MsgCenterBaseData.h"
#include "ui/manager/MsgIds.h"

namespace {

using canvas::manager::DataManager;
using canvas::manager::SectorManager;
using canvas::panel::GlobalPanel;
using kxtest::waitUntil;

const testing::Environment *const kRuntime = testing::AddGlobalTestEnvironment(new kxtest::CanvasRuntime);

std::shared_ptr<const kxpeer::SyntheticMarket> market()
{
    static const auto shared = std::make_shared<const kxpeer::SyntheticMarket>();
    return shared;
}

class GlobalPanelTest : public kxtest::QuoteServicesTest
{
protected:
    void SetUp() override
    {
        QuoteServicesTest::SetUp();
        m_peer.reset(new kxpeer::MarketPeer(market(), kxtest::shippedDataDef()));
        ASSERT_TRUE(m_peer->start());
        m_mgr.reset(new ui::manager::KxQuoteDataMgrImp(m_controller, dataDir().toStdString(), links()));
        ASSERT_TRUE(m_user->setUser("trader", "secret"));
        DataManager::getInstance().setQuoteDataMgr(m_mgr.get());
        GlobalPanel::setDisplayUserSource([] { return QStringLiteral("trader"); });
        m_mgr->loginQuoter("127.0.0.1", m_peer->port(), "trader", "secret");
        ASSERT_TRUE(waitUntil([&] { return m_mgr->isWorking() == 1; }));
    }

    void TearDown() override
    {
        m_host.reset();
        m_panel.reset();
        // The quick search follows the panel's message centre, which goes now.
        canvas::popview::KeySmartMgr::getInstance().subscribe(nullptr);
        GlobalPanel::setDisplayUserSource(nullptr);
        DataManager::getInstance().setQuoteDataMgr(nullptr);
        m_mgr.reset();
        m_peer.reset();
        QuoteServicesTest::TearDown();
    }

    // The panel as the main window builds it, laid out; shown by showPanel.
    void createPanel()
    {
        m_panel = std::make_shared<GlobalPanel>(m_center.get());
        m_panel->layout();
    }

    // The panel in a shown host: activating it issues its sector request.
    void showPanel()
    {
        m_host = kxtest::showInHost(m_panel);
        m_host->canvas()->activate();
    }

    // Fetches fields of the sector table into the store through a request of
    // its own, withdrawn once answered.
    void fetchSectorFields(const std::vector<int> &fields)
    {
        struct Receiver : ui::manager::IDailyReceiver
        {
            void onDailyData(int, int backType, const ui::manager::DailyRows &) override
            {
                complete = complete || backType == ui::manager::DailyComplete;
            }
            bool complete = false;
        } receiver;
        ui::manager::DailyRequestParam param;
        param.type = 3;
        param.market = "BK";
        param.codes = {"XXXXXX"};
        for (const int field : fields) {
            ui::manager::DailySubRequest sub;
            sub.metaId = 10006;
            sub.fieldId = field;
            sub.date = DataManager::getInstance().tradeDate("BK");
            sub.subscribe = true;
            param.subRequests.push_back(sub);
        }
        ui::manager::DailyRows rows;
        int id = -1;
        bool complete = false;
        m_mgr->requestDaily(rows, param, &receiver, &id, &complete);
        EXPECT_TRUE(complete || waitUntil([&] { return receiver.complete; }));
        m_mgr->cancelRequest(id);
    }

    int sectorRequests() const
    {
        int count = 0;
        for (const auto &request : m_peer->quoteRequests())
            count += request.market == "BK" && request.meta == 10006 ? 1 : 0;
        return count;
    }

    std::unique_ptr<kxpeer::MarketPeer> m_peer;
    std::unique_ptr<ui::manager::KxQuoteDataMgrImp> m_mgr;
    std::shared_ptr<GlobalPanel> m_panel;
    std::unique_ptr<canvas::WidgetCanvas> m_host;
};

TEST_F(GlobalPanelTest, SectorAnswerLoadsTheMarketsTreeAndShowsPage201Once)
{
    createPanel();
    QSignalSpy shown(m_panel.get(), &GlobalPanel::sigShow);
    showPanel();
    ASSERT_TRUE(waitUntil([&] { return shown.count() == 1; }));
    EXPECT_EQ(m_panel->currentPageId(), 201);
    EXPECT_EQ(sectorRequests(), 4); // one per field

    // The peer's tree: every sector below its root, and the user's node.
    const SectorManager &sectors = SectorManager::getInstance();
    for (const kxpeer::SyntheticSector &sector : market()->sectors("BK")) {
        if (sector.code == kxpeer::SyntheticMarket::kRootSector)
            continue;
        SCOPED_TRACE(sector.code);
        EXPECT_EQ(sectors.sector(sector.code)->code, sector.code);
        EXPECT_EQ(sectors.stockList(sector.code).size(), sector.stocks.size());
    }
    EXPECT_EQ(sectors.sector("B00011")->code, "B00011");

    // Ready again: withdrawn and issued anew (the commander answers the
    // repeat from what it holds), nothing shown a second time.
    const int firstId = m_panel->sectorRequest()->requestId();
    ASSERT_TRUE(m_panel->sectorRequest()->isIssued());
    ui::pubdef::MsgCenterBaseData ready(ui::pubdef::MSG_QUOTE, ui::pubdef::QUOTE_START_PAGES, nullptr, 0, 0,
                                        QString());
    m_center->sendMsg(&ready);
    EXPECT_TRUE(m_panel->sectorRequest()->isIssued());
    EXPECT_NE(m_panel->sectorRequest()->requestId(), firstId);
    EXPECT_TRUE(kxtest::runTimersDueWithin(300));
    EXPECT_EQ(shown.count(), 1);
    EXPECT_EQ(m_panel->currentPageId(), 201);

    // Logged out by the user: everything withdrawn, no box.
    ui::pubdef::MsgCenterBaseData out(ui::pubdef::MSG_QUOTE, ui::pubdef::QUOTE_LOGGED_OUT, nullptr, 0, 0,
                                      QString::fromUtf8("主动断开网络，服务暂停"));
    m_center->sendMsg(&out);
    EXPECT_FALSE(m_panel->sectorRequest()->isIssued());
    EXPECT_TRUE(kxtest::runTimersDueWithin(100));
    EXPECT_EQ(m_panel->reconnectBox(), nullptr);
}

// The store already holds two of the four fields when the sector table is
// asked for, as when the commander answers the first fields before the last
// is asked for. That part is no answer: it would stand for the table, and the
// sector tree is built once, from the first answer. The first answer is the
// whole table.
TEST_F(GlobalPanelTest, SectorFieldsAlreadyStoredDoNotStandForTheTable)
{
    const int day = DataManager::getInstance().tradeDate("BK");
    m_controller->getDataCommander()->clearRTData(day, "BK");
    fetchSectorFields({1, 2});

    struct Receiver : ui::manager::IDailyReceiver
    {
        void onDailyData(int, int backType, const ui::manager::DailyRows &rows) override
        {
            if (backType == ui::manager::DailyComplete)
                answers.push_back(rows);
        }
        std::vector<ui::manager::DailyRows> answers;
    } receiver;
    auto request = std::make_shared<canvas::data::DailyRequest>(std::weak_ptr<canvas::command::INotify>());
    request->setParam(3, "BK", nullptr);
    request->setCodes({"XXXXXX"});
    for (int field = 1; field <= 4; ++field)
        request->addSubRequest(10006, field, 0, true);
    request->setReceiver(&receiver);
    request->request();
    ASSERT_TRUE(waitUntil([&] { return !receiver.answers.empty(); }));
    const ui::manager::DailyRows &first = receiver.answers.front();
    ASSERT_FALSE(first.empty());
    for (const auto &row : first) {
        SCOPED_TRACE(row.first);
        ASSERT_EQ(row.second.size(), 4u);
        for (const QVariant &value : row.second)
            EXPECT_TRUE(value.isValid());
    }
    request->unrequest();
}

} // namespace
