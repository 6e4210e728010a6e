// The sector tree view: its grid, checks, expansion, renames and ids.
#include "canvas/popview/TreeView.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QSignalSpy>

#include "CanvasFixtures.h"
#include "canvas/manager/NameIdMap.h"
#include "canvas/manager/SelectItem.h"
#include "canvas/panel/ContentPanel.h"
#include "canvas/panel/ScrollPanel.h"
#include "canvas/panel/TreeIndicators.h"

namespace {

using canvas::SelectItem;
using canvas::indicators::TreeIndicators;
using canvas::popview::TreeView;

const testing::Environment *const kRuntime = testing::AddGlobalTestEnvironment(new kxtest::CanvasRuntime);

std::shared_ptr<SelectItem> item(const std::string &key,
                                 std::vector<std::shared_ptr<SelectItem>> children = {})
{
    auto node = std::make_shared<SelectItem>(QString::fromStdString("板块" + key), key);
    for (const auto &child : children)
        node->addChild(child);
    return node;
}

// B00011 with a group of two sectors (one a group of two itself) and a plain
// sector.
std::shared_ptr<SelectItem> sampleTree()
{
    return item("B00011", {item("G1", {item("M1", {item("X1"), item("X2")}), item("M2")}), item("M3")});
}

std::shared_ptr<TreeIndicators> rowOf(const TreeView &view, int row, int column)
{
    return std::dynamic_pointer_cast<TreeIndicators>(
        view.scrollPanel()->content()->cells().at(row).at(column).canvas);
}

TEST(TreeViewTest, AHundredSectorsTakeTwelveColumns)
{
    auto root = item("B00011");
    for (int i = 0; i < 100; ++i)
        root->addChild(item("M" + std::to_string(i)));
    TreeView view(nullptr);
    view.buildFrame();
    view.setTree(root);
    view.rebuild();
    const auto &cells = view.scrollPanel()->content()->cells();
    ASSERT_EQ(cells.size(), 9u);
    EXPECT_EQ(cells.at(0).size(), 12u);
    EXPECT_EQ(cells.at(8).size(), 4u);
    EXPECT_EQ(view.viewSize(), QSize(12 * 160 + 40, 9 * 32 + 22));
}

TEST(TreeViewTest, ChecksToggleAndAreCollectedInPreOrder)
{
    TreeView view(nullptr);
    std::vector<std::string> none;
    view.collectChecked(none);
    EXPECT_TRUE(none.empty());

    auto root = sampleTree();
    view.setTree(root);
    view.rebuild();
    QSignalSpy checks(&view, &TreeView::sigCheck);
    const int m2 = view.nameMap()->idOf("M2");
    view.slotCheck(m2);
    EXPECT_EQ(view.itemByKey("M2")->checked, 1);
    view.slotCheck(m2);
    EXPECT_EQ(view.itemByKey("M2")->checked, 0);
    EXPECT_EQ(checks.count(), 2);

    for (const char *key : {"X2", "M3", "G1", "M2"})
        view.slotCheck(view.nameMap()->idOf(key));
    std::vector<std::string> keys;
    view.collectChecked(keys);
    EXPECT_EQ(keys, (std::vector<std::string> {"G1", "X2", "M2", "M3"}));
    keys.clear();
    view.collectChecked(keys, view.findItem("M1"));
    EXPECT_EQ(keys, std::vector<std::string> {"X2"});

    view.uncheckAll(view.findItem("G1"));
    keys.clear();
    view.collectChecked(keys);
    EXPECT_EQ(keys, std::vector<std::string> {"M3"});
}

TEST(TreeViewTest, ExpandingAddsRowsAndIdsAndNamesSurviveRebuilds)
{
    TreeView view(nullptr);
    view.setTree(sampleTree());
    view.rebuild();
    // The first level is open: G1, M1 (closed) and M2.
    EXPECT_TRUE(view.findItem("G1")->expanded);
    EXPECT_FALSE(view.findItem("M1")->expanded);
    EXPECT_EQ(rowOf(view, 0, 0)->rowCount(), 3);
    EXPECT_EQ(view.scrollPanel()->content()->cells().at(0).at(0).height.base(), 3 * 32);
    const int m1 = view.nameMap()->idOf("M1");

    QSignalSpy expanded(&view, &TreeView::sigExpand);
    view.slotExpand(m1);
    EXPECT_EQ(expanded.count(), 1);
    EXPECT_EQ(view.scrollPanel()->content()->cells().at(0).at(0).height.base(), 5 * 32);
    EXPECT_EQ(rowOf(view, 0, 0)->rowCount(), 5);
    EXPECT_EQ(view.nameMap()->idOf("M1"), m1);

    view.renameItem("M3", "新名字");
    view.renameItem("nowhere", "不变");
    EXPECT_EQ(view.findItem("nowhere"), nullptr);
    view.rebuild();
    auto renamed = rowOf(view, 1, 0); // two sectors: one column
    ASSERT_TRUE(renamed);
    EXPECT_EQ(renamed->labelButton()->text(), QString::fromUtf8("新名字"));
    EXPECT_EQ(renamed->labelButton()->id(), view.nameMap()->idOf("M3"));
    EXPECT_EQ(rowOf(view, 0, 0)->labelButton()->text(), QString::fromUtf8("板块G1"));
}

// A new tree, or a node taken out of the tree, leaves nothing behind: its
// key is found no more and its id checks nothing.
TEST(TreeViewTest, TheIndexFollowsTheTree)
{
    TreeView view(nullptr);
    view.setTree(sampleTree());
    view.rebuild();
    const int m1 = view.nameMap()->idOf("M1");
    const int x1 = view.nameMap()->idOf("X1");
    const int m2 = view.nameMap()->idOf("M2");
    ASSERT_TRUE(view.findItem("M1"));

    // The tree again without M1 (and X1 below it), as after a delete.
    view.setTree(item("B00011", {item("G1", {item("M2")}), item("M3")}));
    view.rebuild();
    EXPECT_EQ(view.findItem("M1"), nullptr);
    EXPECT_EQ(view.findItem("X1"), nullptr);
    EXPECT_TRUE(view.findItem("M2"));
    QSignalSpy checks(&view, &TreeView::sigCheck);
    view.slotCheck(m1);
    view.slotCheck(x1);
    EXPECT_EQ(checks.count(), 0);
    std::vector<std::string> keys;
    view.collectChecked(keys);
    EXPECT_TRUE(keys.empty());

    // A node taken out of the tree in place goes with the next rebuild.
    auto root = view.rootItem();
    root->children.pop_back();
    view.rebuild();
    EXPECT_EQ(view.findItem("M3"), nullptr);
    // The nodes that stay keep their ids.
    view.slotCheck(m2);
    EXPECT_EQ(checks.count(), 1);
    EXPECT_EQ(view.findItem("M2")->checked, 1);
}

} // namespace
