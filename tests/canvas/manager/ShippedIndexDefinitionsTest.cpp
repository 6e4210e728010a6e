// The indicator definition file shipped in runtime/conf, checked against
// what the charts read from it: the data definitions its requests name,
// the lines its calculators give, the columns its painters, titles and
// formulas use.
#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QDomDocument>
#include <QDomElement>
#include <QDomNodeList>

#include "canvas/manager/ExpressionEvaluator.h"
#include "canvas/manager/FormulaTemplate.h"
#include "canvas/manager/IndexDefManager.h"
#include "canvas/manager/PageKinds.h"
#include "support/TempDir.h"
#include "KxTestPaths.h"

using namespace canvas::manager;

namespace {

const QString kDefinitions = QStringLiteral(KX_RUNTIME_DIR "/conf/index_desc_qt.xml");
const QString kDataDefinitions = QStringLiteral(KX_RUNTIME_DIR "/config/DataDef.xml");
const int kPages[] = {200, 201, 202, 100, 101, 102, 203};

// Meta id -> its field ids, from the data definitions.
std::map<int, std::set<int>> dataDefinitions()
{
    // Filled struct by struct; operator[] makes the entry on first sight, so a struct without
    // fields still counts as a known meta id, and two structs with the same id pool their fields.
    // A missing or non-numeric id reads as 0.
    std::map<int, std::set<int>> metas;
    QDomDocument document;
    // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
    // returns a value. If parsing fails the map stays empty, and the meta check in the request
    // test then stops at the first definition.
    EXPECT_TRUE(document.setContent(kxtest::readFile(kDataDefinitions)));
    const QDomNodeList structs = document.elementsByTagName(QStringLiteral("Struct"));
    for (int i = 0; i < structs.size(); ++i) {
        const QDomElement element = structs.at(i).toElement();
        std::set<int> &fields = metas[element.attribute(QStringLiteral("id")).toInt()];
        const QDomNodeList children = element.elementsByTagName(QStringLiteral("Field"));
        for (int j = 0; j < children.size(); ++j)
            fields.insert(children.at(j).toElement().attribute(QStringLiteral("id")).toInt());
    }
    return metas;
}

// One row of the table below, filled by position: lines, params, rowWidth. The entry {8, {4, 3,
// 4}} is calculator 8 with 4 lines, 3 parameters and a row of at least 4 columns.
struct Calculator
{
    int lines;
    int params;
    // Columns of the row the calculator reads itself; 0 when it reads the
    // column it is given.
    int rowWidth;
};

// The calculators the definitions may name.
const std::map<int, Calculator> kCalculators = {
    {1, {1, 1, 0}}, {2, {1, 1, 0}}, {3, {1, 2, 0}}, {4, {1, 1, 5}}, {5, {5, 3, 1}},
    {6, {3, 2, 1}}, {7, {1, 1, 0}}, {8, {4, 3, 4}}, {9, {1, 0, 0}}, {10, {1, 0, 0}},
};

// The lines an indicator's points carry, by the kind of index.
int lineCount(const IndexDesc &desc)
{
    // The type decides where the count comes from: fixed for 1 to 4, the calculators for 50, 101,
    // 103 and 105, and otherwise one line per entry of fields. The painter test uses the result as
    // the upper bound for every column it checks.
    const DrawerDesc &drawer = desc.drawerDesc;
    switch (desc.type) {
    case 1:
        return 4; // volume, direction, cumulative volume, price
    case 2:
        return 5; // histogram, DIF, DEA and the two averages
    case 3:
        return 3;
    case 4:
        return 1;
    case 50:
    case 101:
    case 103:
    case 105: {
        // Unknown calculators give no lines (and fail their own check).
        auto linesOf = [](int id) {
            const auto it = kCalculators.find(id);
            return it == kCalculators.end() ? 0 : it->second.lines;
        };
        // A chain {1, 1, 1} sums to 3, equal to its length, so it gives 3 lines. A chain {6, 6, 6}
        // sums to 9, not 3, so the answer is the 3 lines of calculator 6 alone. An empty chain
        // gives 0.
        int lines = 0;
        for (int id : drawer.calc)
            lines += linesOf(id);
        // One multi-line calculator gives all lines of a chain that is not
        // one line per calculator.
        if (drawer.calc.empty() || lines == static_cast<int>(drawer.calc.size()))
            return lines;
        // Only the first calculator counts here; calc is not empty, since that case has returned
        // above.
        return linesOf(drawer.calc.front());
    }
    default:
        return static_cast<int>(drawer.fields.size());
    }
}

std::vector<double> sampleValues(std::size_t count)
{
    // Three values are 10, 10.25 and 10.5. None is zero and no two are equal, so a formula
    // dividing by one value, or by the difference of two, does not fail merely because of the
    // samples.
    std::vector<double> values;
    for (std::size_t i = 0; i < count; ++i)
        values.push_back(10.0 + 0.25 * static_cast<double>(i));
    return values;
}

// The text of a template fed with parameters, as the label writes names.
bool formats(const std::string &text, const std::vector<double> &params, const std::vector<int> &positions)
{
    // Positions index params and may repeat or come in any order; the template receives the values
    // in the order of positions. With three parameters, 0 to 2 are accepted and 3 makes the whole
    // check false before the template is tried.
    std::vector<double> values;
    for (int position : positions) {
        if (position < 0 || static_cast<std::size_t>(position) >= params.size())
            return false;
        values.push_back(params[static_cast<std::size_t>(position)]);
    }
    // The filled text is thrown away; only whether the template accepts these values matters.
    std::string filled;
    return fillTemplate(text, values, filled);
}

// The tests share one manager, built before the first of them and deleted after the last. They
// only look definitions up, so their order does not matter; a test that changed the manager would
// affect those after it.
class ShippedIndexDefinitionsTest : public testing::Test
{
protected:
    static void SetUpTestSuite() { s_manager = new IndexDefManager(kDefinitions); }
    static void TearDownTestSuite() { delete s_manager; }

    static std::vector<const IndexDesc *> definitions()
    {
        // The walk starts from the empty id and then asks for the definition after the one just
        // seen. The call that sets atEnd ends the loop, so what it returns is not collected. The
        // vector holds addresses, not copies, and must not be used once the suite has deleted the
        // manager.
        std::vector<const IndexDesc *> descs;
        bool atEnd = false;
        for (const IndexDesc *desc = &s_manager->next(std::string(), atEnd); !atEnd;
             desc = &s_manager->next(desc->id, atEnd)) {
            // This entry carries the order list in its exprs instead of describing an indicator,
            // so the checks on requests, lines and colours do not apply to it.
            if (desc->id != "indexs_order")
                descs.push_back(desc);
        }
        return descs;
    }

    static IndexDefManager *s_manager;
};

IndexDefManager *ShippedIndexDefinitionsTest::s_manager = nullptr;

TEST_F(ShippedIndexDefinitionsTest, EveryPageOffersTheCommonIndicators)
{
    // Guards against an empty or truncated load, with which the loops over definitions would pass
    // without checking anything.
    ASSERT_GT(s_manager->size(), 50u);
    for (int page : kPages) {
        SCOPED_TRACE(page);
        // A set, so neither the order of the ids nor two ids with the same ename affect the
        // comparison.
        std::set<std::string> names;
        for (const std::string &id : s_manager->indexOrder(page))
            names.insert(s_manager->find(id).ename);
        EXPECT_EQ(names, (std::set<std::string> {"MACD", "KDJ", "RSI", "BOLL", "VOL"}));
    }
    // Every definition a list offers is in the order list.
    const std::vector<std::string> &order = s_manager->find("indexs_order").drawerDesc.exprs;
    for (const IndexDesc *desc : definitions()) {
        if (desc->visual == 0)
            continue;
        EXPECT_NE(std::find(order.begin(), order.end(), desc->id), order.end()) << desc->id;
        // One accepting page out of the seven is enough; a definition marked visual that no page
        // takes could never be picked from a list.
        bool offered = false;
        for (int page : kPages)
            offered = offered || isIndexForPage(page, *desc);
        EXPECT_TRUE(offered) << desc->id;
    }
}

TEST_F(ShippedIndexDefinitionsTest, ThePagesFindTheirCharts)
{
    const char *const keys[] = {
        "rt_main_si_quote",       "rt_main_si_vol",    "rt_main_si_jjzs",  "rt_main_mi_quote",
        "rt_main_mi_vol",         "rt_main_mi_jjzs",   "af_main_di_quote", "af_main_di_vol",
        "af_main_dsi_ma",         "af_main_dsi_ema",   "af_main_dsi_cyc",  "af_main_dsi_boll",
        "rt_main_ms_quote",       "rt_main_ms_vol",    "af_main_ds_quote", "af_main_ds_vol",
        "mk_main_si_quote",       "mk_main_si_vol",    "mk_main_si_ma",    "mk_main_si_ema",
        "mk_main_si_cyc",         "mk_main_si_boll",   "rt_main_msi_dlz",  "rt_main_ms_cbjx",
        "rt_main_ms_quote_index", "rt_magic_dlx_e",    "rt_magic_dlx_e_1", "rt_magic_mi_quote",
        "af_main_cost_dsi",       "af_main_float_dsi",
    };
    for (const char *key : keys) {
        // The lookup returns a reference, so a missing key cannot show up as null; validity has to
        // be asked of the result.
        const IndexDesc &desc = s_manager->find(key);
        EXPECT_TRUE(desc.isValid()) << key;
        // They are the pages' own, not entries of the index lists.
        for (int page : kPages)
            EXPECT_FALSE(isIndexForPage(page, desc)) << key << " " << page;
    }
}

// A right press on a K-line opens the chart's context menu (setting 1); the
// other main charts keep their parameter wizard or nothing.
TEST_F(ShippedIndexDefinitionsTest, OnlyTheKLinesOpenTheContextMenu)
{
    const std::set<std::string> kLines = {"af_main_ds_quote", "af_main_di_quote", "mk_main_si_quote"};
    // Compares two truth values, so it fails both for a K-line without setting 1 and for another
    // chart with it. The loop sees only ids that exist; that these three do is checked by
    // ThePagesFindTheirCharts.
    for (const IndexDesc *desc : definitions())
        EXPECT_EQ(desc->setting == 1, kLines.count(desc->id) == 1) << desc->id;
}

TEST_F(ShippedIndexDefinitionsTest, RequestsNameKnownDataAndLinesNameTheirSources)
{
    const std::map<int, std::set<int>> metas = dataDefinitions();
    for (const IndexDesc *desc : definitions()) {
        SCOPED_TRACE(desc->id);
        const DrawerDesc &drawer = desc->drawerDesc;
        ASSERT_FALSE(drawer.data.empty());
        for (const std::vector<int> &entry : drawer.data) {
            // meta id, at least one field, kind, stock slot
            ASSERT_GE(entry.size(), 4u);
            // Must be fatal, because metas.at below throws for an unknown id.
            ASSERT_EQ(metas.count(entry.front()), 1u) << entry.front();
            // Field ids lie between the meta id and the last two numbers. An entry of five numbers
            // has its fields at 1 and 2, the kind at 3 and the slot at 4.
            for (std::size_t i = 1; i + 2 < entry.size(); ++i)
                EXPECT_EQ(metas.at(entry.front()).count(entry[i]), 1u) << entry.front() << "/" << entry[i];
            const int kind = entry[entry.size() - 2];
            EXPECT_TRUE(kind >= 0 && kind <= 3) << kind;
        }
        ASSERT_FALSE(drawer.fields.empty());
        EXPECT_EQ(drawer.exprs.size(), drawer.fields.size());
        for (std::size_t line = 0; line < drawer.fields.size(); ++line) {
            ASSERT_FALSE(drawer.fields[line].empty()) << line;
            // A source is a pair: which request in data, then which field of that request, counted
            // from 0 without the meta id.
            for (const IntPair &source : drawer.fields[line]) {
                // Fatal, since the next line indexes data with this value.
                ASSERT_LT(source.first, static_cast<int>(drawer.data.size()));
                // Three numbers of a request are not fields: meta id, kind and slot. A request of
                // five therefore has two fields, and the second half of the pair may be 0 or 1.
                EXPECT_LT(source.second, static_cast<int>(drawer.data[source.first].size()) - 3);
            }
        }
        if (desc->type >= 100 && desc->type <= 106) {
            EXPECT_LE(desc->cycle_process.size(), drawer.fields.size());
            EXPECT_FALSE(desc->cycle_process.empty());
        }
    }
}

TEST_F(ShippedIndexDefinitionsTest, LineFormulasEvaluateOnSampleValues)
{
    // Counted so that the test cannot pass when every formula is empty.
    int formulas = 0;
    for (const IndexDesc *desc : definitions()) {
        SCOPED_TRACE(desc->id);
        const DrawerDesc &drawer = desc->drawerDesc;
        // Bounded by both sizes, so a definition whose exprs outnumber its fields fails in the
        // request test instead of reading past the end here.
        for (std::size_t line = 0; line < drawer.exprs.size() && line < drawer.fields.size(); ++line) {
            // An empty string stands for a line without a formula, so there is nothing to
            // evaluate.
            if (drawer.exprs[line].empty())
                continue;
            // Fed as the chart feeds them: one value per source.
            std::string formula;
            ASSERT_TRUE(fillTemplate(drawer.exprs[line], sampleValues(drawer.fields[line].size()), formula))
                << drawer.exprs[line];
            double result = 0.0;
            std::string error;
            EXPECT_TRUE(evaluateExpression(formula, result, error)) << formula << ": " << error;
            ++formulas;
        }
    }
    EXPECT_GT(formulas, 0);
}

TEST_F(ShippedIndexDefinitionsTest, CalculatorsHaveTheirParametersAndColumns)
{
    for (const IndexDesc *desc : definitions()) {
        SCOPED_TRACE(desc->id);
        const DrawerDesc &drawer = desc->drawerDesc;
        const int rowWidth = static_cast<int>(drawer.fields.size());
        for (std::size_t i = 0; i < drawer.calc.size(); ++i) {
            ASSERT_EQ(kCalculators.count(drawer.calc[i]), 1u) << drawer.calc[i];
            // Successive calculators shift by one parameter: in a chain of three that take one
            // each, the last needs 2 + 1 <= 3. Calculator 8 standing alone needs 0 + 3.
            const Calculator &calculator = kCalculators.at(drawer.calc[i]);
            // Calculator i reads its parameters from position i on.
            EXPECT_LE(i + static_cast<std::size_t>(calculator.params), desc->params.size()) << i;
            EXPECT_LE(calculator.rowWidth, rowWidth);
            EXPECT_LT(drawer.calcpos[i], rowWidth);
        }
        // The same four types for which lineCount asks the calculators; a new calculating type has
        // to be added in both places. The comparison works both ways, so other types must name no
        // calculator.
        const bool calculates
            = desc->type == 50 || desc->type == 101 || desc->type == 103 || desc->type == 105;
        EXPECT_EQ(calculates, !drawer.calc.empty());
        if (desc->type == 2) {
            EXPECT_EQ(desc->params.size(), 3u);
        }
        if (!desc->params.empty() && desc->visual != 0) {
            EXPECT_EQ(desc->pbnames.size(), desc->params.size());
        }
        EXPECT_TRUE(desc->vspan.empty() || desc->vspan.size() == 3u);
        // Names with directives take every parameter.
        std::vector<int> all;
        // A name without a directive leaves the list empty and is formatted with no values.
        if (desc->name.find('%') != std::string::npos)
            for (std::size_t p = 0; p < desc->params.size(); ++p)
                all.push_back(static_cast<int>(p));
        EXPECT_TRUE(formats(desc->name, desc->params, all)) << desc->name;
    }
}

TEST_F(ShippedIndexDefinitionsTest, PaintersAndTitlesStayInsideTheLines)
{
    for (const IndexDesc *desc : definitions()) {
        SCOPED_TRACE(desc->id);
        const DrawerDesc &drawer = desc->drawerDesc;
        const int lines = lineCount(*desc);
        // Fatal, because back() is called on this list below.
        ASSERT_FALSE(drawer.drawFields.empty());
        for (int line : drawer.drawFields)
            EXPECT_LT(line, lines);
        const std::size_t drawn = drawer.drawFields.size();
        // One colour per drawn line unless the painter says otherwise. The number is a minimum, so
        // spare colours are accepted.
        std::size_t colours = drawn;
        switch (drawer.graph) {
        case 2:
            colours = drawn + 2; // the two fill pictures
            break;
        case 3:
            colours = 1;
            // The direction is read from the column after the last drawn one. With volume drawn
            // from column 0 of a type 1 indicator, that is column 1 of 4.
            EXPECT_LT(drawer.drawFields.back() + 1, lines); // the direction column
            break;
        case 4:
            colours = drawn + 1; // the stick colours, then the lines
            break;
        case 5:
        case 8:
            colours = 2;
            break;
        case 6:
            colours = 3;
            EXPECT_GE(lines, 4); // open, high, low, close
            break;
        case 7:
            colours = 3;
            EXPECT_GE(lines, 3); // volume, open, close
            break;
        default:
            break;
        }
        EXPECT_GE(drawer.clrs.size(), colours) << "graph " << drawer.graph;
        EXPECT_GE(desc->clrs.size(), 3u);
        // Optional, but once given it needs one entry for each drawn line.
        if (!desc->vindexshow.empty()) {
            EXPECT_EQ(desc->vindexshow.size(), drawn);
        }

        // As many values as the indicator has lines, so titles are tried on a row of the width the
        // chart would give them.
        const std::vector<double> values = sampleValues(static_cast<std::size_t>(lines));
        for (const IndexTitle &title : desc->titles) {
            // Starts false, so a title passes only if evaluate reports success; the value it
            // returns is not looked at.
            bool ok = false;
            title.evaluate(values, values, &ok);
            EXPECT_TRUE(ok) << title.txt;
            EXPECT_TRUE(formats(title.txt, desc->params, title.txtfield)) << title.txt;
            EXPECT_EQ(title.clr.size(), 3u);
        }
    }
}

} // namespace
