/*
 * Opens the parameter pop-up for indexes built from shipped and hand-made definitions, then checks
 * which rows it holds, what they show and what they report when edited. The tests find the rows by
 * walking the children of the content panel, type into them as a user would, and compare the
 * reported values with the expected order. Trade rows read their start values from the global user
 * configuration, which is shared by the process, so the tests that depend on them clear those keys
 * first. Screenshot mode is on while a pop-up exists, so each test deletes its view itself.
 */
#include "canvas/index/ParamWizard.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

#include "CanvasFixtures.h"
#include "canvas/ScreenshotMode.h"
#include "canvas/EditComboxCanvas.h"
#include "canvas/EditDateCanvas.h"
#include "canvas/EditEditCanvas.h"
#include "canvas/EditSpinCanvas.h"
#include "canvas/button/CheckButton.h"
#include "canvas/manager/IndexDefManager.h"
#include "canvas/manager/UserConfManager.h"
#include "kxlib/TimeHelpers.h"
#include "support/SignalWaiter.h"
#include "ui/manager/Formatting.h"

namespace {

using namespace canvas;
using canvas::index::Index;
using canvas::index::IndexPtr;
using canvas::popview::PopView;

const testing::Environment *const kRuntime = testing::AddGlobalTestEnvironment(new kxtest::CanvasRuntime);

using Values = std::vector<std::vector<double>>;

// What a pop-up reports, in order.
struct Reports
{
    // The connections capture this object, so it must stay where it is and outlive the signals of
    // the view; the test deletes the view while its Reports still exists.
    explicit Reports(PopView *view)
    {
        QObject::connect(view, &PopView::sigParamChange, [this](std::string key, std::vector<double> v) {
            keys.push_back(key), values.push_back(v);
        });
        QObject::connect(view, &PopView::sigCheckChange,
                         [this](std::string, std::vector<double> v) { checks.push_back(v); });
    }
    std::vector<std::string> keys;
    Values values;
    Values checks;
};

// The rows of the pop-up: the children of its content panel of a kind.
template<typename Kind> std::vector<std::shared_ptr<Kind>> rowsOf(PopView *view)
{
    // Looks exactly two levels deep: panels inside the content panel, then their children. The
    // casts also accept derived classes, so asking for EditBaseCanvas counts the combo box, date
    // and text rows together.
    std::vector<std::shared_ptr<Kind>> rows;
    for (const CanvasPtr &child : view->contentPanel()->children()) {
        auto content = std::dynamic_pointer_cast<PanelCanvas>(child);
        if (!content)
            continue;
        for (const CanvasPtr &row : content->children()) {
            if (auto kind = std::dynamic_pointer_cast<Kind>(row))
                rows.push_back(kind);
        }
    }
    return rows;
}

std::vector<QString> texts(PopView *view)
{
    std::vector<QString> result;
    for (const auto &button : rowsOf<button::Button>(view))
        result.push_back(button->text());
    return result;
}

// Compares whole texts; a button that merely contains the words doesn't count.
bool hasText(PopView *view, const char *text)
{
    const auto all = texts(view);
    return std::find(all.begin(), all.end(), QString::fromUtf8(text)) != all.end();
}

// Empty counts as not set, which makes the pop-up fall back to its defaults. Without this the
// values of one case would reach the next.
void clearTradeValues()
{
    for (const char *key : {"open", "bgn", "end", "cost"})
        manager::UserConfManager::getInstance().setGlobalValue(key, "");
}

// An index of the definition, without the data entries that would ask for
// quotes.
IndexPtr indexOf(manager::IndexDesc desc)
{
    // The description is a copy, so emptying its data leaves the caller's definition as it was.
    desc.drawerDesc.data.clear();
    auto index = std::make_shared<Index>();
    // Records a failure but still hands the index back, so the caller goes on.
    EXPECT_TRUE(index->init(desc, {}));
    return index;
}

// Two parameters with names and units and two line switches. Trade is left to the caller, as its
// bits decide which further rows appear.
manager::IndexDesc fixture(int trade)
{
    manager::IndexDesc desc;
    desc.id = "fixture_trade";
    desc.params = {5, 10};
    desc.pbnames = {"短周期", "长周期"};
    desc.panames = {"日", "日"};
    desc.vspan = {1, 2}; // not three numbers: ignored
    desc.vindexshow = {1, 0};
    desc.trade = trade;
    return desc;
}

TEST(ParamWizardTest, ShippedMacdRowsReportTheirValuesInRowOrder)
{
    const manager::IndexDesc &macd = manager::IndexDefManager::getInstance().find("af_dsi_macd");
    // The typed and reset values below build on these numbers, so other shipped defaults stop the
    // test here.
    ASSERT_EQ(macd.params, (std::vector<double> {12, 26, 9}));
    manager::IndexDesc plain;
    plain.id = "af_dsi_macd"; // the id, but nothing to set
    // The index without parameters comes first, so the search must go past a matching id that has
    // nothing to set.
    const std::vector<IndexPtr> pane = {indexOf(plain), indexOf(macd)};
    // No pop-up if the only match has no parameters, nor, on the next line, if no index carries
    // the id.
    EXPECT_EQ(index::createParamWizard(nullptr, {pane[0]}, "af_dsi_macd"), nullptr);
    EXPECT_EQ(index::createParamWizard(nullptr, pane, "af_dsi_kdj"), nullptr);

    // Turns null should the view be deleted elsewhere, which a plain pointer would not show.
    QPointer<PopView> view = index::createParamWizard(nullptr, pane, "af_dsi_macd");
    ASSERT_TRUE(view);
    // Open, it keeps the cursor overlay off the buffered canvases.
    EXPECT_TRUE(screenshotMode());
    Reports reports(view);
    // Shown, as exec() shows it: the rows are laid out and report typing.
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.data(), kxtest::kEventTimeoutMs));
    const auto spins = rowsOf<components::EditSpinCanvas>(view);
    ASSERT_EQ(spins.size(), 3u);
    for (std::size_t i = 0; i < spins.size(); ++i) {
        EXPECT_EQ(spins[i]->lineEdit()->text(), utils::doubleToShortText(macd.params[i]));
        EXPECT_EQ(spins[i]->minimum(), 1);
        EXPECT_EQ(spins[i]->step(), 1);
        // The shipped definition sets the range from 1 to 250; the fixture, lacking a valid one,
        // gets 0 to 100 in the next test.
        EXPECT_EQ(spins[i]->maximum(), 250);
    }
    EXPECT_TRUE(hasText(view, "短周期"));
    EXPECT_TRUE(rowsOf<components::EditBaseCanvas>(view).empty()); // no trade block
    EXPECT_GE(view->width(), 208 + 50);

    // Reports the full row at once, 12, 30, 9, and not just the number that changed.
    spins[1]->lineEdit()->setText(QStringLiteral("30"));
    // Nothing while an edit holds no number or one out of range.
    spins[0]->lineEdit()->setText(QString());
    spins[0]->lineEdit()->setText(QStringLiteral("0"));
    spins[0]->lineEdit()->setText(QStringLiteral("251"));
    // The first valid text after three rejected ones, so exactly two reports are expected; the
    // second still carries the 30 typed before.
    spins[0]->lineEdit()->setText(QStringLiteral("14"));
    const Values typed = {{12, 30, 9}, {14, 30, 9}};
    EXPECT_EQ(reports.values, typed);
    EXPECT_EQ(reports.keys, (std::vector<std::string> {"af_dsi_macd", "af_dsi_macd"}));

    // Resetting may report more than once while the rows change one by one, so only the last
    // report is compared.
    reports.values.clear();
    view->slotClickedReset(0);
    EXPECT_EQ(spins[0]->lineEdit()->text(), QStringLiteral("12"));
    EXPECT_EQ(spins[1]->lineEdit()->text(), QStringLiteral("26"));
    ASSERT_FALSE(reports.values.empty());
    EXPECT_EQ(reports.values.back(), (std::vector<double> {12, 26, 9}));
    delete view.data();
    EXPECT_FALSE(screenshotMode());
}

// Bit 1 adds the switch for the main chart, bit 2 the profit line and the button to save defaults;
// either of them brings the trade block, and 3 brings everything.
TEST(ParamWizardTest, TradeRowsFollowTheTradeBits)
{
    clearTradeValues();
    const struct
    {
        int trade;
        bool block;
        bool over;
        bool profit;
    } cases[]
        = {{0, false, false, false}, {1, true, true, false}, {2, true, false, true}, {3, true, true, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.trade);
        auto index = indexOf(fixture(c.trade));
        QPointer<PopView> view = index::createParamWizard(nullptr, {index}, "fixture_trade");
        ASSERT_TRUE(view);
        // One combo box, two dates and one text field make the four.
        EXPECT_EQ(rowsOf<components::EditBaseCanvas>(view).size(), c.block ? 4u : 0u);
        EXPECT_EQ(hasText(view, "主图联动"), c.over);
        EXPECT_EQ(hasText(view, "收益线"), c.profit);
        EXPECT_EQ(hasText(view, "保存为默认参数"), c.profit);
        // Two line switches, two spins with the default range.
        int switches = 0;
        for (const auto &check : rowsOf<button::CheckButton>(view))
            switches += check->text().isEmpty() ? 1 : 0;
        EXPECT_EQ(switches, 2);
        const auto spins = rowsOf<components::EditSpinCanvas>(view);
        ASSERT_EQ(spins.size(), 2u);
        // The fixture's vspan has two numbers instead of three, so the spin falls back to 0 to
        // 100.
        EXPECT_EQ(spins[1]->maximum(), 100);
        EXPECT_EQ(spins[1]->minimum(), 0);
        delete view.data();
    }
}

TEST(ParamWizardTest, TradeValuesComeFromTheUserConfigurationOrTheirDefaults)
{
    // Stored texts on the left, what the rows must show on the right. The begin is stored in
    // seconds: 1330531200 is midnight of 1 March 2012 at UTC+8. Text that is no number falls back
    // to the default, as an empty one does.
    const struct
    {
        const char *open;
        const char *begin;
        const char *cost;
        int side;
        int beginDate;
        const char *costText;
    } cases[] = {
        {"", "", "", 0, 20050104, "6.82"},
        {"2", "", "0.5", 2, 20050104, "0.5"},
        {"7", "abc", "x", 0, 20050104, "6.82"}, // out of range shows 多空
        {"-1", "1330531200", "", 0, 20120301, "6.82"},
        // Beyond what an int holds (a hand-edited file): none, not a
        // conversion that is undefined.
        {"0", "1e20", "", 0, 20050104, "6.82"},
        {"0", "-3e9", "", 0, 20050104, "6.82"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.open);
        // Also empties the end date, which no case sets, so that the second date row shows today.
        clearTradeValues();
        auto &conf = manager::UserConfManager::getInstance();
        conf.setGlobalValue("open", c.open);
        conf.setGlobalValue("bgn", c.begin);
        conf.setGlobalValue("cost", c.cost);
        auto index = indexOf(fixture(3));
        QPointer<PopView> view = index::createParamWizard(nullptr, {index}, "fixture_trade");
        ASSERT_TRUE(view);
        const auto combos = rowsOf<components::EditComboxCanvas>(view);
        const auto dates = rowsOf<components::EditDateCanvas>(view);
        const auto edits = rowsOf<components::EditEditCanvas>(view);
        ASSERT_EQ(combos.size(), 1u);
        ASSERT_EQ(dates.size(), 2u);
        ASSERT_EQ(edits.size(), 1u);
        EXPECT_EQ(combos[0]->comboBox()->currentIndex(), c.side);
        EXPECT_EQ(combos[0]->comboBox()->currentText(),
                  QString::fromUtf8(c.side == 0       ? "多空"
                                        : c.side == 1 ? "多单"
                                                      : "空单"));
        // Compared in seconds, so the stored time must fall on midnight of the expected day.
        EXPECT_EQ(dates[0]->time(), utils::dateTimeToSeconds(0, c.beginDate));
        EXPECT_EQ(dates[1]->time(), utils::dateTimeToSeconds(0, utils::currentDateInt()));
        EXPECT_EQ(edits[0]->lineEdit()->text(), QString::fromUtf8(c.costText));
        // A change goes to the index at once, before 确定.
        combos[0]->comboBox()->setCurrentIndex(1);
        EXPECT_EQ(index->getProperty("open"), "1");
        delete view.data();
    }
    // Leaves the shared configuration empty for whatever runs next.
    clearTradeValues();
}

} // namespace
