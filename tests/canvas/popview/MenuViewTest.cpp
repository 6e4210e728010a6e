// The context menu: the chart menu builder, the storage of choices in the
// user's page values, and the sector chooser it opens.
#include "canvas/popview/MenuView.h"

#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
#include <QPointer>
#include <QSignalSpy>

#include "CanvasFixtures.h"
#include "ChartMenuFixture.h"
#include "LoggedInUser.h"
#include "canvas/PanelCanvas.h"
#include "canvas/SelectHelper.h"
#include "canvas/button/CheckButton.h"
#include "canvas/manager/NameIdMap.h"
#include "canvas/manager/SectorManager.h"
#include "canvas/manager/SelectItem.h"
#include "canvas/manager/StockSelection.h"
#include "canvas/manager/UserConfManager.h"
#include "canvas/manager/UserPage.h"
#include "canvas/panel/ScrollPanel.h"
#include "canvas/panel/SectorIndicators2.h"
#include "canvas/popview/GlobalPanelRect.h"
#include "canvas/popview/SelectView.h"
#include "manager/SectorFixture.h"

namespace {

using canvas::manager::SectorManager;
using canvas::manager::UserConfManager;
using canvas::popview::MenuItem;
using canvas::popview::MenuView;

// Google Test owns both environments, sets them up in the order they were added and tears them
// down in reverse, so the runtime is there before LoggedInUser starts and until it has ended.
const testing::Environment *const kRuntime = testing::AddGlobalTestEnvironment(new kxtest::CanvasRuntime);
const testing::Environment *const kUser = testing::AddGlobalTestEnvironment(new kxtest::LoggedInUser);

// The process's sectors: the fixture tree and one sector of the user's own.
std::string userSector()
{
    // The lambda runs on the first call, so the process gets one such sector however many tests
    // ask for it. Later calls return the remembered code without looking whether the sector still
    // exists; a test that deletes it has to save it again under that code.
    static const std::string code = [] {
        SectorManager &sectors = SectorManager::getInstance();
        sectors.loadSectors(kxtest::fixtureSectorRows());
        std::string newCode;
        std::string name;
        sectors.newSectorCode(newCode, name);
        EXPECT_TRUE(sectors.saveSector(newCode, "我的板块", {{"SH", "600000"}}, false));
        return newCode;
    }();
    return code;
}

void flushDeletes()
{
    kxtest::processReleases();
}

// Each pair is the text shown and the indicator's key. The expected menus leave out the first two
// main indicators and number the rest from 10000: this list yields no entry, while in kFourMain
// MACD at index 2 gets 10000 and 无参 at index 3 gets 10001.
const MenuView::IndexChoices kTwoMain = {{QString::fromUtf8("K线"), "k"}, {QString::fromUtf8("均线"), "ma"}};
const MenuView::IndexChoices kFourMain = {{QString::fromUtf8("K线"), "k"},
                                          {QString::fromUtf8("均线"), "ma"},
                                          {QString::fromUtf8("MACD"), "af_dsi_macd"},
                                          {QString::fromUtf8("无参"), "fixture_plain"}};
// Unlike the main indicators, these are listed from the first one on and numbered from 30000, so
// 无参 is 30000 and MACD 30001.
const MenuView::IndexChoices kOther
    = {{QString::fromUtf8("无参"), "fixture_plain"}, {QString::fromUtf8("MACD"), "af_dsi_macd"}};

// The keys the builder reads; every case starts from none of them stored.
const int kKeys[] = {0, 1, 3, 11, 14, 20, 24, 60, 77, 201, 10000, 30000, 30001};

// The page values live in a singleton and outlast a test, so a case would otherwise start from
// what an earlier one left on the same page. A case that stores or chooses under a new key needs
// that key in kKeys too.
void resetPage(int page)
{
    for (int key : kKeys)
        UserConfManager::getInstance().page(page).setMenuValue(key, 0);
}

struct Entry
{
    const char *text;
    int id;
    int state;
};

// Leaves the item's children aside; the test of the user's own sectors looks at those.
bool operator==(const MenuItem &item, const Entry &entry)
{
    return item.text == QString::fromUtf8(entry.text) && item.id == entry.id && item.state == entry.state;
}

std::string describe(const std::vector<MenuItem> &items)
{
    std::string text;
    for (const MenuItem &item : items)
        text += item.text.toStdString() + "/" + std::to_string(item.id) + "/" + std::to_string(item.state)
            + " ";
    return text;
}

const Entry kSep = {"", -1, 2};

struct BuilderCase
{
    const char *name;
    int page;
    std::map<int, int> stored;
    MenuView::IndexChoices mainIndexes;
    MenuView::IndexChoices otherIndexes;
    bool callerEntry;
    std::vector<Entry> expected;
};

// The entry groups several pages share; `checked` names the entry shown ticked.
std::vector<Entry> rights(int checked = 0)
{
    // The argument stands for the value kept under key 11: storing 12 there ticks 复权 and leaves
    // the other two at 2. With the default 0 no id matches and none is ticked.
    return {{"不复权", 11, checked == 11 ? 1 : 2},
            {"复权", 12, checked == 12 ? 1 : 2},
            {"倒复权", 13, checked == 13 ? 1 : 2}};
}

std::vector<Entry> f5AndFill(bool filled = false)
{
    return {{"F5设置", 23, 2}, {"均线充满", 24, filled ? 1 : 2}};
}

std::vector<Entry> tradeDates()
{
    return {{"前一交易日", 7, 2}, {"当前交易日", 10, 2}, {"下一交易日", 8, 2}, {"选择交易日", 9, 2}};
}

std::vector<Entry> joined(std::initializer_list<std::vector<Entry>> parts)
{
    std::vector<Entry> all;
    for (const std::vector<Entry> &part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

TEST(MenuViewTest, ChartMenuBuilderFollowsThePageAndTheStoredValues)
{
    // The sector has to exist before the menus are built: the page 102 case expects 添加到自选, which
    // appears only when the user has a sector.
    userSector();
    // This is the group while key 20 holds 0. With 1 stored there the menu offers 实心阳线 with id 21
    // instead, so the case that does so spells its group out.
    const std::vector<Entry> hollow = {{"十字线", 0, 2}, {"成交量", 1, 2}, {"空心阳线", 20, 2}};
    // A checked indicator that has settings is followed by an entry whose id is its own plus
    // 10000: 10000 brings 20000 and 30001 brings 40001. 无参 brings none even when checked. With two
    // main indicators nothing is listed, yet the separator of their group stays, which gives two
    // in a row; with an empty list it goes as well. In the money flow menu 联动设置 appears only while
    // key 201 holds 1.
    const std::vector<BuilderCase> cases = {
        {"day bar, two main indicators: none listed",
         202,
         {},
         kTwoMain,
         {},
         false,
         joined({hollow, {kSep, kSep}, rights(), {kSep}, f5AndFill()})},
        {"day bar, no main indicators: no separator for them",
         202,
         {},
         {},
         {},
         false,
         joined({hollow, {kSep}, rights(), {kSep}, f5AndFill()})},
        {"day bar, the selected indicator has settings",
         202,
         {{10000, 10000}, {20, 1}, {11, 12}, {0, 1}},
         kFourMain,
         {},
         false,
         joined({{{"十字线", 0, 1}, {"成交量", 1, 2}, {"实心阳线", 21, 2}, kSep},
                 {{"MACD", 10000, 1}, {"设置MACD", 20000, 2}, {"无参", 10001, 2}, kSep},
                 rights(12),
                 {kSep},
                 f5AndFill()})},
        {"day bar, the selected indicator has no settings",
         202,
         {{10000, 10001}, {24, 1}},
         kFourMain,
         {},
         false,
         joined({hollow,
                 {kSep, {"MACD", 10000, 2}, {"无参", 10001, 1}, kSep},
                 rights(),
                 {kSep},
                 f5AndFill(true)})},
        {"intraday page: overlays, their settings only when on, trade dates",
         200,
         {{30000, 1}, {30001, 1}, {3, 1}},
         kTwoMain,
         kOther,
         false,
         joined({{{"十字线", 0, 2}, {"成交量", 1, 2}, {"最小显示8点", 3, 1}, {"填充", 60, 2}, kSep},
                 {{"无参", 30000, 1}, {"MACD", 30001, 1}, {"设置MACD", 40001, 2}, kSep},
                 tradeDates(),
                 {kSep},
                 f5AndFill()})},
        {"minute bars of group 100: rights, then the sector entries",
         102,
         {},
         kFourMain,
         {},
         false,
         joined({hollow,
                 {{"最小显示8点", 3, 2}, {"填充", 60, 2}, kSep, {"MACD", 10000, 2}, {"无参", 10001, 2}, kSep},
                 rights(),
                 {kSep},
                 f5AndFill(),
                 {kSep, {"保存为自定义板块", 1000000, 0}, {"添加到自选", 1000001, 0}}})},
        {"another page the caller filled: its entries alone",
         201,
         {},
         kFourMain,
         kOther,
         true,
         {{"自己的", 5, 2}}},
        {"money flow after the caller's entries, linkage off",
         1000,
         {},
         {},
         {},
         true,
         joined({{{"自己的", 5, 2}}, tradeDates(), {kSep, {"游标结点联动", 201, 2}}})},
        {"money flow, linkage on",
         1000,
         {{201, 1}},
         {},
         {},
         false,
         joined({tradeDates(), {kSep, {"游标结点联动", 201, 1}, {"联动设置", 202, 2}}})},
    };
    for (const BuilderCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Must come before the stored values are written, as it would put 0 over them. It also
        // clears what earlier cases left, which matters for the four that share page 202.
        resetPage(c.page);
        for (const auto &value : c.stored)
            UserConfManager::getInstance().page(c.page).setMenuValue(value.first, value.second);
        QPointer<MenuView> menu = new MenuView(nullptr);
        menu->setNameMap(std::make_shared<canvas::manager::NameIdMap>());
        if (c.callerEntry)
            menu->addItem(QString::fromUtf8("自己的"), 5, 2);
        menu->addChartItems(nullptr, c.page, c.mainIndexes, c.otherIndexes);
        EXPECT_EQ(menu->pageId(), c.page);
        const std::vector<MenuItem> &items = menu->items();
        // Stops on a size mismatch, because the loop below indexes the expected entries by the
        // menu's size.
        ASSERT_EQ(items.size(), c.expected.size()) << describe(items);
        for (std::size_t i = 0; i < items.size(); ++i)
            EXPECT_TRUE(items[i] == c.expected[i]) << i << ": " << describe(items);
        delete menu.data();
    }
}

// The entry canvas of an id.
std::shared_ptr<canvas::button::CheckButton> entryOf(MenuView &menu, int id)
{
    // Children of another type are skipped by the cast, and the first button with the id wins. A
    // null result means the menu shows no such entry, which the tests also use as a check.
    for (const auto &child : menu.itemPanel()->children()) {
        auto check = std::dynamic_pointer_cast<canvas::button::CheckButton>(child);
        if (check && check->id() == id)
            return check;
    }
    return nullptr;
}

// Here chosen is the id clicked and key is where the result is read afterwards. They differ for
// entries that share one value: period 16 is kept under 14, rights mode 12 under 11 and entry 50
// under its group key 77.
struct ChoiceCase
{
    const char *name;
    int page;
    int chosen;
    std::map<int, int> before;
    int key;
    int stored;
    // The entry the next menu shows checked (-1: none to check).
    int shownChecked;
};

TEST(MenuViewTest, ChoicesAreStoredSavedAndShownByTheNextMenu)
{
    // What gets stored depends on the kind of entry. Period, rights and group entries store their
    // own id; 20 and 24 store 1. A main indicator stores its id when switched on and 0 when it was
    // already checked, so 10000 goes from 0 to 10000 and from 10000 back to 0.
    const std::vector<ChoiceCase> cases = {
        {"a period", 102, 16, {}, 14, 16, -1},
        {"a rights mode", 102, 12, {}, 11, 12, 12},
        {"hollow candles give way to filled ones", 202, 20, {}, 20, 1, -1},
        {"a main indicator on", 202, 10000, {}, 10000, 10000, 10000},
        {"the checked main indicator off", 202, 10000, {{10000, 10000}}, 10000, 0, -1},
        {"a group key", 201, 50, {}, 77, 50, -1},
        {"a plain entry", 102, 24, {}, 24, 1, 24},
    };
    for (const ChoiceCase &c : cases) {
        SCOPED_TRACE(c.name);
        resetPage(c.page);
        for (const auto &value : c.before)
            UserConfManager::getInstance().page(c.page).setMenuValue(value.first, value.second);
        QPointer<MenuView> menu = new MenuView(nullptr);
        // The builder cases show no period on page 102, so such entries are added by hand, ahead
        // of the chart items. The last argument is the group key, 77 for entry 50.
        if (c.chosen == 50 || (c.chosen >= 14 && c.chosen <= 19))
            menu->addStandardItem(c.chosen, 0, c.chosen == 50 ? 77 : 0);
        menu->addChartItems(nullptr, c.page, kFourMain, {});
        QSignalSpy reported(menu.data(), &MenuView::sigMenuSelect);
        auto entry = entryOf(*menu, c.chosen);
        ASSERT_TRUE(entry);
        menu->show();
        emit entry->sigClicked(c.chosen);
        // The value is on the page as soon as the click returns, whereas the report still waits
        // for the event loop. These checks have to stay ahead of waitForSignal, which lets events
        // run.
        EXPECT_EQ(UserConfManager::getInstance().page(c.page).menuValue(c.key), c.stored);
        // A choice closes the menu, then it is reported.
        EXPECT_FALSE(menu->isVisible());
        EXPECT_EQ(reported.count(), 0);
        ASSERT_TRUE(kxtest::waitForSignal(reported));
        EXPECT_EQ(reported.at(0).at(0).toInt(), c.chosen);
        // There is no delete here, unlike in the builder test: after a choice the menu releases
        // itself.
        flushDeletes();
        EXPECT_TRUE(menu.isNull());

        UserConfManager::getInstance().save();
        // A second manager with its own sectors and selection reads the same path, so its value
        // comes from the saved file and not from the singleton's memory.
        canvas::manager::SectorManager sectors;
        canvas::manager::StockSelection selection(&sectors);
        UserConfManager reloaded(UserConfManager::getInstance().path(), &selection, &sectors);
        EXPECT_EQ(reloaded.page(c.page).menuValue(c.key), c.stored);

        // With 1 now under key 20 the next menu offers 21 in place of 20, so there is no chosen
        // entry left to find checked.
        if (c.chosen == 20) {
            MenuView next(nullptr);
            next.addChartItems(nullptr, c.page, {}, {});
            EXPECT_FALSE(entryOf(next, 20));
            EXPECT_TRUE(entryOf(next, 21));
        }
        if (c.shownChecked >= 0) {
            MenuView next(nullptr);
            next.addChartItems(nullptr, c.page, kFourMain, {});
            auto shown = entryOf(next, c.shownChecked);
            ASSERT_TRUE(shown);
            EXPECT_TRUE(shown->isChecked());
        }
    }
}

// Built with createItems instead of addChartItems, the menu keeps kNoPage. A click on 24, which
// stores 1 on a chart page, must then neither add a page nor store anything under kNoPage.
TEST(MenuViewTest, AMenuWithoutPageOnlyReportsItsChoices)
{
    const std::size_t pagesBefore = UserConfManager::getInstance().pages().size();
    QPointer<MenuView> menu = new MenuView(nullptr);
    menu->addItem(QString::fromUtf8("甲"), 24, 0);
    menu->addStandardItem(MenuItem::kSeparator, 2);
    menu->addItem(QString::fromUtf8("乙"), 25, 2);
    menu->createItems(nullptr);
    EXPECT_EQ(menu->pageId(), MenuView::kNoPage);
    QSignalSpy reported(menu.data(), &MenuView::sigMenuSelect);
    emit entryOf(*menu, 24)->sigClicked(24);
    ASSERT_TRUE(kxtest::waitForSignal(reported));
    EXPECT_EQ(reported.at(0).at(0).toInt(), 24);
    EXPECT_TRUE(reported.at(0).at(1).toBool());
    EXPECT_EQ(UserConfManager::getInstance().pages().size(), pagesBefore);
    EXPECT_EQ(UserConfManager::getInstance().pages().count(MenuView::kNoPage), 0u);
    flushDeletes();
}

// The window given to createItems bounds the menu. With room to spare the menu's top left corner
// is the cursor; for a cursor outside the window, or on its last pixel where no menu fits, it is
// moved inside.
TEST(MenuViewTest, TheMenuOpensAtTheCursorInsideItsBounds)
{
    QWidget window;
    window.setGeometry(300, 200, 400, 300);
    window.show();
    // Read after the window is shown, since a window manager may place it elsewhere than asked.
    const QRect bounds(window.mapToGlobal(QPoint(0, 0)), window.size());
    const struct
    {
        QPoint cursor;
        bool atCursor;
    } cases[]
        = {{bounds.topLeft() + QPoint(20, 30), true}, {QPoint(0, 0), false}, {bounds.bottomRight(), false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.cursor.x());
        QCursor::setPos(c.cursor);
        // The skip returns from the test function, so it drops the remaining positions as well.
        if (QCursor::pos() != c.cursor)
            GTEST_SKIP() << "the platform keeps no cursor position";
        QPointer<MenuView> menu = new MenuView(nullptr);
        menu->addItem(QString::fromUtf8("甲"), 24, 0);
        menu->addItem(QString::fromUtf8("乙"), 25, 2);
        menu->createItems(&window);
        EXPECT_TRUE(bounds.contains(menu->geometry())) << menu->geometry().x() << "," << menu->geometry().y();
        EXPECT_EQ(menu->geometry().topLeft() == c.cursor, c.atCursor);
        delete menu.data();
    }
}

// With a registry and a notify target set, an entry whose id belongs to a name is relayed as that
// name through the SelectHelper, and sigMenuSelect stays silent.
TEST(MenuViewTest, NamedEntriesGoToTheNotifyTarget)
{
    auto names = std::make_shared<canvas::manager::NameIdMap>();
    auto helper = std::make_shared<canvas::SelectHelper>();
    std::vector<std::string> relayed;
    QObject::connect(helper.get(), &canvas::SelectHelper::sigNotifySelect,
                     [&relayed](std::string key) { relayed.push_back(key); });
    QPointer<MenuView> menu = new MenuView(nullptr);
    menu->setIdRegistry(names);
    menu->setNotifyTarget(helper);
    menu->addItem(QString::fromUtf8("保存"), names->idOf("save2sector"), 0);
    menu->createItems(nullptr);
    QSignalSpy reported(menu.data(), &MenuView::sigMenuSelect);
    emit entryOf(*menu, names->idOf("save2sector"))->sigClicked(names->idOf("save2sector"));
    EXPECT_TRUE(kxtest::waitUntil([&relayed] { return !relayed.empty(); }));
    EXPECT_EQ(reported.count(), 0);
    EXPECT_EQ(relayed, std::vector<std::string> {"save2sector"});
    flushDeletes();
}

TEST(MenuViewTest, AddToOwnSectorsOnlyWithTheUsersSectors)
{
    const std::string code = userSector();
    const int page = 101;
    resetPage(page);
    {
        // The inner scope destroys this menu before the sector it lists is deleted.
        MenuView menu(nullptr);
        menu.setNameMap(std::make_shared<canvas::manager::NameIdMap>());
        menu.addChartItems(nullptr, page, kTwoMain, {});
        ASSERT_GE(menu.items().size(), 2u);
        const MenuItem &last = menu.items().back();
        EXPECT_EQ(last.text, QString::fromUtf8("添加到自选"));
        ASSERT_TRUE(last.children);
        ASSERT_EQ(last.children->children.size(), 1u);
        EXPECT_EQ(last.children->children[0]->key, code);
    }
    // Changes the process's singleton, so the sector must be saved again below: userSector will
    // not create it a second time.
    SectorManager::getInstance().deleteSector(code);
    {
        MenuView menu(nullptr);
        menu.setNameMap(std::make_shared<canvas::manager::NameIdMap>());
        menu.addChartItems(nullptr, page, kTwoMain, {});
        EXPECT_EQ(menu.items().back().text, QString::fromUtf8("保存为自定义板块"));
    }
    // Back for the other tests.
    EXPECT_TRUE(SectorManager::getInstance().saveSector(code, "我的板块", {{"SH", "600000"}}, false));
}

TEST(MenuViewTest, TheChooserClosesWhenAnotherEntryIsHoveredAndALeafClosesItWithItsMenu)
{
    const std::string code = userSector();
    const QRect panel(100, 100, 500, 400);
    // The source is global and would outlive the test, so it holds the rectangle by value and is
    // cleared at the end.
    canvas::popview::setGlobalPanelRectSource([panel] { return panel; });
    auto names = std::make_shared<canvas::manager::NameIdMap>();
    auto helper = std::make_shared<canvas::SelectHelper>();
    std::vector<std::string> chosen;
    QObject::connect(helper.get(), &canvas::SelectHelper::sigNotifySelect,
                     [&chosen](std::string key) { chosen.push_back(key); });
    resetPage(101);
    QPointer<MenuView> menu = kxtest::newChartMenu(nullptr, 101, kTwoMain, names, helper);
    menu->show();

    const std::shared_ptr<canvas::indicators::SectorIndicators2> sectorsEntry = kxtest::sectorChooserEntry(*menu);
    ASSERT_TRUE(sectorsEntry);
    EXPECT_EQ(sectorsEntry->key(), "save2OptionalSector");
    emit sectorsEntry->sigAddIndex(sectorsEntry->key());
    QPointer<canvas::popview::SelectView> chooser = menu->selectView();
    ASSERT_TRUE(chooser);
    EXPECT_TRUE(chooser->isVisible());
    EXPECT_TRUE(menu->isPersistent());
    EXPECT_TRUE(panel.contains(chooser->geometry()))
        << chooser->geometry().x() << "," << chooser->geometry().y();

    // Hovering another entry closes the chooser, the menu stays.
    emit entryOf(*menu, 0)->sigMoveState(0);
    EXPECT_FALSE(chooser->isVisible());
    flushDeletes();
    EXPECT_TRUE(chooser.isNull());
    ASSERT_FALSE(menu.isNull());
    EXPECT_TRUE(menu->isVisible());

    // A leaf closes the chooser and its menu, then is reported.
    emit sectorsEntry->sigAddIndex(sectorsEntry->key());
    // The first chooser is gone by now, so the pointer has to be fetched again.
    chooser = menu->selectView();
    ASSERT_TRUE(chooser);
    const auto &cells = chooser->scrollPanel()->content()->cells();
    ASSERT_EQ(cells.size(), 1u);
    auto leaf
        = std::dynamic_pointer_cast<canvas::indicators::SectorIndicators>(cells.begin()->second.at(0).canvas);
    ASSERT_TRUE(leaf);
    EXPECT_EQ(leaf->text(), QString::fromUtf8("我的板块"));
    emit leaf->sigAddIndex(leaf->key());
    EXPECT_FALSE(chooser->isVisible());
    EXPECT_FALSE(menu->isVisible());
    // Both windows are hidden when the emit returns; the sector's code follows through the event
    // loop.
    EXPECT_TRUE(chosen.empty());
    EXPECT_TRUE(kxtest::waitUntil([&chosen] { return !chosen.empty(); }));
    EXPECT_EQ(chosen, std::vector<std::string> {code});
    flushDeletes();
    EXPECT_TRUE(chooser.isNull());
    EXPECT_TRUE(menu.isNull());
    canvas::popview::setGlobalPanelRectSource(nullptr);
}

} // namespace
