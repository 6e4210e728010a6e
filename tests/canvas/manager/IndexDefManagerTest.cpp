/*
 * Loads index definitions from XML files and checks lookup by id, walking in id order, the order
 * list for a page, and saving. Most cases build a manager from the shared order file; the others
 * write a small file into the temporary directory first. A walk is a chain of next calls, each
 * taking the id that the previous one returned, until the end flag is set.
 */
#include "canvas/manager/IndexDefManager.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kxlib/RamFiles.h"
#include "support/TempDir.h"
#include "KxTestPaths.h"

using namespace canvas::manager;

namespace {

using Ids = std::vector<std::string>;

const QString kOrderFile = QStringLiteral(KX_TEST_DATA_DIR "/index_order.xml");

class IndexDefManagerTest : public kxtest::TempDirTest
{
protected:
    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = filePath(name);
        EXPECT_TRUE(kxtest::writeFile(path, bytes));
        return path;
    }

    // The ids in walking order.
    static Ids walk(const IndexDefManager &manager)
    {
        // The empty id asks for the first definition. The flag is checked before each id is taken,
        // because the definition returned at the end is not a valid one.
        Ids ids;
        bool atEnd = false;
        for (const IndexDesc *desc = &manager.next(std::string(), atEnd); !atEnd;
             desc = &manager.next(desc->id, atEnd))
            ids.push_back(desc->id);
        return ids;
    }
};

TEST_F(IndexDefManagerTest, ReadsEveryIndexElementAndTheLastOfAnIdWins)
{
    const IndexDefManager manager(kOrderFile);
    // Repeated ids share one entry, and the "indexs_order" element is counted as a definition like
    // the others.
    EXPECT_EQ(manager.size(), 5u);
    EXPECT_EQ(manager.find("rt_mi_a").cname, "A second");
    EXPECT_EQ(manager.find("rt_mi_b").cname, "B");
    EXPECT_FALSE(manager.find("rt_mi_unknown").isValid());
    EXPECT_EQ(walk(manager), (Ids {"af_ds_vol", "indexs_order", "rt_mi_a", "rt_mi_b", "rt_mi_hidden"}));
}

TEST_F(IndexDefManagerTest, OrderListFilteredByThePage)
{
    const IndexDefManager manager(kOrderFile);
    // The order list puts rt_mi_b first, unlike the id order of the walk, so this result cannot
    // come from plain sorting.
    EXPECT_EQ(manager.indexOrder(201), (Ids {"rt_mi_b", "rt_mi_a"}));
    EXPECT_EQ(manager.indexOrder(101), (Ids {"af_ds_vol"}));
    EXPECT_TRUE(manager.indexOrder(102).empty());

    // Without an order list the ids come in id order.
    const IndexDefManager unordered(write(QStringLiteral("plain.xml"), R"(<root>
        <index id="rt_mi_z" visual="1"/><index id="rt_mi_c" visual="1"/><index id="rt_mi_m" visual="0"/>
        <index id="indexs_order"><drawer/></index></root>)"));
    // The file has z before c, yet c comes first, and rt_mi_m is left out because its visual is 0.
    EXPECT_EQ(unordered.indexOrder(201), (Ids {"rt_mi_c", "rt_mi_z"}));
}

TEST_F(IndexDefManagerTest, WalkingEnds)
{
    const IndexDefManager manager(kOrderFile);
    bool atEnd = false;
    EXPECT_EQ(manager.next("rt_mi_a", atEnd).id, "rt_mi_b");
    EXPECT_FALSE(atEnd);
    EXPECT_FALSE(manager.next("rt_mi_hidden", atEnd).isValid());
    EXPECT_TRUE(atEnd);
    // Cleared again so that the check below proves that next sets the flag itself. An unknown id
    // ends the walk instead of moving on to the nearest id after it.
    atEnd = false;
    EXPECT_FALSE(manager.next("not_there", atEnd).isValid());
    EXPECT_TRUE(atEnd);

    const IndexDefManager empty(filePath(QStringLiteral("missing.xml")));
    atEnd = false;
    EXPECT_FALSE(empty.next(std::string(), atEnd).isValid());
    EXPECT_TRUE(atEnd);
    EXPECT_TRUE(empty.indexOrder(201).empty());

    // A definition without an id lands under the empty id; the walk starts
    // after it.
    const IndexDefManager unnamed(
        write(QStringLiteral("unnamed.xml"), "<root><index name='x'/><index id='b'/><index id='a'/></root>"));
    EXPECT_EQ(unnamed.find("").name, "x");
    EXPECT_EQ(walk(unnamed), (Ids {"a", "b"}));
}

TEST_F(IndexDefManagerTest, UnreadableFilesGiveAnEmptyManager)
{
    const IndexDefManager broken(write(QStringLiteral("broken.xml"), "<root><index id='a'>"));
    EXPECT_EQ(broken.size(), 0u);
    EXPECT_FALSE(broken.find("a").isValid());
    const IndexDefManager missing(filePath(QStringLiteral("missing.xml")));
    EXPECT_EQ(missing.size(), 0u);
}

TEST_F(IndexDefManagerTest, ReadsTheUsersInMemoryCopy)
{
    client2::kxlib::ramMkdir(QStringLiteral("/users/idx"));
    ASSERT_TRUE(client2::kxlib::ramWriteFile(QStringLiteral("/users/idx/index_desc_qt.xml"),
                                             kxtest::readFile(kOrderFile)));
    // The same constructor takes a path into the in-memory files, once toRamPath has converted it.
    const IndexDefManager manager(client2::kxlib::toRamPath(QStringLiteral("/users/idx/index_desc_qt.xml")));
    EXPECT_EQ(manager.size(), 5u);
}

TEST_F(IndexDefManagerTest, SavedDefinitionsReadBackTheSame)
{
    const IndexDefManager manager(kOrderFile);
    const QByteArray saved = manager.save();
    EXPECT_TRUE(saved.startsWith("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<root>\n <index"));
    const IndexDefManager again(write(QStringLiteral("saved.xml"), saved));
    // Equal walks show only that the ids survive, so a name and the page order are compared as
    // well.
    EXPECT_EQ(walk(again), walk(manager));
    EXPECT_EQ(again.find("rt_mi_a").cname, "A second");
    EXPECT_EQ(again.indexOrder(201), manager.indexOrder(201));
}

} // namespace
