// The sector editor over the local market's names: lists filled from the
// checked sectors, the set operations, saving the result (unnamed stocks
// included) and names the stored form cannot hold.
#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QMouseEvent>
#include <QTest>

#include "BrowseSessionFixture.h"
#include "CanvasFixtures.h"
#include "canvas/browse/BrowseList.h"
#include "canvas/browse/EditingPlate.h"
#include "canvas/manager/SectorManager.h"
#include "canvas/manager/SelectItem.h"
#include "canvas/manager/StockSelection.h"
#include "canvas/manager/UserConfManager.h"
#include "canvas/manager/UserPageFile.h"
#include "canvas/manager/UserSectorSaver.h"
#include "canvas/button/Button.h"
#include "canvas/popview/MessageBoxView.h"
#include "canvas/popview/TreeView.h"
#include "kxlib/GbkCodec.h"
#include "support/SignalWaiter.h"

namespace {

using canvas::browse::StockPair;
using canvas::browse::StockPairs;
using canvas::manager::SectorManager;
using canvas::popview::EditingPlate;
using StockSet = EditingPlate::StockSet;

const testing::Environment *const kRuntime = testing::AddGlobalTestEnvironment(new kxtest::CanvasRuntime);

// A code the market does not know: it has no name.
const StockPair kUnnamed {"SH", "699999"};

class EditingPlateTest : public kxtest::BrowseSessionTest
{
protected:
    void SetUp() override
    {
        BrowseSessionTest::SetUp();
        if (HasFatalFailure())
            return;
        const StockPairs sh = shares("SH");
        const StockPairs sz = shares("SZ");
        m_x = {sh[0], sh[1], sz[0]};
        m_y = {sh[1], sz[0], sz[1]};
    }

    void TearDown() override
    {
        m_plate.reset();
        BrowseSessionTest::TearDown();
    }

    void openEditor()
    {
        m_plate.reset(new EditingPlate(nullptr));
        m_plate->layout();
        m_plate->resize(m_plate->preferredSize());
    }

    // Checks exactly these sectors in the tree, as the user's clicks do.
    void check(const std::vector<std::string> &codes)
    {
        m_plate->tree()->uncheckAll();
        for (const std::string &code : codes)
            m_plate->tree()->findItem(code)->checked = 1;
        m_plate->slotCheck(0);
    }

    std::string sector(const std::string &code, const std::string &name, const StockSet &stocks)
    {
        SectorManager::getInstance().saveSector(code, name, {stocks.begin(), stocks.end()}, true);
        return code;
    }

    // Whether the tree the editor shows holds the key.
    static bool inTree(const std::shared_ptr<canvas::SelectItem> &node, const std::string &key)
    {
        if (!node)
            return false;
        if (node->key == key)
            return true;
        for (const auto &child : node->children) {
            if (inTree(child, key))
                return true;
        }
        return false;
    }

    // Shows the editor as a user sees it and clicks one of its buttons.
    void click(int buttonId)
    {
        if (!m_plate->isVisible()) {
            m_plate->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(m_plate.get(), kxtest::kEventTimeoutMs));
        }
        const auto pressed = m_plate->button(buttonId);
        ASSERT_TRUE(pressed);
        // The button's place in the editor's own window.
        const QPoint at = pressed->geometry().center();
        QWidget *host = m_plate->widgetCanvas();
        QMouseEvent press(QEvent::MouseButtonPress, at, host->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(host, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, host->mapToGlobal(at), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(host, &release);
    }

    // A board of the market's tree (no user sector).
    std::string board() const { return m_peer->market().sectors("BK").back().code; }

    StockSet m_x;
    StockSet m_y;
    std::unique_ptr<EditingPlate> m_plate;
};

TEST_F(EditingPlateTest, SetOperationsCombineTheListsAndTheResultIsSaved)
{
    const StockPairs sh = shares("SH");
    const StockPairs sz = shares("SZ");
    const StockSet x {sh[0], sh[1], sz[0]};
    const StockSet y {sh[1], sz[0], sz[1]};
    struct Case
    {
        const char *what;
        StockSet a;
        StockSet b;
        int op;
        StockSet expected;
    };
    const Case cases[] = {
        {"identical lists meet in themselves", x, x, 3, x},
        {"identical lists join into themselves", x, x, 4, x},
        {"minus an empty list", x, {}, 5, x},
        {"overlap", x, y, 3, {sh[1], sz[0]}},
        {"union without duplicates", x, y, 4, {sh[0], sh[1], sz[0], sz[1]}},
        {"an unnamed stock in A takes part", {sh[0], sz[0], kUnnamed}, y, 5, {sh[0], kUnnamed}},
        {"an unnamed stock in both meets", {sh[0], kUnnamed}, {kUnnamed}, 3, {kUnnamed}},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string a = sector("M0090" + std::to_string(n), "甲" + std::to_string(n), c.a);
        const std::string b = sector("M0091" + std::to_string(n), "乙" + std::to_string(n), c.b);
        ++n;
        openEditor();
        EXPECT_EQ(m_plate->destination(), EditingPlate::kListA);
        check({a});
        EXPECT_EQ(m_plate->stocks(EditingPlate::kListA), c.a);
        // Every stock has its row; an unnamed one shows its code.
        EXPECT_EQ(m_plate->list(EditingPlate::kListA)->rowCount(), int(c.a.size()));
        m_plate->slotSelDst(EditingPlate::kListB);
        check({b});
        EXPECT_EQ(m_plate->stocks(EditingPlate::kListB), c.b);
        EXPECT_EQ(m_plate->stocks(EditingPlate::kListA), c.a);
        m_plate->slotSetSel(c.op);
        EXPECT_EQ(m_plate->stocks(EditingPlate::kResultList), c.expected);
        EXPECT_EQ(m_plate->list(EditingPlate::kResultList)->sortedRowStocks(),
                  StockPairs(c.expected.begin(), c.expected.end()));

        // Saved over A's sector: exactly the result, unnamed stocks included.
        const std::vector<std::string> users = SectorManager::getInstance().userSectorList();
        const int index = 1 + int(std::find(users.begin(), users.end(), a) - users.begin());
        m_answers = {{QString::fromStdString(SectorManager::getInstance().sectorName(a)), index}};
        m_plate->slotSave(9);
        const std::vector<StockPair> saved = SectorManager::getInstance().stockList(a);
        EXPECT_EQ(StockSet(saved.begin(), saved.end()), c.expected);
        m_plate.reset();
    }
}

TEST_F(EditingPlateTest, ResultGoesBackIntoAListAndTheOtherBecomesTheDestination)
{
    sector("M00801", "自选1", m_x);
    sector("M00802", "自选2", m_y);
    openEditor();
    check({"M00801", "M00802"});
    StockSet both = m_x;
    both.insert(m_y.begin(), m_y.end());
    EXPECT_EQ(m_plate->stocks(EditingPlate::kListA), both);
    check({"M00802"});
    EXPECT_EQ(m_plate->stocks(EditingPlate::kListA), m_y);
    m_plate->slotSetSel(4);
    m_plate->slotReturn(2);
    EXPECT_EQ(m_plate->stocks(EditingPlate::kListA), m_y);
    EXPECT_EQ(m_plate->destination(), EditingPlate::kListB);
    EXPECT_TRUE(m_plate->stocks(EditingPlate::kListB).empty());
    std::vector<std::string> checked;
    m_plate->tree()->collectChecked(checked);
    EXPECT_TRUE(checked.empty());
}

TEST_F(EditingPlateTest, NewSectorFromTheResultShowsInTheTree)
{
    sector("M00801", "自选1", m_x);
    openEditor();
    check({"M00801"});
    m_plate->slotSetSel(4);
    m_answers = {{QStringLiteral("结果")}};
    m_plate->slotSave(9);
    const std::string code = userSectorNamed("结果");
    ASSERT_FALSE(code.empty());
    const std::vector<StockPair> saved = SectorManager::getInstance().stockList(code);
    EXPECT_EQ(StockSet(saved.begin(), saved.end()), m_x);
    EXPECT_TRUE(inTree(m_plate->tree()->rootItem(), code));
    // Written: a fresh start reads it from the file.
    ASSERT_TRUE(kxtest::waitUntil([] { return !canvas::manager::UserSectorSaver::instance().isPending(); }));
    canvas::manager::StockSelection selection;
    canvas::manager::UserConfManager fresh(userFile(), &selection);
    EXPECT_NE(fresh.globalValue("B00011").find(code + "%结果%"), std::string::npos);
}

// The market names its boards in GBK; the tree shows every one of them
// decoded, next to a user sector named in Chinese.
TEST_F(EditingPlateTest, TreeShowsTheMarketsChineseNamesAndTheUsersAlike)
{
    sector("M00802", "钢铁精选", m_x);
    openEditor();
    int boards = 0;
    for (const auto &board : m_peer->market().sectors("BK")) {
        const std::shared_ptr<canvas::SelectItem> item = m_plate->tree()->findItem(board.code);
        if (!item)
            continue;
        ++boards;
        EXPECT_EQ(item->text, utils::fromGbkString(board.name)) << board.code;
    }
    EXPECT_GE(boards, 17);
    EXPECT_EQ(m_plate->tree()->findItem("B10005")->text, QString::fromUtf8("钢铁"));
    EXPECT_EQ(m_plate->tree()->findItem("M00802")->text, QString::fromUtf8("钢铁精选"));
}

TEST_F(EditingPlateTest, RefusedNamesAreToldAndLoseNothing)
{
    sector("M00801", "自选1", m_x);
    for (const char *bad : {"坏%名", "坏~名", "坏|名", "坏,名"}) {
        SCOPED_TRACE(bad);
        const std::vector<std::string> before = SectorManager::getInstance().userSectorList();
        openEditor();
        check({"M00801"});
        m_plate->slotSetSel(4);

        // Save: told, asked again; cancelled, nothing made, the result stays.
        m_messages.clear();
        m_answers = {{QString::fromUtf8(bad)}};
        m_plate->slotSave(9);
        EXPECT_EQ(m_messages, std::vector<QString> {QString::fromUtf8("板块名称不能包含 % ~ | , 等字符")});
        EXPECT_EQ(SectorManager::getInstance().userSectorList(), before);
        EXPECT_EQ(m_plate->stocks(EditingPlate::kResultList), m_x);
        // Asked again, a good name saves the result.
        m_answers = {{QString::fromUtf8(bad)}, {QStringLiteral("好名")}};
        m_plate->slotSave(9);
        const std::string made = userSectorNamed("好名");
        ASSERT_FALSE(made.empty());
        EXPECT_EQ(SectorManager::getInstance().stockList(made).size(), m_x.size());
        SectorManager::getInstance().deleteSectors({made});

        // Rename: told; the sector keeps its name.
        check({"M00801"});
        m_messages.clear();
        m_answers = {{QString::fromUtf8(bad)}};
        m_plate->slotRename(8);
        EXPECT_EQ(m_messages.size(), 1u);
        EXPECT_EQ(SectorManager::getInstance().sectorName("M00801"), "自选1");
        m_plate.reset();
    }
}

TEST_F(EditingPlateTest, RenameAndDeleteTakeCheckedUserSectorsOnly)
{
    sector("M00801", "自选1", m_x);
    sector("M00802", "自选2", m_y);
    openEditor();
    // A system sector beside it does not count.
    check({"M00801", board()});
    m_answers = {{QStringLiteral("改过")}};
    m_plate->slotRename(8);
    EXPECT_EQ(SectorManager::getInstance().sectorName("M00801"), "改过");
    EXPECT_EQ(m_plate->tree()->findItem("M00801")->text, QStringLiteral("改过"));

    // Two checked: nothing renamed.
    check({"M00801", "M00802"});
    const int dialogs = m_dialogs;
    m_answers = {{QStringLiteral("不该")}};
    m_plate->slotRename(8);
    EXPECT_EQ(m_dialogs, dialogs + 1); // the message box only
    EXPECT_EQ(SectorManager::getInstance().sectorName("M00802"), "自选2");
    m_answers.clear();

    check({"M00802", board()});
    m_plate->slotDelete(7);
    EXPECT_EQ(SectorManager::getInstance().userSectorList(), std::vector<std::string> {"M00801"});
    EXPECT_FALSE(inTree(m_plate->tree()->rootItem(), "M00802"));
    EXPECT_TRUE(inTree(m_plate->tree()->rootItem(), "M00801"));
    EXPECT_TRUE(inTree(m_plate->tree()->rootItem(), board()));
}

// The real boxes, no stand-in: the delete asks its question with OK and
// Cancel, and its OK deletes; a rename of two sectors is refused in a box
// with OK alone. Each box is as large as its text asks.
TEST_F(EditingPlateTest, DeleteAndAWrongRenameAskInRealBoxes)
{
    using canvas::popview::MessageBoxView;
    sector("M00801", "自选1", m_x);
    sector("M00802", "自选2", m_y);
    openEditor();
    canvas::browse::BrowseList::setDialogRunner(nullptr);

    check({"M00801", "M00802"});
    ShownBox refused;
    pressInNextBox(refused, QStringLiteral("确定"));
    click(8);
    const QString wrongCount = QString::fromUtf8("您选择了 2 个自选板块 !\r\n无法进行改名操作?");
    EXPECT_TRUE(refused.shown);
    EXPECT_EQ(refused.text, wrongCount);
    EXPECT_EQ(refused.buttons, std::vector<QString> {QStringLiteral("确定")});
    EXPECT_EQ(refused.size, MessageBoxView::boxSize(wrongCount));
    EXPECT_EQ(SectorManager::getInstance().sectorName("M00801"), "自选1");
    EXPECT_EQ(SectorManager::getInstance().sectorName("M00802"), "自选2");

    // Cancel keeps the sectors; OK deletes the checked user sector only.
    const QString question = QString::fromUtf8("您将删除选中的 1 个自选板块 !\r\n是否继续?");
    for (const char *answer : {"取消", "确定"}) {
        SCOPED_TRACE(answer);
        check({"M00802", board()});
        ShownBox asked;
        pressInNextBox(asked, QString::fromUtf8(answer));
        click(7);
        EXPECT_TRUE(asked.shown);
        EXPECT_EQ(asked.text, question);
        EXPECT_EQ(asked.buttons, (std::vector<QString> {QStringLiteral("确定"), QStringLiteral("取消")}));
        EXPECT_EQ(asked.size, MessageBoxView::boxSize(question));
        EXPECT_EQ(SectorManager::getInstance().userSectorList().size(), *answer == *"取消" ? 2u : 1u);
    }
    EXPECT_EQ(SectorManager::getInstance().userSectorList(), std::vector<std::string> {"M00801"});
    EXPECT_FALSE(inTree(m_plate->tree()->rootItem(), "M00802"));
    EXPECT_TRUE(inTree(m_plate->tree()->rootItem(), board()));
}

// Another user logs in (that user's configuration takes over, as at a
// login): the editor offers that user's sectors only, and the sector saved
// from it goes to that user's file; the first user's file keeps exactly the
// first user's sectors, the one made just before the login included.
TEST_F(EditingPlateTest, AfterAnotherLoginTheEditorWorksOnThatUsersSectorsAndFile)
{
    const auto storedIn = [](const QString &path) {
        canvas::manager::StockSelection selection;
        canvas::manager::UserConfManager fresh(path, &selection);
        return fresh.globalValue("B00011");
    };
    const StockPair own = *m_y.rbegin();
    const std::string otherStored = "M00001%乙的%2%%" + own.first + "%" + own.second;
    const QString otherFile = QFileInfo(userFile()).absolutePath() + "_other/index_user.xml";
    std::map<int, canvas::manager::UserPage> otherPages;
    canvas::manager::UserPage &global = otherPages[canvas::manager::UserPage::kGlobalPage];
    global.setBelongto(canvas::manager::UserPage::kGlobalPage);
    global.setValue("B00011", otherStored);
    ASSERT_TRUE(canvas::manager::writeUserPages(otherFile, otherPages));
    sector("M00801", "甲的", m_x);

    m_conf->followUser(otherFile);
    const std::string firstStored = storedIn(userFile());
    EXPECT_NE(firstStored.find("M00801%甲的%"), std::string::npos);
    openEditor();
    EXPECT_FALSE(inTree(m_plate->tree()->rootItem(), "M00801"));
    ASSERT_TRUE(inTree(m_plate->tree()->rootItem(), "M00001"));
    EXPECT_EQ(m_plate->tree()->findItem("M00001")->text, QStringLiteral("乙的"));
    check({"M00001"});
    m_plate->slotSetSel(4);
    m_answers = {{QStringLiteral("好名")}};
    ASSERT_NO_FATAL_FAILURE(click(9));
    const std::string made = userSectorNamed("好名");
    ASSERT_EQ(made, "M00002");
    ASSERT_TRUE(kxtest::waitUntil([] { return !canvas::manager::UserSectorSaver::instance().isPending(); }));
    EXPECT_EQ(storedIn(otherFile), otherStored + "~M00002%好名%2%%" + own.first + "%" + own.second);
    EXPECT_EQ(storedIn(userFile()), firstStored);
    EXPECT_EQ(SectorManager::getInstance().userSectorNames(), (std::vector<std::string> {"乙的", "好名"}));

    // Back to the first user.
    m_plate.reset();
    m_conf->followUser(userFile());
    EXPECT_EQ(SectorManager::getInstance().userSectorNames(), std::vector<std::string> {"甲的"});
    const std::vector<StockPair> first = SectorManager::getInstance().stockList("M00801");
    EXPECT_EQ(StockSet(first.begin(), first.end()), m_x);
}

// The user's own dialogs, no stand-in runner or notifier: a name with "%"
// typed into the name dialog and confirmed is refused in a box, and the same
// dialog asks again; a good name then renames the sector or saves the
// result. Once crashed freeing the name dialog, held on the editor's stack,
// when the box's modal loop delivered the dialog's own deferred delete.
TEST_F(EditingPlateTest, ARefusedNameInTheRealDialogIsToldAndAskedAgain)
{
    sector("M00801", "自选1", m_x);
    canvas::browse::BrowseList::setDialogRunner(nullptr);
    canvas::manager::UserSectorSaver::setNotifier(nullptr);
    const QString refused = QString::fromUtf8(canvas::manager::UserSectorSaver::kRefusedNameText);
    struct Case
    {
        const char *what;
        int button;
    };
    for (const Case &c : {Case {"rename", 8}, Case {"save the result", 9}}) {
        SCOPED_TRACE(c.what);
        openEditor();
        check({"M00801"});
        m_plate->slotSetSel(4);
        answerInTurn({{true, QString::fromUtf8("坏%名")}, {false, QStringLiteral("确定")},
                      {true, QStringLiteral("好名")}});
        ASSERT_NO_FATAL_FAILURE(click(c.button));
        // The editor still stands after the dialogs, and nothing else asked.
        QTest::qWait(50);
        EXPECT_EQ(m_dialogLog, (std::vector<QString> {QString::fromUtf8("name:坏%名"), "box:" + refused,
                                                      QStringLiteral("name:好名")}));
        const std::string named = userSectorNamed("好名");
        ASSERT_FALSE(named.empty());
        const std::vector<StockPair> stocks = SectorManager::getInstance().stockList(named);
        EXPECT_EQ(StockSet(stocks.begin(), stocks.end()), m_x);
        if (c.button == 8) {
            EXPECT_EQ(named, "M00801");
            SectorManager::getInstance().renameSector(named, "自选1");
        } else {
            EXPECT_NE(named, "M00801");
            SectorManager::getInstance().deleteSectors({named});
        }
        m_plate.reset();
    }
}

} // namespace
