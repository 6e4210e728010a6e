/*
 * Checks how a list of ParamItem becomes the rows of a pop-up and what the pop-up reports when a
 * value is edited. The helpers read the rows back from the view by their type, and Reports records
 * the two change signals, so the test can compare both what is shown and what is sent.
 */
#include "canvas/popview/ParamView.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPointer>
#include <QTest>

#include "CanvasFixtures.h"
#include "LoggedInUser.h"
#include "canvas/EditSpinCanvas.h"
#include "canvas/button/CheckButton.h"
#include "support/SignalWaiter.h"

namespace {

using namespace canvas;
using canvas::popview::ParamItem;
using canvas::popview::PopView;

const testing::Environment *const kRuntime = testing::AddGlobalTestEnvironment(new kxtest::CanvasRuntime);
const testing::Environment *const kUser = testing::AddGlobalTestEnvironment(new kxtest::LoggedInUser);

using Values = std::vector<std::vector<double>>;

// What a pop-up reports, in order.
struct Reports
{
    // The lambdas hold this and are not tied to the lifetime of Reports, so the object must stay
    // in place and must outlive the view's signals; the test deletes the view first.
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
    // Rows sit two levels down, inside the panels that are children of the content panel. Classes
    // derived from Kind are found as well.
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

bool hasText(PopView *view, const char *text)
{
    const auto all = texts(view);
    return std::find(all.begin(), all.end(), QString::fromUtf8(text)) != all.end();
}

// The last argument of an item picks its row: 0 gives a spin, 1 a check box and 2 a bare name
// without its unit. An empty list still yields a pop-up, just without content.
TEST(ParamViewTest, ItemsBecomeSpinsChecksOrLabels)
{
    QPointer<PopView> empty = popview::createParamView(nullptr, {}, "none");
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->contentPanel()->children().empty());
    delete empty.data();

    QPointer<PopView> named = popview::createParamView(nullptr, {ParamItem("名称", "单位", 3, 2)}, "named");
    ASSERT_TRUE(named);
    EXPECT_TRUE(hasText(named, "名称"));
    EXPECT_FALSE(hasText(named, "单位"));
    EXPECT_TRUE(rowsOf<components::EditSpinCanvas>(named).empty());
    EXPECT_TRUE(rowsOf<button::CheckButton>(named).empty());
    delete named.data();

    const std::vector<ParamItem> items = {ParamItem("成交量", "手", 500, 0), ParamItem("显示", "大单", 1, 1),
                                          ParamItem("金额", "万", 20, 0)};
    QPointer<PopView> view = popview::createParamView(nullptr, items, "ts");
    ASSERT_TRUE(view);
    Reports reports(view);
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.data(), kxtest::kEventTimeoutMs));
    const auto spins = rowsOf<components::EditSpinCanvas>(view);
    ASSERT_EQ(spins.size(), 2u);
    EXPECT_EQ(spins[0]->maximum(), 9999);
    ASSERT_EQ(rowsOf<button::CheckButton>(view).size(), 1u);
    EXPECT_TRUE(rowsOf<button::CheckButton>(view)[0]->isChecked());
    // Editing one spin reports the values of both in row order, so 500 comes along unchanged with
    // the new 30. The check box is reported separately, as 1.
    spins[1]->lineEdit()->setText(QStringLiteral("30"));
    const Values expected = {{500, 30}};
    EXPECT_EQ(reports.values, expected);
    EXPECT_EQ(reports.checks, (Values {{1}}));
    delete view.data();
}

} // namespace
