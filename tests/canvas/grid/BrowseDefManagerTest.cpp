// The browse column definitions: the built-in columns, the file's elements
// over them, the keys and the select tree, and the definitions shipped with
// the client, whose data all come from the metas of the shipped DataDef.xml.
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QDomDocument>
#include <QFile>

#include "CanvasFixtures.h"
#include "canvas/grid/BrowseDefManager.h"
#include "canvas/grid/HeaderItem.h"
#include "canvas/manager/SelectItem.h"
#include "ui/manager/PathManager.h"
#include "KxTestPaths.h"

using canvas::grid::BrowseDefManager;
using canvas::manager::BrowseColumnDesc;

namespace {

// Registered during static initialisation, so the environment is in place before the tests run.
// GoogleTest owns the object and deletes it; the pointer exists just to make the call happen.
const testing::Environment *const kRuntime = testing::AddGlobalTestEnvironment(new kxtest::CanvasRuntime);

// A failed load is recorded but does not stop the test, since fatal assertions need a void
// function. Callers still get a document, possibly an empty one, so loops over its content need
// their own check that there was something to go through.
QDomDocument loadDocument(const QString &path)
{
    QDomDocument document;
    EXPECT_TRUE(ui::manager::PathManager::loadXml(path, document)) << path.toStdString();
    return document;
}

TEST(BrowseDefManagerTest, BuiltInColumnsWithoutFile)
{
    const BrowseDefManager manager(nullptr);
    const BrowseColumnDesc &price = manager.getColumn(1);
    EXPECT_EQ(price.name, "价格");
    EXPECT_EQ(price.width, 66);
    // Asking for column 1 also brings in 2 and 7, with column 1 itself last. In the table below
    // both of them name 1 as their requestcol.
    EXPECT_EQ(price.requestColumns(), (std::vector<int> {2, 7, 1}));
    // Each group begins with a meta id and a field id, so the price column takes field 1 of meta 1
    // and field 1 of meta 20001.
    EXPECT_EQ(price.dataindex, (std::vector<std::vector<int>> {{2, 1, 0, -1}, {20001, 1, 0, -1}}));
    struct Case
    {
        int id;
        const char *title;
        int width, align, type, requestcol;
    };
    for (const Case &c : std::vector<Case> {{0, "序号", 40, 0x81, -1, -1},
                                            {4, "代码", 82, 0x84, 12, -1},
                                            {3, "代码", 72, 0x82, -1, -1},
                                            {5, "名称", 82, 0x82, -1, -1},
                                            {2, "涨跌幅", 78, 0x82, 3, 1},
                                            {7, "涨跌幅", 78, 0x82, 2, 1},
                                            {6, "资金", 95, 0x82, 1, 6}}) {
        SCOPED_TRACE(c.id);
        const BrowseColumnDesc &desc = manager.getColumn(c.id);
        EXPECT_EQ(desc.id, c.id);
        EXPECT_EQ(desc.name, c.title);
        EXPECT_EQ(desc.width, c.width);
        EXPECT_EQ(desc.align, c.align);
        EXPECT_EQ(desc.type, c.type);
        EXPECT_EQ(desc.requestcol, c.requestcol);
    }
    // Unknown ids share one fallback object, hence the comparison of addresses. Callers recognise
    // it by its id of -1.
    const BrowseColumnDesc &unknown = manager.getColumn(999);
    EXPECT_EQ(unknown.id, -1);
    EXPECT_EQ(unknown.width, 80);
    EXPECT_EQ(&unknown, &manager.getColumn(12345));
}

TEST(BrowseDefManagerTest, FileElementsReplaceAndAdd)
{
    const QDomDocument document = loadDocument(QStringLiteral(KX_TEST_DATA_DIR "/browse_desc_cases.xml"));
    const BrowseDefManager manager(&document);
    // Column 1 replaced whole: nothing of the built-in column survives.
    const BrowseColumnDesc &price = manager.getColumn(1);
    EXPECT_EQ(price.name, "最新");
    EXPECT_EQ(price.width, 70);
    EXPECT_EQ(price.align, 0x82);
    EXPECT_EQ(price.type, -1);
    EXPECT_TRUE(price.linked.empty());
    EXPECT_TRUE(price.data.empty());
    // Without a formula there is still one entry, an empty string, rather than an empty list.
    EXPECT_EQ(price.exprs, (std::vector<std::string> {""}));
    // Every attribute, at any depth.
    const BrowseColumnDesc &own = manager.getColumn(30);
    EXPECT_EQ(own.width, 64);
    EXPECT_EQ(own.align, 132);
    EXPECT_EQ(own.type, 3);
    EXPECT_EQ(own.clr, 4);
    EXPECT_EQ(own.digital, 3);
    EXPECT_EQ(own.lreserved, 7);
    EXPECT_EQ(own.requestcol, 1);
    // Empty pieces are kept, so the later ones do not move up: "b" stays at position 2. Formulas
    // and their fields are matched by position, which relies on this.
    EXPECT_EQ(own.exprs, (std::vector<std::string> {"a", "", "b"}));
    ASSERT_EQ(own.fields.size(), 2u);
    EXPECT_EQ(own.fields[0].size(), 1u);
    EXPECT_EQ(own.fields[1].size(), 1u);
    EXPECT_EQ(own.data, (std::vector<std::vector<int>> {{10006, 1, 0, -1}}));
    EXPECT_EQ(own.dataindex, own.data);
    QString text;
    // The digits passed in decide, not the column's own digital of 3: 0.1234 becomes 12.34 percent
    // with two decimals.
    own.formatter(0.1234, text, 2);
    EXPECT_EQ(text, QStringLiteral("12.34%"));
    // A width that is no number keeps the default; a piece that is no number counts 0.
    const BrowseColumnDesc &wide = manager.getColumn(31);
    EXPECT_EQ(wide.width, 80);
    // A short group is kept as it is, {5}, and not filled up to four values, so code that reads a
    // group by position has to check its size.
    EXPECT_EQ(wide.data, (std::vector<std::vector<int>> {{10001, 0, 0, -1}, {5}}));
    EXPECT_EQ(manager.getColumn(32).dataindex, (std::vector<std::vector<int>> {{1, 2}, {3, 4}}));
    // The file's column 6 gives way to the built-in one.
    EXPECT_EQ(manager.getColumn(6).name, "资金");
    EXPECT_EQ(manager.getColumn(-1).name, "无编号");
}

TEST(BrowseDefManagerTest, KeysMovableColumnsAndSelectTree)
{
    EXPECT_EQ(BrowseDefManager::makeKey(12, QStringLiteral("col")), QStringLiteral("col_12"));
    struct Case
    {
        const char *text;
        bool ok;
        int id;
    };
    // parseKey() undoes makeKey() and wants exactly the prefix and one number: a third part,
    // another prefix or a missing number is refused. The id is compared just for accepted keys.
    for (const Case &c : std::vector<Case> {
             {"col_12", true, 12}, {"col_12_3", false, 0}, {"row_12", false, 0}, {"col", false, 0}}) {
        const auto parsed = BrowseDefManager::parseKey(QString::fromLatin1(c.text), QStringLiteral("col"));
        EXPECT_EQ(parsed.first, c.ok) << c.text;
        if (c.ok)
            EXPECT_EQ(parsed.second, c.id) << c.text;
    }
    for (int id : {0, 3, 4, 5})
        EXPECT_FALSE(BrowseDefManager::isMovableColumn(id));
    EXPECT_TRUE(BrowseDefManager::isMovableColumn(1));
    const BrowseDefManager manager(nullptr);
    // The children follow the order of the ids given, 5 before 1, without sorting. Their key is
    // the bare id, "1", not the "col_1" form of makeKey().
    const auto tree = manager.buildSelectTree({5, 1});
    ASSERT_EQ(tree->children.size(), 2u);
    EXPECT_EQ(tree->children[0]->text, QStringLiteral("名称"));
    EXPECT_EQ(tree->children[1]->key, "1");
    // Each column's item is 167 x 167; the root keeps no size.
    EXPECT_EQ(tree->children[0]->size, QSize(167, 167));
    EXPECT_EQ(tree->children[1]->size, QSize(167, 167));
    // QSize(-1, -1) is what a default-constructed QSize holds, meaning no size was set.
    EXPECT_EQ(tree->size, QSize(-1, -1));
}

TEST(BrowseDefManagerTest, HeaderLoadsItsColumn)
{
    canvas::gridItem::HeaderItem header;
    // No manager is passed in; the header looks up the definition itself. The expected values are
    // those of column 4 in the built-in table above.
    header.loadColumn(4);
    EXPECT_EQ(header.text(), QStringLiteral("代码"));
    EXPECT_EQ(header.width(), 82);
    EXPECT_EQ(header.textFlags(), 0x84);
    EXPECT_EQ(header.getId(), 4);
}

// Meta id -> field ids of the shipped data definitions.
std::map<int, std::set<int>> dataDefFields()
{
    std::map<int, std::set<int>> metas;
    const QDomDocument document = loadDocument(QStringLiteral(KX_RUNTIME_DIR "/config/DataDef.xml"));
    const QDomNodeList structs = document.elementsByTagName(QStringLiteral("Struct"));
    for (int i = 0; i < structs.count(); ++i) {
        const QDomElement element = structs.at(i).toElement();
        // elementsByTagName() searches all depths, so a Field nested deeper inside the Struct
        // counts as well.
        const QDomNodeList fields = element.elementsByTagName(QStringLiteral("Field"));
        // Indexing the map creates the entry, so a Struct without fields is still a known meta,
        // and two with the same id pool their fields. An id that is no number is filed under 0.
        auto &set = metas[element.attribute(QStringLiteral("id")).toInt()];
        for (int j = 0; j < fields.count(); ++j)
            set.insert(fields.at(j).toElement().attribute(QStringLiteral("id")).toInt());
    }
    return metas;
}

TEST(BrowseDefManagerTest, ShippedDefinitionsAskOnlyForDataDefMetas)
{
    const QDomDocument document = loadDocument(QStringLiteral(KX_RUNTIME_DIR "/conf/browse_desc_qt.xml"));
    // The entries as the file lists them, before the built-in columns come in, so a repeated id is
    // still visible here. The manager below gives the merged view that the id lists are checked
    // against.
    const std::vector<BrowseColumnDesc> columns = BrowseDefManager::readColumns(document);
    const std::map<int, std::set<int>> metas = dataDefFields();
    ASSERT_FALSE(metas.empty());
    const BrowseDefManager manager(&document);
    std::set<int> ids;
    for (const BrowseColumnDesc &desc : columns) {
        SCOPED_TRACE(desc.id);
        // The entries -1 and -2 are lists of column ids held in their first data group, not
        // columns, so they skip the checks below and are not counted in ids. A listed id that
        // nobody defines would come back as the fallback, whose id is -1.
        if (desc.id == -1) {
            // The default columns of the browse page, all known.
            ASSERT_FALSE(desc.data.empty());
            for (int id : desc.data.front())
                EXPECT_NE(manager.getColumn(id).id, -1) << "default column " << id;
            continue;
        }
        if (desc.id == -2) {
            // The columns the browse window offers to add, all known.
            ASSERT_FALSE(desc.data.empty());
            for (int id : desc.data.front())
                EXPECT_NE(manager.getColumn(id).id, -1) << "offered column " << id;
            continue;
        }
        EXPECT_TRUE(ids.insert(desc.id).second) << "duplicate id";
        EXPECT_FALSE(desc.name.empty());
        EXPECT_GT(desc.width, 0);
        EXPECT_FALSE(desc.data.empty());
        for (const std::vector<int> &source : desc.data) {
            // Fatal, because the group is indexed right after; the same goes for the check on meta
            // before it is dereferenced.
            ASSERT_EQ(source.size(), 4u);
            EXPECT_NE(source[0], 10002) << "factor records are no browse column";
            const auto meta = metas.find(source[0]);
            ASSERT_NE(meta, metas.end()) << "meta " << source[0];
            EXPECT_EQ(meta->second.count(source[1]), 1u) << "field " << source[1] << " of " << source[0];
        }
        // The cell is one the data fills (a coloured value or a number), and
        // every result's inputs are among the groups' values, one per group,
        // as many as its formula uses.
        EXPECT_TRUE(desc.type == 1 || desc.type == 3) << "type " << desc.type;
        // There may be more field lists than formulas but not fewer, since the loop reads
        // fields[e] for every formula.
        ASSERT_GE(desc.fields.size(), desc.exprs.size());
        for (std::size_t e = 0; e < desc.exprs.size(); ++e) {
            const std::vector<canvas::manager::IntPair> &inputs = desc.fields[e];
            EXPECT_FALSE(inputs.empty()) << "result " << e;
            // The second number of an input is the position of a data group. The cast turns a
            // negative one into a huge value, so it fails this check as well.
            for (const auto &input : inputs)
                EXPECT_LT(std::size_t(input.second), desc.data.size()) << "result " << e;
            // Finds the highest placeholder number in the formula. For "%1%/%2%" the scan reads 1,
            // then 2, and used ends at 2, so two inputs are needed. A formula without placeholders
            // needs none.
            std::size_t used = 0;
            const std::string &formula = desc.exprs[e];
            for (std::size_t at = formula.find('%'); at != std::string::npos;
                 at = formula.find('%', at + 1)) {
                const std::size_t close = formula.find('%', at + 1);
                if (close == std::string::npos)
                    break;
                used = std::max(used, std::size_t(std::stoul(formula.substr(at + 1, close - at - 1))));
                // Continue after the closing sign. Otherwise it would be taken as the next opening
                // one, and in "%1%/%2%" the "/" would go to stoul(), which throws on text that is
                // no number.
                at = close;
            }
            EXPECT_LE(used, inputs.size()) << formula;
        }
    }
    // A file that loaded empty would pass the loop with nothing checked; this lower bound catches
    // that.
    EXPECT_GE(ids.size(), 10u);
}

} // namespace
