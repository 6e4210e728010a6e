#include <algorithm>
#include <cerrno>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSessionManager>
#include <QTemporaryDir>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "app/MainWidget.h"
#include "app/MyApp.h"
#include "app/ProgramEnd.h"
#include "canvas/ReleasedCanvases.h"
#include "canvas/TitleCanvas.h"
#include "canvas/data/DailyRequest.h"
#include "canvas/manager/LoginManager.h"
#include "canvas/manager/SectorManager.h"
#include "canvas/manager/StockSelection.h"
#include "canvas/manager/UserConfManager.h"
#include "canvas/manager/UserPageFile.h"
#include "canvas/panel/BasePanel.h"
#include "canvas/popview/PopView.h"
#include "canvas/panel/GlobalPanel.h"
#include "canvas/popview/GlobalPanelRect.h"
#include "canvas/popview/MessageBoxView.h"
#include "canvas/skin/ImageManager.h"
#include "control/KxController.h"
#include "data/KxData.h"
#include "data/RequestParam.h"
#include "kxlib/GbkCodec.h"
#include "support/CapturingAppender.h"
#include "support/ModalGuard.h"
#include "support/ReleaseFaults.h"
#include "support/SignalWaiter.h"
#include "support/TimerOrder.h"
#include "support/StoreRows.h"
#include "ui/manager/IMsgReceive.h"
#include "ui/manager/ISave.h"
#include "ui/manager/KxMsgCenterMgr.h"
#include "ui/manager/Manager.h"
#include "ui/manager/PathManager.h"
#include "ui/manager/SaveFailures.h"
#include "ui/manager/SaveRequest.h"
#include "ui/manager/UserContext.h"
#include "ui/manager/MsgCenterBaseData.h"
#include "ui/manager/MsgIds.h"
#include "ui/manager/WindowUtils.h"
#include "ui/manager/quote/QuoteValues.h"
#include "KxTestPaths.h"

namespace {

using app::MainWidget;
using app::MyApp;
using canvas::manager::StockSelection;
using canvas::panel::GlobalPanel;
using ui::manager::Manager;
namespace pubdef = ui::pubdef;

// The Manager over a copy of the build's runtime tree, without a server.
class Environment : public testing::Environment
{
public:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        QDirIterator it(KX_BUILD_RUNTIME_DIR, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString source = it.next();
            const QString target = m_dir.path() + source.mid(QString(KX_BUILD_RUNTIME_DIR).size());
            ASSERT_TRUE(QDir().mkpath(QFileInfo(target).path()) && QFile::copy(source, target));
        }
        // The panel's service requests stay on the loopback, where nobody
        // answers.
        QFile settings(m_dir.path() + "/config/client.ini");
        ASSERT_TRUE(settings.open(QIODevice::Append));
        settings.write("\n[login]\nwebHost=http://127.0.0.1:1\nblogWebHost=http://127.0.0.1:1\n");
        settings.close();
        ui::manager::PathManager::getInstance().setRoot(m_dir.path());
        Manager::instance({"kxterminal", m_dir.path()});
    }
    // The services' threads end before the application object goes.
    void TearDown() override
    {
        Manager::release();
        // The skin's pictures go while the application object still exists.
        canvas::manager::ImageManager::instance().clear();
    }

private:
    QTemporaryDir m_dir;
};
const testing::Environment *const g_environment = testing::AddGlobalTestEnvironment(new Environment);

// The panel's tests come first: once a test has ended the application's
// event loop (the window's closing), modal loops return at once.

// The sector answer as the quote data hand it over: name (GBK), child
// sectors, stocks, level.
ui::manager::DailyRows sectorAnswer()
{
    using ui::manager::toQuoteValue;
    using Texts = std::vector<std::string>;
    auto row = [](const char *code, const char *name, Texts children, Texts stocks, int level) {
        return ui::manager::DailyRow(code,
                                     {toQuoteValue(utils::utf8ToGbk(name)), toQuoteValue(children),
                                      toQuoteValue(stocks), toQuoteValue(level)});
    };
    return {row("B00001", "行业", {"B00100"}, {}, 1), row("B00011", "自选", {}, {}, 1),
            row("B00100", "银行", {}, {"SH600000", "SH600036"}, 2)};
}

// The main window with its panel after the first sector answer.
class ShownPanel : public testing::Test
{
protected:
    void SetUp() override
    {
        // The pages' modal pop-ups (login dialog, message boxes) do not block.
        canvas::panel::BasePanel::setDialogRunner([](canvas::popview::PopView *dialog) {
            dialog->deleteLater();
            return 0;
        });
        m_panel = GlobalPanel::instance();
        ASSERT_NE(m_panel, nullptr);
        m_panel->onDailyData(0, 0, sectorAnswer());
        ASSERT_EQ(m_panel->currentPageId(), 201);
    }
    int pageId() const { return m_panel->currentPage()->pageIdOfPanel(); }
    std::string stockOf(int channel) const
    {
        const auto stock = StockSelection::getInstance().stock(channel);
        return stock->market() + stock->code();
    }
    void press(int key) { EXPECT_TRUE(m_panel->keyPress(key, QString(), 0, 0, QPoint(), false)); }

    MainWidget m_window;
    GlobalPanel *m_panel = nullptr;
};

TEST(GlobalPanel, FirstSectorAnswerShowsPage201AndTheWindowOnce)
{
    MainWidget window;
    GlobalPanel *panel = GlobalPanel::instance();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->currentPage(), nullptr);
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(panel->titleItem()->lines().at(0).text.startsWith(QString::fromUtf8("您好,")));

    QSignalSpy shown(panel, &GlobalPanel::sigShow);
    panel->onDailyData(0, 0, sectorAnswer());
    panel->onDailyData(0, 0, sectorAnswer());
    EXPECT_EQ(shown.count(), 1);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(panel->currentPageId(), 201);
    EXPECT_EQ(panel->cachedPageCount(), 1u);
    EXPECT_EQ(canvas::manager::SectorManager::getInstance().sectorName("B00100"), "银行");
    EXPECT_EQ(canvas::manager::SectorManager::getInstance().stockList("B00100").size(), 2u);
    EXPECT_EQ(StockSelection::getInstance().currentChannel(), 1);
    // Sub-pop-ups are kept inside the panel.
    EXPECT_EQ(canvas::popview::globalPanelRect().size(), panel->geometry().size());
    EXPECT_FALSE(panel->geometry().isEmpty());

    // Ready again: nothing shown a second time.
    pubdef::MsgCenterBaseData ready(pubdef::MSG_QUOTE, pubdef::QUOTE_START_PAGES, nullptr, 0, 0, QString());
    Manager::instance()->msgCenter()->sendMsg(&ready);
    EXPECT_EQ(shown.count(), 1);

    // The sector request as the panel sends it.
    const auto &param = *panel->sectorRequest()->param();
    EXPECT_EQ(panel->sectorRequest()->firstCode(), "BK");
    EXPECT_EQ(param.type, 3);
}

TEST(GlobalPanel, WithoutASectorAnswerTheWindowComesAfterTheTimeOut)
{
    GlobalPanel::setSectorTimeout(50);
    MainWidget window;
    GlobalPanel::setSectorTimeout(GlobalPanel::kSectorTimeoutMs);
    GlobalPanel *panel = GlobalPanel::instance();
    QSignalSpy shown(panel, &GlobalPanel::sigShow);
    EXPECT_TRUE(shown.wait(kxtest::kEventTimeoutMs));
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(panel->currentPageId(), 201);
    // A late answer loads the sectors and shows nothing again.
    panel->onDailyData(0, 0, sectorAnswer());
    EXPECT_EQ(shown.count(), 1);
    EXPECT_EQ(canvas::manager::SectorManager::getInstance().sectorName("B00100"), "银行");
}

TEST_F(ShownPanel, QuickSearchAndPageCommands)
{
    struct Case
    {
        int kind;
        const char *market;
        const char *code;
        bool result;
        int page; // shown afterwards
        int indexGroupPage; // the index group's current page
        int channel; // where the stock went (-1: none)
        const char *ranking; // the shown page's stock-list sector
    };
    // A page takes every code its filter accepts; the main panel routes the
    // rest. A page's sector pick (10) comes as -110 / -1110 with the sector's
    // first row, which the next page takes as a pick of that row.
    const Case cases[] = {
        {0, "SH", "600000", true, 100, 201, 1000, "S_HS_A"},
        {1, "SH", "000001", true, 200, 200, 0, "S_HS_S"}, // in the seconds list
        {0, "SH", "000001", true, 200, 200, 0, "S_HS_S"}, // the seconds page shows it itself
        {1, "SH", "000300", true, 200, 200, 0, "S_HS_S"},
        {12, "", "6", true, 100, 200, -1, "S00764"},
        {12, "", "613", true, 100, 200, -1, "S00930"},
        {12, "", "613", true, 100, 200, -1, "S00764"},
        {12, "", "612", true, 100, 200, -1, "S00929"},
        {12, "", "9999", true, 100, 200, -1, "S00929"}, // no entry: the list keeps its sector
        {-110, "SZ", "000002", true, 100, 201, 1000, "S00929"},
        // The first row of a sector, not a sector: the list keeps its own.
        {-1110, "SZ", "000002", true, 202, 202, 1, "S_HS_S"},
        {-100, "SH", "600036", true, 100, 201, 1000, "S00929"},
        {5, "SH", "600000", true, 100, 201, 1000, "S00929"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + " " + c.code);
        EXPECT_EQ(m_panel->execCommand(c.kind, c.market, c.code), c.result);
        EXPECT_EQ(pageId(), c.page);
        EXPECT_EQ(200 + m_panel->pageGroup(200).currentIndex(), c.indexGroupPage);
        if (c.channel >= 0)
            EXPECT_EQ(stockOf(c.channel), std::string(c.market) + c.code);
        EXPECT_EQ(m_panel->currentPage()->rankingSector(), c.ranking);
    }
    // Every page made once and kept.
    EXPECT_EQ(m_panel->cachedPageCount(), 4u);
}

TEST_F(ShownPanel, FunctionKeysAndSideButtons)
{
    auto &selection = StockSelection::getInstance();
    selection.setStock(1, "SH", "000001");
    press(Qt::Key_F3); // SH 000001 shown already: the stock group
    EXPECT_EQ(pageId(), 100);
    selection.setStock(1, "SZ", "399001");
    press(Qt::Key_F3); // back to the index group with SH 000001
    EXPECT_EQ(pageId(), 201);
    EXPECT_EQ(stockOf(1), "SH000001");
    press(Qt::Key_F4);
    EXPECT_EQ(pageId(), 201);
    EXPECT_EQ(stockOf(1), "SZ399001");
    press(Qt::Key_F4);
    EXPECT_EQ(pageId(), 100);
    press(Qt::Key_F4);
    EXPECT_EQ(pageId(), 201);
    EXPECT_EQ(stockOf(1), "SZ399001");

    // F5 in the stock group, by the user's setting.
    auto &conf = canvas::manager::UserConfManager::getInstance();
    press(Qt::Key_F3);
    press(Qt::Key_F3);
    ASSERT_EQ(pageId(), 100);
    struct Case
    {
        const char *setting;
        std::vector<int> pages; // after each F5
    };
    const Case cases[] = {
        {"1~0~1", {101, 100, 101, 100}},
        {"1~0", {102, 101, 100}},
        {"0~1~0", {102, 102}},
        {"0~0~0", {102}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.setting);
        conf.setGlobalValue("set_f5100", c.setting);
        for (int page : c.pages) {
            press(Qt::Key_F5);
            EXPECT_EQ(pageId(), page);
        }
    }
    conf.setGlobalValue("set_f5100", "");
    EXPECT_EQ(m_panel->currentGroup(), 100);

    // Side buttons: pages of the group, then the groups, both wrapping.
    m_panel->slotSides(2);
    EXPECT_EQ(pageId(), 201);
    m_panel->slotSides(3);
    EXPECT_EQ(pageId(), 203);
    m_panel->slotSides(0);
    m_panel->slotSides(0);
    EXPECT_EQ(pageId(), 200);
    m_panel->slotSides(0);
    EXPECT_EQ(pageId(), 202);
    m_panel->slotSides(1);
    EXPECT_EQ(pageId(), 102);
    m_panel->slotSides(7);
    EXPECT_EQ(pageId(), 102);
}

TEST_F(ShownPanel, LoggedOutShowsOneReconnectBoxAfterTheDispatch)
{
    const kxtest::ModalGuard::Expected modals(canvas::popview::MessageBoxView::staticMetaObject);
    auto send = [](const char *reason) {
        pubdef::MsgCenterBaseData msg(pubdef::MSG_QUOTE, pubdef::QUOTE_LOGGED_OUT, nullptr, 0, 0,
                                      QString::fromUtf8(reason));
        Manager::instance()->msgCenter()->sendMsg(&msg);
    };
    int boxes = 0;
    int answer = 0;
    // Answers every box the panel opens.
    QTimer answering;
    QObject::connect(&answering, &QTimer::timeout, [&] {
        if (auto *box = m_panel->reconnectBox()) {
            if (box->isVisible()) {
                ++boxes;
                box->done(answer);
            }
        }
    });
    answering.start(20);

    send("主动断开网络，服务暂停");
    send("帐号或密码错误，请重新输入");
    QTest::qWait(200);
    EXPECT_EQ(boxes, 0);
    EXPECT_EQ(m_panel->reconnectBox(), nullptr);

    send("网络中断，请重新连接");
    // Not inside the dispatch: the box opens when it has returned.
    EXPECT_EQ(m_panel->reconnectBox(), nullptr);
    send("网络中断，请重新连接");
    EXPECT_TRUE(kxtest::waitUntil([&] { return boxes >= 1; }));
    QTest::qWait(100);
    EXPECT_EQ(boxes, 1);
    EXPECT_EQ(m_panel->reconnectText(), QString::fromUtf8("网络中断，请重新连接!\r\n点击可重连服务器"));
    EXPECT_EQ(m_panel->currentPage()->loginRequests(), 0);

    // Clicked while the quote connection is down: the page logs in again.
    answer = 1;
    send("网络中断，请重新连接");
    EXPECT_TRUE(kxtest::waitUntil([&] { return boxes >= 2; }));
    EXPECT_TRUE(kxtest::waitUntil([&] { return m_panel->currentPage()->loginRequests() >= 1; }));
    QTest::qWait(100);
    EXPECT_EQ(boxes, 2);
    EXPECT_EQ(m_panel->currentPage()->loginRequests(), 1);
}

TEST_F(ShownPanel, TradingDayChangeReachesThePagesLater)
{
    m_panel->setTradeDateDelay(20);
    QSignalSpy process(m_panel, &GlobalPanel::sigMainProcess);
    pubdef::MsgCenterBaseData changed(pubdef::MSG_QUOTE, pubdef::QUOTE_TRADE_DAY_CHANGED, nullptr, 0, 0,
                                      QString());
    Manager::instance()->msgCenter()->sendMsg(&changed);
    EXPECT_EQ(process.count(), 0);
    ASSERT_TRUE(process.wait(kxtest::kEventTimeoutMs));
    EXPECT_EQ(process.at(0).at(0).toInt(), -10);
}

TEST(MyApp, KeyChords)
{
    using Action = MyApp::KeyAction;
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    const Qt::KeyboardModifiers ctrlAlt = Qt::ControlModifier | Qt::AltModifier;
    const struct
    {
        int key;
        Qt::KeyboardModifiers modifiers;
        bool onBubble;
        Action action;
    } cases[] = {
        {Qt::Key_Q, ctrlAlt, false, Action::Share},
        {Qt::Key_Q, ctrlAlt | Qt::ShiftModifier, false, Action::Deliver},
        {Qt::Key_Q, ctrl, true, Action::Deliver},
        {Qt::Key_QuoteLeft, ctrl, false, Action::PutAway},
        {Qt::Key_QuoteLeft, ctrlAlt, true, Action::Deliver},
        {Qt::Key_Escape, Qt::NoModifier, false, Action::Escape},
        {Qt::Key_Escape, Qt::ShiftModifier, true, Action::Escape},
        {Qt::Key_A, Qt::NoModifier, true, Action::Reroute},
        {Qt::Key_A, Qt::NoModifier, false, Action::Deliver},
        {Qt::Key_Return, ctrl, true, Action::Reroute},
    };
    for (const auto &c : cases)
        EXPECT_EQ(MyApp::keyAction(c.key, c.modifiers, c.onBubble), c.action)
            << std::hex << c.key << " " << int(c.modifiers) << " " << c.onBubble;
}

TEST(MyApp, AWindowReleasedUnderThePressItAnnouncesStaysUntilThePressHasBeenDelivered)
{
    auto *application = qobject_cast<MyApp *>(qApp);
    ASSERT_TRUE(application);
    auto *window = new QWidget;
    window->resize(100, 100);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window, kxtest::kEventTimeoutMs));
    const QPointer<QWidget> watched(window);
    bool aliveAfterModal = false;
    // As the login dialog stops its countdown on any press; a modal window
    // under it in which the window is released.
    const QMetaObject::Connection announced
        = QObject::connect(application, &MyApp::sigMousePress, [&](QMouseEvent *, bool &) {
              QDialog modal;
              QTimer::singleShot(0, &modal, [&modal, window] {
                  canvas::releaseLater(window);
                  modal.done(0);
              });
              const kxtest::ModalGuard::Expected run(QDialog::staticMetaObject, 1);
              modal.exec();
              aliveAfterModal = !watched.isNull();
          });
    QTest::mousePress(window, Qt::LeftButton, {}, QPoint(10, 10));
    QObject::disconnect(announced);
    EXPECT_TRUE(aliveAfterModal);
    EXPECT_TRUE(kxtest::waitUntil([&] { return watched.isNull(); }));
}

class SystemRecorder : public pubdef::IMsgReceive
{
public:
    SystemRecorder()
    {
        Manager::instance()->msgCenter()->registerReceiver(nullptr, this, pubdef::MSG_SYSTEM, -1, true);
    }
    ~SystemRecorder() { Manager::instance()->msgCenter()->unregisterReceiver(this); }
    bool recvMsg(pubdef::MsgCenterBaseData *msg) override
    {
        secondIds.push_back(msg->secondId);
        return false;
    }
    std::vector<int> secondIds;
};

TEST(MainWidget, BorderZonesAndTheMinimumSize)
{
    MainWidget window;
    window.initGeometry();
    EXPECT_EQ(window.minimumSize(), QSize(632, 474));
    EXPECT_EQ(window.geometry(), [] {
        QRect rect = utils::fitRectToScreen(QRect(0, 0, 1024, 768));
        rect.moveCenter(utils::availableDesktopRect().center());
        return rect;
    }());
    window.setGeometry(100, 100, 800, 600);
    const struct
    {
        QPoint pos;
        int zone;
    } zones[] = {
        {{0, 0}, 0},     {{400, 2}, 1}, {{799, 5}, 2},   {{3, 300}, 3},   {{400, 300}, 4},
        {{797, 300}, 5}, {{1, 599}, 6}, {{400, 594}, 7}, {{799, 599}, 8}, {{800, 300}, -1},
    };
    for (const auto &z : zones)
        EXPECT_EQ(window.zoneAt(z.pos), z.zone) << z.pos.x() << "," << z.pos.y();

    // Dragging the bottom-right corner: allowed down to the minimum, not
    // below it.
    EXPECT_EQ(window.draggedGeometry(8, QPoint(100 + 700, 100 + 500)),
              QRect(QPoint(100, 100), QPoint(800, 600)));
    EXPECT_EQ(window.draggedGeometry(8, QPoint(100 + 600, 100 + 500)), window.geometry());
    EXPECT_EQ(window.draggedGeometry(1, QPoint(0, 300)), window.geometry());
    EXPECT_EQ(window.draggedGeometry(3, QPoint(50, 0)), QRect(QPoint(50, 100), QPoint(899, 699)));
    EXPECT_EQ(window.draggedGeometry(4, QPoint(0, 0)), window.geometry());
}

// The frame is drawn for the host's layout and the window's paint, then
// given back: the host holds the pixels under it. Shown again after a hide
// (the tray), the window paints its frame the same.
TEST(MainWidget, APaintedWindowHoldsNoCopyOfItsFrameAndPaintsItTheSameAgain)
{
    MainWidget window;
    window.initGeometry();
    window.setGeometry(100, 100, 800, 600);
    const std::vector<QPoint> margins = {QPoint(0, 300), QPoint(1, 300), QPoint(400, 0), QPoint(400, 1),
                                         QPoint(798, 300), QPoint(799, 300), QPoint(400, 598), QPoint(400, 599)};
    for (int shown = 0; shown < 2; ++shown) {
        SCOPED_TRACE(shown == 0 ? "first shown" : "shown again");
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, kxtest::kEventTimeoutMs));
        QTRY_VERIFY_WITH_TIMEOUT(!window.holdsFrame(), kxtest::kEventTimeoutMs);
        const QImage painted = window.grab().toImage();
        EXPECT_FALSE(window.holdsFrame());
        const QImage frame = window.getBackDC()->toImage();
        for (const QPoint &at : margins)
            EXPECT_EQ(painted.pixel(at), frame.pixel(at)) << at.x() << "," << at.y();
        window.hide();
    }
}

TEST(MainWidget, MaximiseRestoreAndAClosingThatHappensOnce)
{
    MainWidget window;
    window.initGeometry();
    const QRect normal(120, 80, 700, 500);
    window.setGeometry(normal);
    window.slotWindowsChange(1, nullptr);
    EXPECT_EQ(window.geometry(), utils::availableDesktopRect());
    window.slotWindowsChange(2, nullptr);
    EXPECT_EQ(window.geometry(), normal);
    window.slotWindowsMove(5, -3);
    EXPECT_EQ(window.geometry().topLeft(), normal.topLeft() + QPoint(5, -3));

    SystemRecorder recorder;
    window.show();
    window.slotWindowsChange(3, nullptr);
    EXPECT_TRUE(window.isClosing());
    window.slotWindowsChange(3, nullptr);
    window.slotOut();
    ASSERT_TRUE(kxtest::waitUntil([&] { return !recorder.secondIds.empty(); }));
    EXPECT_TRUE(kxtest::runTimersDueWithin(100));
    EXPECT_EQ(recorder.secondIds, std::vector<int>({pubdef::SYSTEM_SAVE_AND_QUIT}));
    EXPECT_FALSE(window.isVisible());
    // Window commands are ignored once the window closes.
    const QRect closed = window.geometry();
    window.slotWindowsChange(1, nullptr);
    EXPECT_EQ(window.geometry(), closed);
}

// Counts the saves of the files that are written when the main window
// closes.
class CountingSaver : public canvas::manager::ISave
{
public:
    void save(ui::manager::SaveFailures *) override { ++saves; }
    int saves = 0;
};

// A quote store that cannot be opened is told in a box over the main
// window: one that failed before the window existed (at the start-up login)
// once the window comes, one that fails while it shows at once. Opened at a
// later try, it is told no more.
TEST(MainWidget, AStoreThatCannotOpenIsToldInABoxOverTheWindow)
{
    Manager *services = Manager::instance();
    const auto openStoreOf = [services](const QString &account, bool blocked) {
        ASSERT_TRUE(services->userContext()->setUser(account, "pw"));
        const QString store = services->userContext()->getUserPath() + "data.dat";
        ASSERT_TRUE(blocked ? QDir().mkpath(store) : QDir(store).removeRecursively());
        pubdef::MsgCenterBaseData installed(pubdef::MSG_USERCONFIG, pubdef::USERCONFIG_INSTALLED, nullptr, 0,
                                            0, QString::fromUtf8(pubdef::kTextUserConfig));
        services->msgCenter()->sendMsg(&installed);
    };
    const auto notices = [](const MainWidget &window) {
        QStringList texts;
        for (const auto *box : window.findChildren<canvas::popview::MessageBoxView *>())
            if (box->isVisible())
                texts << box->text();
        return texts;
    };
    const QStringList told {QString::fromUtf8(pubdef::kTextStoreFailed)};
    for (const bool beforeTheWindow : {true, false}) {
        SCOPED_TRACE(beforeTheWindow ? "before the window" : "while it shows");
        const QString account = beforeTheWindow ? "blocked1" : "blocked2";
        if (beforeTheWindow)
            openStoreOf(account, true);
        MainWidget window;
        window.initGeometry();
        // Away from the screen's corner, where a box put off by the window's
        // place would show it.
        window.setGeometry(QRect(QPoint(90, 70), window.minimumSize()));
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, kxtest::kEventTimeoutMs));
        if (!beforeTheWindow) {
            EXPECT_TRUE(kxtest::runTimersDueWithin(50));
            EXPECT_EQ(notices(window), QStringList());
            openStoreOf(account, true);
        }
        EXPECT_TRUE(kxtest::waitUntil([&] { return notices(window) == told; })) << notices(window).size();
        // Over the middle of the window.
        for (const auto *box : window.findChildren<canvas::popview::MessageBoxView *>())
            if (box->isVisible())
                EXPECT_LE((box->geometry().center() - window.geometry().center()).manhattanLength(), 2);
        openStoreOf(account, false);
        EXPECT_TRUE(services->storeFailure().isEmpty());
        EXPECT_TRUE(kxtest::runTimersDueWithin(50));
        EXPECT_EQ(notices(window), told);
    }
}

// The title bar's close and a close from the window manager (Alt+F4 and
// the desktop's close reach the window as a close event) take the same
// way: the saving notice, the pages' save on the system message, once, and
// the window closes; the exit's second close saves nothing more.
TEST(MainWidget, BothClosesSaveTheSameOnce)
{
    static CountingSaver saver;
    ui::manager::PathManager::getInstance().registerSaver(&saver);
    for (const bool fromWindowManager : {false, true}) {
        SCOPED_TRACE(fromWindowManager ? "window manager" : "title bar");
        MainWidget window;
        window.initGeometry();
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, kxtest::kEventTimeoutMs));
        SystemRecorder recorder;
        const int before = saver.saves;
        if (fromWindowManager) {
            QCloseEvent close;
            QCoreApplication::sendEvent(window.windowHandle(), &close);
        } else {
            window.slotWindowsChange(3, nullptr);
        }
        EXPECT_TRUE(window.isClosing());
        auto *notice = window.findChild<canvas::popview::MessageBoxView *>();
        ASSERT_TRUE(notice);
        EXPECT_TRUE(notice->isVisible());
        EXPECT_EQ(saver.saves, before);
        ASSERT_TRUE(kxtest::waitUntil([&] { return !window.isVisible(); }));
        EXPECT_TRUE(kxtest::runTimersDueWithin(50));
        EXPECT_EQ(recorder.secondIds, std::vector<int>({pubdef::SYSTEM_SAVE_AND_QUIT}));
        EXPECT_EQ(saver.saves, before + 1);
        // The exit's timer closes once more; a second request changes nothing.
        window.slotClose();
        QCloseEvent again;
        QCoreApplication::sendEvent(window.windowHandle(), &again);
        EXPECT_EQ(saver.saves, before + 1);
        EXPECT_EQ(recorder.secondIds.size(), 1u);
    }
}

// What an end writes, in order: "pages" for the files written on close
// (PathManager's savers), the system message's second id for the services'
// save, whose quote store pass may be long.
class WriteOrder : public canvas::manager::ISave, public pubdef::IMsgReceive
{
public:
    WriteOrder()
    {
        Manager::instance()->msgCenter()->registerReceiver(nullptr, this, pubdef::MSG_SYSTEM, -1, true);
    }
    ~WriteOrder() override { Manager::instance()->msgCenter()->unregisterReceiver(this); }
    void save(ui::manager::SaveFailures *) override { writes.push_back("pages"); }
    bool recvMsg(pubdef::MsgCenterBaseData *msg) override
    {
        writes.push_back(std::to_string(msg->secondId));
        return false;
    }
    std::vector<std::string> writes;
};

// The ways the main window's program is ended by the user, the window
// manager or the desktop's session (whose save alone leaves it working).
enum class End { TitleBar, WindowManager, SessionSave, SessionEnd, LoopEndPutAway };

void endThe(MainWidget &window, End end)
{
    switch (end) {
    case End::TitleBar:
        window.slotWindowsChange(3, nullptr);
        break;
    case End::WindowManager: {
        QCloseEvent close;
        QCoreApplication::sendEvent(window.windowHandle(), &close);
        break;
    }
    case End::SessionSave: {
        QSessionManager *session = qApp->findChild<QSessionManager *>();
        ASSERT_TRUE(session);
        emit qApp->commitDataRequest(*session);
        break;
    }
    case End::SessionEnd: {
        QEvent quit(QEvent::Quit);
        QCoreApplication::sendEvent(qApp, &quit);
        break;
    }
    case End::LoopEndPutAway: {
        window.hide();
        QEvent quit(QEvent::Quit);
        QCoreApplication::sendEvent(qApp, &quit);
        // What the application's exec does when its loop has ended.
        ASSERT_TRUE(QMetaObject::invokeMethod(qApp, "aboutToQuit", Qt::DirectConnection));
        break;
    }
    }
}

// Every end writes the pages before the services' save: an end that does
// not wait for the quote store's pass (the updater kills the program a few
// seconds after its SIGTERM) still has them. The session's save alike.
TEST(MainWidget, EveryEndWritesThePagesBeforeTheStoresPass)
{
    static WriteOrder order;
    static const bool registered = (ui::manager::PathManager::getInstance().registerSaver(&order), true);
    (void)registered;
    const struct
    {
        End end;
        const char *name;
        int secondId;
    } ends[] = {
        {End::TitleBar, "title bar", pubdef::SYSTEM_SAVE_AND_QUIT},
        {End::WindowManager, "window manager", pubdef::SYSTEM_SAVE_AND_QUIT},
        {End::SessionSave, "the session's save", pubdef::SYSTEM_SAVE},
        {End::SessionEnd, "the session's end", pubdef::SYSTEM_SAVE_AND_QUIT},
        {End::LoopEndPutAway, "the loop's end, the window put away", pubdef::SYSTEM_SAVE_AND_QUIT},
    };
    for (const auto &c : ends) {
        SCOPED_TRACE(c.name);
        MainWidget window;
        // What takes the session's end to the window.
        app::ProgramEnd end;
        end.setMainWidget(&window);
        window.initGeometry();
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, kxtest::kEventTimeoutMs));
        order.writes.clear();
        endThe(window, c.end);
        const std::string store = std::to_string(c.secondId);
        ASSERT_TRUE(kxtest::waitUntil([&] {
            return std::find(order.writes.begin(), order.writes.end(), store) != order.writes.end();
        }));
        EXPECT_TRUE(kxtest::runTimersDueWithin(50));
        EXPECT_EQ(order.writes, (std::vector<std::string> {"pages", store}));
    }
}

// A saver whose file cannot be written while it is failing, as on a full
// disk; or, written in place, whose folder cannot be synced, as on a
// failing disk.
class FailingSaver : public canvas::manager::ISave
{
public:
    FailingSaver(const char *path, bool inPlace)
        : m_path(path)
        , m_inPlace(inPlace)
    {
    }
    void save(ui::manager::SaveFailures *failures) override
    {
        ++saves;
        if (!failing)
            return;
        client2::kxlib::FileWriteError error;
        error.code = m_inPlace ? EIO : ENOSPC;
        error.detail = m_inPlace ? "Input/output error" : "No space left on device";
        error.inPlace = m_inPlace;
        failures->add(QString::fromUtf8("页面设置"), m_path, error,
                      [this](ui::manager::SaveFailures &again) { save(&again); });
    }
    bool failing = false;
    int saves = 0;

private:
    const char *m_path;
    bool m_inPlace;
};

// A part of the services' save (the quote store's, say) that adds what it
// could not write to the save request it receives.
class FailingStore : public pubdef::IMsgReceive
{
public:
    FailingStore()
    {
        Manager::instance()->msgCenter()->registerReceiver(nullptr, this, pubdef::MSG_SYSTEM, -1, false);
    }
    ~FailingStore() { Manager::instance()->msgCenter()->unregisterReceiver(this); }
    bool recvMsg(pubdef::MsgCenterBaseData *msg) override
    {
        if (ui::manager::SaveFailures *failures = pubdef::SaveRequest::failuresOf(msg))
            fail(failures);
        return false;
    }
    // Fails again at every retry, as on a disk that stays full.
    static void fail(ui::manager::SaveFailures *failures)
    {
        client2::kxlib::FileWriteError error;
        error.code = ENOSPC;
        error.detail = "No space left on device";
        failures->add(QString::fromUtf8("本地行情数据"), "/data/users/u/data.dat", error,
                      [](ui::manager::SaveFailures &again) { fail(&again); });
    }
};

// Records every box about what could not be saved that shows, and answers
// it with the end, so that a box that should not have come holds up nothing.
class FailureBoxWatch : public QObject
{
public:
    FailureBoxWatch() { qApp->installEventFilter(this); }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *box = qobject_cast<canvas::popview::MessageBoxView *>(watched);
        if (box && event->type() == QEvent::Show
            && box->text().startsWith(QString::fromUtf8("以下数据未能保存"))) {
            shown << box->text();
            QTimer::singleShot(0, box, [box] { box->slotClickedCancel(0); });
        }
        return false;
    }
    QStringList shown;
};

// Where nobody can answer (a signal, the session's end or its request, the
// event loop's end with the window put away), what could not be saved,
// whichever part of the save it was, is never asked about: each file goes to
// the log with why, the others are saved, and the program ends (or, at the
// session's request, goes on).
TEST(MainWidget, WhatCouldNotBeSavedWhereNobodyCanAnswerIsLoggedAndNotAsked)
{
    static FailingSaver pages("/data/users/u/index_user.xml", false);
    static FailingSaver written("/data/users/u/index_user.xml.bak", true);
    static const bool registered = (ui::manager::PathManager::getInstance().registerSaver(&pages),
                                    ui::manager::PathManager::getInstance().registerSaver(&written), true);
    (void)registered;
    static CountingSaver others;
    ui::manager::PathManager::getInstance().registerSaver(&others);
    FailingStore store;
    pages.failing = true;
    written.failing = true;
    const struct
    {
        const char *name;
        std::function<void(MainWidget &)> end;
        const char *when;
        bool ends;
    } ends[] = {
        {"a signal", [](MainWidget &window) { window.slotEndUnanswered(); }, "at the end", true},
        {"the session's end", [](MainWidget &window) { endThe(window, End::SessionEnd); }, "at the end",
         true},
        {"the loop's end, the window put away",
         [](MainWidget &window) { endThe(window, End::LoopEndPutAway); }, "at the end", true},
        {"the session's save", [](MainWidget &window) { endThe(window, End::SessionSave); },
         "at the session's request", false},
    };
    for (const auto &c : ends) {
        SCOPED_TRACE(c.name);
        FailureBoxWatch boxes;
        kxtest::LogCapture log;
        MainWidget window;
        app::ProgramEnd end;
        end.setMainWidget(&window);
        window.initGeometry();
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, kxtest::kEventTimeoutMs));
        const int saves = others.saves;
        c.end(window);
        if (c.ends)
            ASSERT_TRUE(kxtest::waitUntil([&] { return !window.isVisible(); }));
        EXPECT_TRUE(kxtest::runTimersDueWithin(50));
        EXPECT_EQ(boxes.shown, QStringList());
        EXPECT_EQ(window.isVisible(), !c.ends);
        EXPECT_EQ(others.saves, saves + 1);
        const std::string prefix = std::string("Not saved ") + c.when + ", the previous file kept: ";
        for (const char *line : {"/data/users/u/index_user.xml: No space left on device",
                                 "/data/users/u/data.dat: No space left on device"}) {
            EXPECT_EQ(log.matching(prefix + line).size(), 1u) << line;
            for (const auto &event : log.matching(line))
                EXPECT_EQ(event.level, log4cxx::Level::ERROR_INT);
        }
        // A file whose new content is in place is not told as kept.
        const std::string inPlace = "/data/users/u/index_user.xml.bak: Input/output error";
        EXPECT_EQ(log.matching(std::string("Written ") + c.when
                               + ", but not confirmed on the disk (its folder not synced): " + inPlace)
                      .size(),
                  1u);
        EXPECT_TRUE(log.matching("kept: " + inPlace).empty());
    }
    pages.failing = false;
    written.failing = false;
}

// A day's close as the quote data hand it to the store: a record of its own
// for each day.
void storeClose(const char *code, int day, double value)
{
    const client2::data::RequestParam param(client2::data::DAILY_STOCKLIST, "SH", {code}, 10001, 4, day);
    Manager::instance()->controller()->getDataCommander()->onHistoryData(
        param, std::map<std::string, double> {{code, value}});
}

// One value of a page of a settings file, as it is on disk.
std::string storedValue(const QString &path, int pageId, const char *key)
{
    std::map<int, canvas::manager::UserPage> pages;
    if (!canvas::manager::readUserPages(path, pages) || !pages.count(pageId))
        return std::string();
    return pages.at(pageId).value(key);
}

// The desktop's session manager asks for the data (commitDataRequest,
// emitted here as Qt's session handling emits it), and no end follows: the
// user cancelled the logout, another program refused it, or it was only a
// checkpoint. Everything is saved there and then, without a notice, and the
// program goes on as it was: the quote store still saves. Whatever ends the
// program later (the title bar, the window manager's close, the session's
// real end, which Qt brings as a quit event and the program's end takes, or
// the event loop's end with the window put away) saves what changed since,
// once.
TEST(MainWidget, AfterTheSessionsSaveTheProgramGoesOnAndItsEndSavesAgain)
{
    static CountingSaver saver;
    ui::manager::PathManager::getInstance().registerSaver(&saver);
    QSessionManager *session = qApp->findChild<QSessionManager *>();
    ASSERT_TRUE(session);

    Manager *services = Manager::instance();
    auto &logins = canvas::manager::LoginManager::getInstance();
    const QString loginFile = ui::manager::PathManager::getInstance().loginListPath();

    const struct
    {
        End end;
        const char *name;
    } ends[] = {
        {End::TitleBar, "title bar"},
        {End::WindowManager, "window manager"},
        {End::SessionEnd, "the session's end"},
        {End::LoopEndPutAway, "the loop's end, the window put away"},
    };
    int closes = 0;
    for (const auto &c : ends) {
        SCOPED_TRACE(c.name);
        const std::string round = std::to_string(++closes);
        // A user logged in, one per round so that each round counts the rows
        // of a store and reads a pages file of its own (a store closed by an
        // end opens again at the next login): the store opens in the user's
        // folder.
        ASSERT_TRUE(services->userContext()->setUser(QString::fromStdString("user" + round), "pw"));
        pubdef::MsgCenterBaseData installed(pubdef::MSG_USERCONFIG, pubdef::USERCONFIG_INSTALLED, nullptr, 0,
                                            0, QString::fromUtf8(pubdef::kTextUserConfig));
        services->msgCenter()->sendMsg(&installed);
        const QString userDir = services->userContext()->getUserPath();
        const QString store = userDir + "data.dat";
        ASSERT_TRUE(QFile::exists(store));
        auto &pages = canvas::manager::UserConfManager::getInstance();
        ASSERT_EQ(pages.path(), userDir + "index_user.xml");

        MainWidget window;
        // What takes the session's end to the window, as in the program.
        app::ProgramEnd end;
        end.setMainWidget(&window);
        window.initGeometry();
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, kxtest::kEventTimeoutMs));
        SystemRecorder recorder;
        const int saves = saver.saves;

        storeClose("600000", 20240100 + 2 * closes, 10.5);
        pages.page(201).setValue("kxtest", "before " + round);
        emit qApp->commitDataRequest(*session);
        // No event loop ran in between.
        EXPECT_EQ(recorder.secondIds, std::vector<int>({pubdef::SYSTEM_SAVE}));
        EXPECT_EQ(saver.saves, saves + 1);
        EXPECT_EQ(storedValue(pages.path(), 201, "kxtest"), "before " + round);
        EXPECT_EQ(kxtest::storeRowCount(store, "t_daily_double"), 1);
        EXPECT_FALSE(window.isClosing());
        EXPECT_EQ(window.findChild<canvas::popview::MessageBoxView *>(), nullptr);

        // At work again: the store saves what comes.
        EXPECT_TRUE(window.isVisible());
        storeClose("600000", 20240101 + 2 * closes, 11.5);
        services->controller()->getDataCommander()->saveToDisk();
        EXPECT_EQ(kxtest::storeRowCount(store, "t_daily_double"), 2);

        // A setting and a page changed, then the end.
        logins.setValue(31, QString::fromStdString(round));
        pages.page(201).setValue("kxtest", "after " + round);
        endThe(window, c.end);
        ASSERT_TRUE(kxtest::waitUntil([&] { return recorder.secondIds.size() >= 2 && !window.isVisible(); }));
        EXPECT_TRUE(kxtest::runTimersDueWithin(50));
        EXPECT_EQ(recorder.secondIds, std::vector<int>({pubdef::SYSTEM_SAVE, pubdef::SYSTEM_SAVE_AND_QUIT}));
        EXPECT_EQ(saver.saves, saves + 2);
        EXPECT_EQ(storedValue(loginFile, -1, "login_31"), round);
        EXPECT_EQ(storedValue(pages.path(), 201, "kxtest"), "after " + round);
        // Nothing more: a later close or the loop's end saves nothing again.
        window.slotClose();
        ASSERT_TRUE(QMetaObject::invokeMethod(qApp, "aboutToQuit", Qt::DirectConnection));
        EXPECT_EQ(recorder.secondIds.size(), 2u);
        EXPECT_EQ(saver.saves, saves + 2);
    }
}

} // namespace

// The shell's tests run under the program's own application object; a
// breach of the release rule fails them.
int main(int argc, char **argv)
{
    testing::InitGoogleTest(&argc, argv);
    MyApp application(argc, argv);
    kxtest::failTestsOnReleaseFaults();
    return RUN_ALL_TESTS();
}
