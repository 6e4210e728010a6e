// 确定 in a pop-up with a field whose input its validator refuses, typed and
// clicked through the X server under a window manager: the pop-up stays
// open with that field focused and its text selected, and reports nothing
// of it; with a value in range typed there, 确定 accepts. The parameter
// wizard of an indicator, as a chart runs it, for a value row and for the
// trade block's fee.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPointer>
#include <QTest>

#include "CanvasFixtures.h"
#include "DesktopInput.h"
#include "canvas/EditEditCanvas.h"
#include "canvas/EditSpinCanvas.h"
#include "canvas/PanelCanvas.h"
#include "canvas/index/Index.h"
#include "canvas/index/IndexCanvas.h"
#include "canvas/index/ParamWizard.h"
#include "canvas/manager/IndexDefManager.h"
#include "canvas/popview/PopView.h"
#include "support/SignalWaiter.h"

namespace {

using canvas::popview::PopView;
using kxtest::DesktopEnvironment;
using kxtest::waitUntil;

const testing::Environment *const kRuntime = testing::AddGlobalTestEnvironment(new kxtest::CanvasRuntime);

// An index of the definition, without the data entries that would ask for
// quotes.
std::shared_ptr<canvas::index::Index> indexOf(canvas::manager::IndexDesc desc)
{
    desc.drawerDesc.data.clear();
    auto index = std::make_shared<canvas::index::Index>();
    EXPECT_TRUE(index->init(desc, {}));
    return index;
}

// The line edits of the pop-up's rows of a kind, in row order.
template<typename Row> std::vector<QLineEdit *> editsOf(const PopView &view)
{
    std::vector<QLineEdit *> edits;
    std::vector<std::shared_ptr<canvas::PanelCanvas>> panels {view.contentPanel()};
    while (!panels.empty()) {
        const std::shared_ptr<canvas::PanelCanvas> panel = panels.front();
        panels.erase(panels.begin());
        for (const canvas::CanvasPtr &child : panel->children()) {
            if (auto row = std::dynamic_pointer_cast<Row>(child))
                edits.push_back(row->lineEdit());
            if (auto nested = std::dynamic_pointer_cast<canvas::PanelCanvas>(child))
                panels.push_back(nested);
        }
    }
    return edits;
}

struct Field
{
    const char *name;
    // The wizard's field that gets the refused value.
    QLineEdit *(*field)(const PopView &);
    const char *refused;
    const char *accepted;
};

void PrintTo(const Field &field, std::ostream *out)
{
    *out << field.name;
}

class RefusedFieldXvfbTest : public testing::TestWithParam<Field>
{
};

TEST_P(RefusedFieldXvfbTest, OkOverARefusedValueKeepsThePopUpOpenWithTheFieldShown)
{
    canvas::manager::IndexDesc desc = canvas::manager::IndexDefManager::getInstance().find("af_dsi_macd");
    ASSERT_EQ(desc.params.size(), 3u);
    desc.trade = 1; // with the trade block and its fee
    const auto index = indexOf(desc);
    kxtest::HostedPanel hosted(QSize(600, 420));
    hosted.host->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(hosted.host.get(), kxtest::kEventTimeoutMs));
    QPointer<PopView> wizard = canvas::index::createParamWizard(hosted.host.get(), {index}, desc.id);
    ASSERT_TRUE(wizard);
    std::vector<std::vector<double>> reported;
    QObject::connect(wizard, &PopView::sigParamChange,
                     [&](std::string, std::vector<double> values) { reported.push_back(values); });

    kxtest::X11Input &input = DesktopEnvironment::input();
    bool openAfterRefusal = false;
    bool focused = false;
    QString selected;
    kxtest::ModalAnswerer answerer;
    answerer.start({[&](PopView &dialog) {
        QLineEdit *field = GetParam().field(dialog);
        if (!field) {
            ADD_FAILURE() << "no such field";
            kxtest::pressEscape(dialog);
            return;
        }
        input.click(field->mapToGlobal(field->rect().center()));
        waitUntil([&] { return field->hasFocus(); });
        input.chord(0xffe3, 'a');
        input.type(GetParam().refused);
        // Away from the field, then 确定, as a hand does.
        kxtest::clickButton(dialog, QString::fromUtf8("确定"));
        // Either the pop-up closes, or it refuses: the field gets the focus
        // back with the refused text selected.
        waitUntil([&] {
            return !dialog.isVisible()
                || (field->hasFocus() && field->selectedText() == QString::fromUtf8(GetParam().refused));
        });
        openAfterRefusal = dialog.isVisible();
        focused = field->hasFocus();
        selected = field->selectedText();
        if (!openAfterRefusal)
            return;
        input.chord(0xffe3, 'a');
        input.type(GetParam().accepted);
        kxtest::clickButton(dialog, QString::fromUtf8("确定"));
        if (!waitUntil([&] { return !dialog.isVisible(); }))
            kxtest::pressEscape(dialog);
    }});
    const int result = canvas::index::IndexCanvas::runDialog(wizard);
    EXPECT_EQ(answerer.answered(), 1);
    EXPECT_TRUE(openAfterRefusal) << "确定 closed the pop-up over a refused value";
    EXPECT_TRUE(focused);
    EXPECT_EQ(selected, QString::fromUtf8(GetParam().refused));
    EXPECT_EQ(result, 1);
    for (const auto &values : reported)
        EXPECT_NE(values.front(), 1e20);
    delete wizard.data();
}

INSTANTIATE_TEST_SUITE_P(Fields, RefusedFieldXvfbTest,
                         testing::Values(Field {"ValueRow",
                                                [](const PopView &view) {
                                                    const auto edits
                                                        = editsOf<canvas::components::EditSpinCanvas>(view);
                                                    return edits.empty() ? nullptr : edits.front();
                                                },
                                                "1e20", "14"},
                                         Field {"TradeFee",
                                                [](const PopView &view) {
                                                    const auto edits
                                                        = editsOf<canvas::components::EditEditCanvas>(view);
                                                    return edits.empty() ? nullptr : edits.front();
                                                },
                                                "1e20", "0.2"}),
                         [](const testing::TestParamInfo<Field> &info) {
                             return std::string(info.param.name);
                         });

} // namespace
