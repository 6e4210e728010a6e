/*
 * Checks how a page of user settings is kept in memory and carried through its XML element. A page
 * holds text values by key and an ordered list of groups, and a group holds entries that name
 * indicators with their parameters. Small helpers build entries, flatten groups to id lists and
 * parse text back into a page, so that several tests can write a page, read it again and compare
 * the two. Id -1 has two roles: on a new entry it asks for a free id, on a group it marks the
 * hidden one.
 */
#include "canvas/manager/UserPage.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QDomDocument>
#include <QDomElement>

#include "canvas/manager/UserGroup.h"
#include "canvas/manager/UserIndex.h"

using namespace canvas::manager;

namespace {

std::vector<int> groupIds(const UserPage &page)
{
    std::vector<int> ids;
    for (const UserGroup &group : page.groups())
        ids.push_back(group.id);
    return ids;
}

// A null pointer shows as -100, an id no test uses, so an empty slot fails the comparison instead
// of crashing.
std::vector<int> entryIds(const UserGroup &group)
{
    std::vector<int> ids;
    for (const auto &entry : group.entries)
        ids.push_back(entry ? entry->id : -100);
    return ids;
}

UserIndex entry(int id, std::vector<std::string> indexs, std::vector<std::string> confs = {})
{
    UserIndex index;
    index.id = id;
    index.indexs = std::move(indexs);
    index.confs = std::move(confs);
    return index;
}

// Takes a bare page element or one wrapped in a root. EXPECT is used because ASSERT works only in
// functions that return void.
UserPage pageFromText(const QString &text)
{
    QDomDocument document;
    EXPECT_TRUE(document.setContent(text));
    QDomElement element = document.documentElement();
    if (element.tagName() == "root")
        element = element.firstChildElement("page");
    UserPage page;
    page.fromXml(element);
    return page;
}

TEST(UserPageTest, ValuesReadMissingKeysAsEmptyAndZeroWithoutAddingThem)
{
    UserPage page(101);
    EXPECT_EQ(page.value("absent"), "");
    EXPECT_EQ(page.menuValue(3), 0);
    EXPECT_TRUE(page.values().empty());

    EXPECT_TRUE(page.setMenuValue(3, -42));
    // Menu values share the text map: id 3 is stored as "-42" under "menu_id_3" and parsed back on
    // reading.
    EXPECT_EQ(page.value("menu_id_3"), "-42");
    EXPECT_EQ(page.menuValue(3), -42);

    EXPECT_TRUE(page.setDefaultValue("k", "first"));
    // A default fills only a key that is not there yet; the false result says that "first" was
    // left alone.
    EXPECT_FALSE(page.setDefaultValue("k", "second"));
    EXPECT_EQ(page.value("k"), "first");

    EXPECT_TRUE(page.setDoubleList("ma", {5, 0.5, 20}));
    EXPECT_EQ(page.value("ma"), "5~0.5~20");
}

// Keys become element names below mapvalue, so a key that is no name would spoil the whole written
// element.
TEST(UserPageTest, KeysThatAreNoXmlNamesAreRefused)
{
    struct Case
    {
        std::string key;
        bool valid;
    };
    const Case cases[] = {
        {"stock", true},
        {"menu_id_3", true},
        {"B00011", true},
        {"login_-1", true},
        {"_x.y-z", true},
        {"指标", true},
        {"é1", true},
        {"", false},
        {"1abc", false},
        {"-a", false},
        {".a", false},
        {"a b", false},
        {"a<b", false},
        {"a&b", false},
        {"a\"b", false},
        {"ns:key", false},
        {"a/b", false},
        {"a\tb", false},
        {"\xff\xfe", false}, // not UTF-8
        {"a x=\"1\"", false},
        {"a/><b", false},
        {"a></a><b", false},
        // XML 1.0 (fifth edition) names that the file's reader does not take.
        {"a\xC2\xB7", false},
        {"\xE3\x80\x81x", false},
        {"a\xF0\x9D\x92\xB3", false},
        {"a\xCC\x80", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key);
        UserPage page;
        EXPECT_EQ(UserPage::isValidKey(c.key), c.valid);
        EXPECT_EQ(page.setValue(c.key, "v"), c.valid);
        // False for valid keys too: the line before has just set the key, so there is no room for
        // a default. Refused keys fail on their own account.
        EXPECT_EQ(page.setDefaultValue(c.key, "v"), false);
        EXPECT_EQ(page.hasValue(c.key), c.valid);

        // Every key that is accepted comes back from the written element.
        if (c.valid) {
            QDomDocument document;
            QDomElement root = document.createElement("root");
            document.appendChild(root);
            page.toXml(document, root);
            const UserPage read = pageFromText(document.toString(1));
            EXPECT_EQ(read.value(c.key), "v");
        }
    }
}

TEST(UserPageTest, GroupsAreFoundAddedRenamedMovedAndRemovedByFirstMatchingId)
{
    UserPage page;
    // An unknown id gives a group with id -1 and no entries instead of failing, and adds nothing
    // to the page. -1 is also the hidden group's id, so the id alone does not prove that a group
    // was missing.
    EXPECT_EQ(page.group(7).id, -1);
    EXPECT_TRUE(page.group(7).entries.empty());
    EXPECT_TRUE(page.addGroup(1, "one"));
    EXPECT_TRUE(page.addGroup(2, "two"));
    EXPECT_FALSE(page.addGroup(1, "again"));
    EXPECT_TRUE(page.addGroup(3, "three"));
    page.renameGroup(2, "deux");
    page.renameGroup(9, "nobody");
    EXPECT_EQ(page.group(2).name, "deux");

    page.moveGroup(3, 0);
    EXPECT_EQ(groupIds(page), (std::vector<int> {3, 1, 2}));
    // Targets past the end are clamped: 99 puts group 3, now first, behind 1 and 2.
    page.moveGroup(3, 99);
    EXPECT_EQ(groupIds(page), (std::vector<int> {1, 2, 3}));
    page.moveGroup(9, 0);
    page.removeGroup(2);
    page.removeGroup(9);
    EXPECT_EQ(groupIds(page), (std::vector<int> {1, 3}));
}

TEST(UserPageTest, ReorderedGroupsEndWithTheHiddenGroup)
{
    struct Case
    {
        std::vector<int> before;
        std::vector<int> order;
        std::vector<int> after;
    };
    // The order is the whole new list: groups it does not name are dropped, and the hidden group
    // is put at the end, made if the page had none. In the last case 5 is unknown and becomes an
    // empty group with id -1, 1 and 2 are gone, and the hidden group follows, hence -1 twice.
    const Case cases[] = {
        {{1, 2, -1}, {2, 1}, {2, 1, -1}},
        {{1, 2}, {2, 1}, {2, 1, -1}},
        {{1, 2, -1}, {5}, {-1, -1}},
    };
    for (const Case &c : cases) {
        UserPage page;
        for (const int id : c.before)
            page.addGroup(id, "g" + std::to_string(id));
        page.reorderGroups(c.order);
        EXPECT_EQ(groupIds(page), c.after);
    }
    UserPage page;
    page.addGroup(1, "named");
    page.addGroup(-1, "hidden");
    page.reorderGroups({1});
    EXPECT_EQ(page.groups()[0].name, "named");
    EXPECT_EQ(page.groups()[1].name, "hidden");
}

// What a reorder adds in memory (the hidden group the page lacked, the
// empty group of an unknown id) is not written; the user's groups are, the
// hidden one included.
TEST(UserPageTest, OnlyTheUsersGroupsAreWrittenAfterAReorder)
{
    struct Case
    {
        const char *what;
        std::vector<int> order;
        bool withHidden;
        std::vector<int> written;
    };
    const Case cases[] = {
        {"no hidden group", {2, 1}, false, {2, 1}},
        {"an unknown id", {2, 9, 1}, false, {2, 1}},
        {"the hidden group", {2, 1}, true, {2, 1, -1}},
        {"the hidden group and an unknown id", {9, 1, 2}, true, {1, 2, -1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        UserPage page(101);
        // Adding an entry also makes its group, so each of the user's groups has an entry that
        // sets it apart from the empty ones a reorder makes.
        page.addIndex(1, entry(-1, {"MA"}), -1, "一");
        page.addIndex(2, entry(-1, {"VOL"}), -1, "二");
        if (c.withHidden)
            page.addIndex(-1, entry(-1, {"KDJ"}), -1, "");
        page.reorderGroups(c.order);
        QDomDocument document;
        QDomElement root = document.createElement("root");
        document.appendChild(root);
        page.toXml(document, root);
        const UserPage read = pageFromText(document.toString(1));
        EXPECT_EQ(groupIds(read), c.written);
        // With order {9, 1, 2} both the placeholder for 9 and the hidden group have id -1 in
        // memory; the single entry proves that the one written is the hidden group.
        if (c.withHidden)
            EXPECT_EQ(read.group(-1).entries.size(), 1u);
    }
}

TEST(UserPageTest, AddedEntriesTakeTheSmallestFreeIdOrUpdateTheEntryOfTheirId)
{
    UserGroup group;
    EXPECT_EQ(group.addIndex(entry(-1, {"MA"}), -1), 0);
    EXPECT_EQ(group.addIndex(entry(-1, {"VOL"}), -1), 1);
    EXPECT_EQ(group.addIndex(entry(-1, {"KDJ"}), -1), 2);
    // Frees id 1 while 2 stays in use, so the next id must fill the gap and not follow the
    // highest.
    group.entries.erase(group.entries.begin() + 1);
    EXPECT_EQ(entryIds(group), (std::vector<int> {0, 2}));

    // An entry of an unused id is inserted as a copy at its position.
    const int added = group.addIndex(entry(-1, {"MACD"}), 0);
    EXPECT_EQ(added, 1);
    EXPECT_EQ(entryIds(group), (std::vector<int> {1, 0, 2}));
    EXPECT_EQ(group.addIndex(entry(-1, {"RSI"}), 99), 3);
    EXPECT_EQ(entryIds(group), (std::vector<int> {1, 0, 2, 3}));

    // Holding all the indicators already changes nothing.
    UserIndex same = entry(0, {"MA"}, {"5~10"});
    EXPECT_EQ(group.addIndex(same, -1), 0);
    EXPECT_TRUE(group.index(0)->confs.empty());
    // A new indicator replaces the lists but keeps the name.
    group.index(0)->name = "kept";
    UserIndex changed = entry(0, {"MA", "BOLL"}, {"5", "20~2"});
    changed.name = "other";
    changed.mapconfs = {{{"a", "1"}}, {}};
    EXPECT_EQ(group.addIndex(changed, -1), 0);
    EXPECT_EQ(group.index(0)->indexs, (std::vector<std::string> {"MA", "BOLL"}));
    EXPECT_EQ(group.index(0)->confs, (std::vector<std::string> {"5", "20~2"}));
    EXPECT_EQ(group.index(0)->mapconfs.size(), 2u);
    EXPECT_EQ(group.index(0)->name, "kept");
    EXPECT_EQ(entryIds(group).size(), 4u);

    EXPECT_EQ(group.addIndex(std::shared_ptr<UserIndex>(), -1), -1);
}

TEST(UserPageTest, PageAddsTheMissingGroupBeforeItsFirstEntry)
{
    UserPage page;
    // The group name counts only when the call creates group 4; the second call's "ignored" is
    // dropped.
    EXPECT_EQ(page.addIndex(4, entry(-1, {"MA"}), -1, "main"), 0);
    EXPECT_EQ(page.addIndex(4, entry(-1, {"VOL"}), -1, "ignored"), 1);
    ASSERT_EQ(page.groups().size(), 1u);
    EXPECT_EQ(page.group(4).name, "main");
    page.moveIndex(4, 1, 0);
    EXPECT_EQ(entryIds(page.group(4)), (std::vector<int> {1, 0}));
    // The list holds ids, not positions: taken as positions, {0, 1} would leave the entries at 1,
    // 0.
    page.reorderIndexes(4, {0, 1});
    EXPECT_EQ(entryIds(page.group(4)), (std::vector<int> {0, 1}));
}

TEST(UserPageTest, ReorderingByAnUnknownEntryIdLeavesNoEmptyEntry)
{
    UserGroup group;
    group.addIndex(entry(-1, {"MA"}), -1);
    group.addIndex(entry(-1, {"VOL"}), -1);
    // Unlike a page's groups, an unknown entry id gets no placeholder: 7 is skipped, and 1 and 0
    // close up.
    group.reorderIndexes({1, 7, 0});
    EXPECT_EQ(entryIds(group), (std::vector<int> {1, 0}));

    // The group still writes and reads back whole.
    QDomDocument document;
    QDomElement root = document.createElement("root");
    group.toXml(document, root);
    UserGroup read;
    read.fromXml(root.firstChildElement("group"));
    EXPECT_EQ(entryIds(read), (std::vector<int> {1, 0}));
}

TEST(UserPageTest, MovingAnEntryClampsItsTargetAndIgnoresAMissingSource)
{
    UserGroup group;
    for (const char *name : {"A", "B", "C"})
        group.addIndex(entry(-1, {name}), -1);
    // 99 is clamped to the last place, so entry 0 goes behind 1 and 2.
    group.moveIndex(0, 99);
    EXPECT_EQ(entryIds(group), (std::vector<int> {1, 2, 0}));
    group.moveIndex(5, 0);
    group.moveIndex(-1, 0);
    EXPECT_EQ(entryIds(group), (std::vector<int> {1, 2, 0}));
}

TEST(UserPageTest, PageElementIsReadAsWrittenByOlderFiles)
{
    // Packs the lenient cases into one element. "0x65" is read as hexadecimal, 101. A value
    // element without txt is skipped, and of the two k elements the later wins. Lists split at
    // commas and keep empty items, so "5~10," still gives one conf per indicator. In mapconfs "$"
    // separates keys and values in turn: "a$1$b$2" gives a=1 and b=2, while "c" has no value and
    // gives an empty map.
    const UserPage page = pageFromText(QStringLiteral(
        "<page belongto=\"0x65\" stock=\",\">"
        " <mapvalue><menu_id_3 txt=\"7\"/><skipped/><k txt=\"a\"/></mapvalue>"
        " <mapvalue><k txt=\"b\"/></mapvalue>"
        " <group name=\"g\" id=\"2\">"
        "  <index indexs=\"MA,VOL\" confs=\"5~10,\" mapconfs=\"a$1$b$2,c\" name=\"n\" id=\"3\"/>"
        "  <index id=\"4\"/>"
        " </group>"
        "</page>"));
    EXPECT_EQ(page.belongto(), 0x65);
    EXPECT_EQ(page.stock().first, "");
    EXPECT_EQ(page.stock().second, "");
    EXPECT_EQ(page.menuValue(3), 7);
    EXPECT_EQ(page.value("k"), "b");
    EXPECT_FALSE(page.hasValue("skipped"));
    ASSERT_EQ(page.groups().size(), 1u);
    const UserGroup &group = page.group(2);
    EXPECT_EQ(group.name, "g");
    ASSERT_EQ(group.entries.size(), 2u);
    const UserIndex &first = *group.entries[0];
    EXPECT_EQ(first.indexs, (std::vector<std::string> {"MA", "VOL"}));
    EXPECT_EQ(first.confs, (std::vector<std::string> {"5~10", ""}));
    ASSERT_EQ(first.mapconfs.size(), 2u);
    EXPECT_EQ(first.mapconfs[0], (std::map<std::string, std::string> {{"a", "1"}, {"b", "2"}}));
    EXPECT_TRUE(first.mapconfs[1].empty());
    EXPECT_EQ(first.name, "n");
    EXPECT_EQ(first.id, 3);
    EXPECT_TRUE(group.entries[1]->indexs.empty());
    EXPECT_TRUE(group.entries[1]->mapconfs.empty());
}

TEST(UserPageTest, WrittenPageKeepsEveryFieldAndOmitsMapsOnlyWhenThereAreNone)
{
    UserPage page(203);
    page.setStock("SZ", "000002");
    // The separators of the packed lists must survive here, since a value has a txt attribute of
    // its own and is not split.
    page.setValue("中文键", "值,有|分隔~符");
    page.setMenuValue(12, 1);
    page.addGroup(-1, "隐藏");
    UserIndex full = entry(-1, {"MA", "BOLL"}, {"5~10~20", "20~2"});
    full.name = "均线";
    // One filled map is enough for the attribute to be written; the empty second one must come
    // back too, so that maps stay matched to indicators by position.
    full.mapconfs = {{{"cost", "6.5"}, {"1", "0"}}, {}};
    page.addIndex(5, full, -1, "主图");
    page.addIndex(5, entry(-1, {"VOL"}, {""}), -1, "");

    QDomDocument document;
    QDomElement root = document.createElement("root");
    document.appendChild(root);
    page.toXml(document, root);
    const QDomElement written = root.firstChildElement("page");
    EXPECT_EQ(written.attribute("stock"), "SZ,000002");
    // The hidden group has no entries, so both index elements belong to group 5 and item 1 is the
    // "VOL" entry.
    const QDomElement second = written.elementsByTagName("index").at(1).toElement();
    EXPECT_FALSE(second.hasAttribute("mapconfs"));
    EXPECT_TRUE(second.hasAttribute("indexs"));
    EXPECT_TRUE(second.hasAttribute("confs"));

    const UserPage read = pageFromText(document.toString(1));
    EXPECT_EQ(read.belongto(), 203);
    EXPECT_EQ(read.stock(), page.stock());
    EXPECT_EQ(read.values(), page.values());
    ASSERT_EQ(groupIds(read), (std::vector<int> {-1, 5}));
    EXPECT_EQ(read.group(-1).name, "隐藏");
    const UserGroup &group = read.group(5);
    EXPECT_EQ(group.name, "主图");
    ASSERT_EQ(group.entries.size(), 2u);
    EXPECT_EQ(group.entries[0]->indexs, full.indexs);
    EXPECT_EQ(group.entries[0]->confs, full.confs);
    EXPECT_EQ(group.entries[0]->mapconfs, full.mapconfs);
    EXPECT_EQ(group.entries[0]->name, "均线");
    EXPECT_EQ(group.entries[1]->indexs, (std::vector<std::string> {"VOL"}));
    // confs was written as an empty attribute, which reads as one empty item; had it been left
    // out, the list would come back empty.
    EXPECT_EQ(group.entries[1]->confs, (std::vector<std::string> {""}));
    EXPECT_TRUE(group.entries[1]->mapconfs.empty());
}

} // namespace
