// A tab renamed in place, with the pointer and keys through the X server
// under a window manager, to a name the owner refuses in a box: the box
// takes the focus from the editor while the editor's own key is still
// being handled; the editor outlives that handler (the instrumented build
// stops on a freed one), then goes.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPointer>
#include <QTest>

#include "CanvasFixtures.h"
#include "DesktopInput.h"
#include "canvas/manager/UserSectorSaver.h"
#include "canvas/index/ImageBar.h"
#include "canvas/popview/PopView.h"
#include "support/SignalWaiter.h"

namespace {

using kxtest::DesktopEnvironment;
using kxtest::waitUntil;

const testing::Environment *const kRuntime = testing::AddGlobalTestEnvironment(new kxtest::CanvasRuntime);

struct RefusalAnswer
{
    const char *name;
    kxtest::ModalAnswerer::Step step;
};

class TabEditorXvfbTest : public testing::TestWithParam<RefusalAnswer>
{
};

TEST_P(TabEditorXvfbTest, ANameRefusedInABoxLeavesTheEditorToItsKeyHandler)
{
    kxtest::HostedPanel hosted(QSize(600, 200));
    hosted.host->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(hosted.host.get(), kxtest::kEventTimeoutMs));
    auto bar = std::make_shared<canvas::index::ImageBar>();
    bar->addTextItem(QStringLiteral("自选1"), 1, true);
    bar->addTextItem(QStringLiteral("自选2"), 2, true);
    hosted.place(bar, QRect(0, 0, 600, 30));
    bar->layout();
    hosted.host->repaint();

    int refused = 0;
    std::string typed;
    bool editorOutlivedTheBox = false;
    // The browse page's way with a new tab name.
    QObject::connect(bar.get(), &canvas::index::BaseBar::sigEditName, [&](int, std::string name) {
        typed = name;
        const QPointer<QLineEdit> editing = bar->editor();
        if (!canvas::manager::UserSectorSaver::acceptName(hosted.host.get(), name))
            ++refused;
        // Its key is still being handled below this handler.
        editorOutlivedTheBox = !editing.isNull();
    });

    const QPoint tab = hosted.host->mapToGlobal(bar->items().front().getTextRect().center());
    kxtest::X11Input &input = DesktopEnvironment::input();
    input.moveTo(tab);
    QTest::qWait(30);
    // A hand's double click: two clicks a little apart.
    input.click(tab);
    QTest::qWait(60);
    input.click(tab);
    QPointer<QLineEdit> editor;
    ASSERT_TRUE(waitUntil([&] { return (editor = bar->editor()) && editor->hasFocus(); }))
        << "a double click did not open the editor";

    kxtest::ModalAnswerer answerer;
    answerer.start({GetParam().step});
    input.chord(0xffe3, 'a');
    input.type("a|b");
    input.key(0xff0d);
    ASSERT_TRUE(waitUntil([&] { return refused == 1 && answerer.pending() == 0; }))
        << "the refusal box did not come or was not answered";
    EXPECT_EQ("a|b", typed);
    EXPECT_TRUE(editorOutlivedTheBox) << "the editor was freed under its own key handler";
    // The box is gone and so, once its key is handled, the editor.
    EXPECT_TRUE(waitUntil([&] { return !QApplication::activeModalWidget() && editor.isNull(); }));
    EXPECT_FALSE(bar->editor());
}

INSTANTIATE_TEST_SUITE_P(
    Answers, TabEditorXvfbTest,
    testing::Values(RefusalAnswer {"OkButton",
                                   [](canvas::popview::PopView &box) {
                                       kxtest::clickButton(box, QStringLiteral("确定"));
                                   }},
                    RefusalAnswer {"Escape", &kxtest::pressEscape}),
    [](const testing::TestParamInfo<RefusalAnswer> &info) { return std::string(info.param.name); });

} // namespace
