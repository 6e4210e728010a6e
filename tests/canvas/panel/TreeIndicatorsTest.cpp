/*
 * Builds a small tree of items and checks how rows of TreeIndicators present it. Expanded and
 * checked flags are set on the items first, then a root row is built from them, laid out and given
 * a geometry, and only then are positions, pictures and presses examined. Presses enter at the
 * root row and come back on two paths: as integer ids in the slots of Owner, and as a string key
 * through the root's sigAddIndex. A shared NameIdMap links the two, turning a key into the id
 * expected.
 */
#include "canvas/panel/TreeIndicators.h"

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "CanvasFixtures.h"
#include "canvas/manager/NameIdMap.h"
#include "canvas/manager/SelectItem.h"

namespace {

using canvas::SelectItem;
using canvas::indicators::TreeIndicators;

// The initializer does the work: it registers the environment during static initialization, before
// the tests run, and googletest then owns the object.
const testing::Environment *const kRuntime = testing::AddGlobalTestEnvironment(new kxtest::CanvasRuntime);

// Records each id in order of arrival, so a test can check both how many reports came and which
// was last. Q_OBJECT in a .cpp file needs the .moc include at the end.
class Owner : public QObject
{
    Q_OBJECT

public:
    std::vector<int> expanded;
    std::vector<int> checked;

public slots:
    void slotExpand(int id) { expanded.push_back(id); }
    void slotCheck(int id) { checked.push_back(id); }
};

std::shared_ptr<SelectItem> item(const char *text, const std::string &key)
{
    return std::make_shared<SelectItem>(QString::fromUtf8(text), key);
}

// root (B1) with two groups (B11, B12) of two leaves each.
std::shared_ptr<SelectItem> tree()
{
    auto root = item("全部板块", "B1");
    for (int g = 1; g <= 2; ++g) {
        auto group = item(g == 1 ? "行业" : "概念", "B1" + std::to_string(g));
        // Both groups reuse the same leaf texts, so only the key tells the leaves apart: group B12
        // gives B121 and B122.
        group->addChild(item("银行", group->key + "1"));
        group->addChild(item("证券", group->key + "2"));
        root->addChild(group);
    }
    return root;
}

// Keeps only the children that are rows themselves, in their order, so an index counts rows and
// skips children of other types.
std::vector<std::shared_ptr<TreeIndicators>> childRows(const TreeIndicators &row)
{
    std::vector<std::shared_ptr<TreeIndicators>> rows;
    for (const auto &child : row.children()) {
        if (auto tree = std::dynamic_pointer_cast<TreeIndicators>(child))
            rows.push_back(tree);
    }
    return rows;
}

TEST(TreeIndicatorsTest, RowCountsAndTopsFollowTheExpandedItems)
{
    Owner owner;
    auto ids = std::make_shared<canvas::manager::NameIdMap>();
    const auto root = tree();
    const struct
    {
        bool rootExpanded;
        bool firstExpanded;
        int rows;
        std::vector<int> childTops;
    } cases[] = {
        {false, false, 1, {}},
        {false, true, 1, {}}, // collapsed: its descendants do not count
        {true, false, 3, {32, 64}},
        {true, true, 5, {32, 128}}, // the first group takes three rows
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.rows);
        root->expanded = c.rootExpanded;
        root->children[0]->expanded = c.firstExpanded;
        // A new row for each case, built after both flags are set, since the item tree is shared
        // by the cases.
        auto row = std::make_shared<TreeIndicators>(&owner, root, ids);
        EXPECT_EQ(row->rowCount(), c.rows);
        row->layout();
        row->setGeometry(QRect(0, 0, 300, 32 * c.rows));
        const auto rows = childRows(*row);
        // Must stop the test on a mismatch, because the loop below indexes childTops by row.
        ASSERT_EQ(rows.size(), c.childTops.size());
        for (std::size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i]->geometry().top(), c.childTops[i]);
            // An open group's height includes its leaves: 3 rows make 96 pixels, so the second
            // group starts at 32 + 96 = 128.
            EXPECT_EQ(rows[i]->geometry().height(), 32 * rows[i]->rowCount());
        }
        // The label follows the expand button, 5 pixels after it.
        ASSERT_TRUE(row->expandButton());
        // QRect::right() is the last pixel inside the button, hence the 1 added before the gap.
        EXPECT_EQ(row->labelButton()->geometry().left(), row->expandButton()->geometry().right() + 1 + 5);
        EXPECT_EQ(row->labelButton()->geometry().height(), 32);
        EXPECT_EQ(row->expandButton()->isChecked(), c.rootExpanded);
    }
}

TEST(TreeIndicatorsTest, ARowShowsItsItemsTextAndReportsThroughTheOwner)
{
    Owner owner;
    auto ids = std::make_shared<canvas::manager::NameIdMap>();
    const auto root = tree();
    root->expanded = true;
    // Only the second group is open, which gives one open and one closed group to compare.
    root->children[1]->expanded = true;
    root->children[1]->children[0]->checked = 1;
    auto row = std::make_shared<TreeIndicators>(&owner, root, ids);
    row->layout();
    row->setGeometry(QRect(0, 0, 300, 32 * row->rowCount()));
    // A renamed sector keeps its code as key; the row shows the name.
    EXPECT_EQ(row->labelButton()->text(), QString::fromUtf8("全部板块"));
    auto group = childRows(*row)[1];
    auto leaf = childRows(*group)[0];
    EXPECT_EQ(leaf->labelButton()->text(), QString::fromUtf8("银行"));
    EXPECT_TRUE(leaf->labelButton()->isChecked());
    EXPECT_FALSE(leaf->expandButton());
    // The pictures that show it: the tick (112) when checked, the empty box
    // (113) when not; the minus (110) on an open group, the plus (111) on a
    // closed one.
    const auto pictureOf = [](const canvas::button::Button &button) {
        return button.states().at(static_cast<std::size_t>(button.currentState())).image();
    };
    EXPECT_EQ(pictureOf(*leaf->labelButton()), 112);
    EXPECT_EQ(pictureOf(*childRows(*group)[1]->labelButton()), 113);
    EXPECT_EQ(pictureOf(*group->expandButton()), 110);
    EXPECT_EQ(pictureOf(*childRows(*row)[0]->expandButton()), 111);
    // A leaf has no expand button, yet its label lines up with its group's.
    EXPECT_EQ(leaf->labelButton()->geometry().left(), group->labelButton()->geometry().left());

    std::vector<std::string> added;
    QObject::connect(row.get(), &TreeIndicators::sigAddIndex,
                     [&added](std::string key) { added.push_back(key); });
    const QPoint onLeaf = leaf->labelButton()->geometry().center();
    // Pressed on the root, at the leaf's own coordinates: the press has to find its way down two
    // levels.
    row->leftPress(Qt::LeftButton, onLeaf);
    ASSERT_EQ(owner.checked.size(), 1u);
    EXPECT_EQ(owner.checked[0], ids->idOf("B121"));
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(added[0], "B121");

    // A group's label checks but adds nothing; its button expands.
    row->leftPress(Qt::LeftButton, group->labelButton()->geometry().center());
    row->leftPress(Qt::LeftButton, group->expandButton()->geometry().center());
    // The leaf's id is still at the front of the list, so the group's is read from the back.
    EXPECT_EQ(owner.checked.back(), ids->idOf("B12"));
    ASSERT_EQ(owner.expanded.size(), 1u);
    EXPECT_EQ(owner.expanded[0], ids->idOf("B12"));
    EXPECT_EQ(added.size(), 1u);
}

} // namespace

#include "TreeIndicatorsTest.moc"
