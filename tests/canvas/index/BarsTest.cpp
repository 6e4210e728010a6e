// The tab bars over the generated skin: layout tables, the overflow menu,
// deletion, the tab mask, in-place renaming and drag reordering.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTimer>
#include <QTest>

#include "CanvasFixtures.h"
#include "canvas/button/CheckButton.h"
#include "canvas/index/CrestCorn.h"
#include "canvas/index/ImageBar.h"
#include "canvas/index/IndicatorBar.h"
#include "canvas/index/NavigationBar.h"
#include "canvas/index/PageBar.h"
#include "canvas/index/PeriodSelection.h"
#include "canvas/popview/MenuView.h"
#include "canvas/popview/MessageBoxView.h"
#include "canvas/popview/SelectView.h"
#include "canvas/skin/DrawingUtils.h"
#include "support/ModalGuard.h"
#include "ui/manager/Formatting.h"
#include "ui/manager/quote/QuoteValues.h"

namespace {

using canvas::index::BaseBar;
using canvas::index::ImageBar;

// What the modal runner saw and how it answers.
struct ModalScript
{
    std::vector<std::pair<int, int>> menuEntries; // id, state
    int menuChoice = -1; // id chosen in a menu; -1 closes it unanswered
    QString boxText;
    // 1 confirms the question and 0 cancels it, so a test that sets nothing deletes nothing.
    int boxAnswer = 0;
    // Counts each dialog handed to the runner, whatever its class, so a test can tell that one
    // opened at all.
    int runs = 0;
};
// The runner is a plain function without a context argument, so its script has to be global. SetUp
// resets it for each test.
ModalScript g_script;

// Stands in for the bars' own running of a dialog. A menu really runs its event loop and is
// answered from inside it; a message box is answered without being shown; the return value is what
// the bar takes as the dialog's result.
int scriptedRunner(QDialog &dialog)
{
    ++g_script.runs;
    if (auto *menu = qobject_cast<canvas::popview::MenuView *>(&dialog)) {
        for (const auto &item : menu->items())
            g_script.menuEntries.emplace_back(item.id, item.state);
        // Chosen (or closed unanswered) inside the menu's own run.
        const int choice = g_script.menuChoice;
        // Queued before exec(), the zero timer fires once the menu's loop is running. With the
        // menu as its context, the call is dropped if the menu is destroyed first.
        QTimer::singleShot(0, menu, [menu, choice] {
            if (choice >= 0)
                menu->slotSelected(choice);
            else
                menu->slotClicked(0);
        });
        // A named object, so it lives until exec() has returned; a temporary would be gone before
        // the menu ran.
        const kxtest::ModalGuard::Expected answered(*menu->metaObject(), 1);
        return menu->exec();
    }
    if (qobject_cast<canvas::popview::MessageBoxView *>(&dialog))
        return g_script.boxAnswer;
    // Any other dialog is answered with 0, the value of QDialog::Rejected.
    return 0;
}

// The runner is static state of BaseBar, so it is installed before each test and taken out after
// it, while the host panel is a member and therefore new for each test.
class BarsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The signal spies store arguments as QVariant, which needs these types registered:
        // sigEditName carries a std::string and sigRepos a std::vector<int>.
        qRegisterMetaType<std::string>("std::string");
        qRegisterMetaType<std::vector<int>>("std::vector<int>");
        g_script = ModalScript();
        BaseBar::setModalRunner(&scriptedRunner);
    }
    void TearDown() override { BaseBar::setModalRunner(nullptr); }

    // An image bar of n tabs with ids 10, 11, ... placed at rect.
    std::shared_ptr<ImageBar> imageBar(int n, const QRect &rect)
    {
        // With n = 3 the tabs are 10, 11 and 12, named 组1, 组2 and 组3, each open to renaming.
        auto bar = std::make_shared<ImageBar>();
        bar->layout();
        for (int i = 0; i < n; ++i)
            bar->addTextItem(QStringLiteral("组%1").arg(i + 1), 10 + i, true);
        // Chosen before the bar is placed, so the first placement already knows the current tab. A
        // test that changes it later sets the geometry again.
        bar->setCurrentId(10);
        host.place(bar, rect);
        return bar;
    }

    // Larger than any bar placed in it, so a point such as y = 200 can lie inside the host and yet
    // off a bar 20 high.
    kxtest::HostedPanel host {QSize(600, 300)};
};

TEST_F(BarsTest, FirstItemGivesTheOverflowTabItsPictures)
{
    auto bar = std::make_shared<ImageBar>();
    // The first item's pair, 137 selected and 138 normal, is taken over by the overflow tab; the
    // second item's pair must not replace it.
    bar->addItem(QStringLiteral("a"), 137, 138, 7, true);
    bar->addItem(QStringLiteral("b"), 139, 140, 8, true);
    EXPECT_EQ(bar->overflowItem().getId(), 0xFFFF);
    EXPECT_EQ(bar->overflowItem().getText(), QStringLiteral("更多"));
    EXPECT_EQ(bar->overflowItem().getSelectedImage(), 137);
    EXPECT_EQ(bar->overflowItem().getNormalImage(), 138);
}

TEST_F(BarsTest, CurrentIdFallsBackToTheFirstItem)
{
    auto bar = std::make_shared<ImageBar>();
    bar->setCurrentId(42);
    EXPECT_EQ(bar->currentId(), 42) << "an empty bar stores the id itself";
    bar->ensureCurrentId();
    EXPECT_EQ(bar->currentId(), 42);
    bar->addTextItem(QStringLiteral("a"), 5, true);
    bar->addTextItem(QStringLiteral("b"), 6, true);
    // With items present an unknown id is no longer stored: 99 gives the first item, 5, while 6
    // below is found and kept.
    bar->setCurrentId(99);
    EXPECT_EQ(bar->currentId(), 5);
    bar->setCurrentId(6);
    EXPECT_EQ(bar->currentId(), 6);
}

// Tabs 115 wide advancing by 90 from x = 5; the limit is right - 3 x height.
TEST_F(BarsTest, ImageBarPlacesTabsUntilTheLimit)
{
    struct Case
    {
        int width;
        int count;
        std::vector<int> lefts;
        int hidden;
    };
    // A tab is placed if its right edge stays within the limit. At width 400 the limit is 399 - 60
    // = 339: the third tab ends at 300, a fourth would end at 390. At width 480 the limit is 419,
    // so the fourth fits and a fifth, ending at 480, does not.
    const Case cases[] = {
        {400, 3, {5, 95, 185}, 0},
        {400, 6, {5, 95, 185}, 3},
        {480, 6, {5, 95, 185, 275}, 2},
    };
    for (const Case &c : cases) {
        auto bar = imageBar(c.count, QRect(0, 0, c.width, 20));
        // Width and count in one number, for example 4006 for six tabs at width 400.
        SCOPED_TRACE(c.width * 10 + c.count);
        EXPECT_EQ(bar->hiddenCount(), c.hidden);
        for (size_t i = 0; i < bar->items().size(); ++i) {
            const auto &item = bar->items()[i];
            if (i < c.lefts.size()) {
                EXPECT_EQ(item.getRect().left(), c.lefts[i]);
                EXPECT_EQ(item.getRect().width(), 116) << "edges x .. x + 115";
                EXPECT_TRUE(item.isShown());
            } else {
                EXPECT_FALSE(item.isShown());
            }
        }
        // The next case places its bar on the same spot, so this one has to leave the panel first.
        host.panel->removeItem(bar, true);
    }
}

TEST_F(BarsTest, OverflowMenuListsTheHiddenItemsAndMovesTheChoiceToFourth)
{
    auto bar = imageBar(6, QRect(0, 0, 480, 20));
    // 14 is the fifth tab and hidden at this width; as the current one it must show up in the menu
    // with state 1. Setting the geometry again lays the bar out for the new choice.
    bar->setCurrentId(14);
    bar->setGeometry(bar->geometry());
    ASSERT_EQ(bar->hiddenCount(), 2);
    // The overflow tab covers the fourth tab. That one is therefore listed in the menu too: three
    // entries although the hidden count is two.
    EXPECT_EQ(bar->overflowItem().getRect(), bar->items()[3].getRect());

    QSignalSpy selected(bar.get(), &BaseBar::sigSelect);
    g_script.menuChoice = 15;
    const QPoint onOverflow = bar->overflowItem().getTextRect().center();
    ASSERT_EQ(bar->hitTest(onOverflow), 0xFFFF);
    // The press returns after the scripted menu has run and closed, so its entries and the signal
    // can be checked right away.
    EXPECT_TRUE(bar->leftPress(Qt::LeftButton, onOverflow));
    const std::vector<std::pair<int, int>> listed {{13, 0}, {14, 1}, {15, 0}};
    EXPECT_EQ(g_script.menuEntries, listed);
    ASSERT_EQ(selected.count(), 1);
    // The signal carries the position and then the id, and the position is the one after the move.
    EXPECT_EQ(selected[0][0].toInt(), 3);
    EXPECT_EQ(selected[0][1].toInt(), 15);
    // 15 is taken out of the last place and inserted at index 3, so 13 and 14 each move one to the
    // right; it is not a swap with 13.
    EXPECT_EQ(bar->getIds(), (std::vector<int> {10, 11, 12, 15, 13, 14}));
    EXPECT_EQ(bar->currentId(), 15);
}

// The choice lands on the place the overflow tab stands in for (moved to
// the fourth place, or already there): the overflow tab still opens its
// menu there, for the other hidden tabs.
TEST_F(BarsTest, OverflowTabStillOpensItsMenuOverTheTabItStandsInFor)
{
    // 15 has to be moved to the fourth place, while 13 is there from the start.
    for (const int chosen : {15, 13}) {
        SCOPED_TRACE(chosen);
        auto bar = imageBar(6, QRect(0, 0, 480, 20));
        ASSERT_EQ(bar->hiddenCount(), 2);
        const QPoint onOverflow = bar->overflowItem().getTextRect().center();
        // A fresh script for each case restarts the count of runs, so the two presses below must
        // bring it to exactly 2.
        g_script = ModalScript();
        g_script.menuChoice = chosen;
        ASSERT_TRUE(bar->leftPress(Qt::LeftButton, onOverflow));
        ASSERT_EQ(bar->currentId(), chosen);
        ASSERT_EQ(bar->indexOfId(chosen), 3);
        EXPECT_EQ(bar->hitTest(onOverflow), 0xFFFF);
        // Clears the list but not the count of runs; otherwise the entries of both menus would add
        // up to six.
        g_script.menuEntries.clear();
        g_script.menuChoice = -1;
        EXPECT_TRUE(bar->leftPress(Qt::LeftButton, onOverflow));
        EXPECT_EQ(g_script.runs, 2) << "the overflow menu opens again";
        EXPECT_EQ(g_script.menuEntries.size(), 3u);
        host.panel->removeItem(bar, true);
    }
}

TEST_F(BarsTest, MenuChoiceAlreadyVisibleStaysInPlace)
{
    auto bar = imageBar(6, QRect(0, 0, 480, 20));
    QSignalSpy selected(bar.get(), &BaseBar::sigSelect);
    // Called directly, without a menu. 12 is at index 2, within the places already shown, so the
    // order stays and that index is reported.
    bar->slotMenuSelect(12, true);
    EXPECT_EQ(bar->getIds(), (std::vector<int> {10, 11, 12, 13, 14, 15}));
    ASSERT_EQ(selected.count(), 1);
    EXPECT_EQ(selected[0][0].toInt(), 2);
    bar->slotMenuSelect(77, true);
    EXPECT_EQ(selected[1][0].toInt(), -1) << "an unknown id is reported at position -1";
}

TEST_F(BarsTest, CloseBoxDeletesAfterConfirmation)
{
    struct Case
    {
        int current;
        int answer;
        std::vector<int> after;
        int newCurrent;
    };
    // In the first case 12 is last of three, so index 3 - 2 = 1 becomes current, which is 11. In
    // the second, 12 slides into index 1 left by 11 and becomes current.
    const Case cases[] = {
        {12, 1, {10, 11}, 11}, // the last: count - 2 becomes current
        {11, 1, {10, 12}, 12}, // a middle one: its right neighbour
        {12, 0, {10, 11, 12}, 12}, // cancelled
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.current);
        g_script = ModalScript();
        g_script.boxAnswer = c.answer;
        auto bar = imageBar(3, QRect(0, 0, 400, 20));
        bar->setCurrentId(c.current);
        // The close box belongs to the current tab, so the bar is laid out for the new choice
        // before the box is read.
        bar->setGeometry(bar->geometry());
        QSignalSpy deleted(bar.get(), &BaseBar::sigDelete);
        const QRect box = bar->closeRect();
        ASSERT_TRUE(box.isValid());
        EXPECT_TRUE(bar->leftPress(Qt::LeftButton, box.center()));
        // Exactly one dialog, the confirmation, whether it is accepted or cancelled.
        EXPECT_EQ(g_script.runs, 1);
        EXPECT_EQ(bar->getIds(), c.after);
        EXPECT_EQ(bar->currentId(), c.newCurrent);
        if (c.answer == 1) {
            ASSERT_EQ(deleted.count(), 1);
            // The signal carries the deleted id first and the new current id second.
            EXPECT_EQ(deleted[0][0].toInt(), c.current);
            EXPECT_EQ(deleted[0][1].toInt(), c.newCurrent);
        } else {
            EXPECT_EQ(deleted.count(), 0);
        }
        host.panel->removeItem(bar, true);
    }
}

TEST_F(BarsTest, TransparentCornerOfATabReachesTheTabBelow)
{
    auto bar = imageBar(3, QRect(0, 0, 400, 24));
    bar->setCurrentId(11);
    bar->setGeometry(bar->geometry());
    // Guards the checks below: without a mask for the tab picture, the corner could not count as
    // see-through.
    ASSERT_FALSE(bar->tabRegion().isEmpty());
    const QRect second = bar->items()[1].getRect();
    // The top-left corner of the current (second) tab is see-through; the
    // first tab lies under it.
    const QPoint corner = second.topLeft() + QPoint(1, 1);
    EXPECT_EQ(bar->hitTest(corner), 10);
    EXPECT_EQ(bar->hitTest(second.center()), 11);
    QSignalSpy selected(bar.get(), &BaseBar::sigSelect);
    bar->leftPress(Qt::LeftButton, corner);
    ASSERT_EQ(selected.count(), 1);
    EXPECT_EQ(selected[0][1].toInt(), 10);
    // The press on the corner made the first tab current, so the next press lands on the current
    // tab and the spy must start from zero.
    selected.clear();
    bar->leftPress(Qt::LeftButton, bar->items()[0].getRect().center() + QPoint(-20, 0));
    EXPECT_EQ(selected.count(), 0) << "a click on the current tab is not reported again";
}

TEST_F(BarsTest, ReturnRenamesTheTabTheEditorWasOpenedOn)
{
    auto bar = imageBar(3, QRect(0, 0, 400, 20));
    QSignalSpy renamed(bar.get(), &BaseBar::sigEditName);
    const QPoint onFirst = bar->items()[0].getTextRect().center();
    bar->leftDoubleClick(Qt::LeftButton, onFirst);
    QLineEdit *editor = bar->editor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), QStringLiteral("组1"));
    // This puts the new name into the editor alone; the tab keeps its old one until Return is
    // pressed.
    editor->setText(QStringLiteral("新组"));
    // The pointer is now over the third tab.
    QCursor::setPos(host.host->mapToGlobal(bar->items()[2].getTextRect().center()));
    // The key goes straight to the editor, so the pointer plays no part in its delivery. A bar
    // that looked up the tab under the pointer at this moment would rename the third one.
    QTest::keyClick(editor, Qt::Key_Return);
    ASSERT_EQ(renamed.count(), 1);
    // The signal names the tab by id, not by position, with the new name as UTF-8 text.
    EXPECT_EQ(renamed[0][0].toInt(), 10);
    EXPECT_EQ(renamed[0][1].value<std::string>(), "新组");
    EXPECT_EQ(bar->items()[0].getText(), QStringLiteral("新组"));
    EXPECT_EQ(bar->items()[2].getText(), QStringLiteral("组3"));
    EXPECT_EQ(bar->editor(), nullptr);
}

TEST_F(BarsTest, EditorDiscardsWithoutSaving)
{
    struct Case
    {
        const char *name;
        QString text;
        int key; // 0: no key, the editor loses the focus
    };
    // Three ways to drop an edit: Escape, Return with nothing but spaces, and losing the focus
    // even though a usable text was typed. Each must close the editor, keep 组2 and report nothing.
    const Case cases[] = {
        {"escape", QStringLiteral("x"), Qt::Key_Escape},
        {"blank on return", QStringLiteral("   "), Qt::Key_Return},
        {"focus loss", QStringLiteral("y"), 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto bar = imageBar(3, QRect(0, 0, 400, 20));
        QSignalSpy renamed(bar.get(), &BaseBar::sigEditName);
        bar->leftDoubleClick(Qt::LeftButton, bar->items()[1].getTextRect().center());
        QLineEdit *editor = bar->editor();
        ASSERT_NE(editor, nullptr);
        editor->setText(c.text);
        if (c.key) {
            QTest::keyClick(editor, static_cast<Qt::Key>(c.key));
        } else {
            // Sent directly, so the case does not depend on the window really having the focus.
            // sendEvent() returns after delivery, which lets the event live on the stack.
            QFocusEvent out(QEvent::FocusOut);
            QCoreApplication::sendEvent(editor, &out);
        }
        EXPECT_EQ(renamed.count(), 0);
        EXPECT_EQ(bar->items()[1].getText(), QStringLiteral("组2"));
        EXPECT_EQ(bar->editor(), nullptr);
        host.panel->removeItem(bar, true);
    }
}

TEST_F(BarsTest, NoEditorOnTheOverflowTabOrAFixedName)
{
    auto bar = std::make_shared<ImageBar>();
    bar->layout();
    // The last argument decides whether the tab may be renamed: false fixes the name of the first
    // tab.
    bar->addTextItem(QStringLiteral("a"), 1, false);
    bar->addTextItem(QStringLiteral("b"), 2, true);
    host.place(bar, QRect(0, 0, 400, 20));
    // The tab open to renaming goes first, so that an editor is open when the fixed one is
    // double-clicked.
    bar->leftDoubleClick(Qt::LeftButton, bar->items()[1].getTextRect().center());
    ASSERT_NE(bar->editor(), nullptr);
    bar->leftDoubleClick(Qt::LeftButton, bar->items()[0].getTextRect().center());
    EXPECT_EQ(bar->editor(), nullptr) << "a fixed name opens none and closes the open one";
}

TEST_F(BarsTest, DragReordersAndReleasesTheConfinement)
{
    auto bar = imageBar(3, QRect(0, 0, 400, 20));
    bar->setCurrentId(10);
    QSignalSpy moved(bar.get(), &BaseBar::sigRepos);
    const int y = 10;
    const QPoint start(bar->items()[0].getRect().left() + 40, y);
    // The first tab is pressed at x = 45, left of where the second begins at 95, and dropped at x
    // = 245, inside the third, which starts at 185. That takes 10 to the end.
    const QPoint end(bar->items()[2].getRect().left() + 60, y);
    // The press that may begin a drag returns false, unlike one on the overflow tab or the close
    // box, yet it already confines the pointer.
    EXPECT_FALSE(bar->leftPress(Qt::LeftButton, start));
    EXPECT_TRUE(bar->cursorHeld());
    bar->mouseMove(Qt::LeftButton, end);
    bar->leftRelease(Qt::LeftButton, end);
    EXPECT_FALSE(bar->cursorHeld());
    ASSERT_EQ(moved.count(), 1);
    // The signal carries the whole new order of ids rather than a pair of positions.
    EXPECT_EQ(moved[0][0].value<std::vector<int>>(), (std::vector<int> {11, 12, 10}));

    // A release off the bar moves nothing and still ends the confinement.
    moved.clear();
    // Found by its id, so that the press lands on the current tab wherever the first drag left it.
    const auto &current = bar->items()[static_cast<size_t>(bar->indexOfId(bar->currentId()))];
    bar->leftPress(Qt::LeftButton, QPoint(current.getRect().left() + 40, y));
    ASSERT_TRUE(bar->cursorHeld());
    bar->mouseMove(Qt::LeftButton, end);
    // The x is that of the successful drop; y = 200 alone puts the release off the bar.
    bar->leftRelease(Qt::LeftButton, QPoint(end.x(), 200));
    EXPECT_FALSE(bar->cursorHeld());
    EXPECT_EQ(moved.count(), 0);
}

TEST_F(BarsTest, ConfinementEndsOnLeaveAndHide)
{
    auto bar = imageBar(3, QRect(0, 0, 400, 20));
    const QPoint start(bar->items()[0].getRect().left() + 40, 10);
    bar->leftPress(Qt::LeftButton, start);
    ASSERT_TRUE(bar->cursorHeld());
    bar->leave();
    EXPECT_FALSE(bar->cursorHeld());
    // Leaving ended the first confinement, so hiding needs a press of its own to have one to end.
    bar->leftPress(Qt::LeftButton, start);
    ASSERT_TRUE(bar->cursorHeld());
    bar->setVisible(false);
    EXPECT_FALSE(bar->cursorHeld());
}

TEST_F(BarsTest, MissingTabPictureLaysOutNoTab)
{
    auto bar = std::make_shared<ImageBar>();
    // No picture has this number, so there is no width to lay tabs out by and both items count as
    // hidden.
    bar->setTabImages(9999, 9999);
    bar->addTextItem(QStringLiteral("a"), 1, true);
    bar->addTextItem(QStringLiteral("b"), 2, true);
    host.place(bar, QRect(0, 0, 400, 20));
    EXPECT_EQ(bar->hiddenCount(), 2);
    for (const auto &item : bar->items())
        EXPECT_FALSE(item.isShown());
    // The point would be inside a first tab laid out from x = 5. The answer -1 also shows that no
    // overflow tab appears there in spite of two hidden items.
    EXPECT_EQ(bar->hitTest(QPoint(20, 10)), -1);
    bar->paint(); // nothing to draw, nothing to divide by
}

TEST_F(BarsTest, IndicatorBarCentresItsColumnAndOnlyReports)
{
    auto bar = std::make_shared<canvas::index::IndicatorBar>();
    bar->setPages({200, 201, 203}, 203);
    host.place(bar, QRect(0, 0, 40, 224));
    // Cells step by 30 and share their edge rows. The column covers rows 66 to 156 of 224, leaving
    // 66 free above and 67 below.
    const std::vector<std::pair<int, int>> cells {{66, 96}, {96, 126}, {126, 156}};
    for (size_t i = 0; i < cells.size(); ++i) {
        EXPECT_EQ(bar->items()[i].getRect().top(), cells[i].first);
        EXPECT_EQ(bar->items()[i].getRect().bottom(), cells[i].second);
    }
    EXPECT_EQ(bar->items()[0].getSelectedImage(), 191);
    EXPECT_EQ(bar->items()[2].getNormalImage(), 180);
    EXPECT_EQ(bar->currentId(), 203);

    QSignalSpy selected(bar.get(), &BaseBar::sigSelect);
    // The press reports position 0 and id 200 but leaves 203 current: changing the choice is up to
    // whoever receives the signal.
    bar->leftPress(Qt::LeftButton, bar->items()[0].getRect().center());
    ASSERT_EQ(selected.count(), 1);
    EXPECT_EQ(selected[0][0].toInt(), 0);
    EXPECT_EQ(selected[0][1].toInt(), 200);
    EXPECT_EQ(bar->currentId(), 203);

    // A second call appends instead of replacing, so page 999 becomes item 3. It gets the pictures
    // 135 and 136.
    bar->setPages({999}, 999);
    EXPECT_EQ(bar->items()[3].getSelectedImage(), 135);
    EXPECT_EQ(bar->items()[3].getNormalImage(), 136);
}

TEST_F(BarsTest, PeriodListsByMode)
{
    struct Case
    {
        int mode;
        std::vector<QString> texts;
        std::vector<int> ids;
    };
    // Ids follow the mode: mode 0 uses the minutes themselves, mode 1 adds 43 to the days (1日 is
    // 44), mode 3 adds 60 to the minutes (15分 is 75). A mode without a list, such as 7, gives an
    // empty bar.
    const Case cases[] = {
        {0, {"1", "3", "5", "10", "15", "30", "60"}, {1, 3, 5, 10, 15, 30, 60}},
        {1, {"1日", "2日", "3日", "4日", "5日", "6日", "7日"}, {44, 45, 46, 47, 48, 49, 50}},
        {2, {"日线", "周线", "月线", "季线", "半年", "年线"}, {14, 15, 16, 17, 18, 19}},
        {3, {"1分", "5分", "10分", "15分", "30分", "60分"}, {61, 65, 70, 75, 90, 120}},
        {7, {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mode);
        // Not placed on the panel: the lists depend on the mode, not on a geometry.
        canvas::index::PeriodSelection bar(c.mode);
        bar.layout();
        bar.layout(); // a second run adds nothing
        ASSERT_EQ(bar.items().size(), c.texts.size());
        for (size_t i = 0; i < c.texts.size(); ++i)
            EXPECT_EQ(bar.items()[i].getText(), c.texts[i]);
        EXPECT_EQ(bar.getIds(), c.ids);
    }
}

TEST_F(BarsTest, PeriodMarkerIsTheClickTarget)
{
    auto bar = std::make_shared<canvas::index::PeriodSelection>(3);
    bar->layout();
    host.place(bar, QRect(0, 0, 500, 20));
    int widest = 0;
    for (const auto &item : bar->items())
        widest = std::max(widest, utils::textWidth(bar->fontId(), item.getText()));
    // Each cell is as wide as the longest text needs, plus 5 and 14, so the markers stand at equal
    // steps whatever their own text.
    const int advance = widest + 5 + 14;
    EXPECT_EQ(bar->items()[1].getRect().left() - bar->items()[0].getRect().left(), advance);
    EXPECT_EQ(bar->items()[0].getTextRect().left(), 18);
    // Integer arithmetic: 14 * 19 / 16 is 266 / 16, which gives 16.
    EXPECT_EQ(bar->items()[0].getRect().width(), 14 * 19 / 16) << "the marker keeps its proportions";

    QSignalSpy selected(bar.get(), &BaseBar::sigSelect);
    // The fifth entry is 30分 with id 90. Its text is tried first and must miss; the press on its
    // marker then reports position 4.
    const auto &fifth = bar->items()[4];
    EXPECT_EQ(bar->hitTest(QPoint(fifth.getTextRect().left() + 2, fifth.getRect().center().y())), -1)
        << "the text is not a target";
    bar->leftPress(Qt::LeftButton, fifth.getRect().center());
    ASSERT_EQ(selected.count(), 1);
    EXPECT_EQ(selected[0][0].toInt(), 4);
    EXPECT_EQ(selected[0][1].toInt(), 90);
}

// The tab picture is the measure: u = width / 115; tabs advance by
// 90u + 5 and the text is inset 27u and 18u (mirrored for kind 0). The
// shipped picture is 80 wide so that both tabs fit the pages' 152-pixel bar.
TEST_F(BarsTest, NavigationTabsByKind)
{
    struct Case
    {
        int kind;
        std::vector<int> ids;
        int textLeft;
        int textRight;
    };
    const double u = 80 / 115.0;
    // With u about 0.696 the insets are cut to 18 and 12. Kind 1 starts its first text at 5 + 18 =
    // 23, kind 0 at 5 + 12 = 17.
    const Case cases[] = {{1, {1, 2}, static_cast<int>(27 * u), static_cast<int>(18 * u)},
                          {0, {3, 4}, static_cast<int>(18 * u), static_cast<int>(27 * u)}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        auto bar = std::make_shared<canvas::index::NavigationBar>(c.kind);
        bar->layout();
        host.place(bar, QRect(0, 0, 152, 22));
        EXPECT_EQ(bar->getIds(), c.ids);
        EXPECT_EQ(bar->hiddenCount(), 0) << "both tabs fit the pages' bar";
        const auto &first = bar->items()[0];
        const int tabWidth = static_cast<int>(115 * u);
        EXPECT_EQ(first.getRect().left(), 5);
        // The fraction is cut after the 5 is added: 90u + 5 is about 67.6, so the second tab
        // starts at 5 + 67 = 72.
        EXPECT_EQ(bar->items()[1].getRect().left(), 5 + static_cast<int>(90 * u + 5));
        EXPECT_EQ(first.getRect().right(), 5 + tabWidth);
        EXPECT_EQ(first.getTextRect().left(), 5 + c.textLeft);
        EXPECT_EQ(first.getTextRect().right(), 5 + tabWidth - c.textRight);
        QSignalSpy selected(bar.get(), &BaseBar::sigSelect);
        // The first tab is made current before it is pressed. An image bar would keep silent here;
        // a navigation bar reports the press.
        bar->setCurrentId(c.ids[0]);
        bar->leftPress(Qt::LeftButton, first.getTextRect().center());
        EXPECT_EQ(selected.count(), 1) << "the current tab is reported again";
        host.panel->removeItem(bar, true);
    }
}

TEST_F(BarsTest, PageBarTabsKeepTheirPictureProportions)
{
    auto bar = std::make_shared<canvas::index::PageBar>();
    bar->layout();
    host.place(bar, QRect(0, 0, 500, 30));
    EXPECT_EQ(bar->getIds(), (std::vector<int> {1, 2, 3, 200, 100}));
    // Tabs advance by the picture's width of 46 scaled to the bar's height of 30, giving lefts of
    // 0, 46, 92, 138 and 184. The tab itself is scaled to 28, so it is 42 wide and leaves a gap
    // before the next.
    const int width = 46 * 30 / 30;
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(bar->items()[i].getRect().left(), static_cast<int>(i) * width);
    EXPECT_EQ(bar->items()[0].getRect().width(), 46 * 28 / 30);
    EXPECT_EQ(bar->items()[3].getText(), QStringLiteral("指数"));
    QSignalSpy selected(bar.get(), &BaseBar::sigSelect);
    // 100 is the last tab, at index 4, and already current when pressed; it is reported all the
    // same.
    bar->setCurrentId(100);
    bar->leftPress(Qt::LeftButton, bar->items()[4].getRect().center());
    ASSERT_EQ(selected.count(), 1);
    EXPECT_EQ(selected[0][0].toInt(), 4);
}

TEST_F(BarsTest, CoinBadgeSwapsItsAmounts)
{
    auto corn = std::make_shared<canvas::index::CrestCorn>();
    // Amounts that arrive before layout() find no buttons, and gold() stays null. They are sent
    // again once the buttons exist.
    corn->slotCorn(12345.6, 7);
    EXPECT_EQ(corn->gold(), nullptr);
    corn->layout();
    host.place(corn, QRect(0, 0, 200, 24));
    corn->slotCorn(12345.6, 7);
    QString gold;
    QString blue;
    // The second argument of slotCorn() belongs on the gold button and the first on the blue one,
    // so 7 is expected as gold. The expected texts come from the same formatter with two decimals.
    utils::formatWithUnit(7, gold, 2);
    utils::formatWithUnit(12345.6, blue, 2);
    EXPECT_EQ(corn->gold()->text(), gold);
    EXPECT_EQ(corn->blue()->text(), blue);
    QSignalSpy clicked(corn.get(), &canvas::index::CrestCorn::sigClicked);
    // A click on the blue button is passed on by the badge with its number unchanged.
    emit corn->blue()->sigClicked(1);
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked[0][0].toInt(), 1);
}

} // namespace
