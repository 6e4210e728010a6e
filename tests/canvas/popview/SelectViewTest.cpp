// The sector chooser: its grid and size, and the nested chooser of a key.
#include "canvas/popview/SelectView.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPointer>

#include "CanvasFixtures.h"
#include "canvas/SelectHelper.h"
#include "canvas/manager/SelectItem.h"
#include "canvas/panel/ContentPanel.h"
#include "canvas/panel/ScrollPanel.h"
#include "canvas/panel/SectorIndicators.h"

namespace {

using canvas::SelectItem;
using canvas::popview::SelectView;

const testing::Environment *const kRuntime = testing::AddGlobalTestEnvironment(new kxtest::CanvasRuntime);

// Builds a node whose label is a fixed prefix plus the key, with the children added in the order
// given.
std::shared_ptr<SelectItem> item(const std::string &key,
                                 std::vector<std::shared_ptr<SelectItem>> children = {})
{
    auto node = std::make_shared<SelectItem>(QString::fromStdString("板块" + key), key);
    for (const auto &child : children)
        node->addChild(child);
    return node;
}

// One root with the leaves M0 to M(n-1) directly below it, so the number of entries alone decides
// the grid.
std::shared_ptr<SelectItem> flatTree(int children)
{
    auto root = item("root");
    for (int i = 0; i < children; ++i)
        root->addChild(item("M" + std::to_string(i)));
    return root;
}

// Up to the height limit, the size is columns * 120 + 40 by rows * 32 + 22: 16 entries in 2
// columns make 8 rows, so 280 x 278.
TEST(SelectViewTest, GridAndSizeFollowTheNumberOfEntries)
{
    const struct
    {
        int children;
        int columns;
        int rows;
        QSize size;
    } cases[] = {
        {7, 1, 7, {120 + 40, 7 * 32 + 22}},
        {16, 2, 8, {240 + 40, 8 * 32 + 22}},
        {40, 4, 10, {480 + 40, 10 * 32 + 22}},
        // 25 rows of 32 and the frame pass 800: cut, and room for the bar.
        {100, 4, 25, {480 + 40 + 4, 800}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.children);
        EXPECT_EQ(SelectView::columnsFor(c.children), c.columns);
        QPointer<SelectView> view = new SelectView(nullptr);
        // The root goes in before createUi; the size and the cells are read after it.
        view->setRootItem(flatTree(c.children));
        view->createUi();
        EXPECT_EQ(view->viewSize(), c.size);
        // Cells are keyed by row, then by column, so the outer size is the number of rows and the
        // first row's size the number of columns.
        const auto &cells = view->scrollPanel()->content()->cells();
        ASSERT_EQ(static_cast<int>(cells.size()), c.rows);
        EXPECT_EQ(static_cast<int>(cells.begin()->second.size()), c.columns);
        // The last entry's cell sits at its row and column.
        const auto &last = cells.rbegin()->second.rbegin()->second;
        // Entries fill row by row. Of 100 entries in 4 columns the last has index 99: column 3 at
        // left 360, row 24 at top 768.
        EXPECT_EQ(last.left.base(), ((c.children - 1) % c.columns) * 120);
        EXPECT_EQ(last.top.base(), ((c.children - 1) / c.columns) * 32);
        delete view.data();
    }
}

TEST(SelectViewTest, TextBlocksWidenTheirCellAndLeavesReachTheTarget)
{
    auto root = item("root");
    auto note = item("note");
    note->kind = 0;
    // The middle line is the longest, so the width has to come from the widest line and not from
    // the first.
    note->text = QStringLiteral("a\r\nWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW\r\nc");
    root->addChild(note);
    root->addChild(item("M1"));
    auto helper = std::make_shared<canvas::SelectHelper>();
    std::vector<std::string> chosen;
    QObject::connect(helper.get(), &canvas::SelectHelper::sigNotifySelect,
                     [&chosen](std::string key) { chosen.push_back(key); });
    QPointer<SelectView> view = new SelectView(nullptr);
    view->setRootItem(root);
    view->setNotifyTarget(helper);
    view->createUi();
    const auto &cells = view->scrollPanel()->content()->cells();
    // Two entries share one column: the text block is row 0 and the leaf row 1.
    ASSERT_EQ(cells.size(), 2u);
    const auto &block = cells.at(0).at(0);
    EXPECT_GT(block.width.base(), 120);
    EXPECT_EQ(block.height.base() % 3, 0); // three lines of equal height
    EXPECT_GE(view->viewSize().width(), block.width.base() + 40);
    auto leaf = std::dynamic_pointer_cast<canvas::indicators::SectorIndicators>(cells.at(1).at(0).canvas);
    ASSERT_TRUE(leaf);
    // The leaf starts where the block ends, so rows stack by their real heights and not by
    // multiples of 32.
    EXPECT_EQ(cells.at(1).at(0).top.base(), block.height.base());
    // Emitting the leaf's own signal stands in for the user choosing it.
    emit leaf->sigAddIndex(leaf->key());
    // Reported once the chooser has closed.
    EXPECT_TRUE(chosen.empty());
    EXPECT_TRUE(kxtest::waitUntil([&chosen] { return !chosen.empty(); }));
    EXPECT_EQ(chosen, std::vector<std::string> {"M1"});
    delete view.data();
}

// The key "dup" occurs twice: two levels down inside "p", and directly under the root after "p". A
// search level by level would meet the shallower one first; depth first goes through "p" and finds
// the other.
TEST(SelectViewTest, AKeyOpensTheFirstItemDepthFirst)
{
    auto first = item("dup", {item("q1")});
    auto second = item("dup", {item("r1")});
    auto root = item("root", {item("p", {first}), second});
    QPointer<SelectView> view = new SelectView(nullptr);
    view->setRootItem(root);
    view->createUi();
    view->slotNotifySelect("dup");
    QPointer<SelectView> nested = view->nestedView();
    ASSERT_TRUE(nested);
    // Both candidates have the same key, so the check compares the node itself.
    EXPECT_EQ(nested->rootItem(), first);
    EXPECT_TRUE(view->isPersistent());
    // The single child q1 makes one column and one row: 120 + 40 by 32 + 22.
    EXPECT_EQ(nested->viewSize(), QSize(160, 54));

    // Another key closes the nested view first; an unknown one opens an
    // empty chooser.
    view->slotNotifySelect("none");
    // The replaced view's release is still pending, so it is carried out before the pointer is
    // checked.
    kxtest::processReleases();
    EXPECT_TRUE(nested.isNull());
    ASSERT_TRUE(view->nestedView());
    EXPECT_EQ(view->nestedView()->rootItem(), nullptr);

    // The nested view's end makes its opener deletable again.
    view->nestedView()->sigDestoryNotify();
    EXPECT_FALSE(view->isPersistent());
    delete view.data();
}

} // namespace
