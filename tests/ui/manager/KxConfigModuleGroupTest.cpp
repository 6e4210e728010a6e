/*
 * Checks how groups of modules are laid out in four slots, with fillers for the slots left free,
 * and how the groups are written back. Layout happens during load(), so the modules seen through
 * groups() and written by save() already include the fillers. Most tests go from a text in the
 * user's file through load() to a comparison of groups or of the saved file.
 */
#include "ui/manager/KxConfigModuleGroup.h"

#include <gtest/gtest.h>

#include "UserFileTest.h"

namespace {

using ui::manager::KxConfigModuleGroup;
using ui::manager::ModuleEntry;

class KxConfigModuleGroupTest : public kxtest::UserFileTest
{
protected:
    // "id:pos" of each module of the only group read from the modules' text.
    QStringList readGroup(const QByteArray &modules)
    {
        putUserFile("module_group_desc.xml",
                    "<modulegroup><group id=\"1\" name=\"g\">" + modules + "</group></modulegroup>");
        KxConfigModuleGroup config(user());
        EXPECT_TRUE(config.load());
        QStringList out;
        // A failed EXPECT does not end the function, and ASSERT cannot be used in one that returns
        // a value. Without this check front() would be called on an empty list.
        if (config.groups().size() != 1)
            return out;
        for (const ModuleEntry &module : config.groups().front()->modules)
            out << QStringLiteral("%1:%2").arg(module.id).arg(module.pos);
        return out;
    }
};

// Positions 1 to 4 are single slots; 5 takes 1 and 3, 6 takes 2 and 4, 7 takes 1 and 2, 8 takes 3
// and 4, and 9 takes all four. A module that needs a slot already taken by an earlier one is
// dropped: after 6, position 8 fails on slot 4. Free slots then get fillers behind the file's
// modules, with the id 10000 plus slot minus 1, so 10000 and 10002 fill slots 1 and 3.
TEST_F(KxConfigModuleGroupTest, ModulesTakeTheirSlotsAndFreeSlotsGetFillers)
{
    const struct
    {
        const char *modules;
        QStringList expected;
    } cases[] = {
        {"", {"10000:1", "10001:2", "10002:3", "10003:4"}},
        {"<module id=\"7\" pos=\"9\"/><module id=\"8\" pos=\"2\"/>", {"7:9"}},
        {"<module id=\"7\" pos=\"5\"/><module id=\"8\" pos=\"2\"/>", {"7:5", "8:2", "10003:4"}},
        {"<module id=\"7\" pos=\"6\"/><module id=\"8\" pos=\"8\"/>", {"7:6", "10000:1", "10002:3"}},
        {"<module id=\"7\" pos=\"7\"/><module id=\"8\" pos=\"1\"/><module id=\"9\" pos=\"8\"/>",
         {"7:7", "9:8"}},
        // No position, or one outside 1 to 9, takes no slot and always stays.
        {"<module id=\"7\"/><x id=\"8\" pos=\"12\"/>",
         {"7:0", "8:12", "10000:1", "10001:2", "10002:3", "10003:4"}},
        {"<module id=\"abc\" pos=\"3\"/>", {"0:3", "10000:1", "10001:2", "10003:4"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.modules);
        EXPECT_EQ(readGroup(c.modules), c.expected);
    }
}

TEST_F(KxConfigModuleGroupTest, ReadsNestedGroupsAndWritesTheDeclaredFormStably)
{
    putUserFile(
        "module_group_desc.xml",
        "<modulegroup>\n"
        "<group id=\"3\" name=\"分时\"><module id=\"21\" name=\"成交量\" pos=\"5\" curPos=\"1\"/></group>\n"
        "<wrap><deeper><group id=\"4\" name=\"K线\"><module id=\"22\" name=\"MACD\" pos=\"9\" curPos=\"9\"/>"
        "</group></deeper></wrap>\n"
        "</modulegroup>\n");
    KxConfigModuleGroup config(user());
    EXPECT_EQ(config.flags(), 6);
    ASSERT_TRUE(config.load());
    ASSERT_EQ(config.groups().size(), 2);
    // The second group sits two elements deep and is still found. The elements around it are not
    // kept, so the saved file has both groups directly under the root.
    EXPECT_EQ(config.groups().at(1)->id, 4u);
    // The module at position 5 leaves slots 2 and 4 free, so the entry after it is the filler for
    // slot 2.
    EXPECT_EQ(config.groups().at(0)->modules.at(1).name, QString("可切换指标"));

    ASSERT_TRUE(config.save());
    const QByteArray expected = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                "<modulegroup>\n"
                                "    <group id=\"3\" name=\"分时\">\n"
                                "        <module id=\"21\" name=\"成交量\" pos=\"5\" curPos=\"1\"/>\n"
                                "        <module id=\"10001\" name=\"可切换指标\" pos=\"2\" curPos=\"2\"/>\n"
                                "        <module id=\"10003\" name=\"可切换指标\" pos=\"4\" curPos=\"4\"/>\n"
                                "    </group>\n"
                                "    <group id=\"4\" name=\"K线\">\n"
                                "        <module id=\"22\" name=\"MACD\" pos=\"9\" curPos=\"9\"/>\n"
                                "    </group>\n"
                                "</modulegroup>\n";
    EXPECT_EQ(userFile("module_group_desc.xml"), expected);

    // The fillers come back as ordinary modules that hold their slots.
    KxConfigModuleGroup again(user());
    ASSERT_TRUE(again.load());
    // One module and two fillers were saved. They take all four slots when read, so no further
    // fillers are added and the count stays at three.
    EXPECT_EQ(again.groups().at(0)->modules.size(), 3);
    ASSERT_TRUE(again.save());
    EXPECT_EQ(userFile("module_group_desc.xml"), expected);
}

// 3000000000 and 4294967295 exceed 2147483647, the largest signed 32-bit number, and 2147483648 is
// the first value beyond it. Parsing or writing them as signed would change them. Position 9 fills
// all slots, so the module stays the only one.
TEST_F(KxConfigModuleGroupTest, NumbersAboveTheSignedRangeSurviveARoundTrip)
{
    putUserFile("module_group_desc.xml",
                "<modulegroup><group id=\"3000000000\" name=\"g\"><module id=\"4294967295\" pos=\"9\" "
                "curPos=\"2147483648\"/></group></modulegroup>");
    KxConfigModuleGroup config(user());
    ASSERT_TRUE(config.load());
    ASSERT_TRUE(config.save());
    KxConfigModuleGroup again(user());
    ASSERT_TRUE(again.load());
    ASSERT_EQ(again.groups().size(), 1);
    EXPECT_EQ(again.groups().front()->id, 3000000000u);
    EXPECT_EQ(again.groups().front()->modules.front().id, 4294967295u);
    EXPECT_EQ(again.groups().front()->modules.front().curPos, 2147483648u);
}

TEST_F(KxConfigModuleGroupTest, AMissingOrDamagedFileLeavesNoGroups)
{
    putUserFile("module_group_desc.xml", "<modulegroup><group id=\"1\"/></modulegroup>");
    KxConfigModuleGroup config(user());
    ASSERT_TRUE(config.load());
    ASSERT_EQ(config.groups().size(), 1);

    putUserFile("module_group_desc.xml", "<modulegroup><group");
    // A damaged file counts as a successful load here, but it clears the groups read before.
    // Saving afterwards therefore writes an empty root over the damaged text.
    EXPECT_TRUE(config.load());
    EXPECT_TRUE(config.groups().isEmpty());
    ASSERT_TRUE(config.save());
    EXPECT_EQ(userFile("module_group_desc.xml"),
              QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<modulegroup/>\n"));
}

} // namespace
