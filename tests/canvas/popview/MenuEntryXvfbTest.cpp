// A menu entry and a chooser leaf whose actions run a modal window, chosen
// with the pointer through the X server under a window manager and the
// window answered every way: the action comes once the menu is off the
// screen, nothing is freed under a handler still running (the instrumented
// build stops on that), and the menus go once their actions are done.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include <QPointer>
#include <QTest>

#include "CanvasFixtures.h"
#include "DesktopInput.h"
#include "canvas/PanelCanvas.h"
#include "canvas/SelectHelper.h"
#include "canvas/button/Button.h"
#include "canvas/manager/NameIdMap.h"
#include "canvas/manager/SelectItem.h"
#include "canvas/panel/ScrollPanel.h"
#include "canvas/popview/MenuItem.h"
#include "canvas/popview/MenuView.h"
#include "canvas/popview/MessageBoxView.h"
#include "canvas/popview/ReNameView.h"
#include "canvas/popview/SelectView.h"
#include "support/SignalWaiter.h"

namespace {

using canvas::popview::MenuView;
using canvas::popview::PopView;
using canvas::popview::SelectView;
using kxtest::DesktopEnvironment;
using kxtest::ModalAnswerer;
using kxtest::waitUntil;

const testing::Environment *const kRuntime = testing::AddGlobalTestEnvironment(new kxtest::CanvasRuntime);

const QString kEntry = QStringLiteral("添加到自定义板块");

std::shared_ptr<canvas::Canvas> entryOf(const MenuView &menu, const QString &text)
{
    for (const canvas::CanvasPtr &child : menu.itemPanel()->children()) {
        if (auto button = std::dynamic_pointer_cast<canvas::button::Button>(child)) {
            if (button->text() == text)
                return button;
        }
    }
    return nullptr;
}

// A shown and active window with a menu over it, opened at the pointer as a
// right click opens one.
struct MenuOverHost
{
    MenuOverHost()
        : hosted(QSize(600, 420))
    {
        hosted.host->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(hosted.host.get(), kxtest::kEventTimeoutMs));
        DesktopEnvironment::input().moveTo(hosted.host->mapToGlobal(QPoint(80, 60)));
        menu = new MenuView(hosted.host.get());
        // As the lists' menus are.
        menu->setAttribute(Qt::WA_DeleteOnClose);
    }

    void show()
    {
        menu->createItems(hosted.host.get());
        menu->showAndRaise();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(menu.data(), kxtest::kEventTimeoutMs));
    }

    // Hovers the canvas, then clicks it, as a hand does.
    static void click(const canvas::Canvas &canvas)
    {
        kxtest::X11Input &input = DesktopEnvironment::input();
        const QPoint at = kxtest::globalCentre(canvas);
        input.moveTo(at - QPoint(3, 0));
        QTest::qWait(30);
        input.click(at);
    }

    kxtest::HostedPanel hosted;
    QPointer<MenuView> menu;
    ModalAnswerer answerer;
};

struct NameAnswer
{
    const char *name;
    ModalAnswerer::Step step;
    int result;
    std::string text;
};

class MenuEntryXvfbTest : public testing::TestWithParam<NameAnswer>
{
};

TEST_P(MenuEntryXvfbTest, AnEntryRunningANameDialogActsOnceTheMenuHasGone)
{
    MenuOverHost shown;
    shown.menu->addItem(kEntry, 1, 2);
    shown.menu->addItem(QStringLiteral("从当前板块中删除"), 2, 2);
    bool menuOnScreen = true;
    int result = -1;
    std::string text;
    QObject::connect(shown.menu.data(), &MenuView::sigMenuSelect, [&](int id, bool) {
        ASSERT_EQ(1, id);
        menuOnScreen = shown.menu && shown.menu->isVisible();
        canvas::popview::ReNameView dialog(shown.hosted.host.get(), QStringLiteral("请输入名称"),
                                           QStringLiteral("board1"));
        dialog.createUi();
        result = dialog.exec();
        text = dialog.currentText();
    });
    shown.show();
    shown.answerer.start({GetParam().step});
    const auto entry = entryOf(*shown.menu, kEntry);
    ASSERT_TRUE(entry);
    MenuOverHost::click(*entry);

    ASSERT_TRUE(waitUntil([&] { return result != -1; })) << "the name dialog was not answered";
    EXPECT_FALSE(menuOnScreen) << "the menu was still shown when the entry's window came";
    EXPECT_EQ(GetParam().result, result);
    if (result == 1)
        EXPECT_EQ(GetParam().text, text);
    // Nothing of the menu runs any more: it goes.
    EXPECT_TRUE(waitUntil([&] { return shown.menu.isNull(); }));
}

INSTANTIATE_TEST_SUITE_P(
    Answers, MenuEntryXvfbTest,
    testing::Values(
        NameAnswer {"ReturnInTheField",
                    [](PopView &dialog) { kxtest::typeAndReturn(dialog, "tech2"); }, 1, "tech2"},
        NameAnswer {"OkButton", [](PopView &dialog) { kxtest::clickButton(dialog, QStringLiteral("确定")); }, 1,
                    "board1"},
        NameAnswer {"Escape", &kxtest::pressEscape, 0, ""}),
    [](const testing::TestParamInfo<NameAnswer> &info) { return std::string(info.param.name); });

struct BoxAnswer
{
    const char *name;
    ModalAnswerer::Step step;
    int result;
};

class ChooserLeafXvfbTest : public testing::TestWithParam<BoxAnswer>
{
};

// The menu's sector chooser: a leaf whose choice is refused in a box (as
// adding a stock to a full sector is).
TEST_P(ChooserLeafXvfbTest, ALeafRunningABoxActsOnceTheChooserAndItsMenuHaveGone)
{
    MenuOverHost shown;
    auto names = std::make_shared<canvas::manager::NameIdMap>();
    shown.menu->setNameMap(names);
    auto root = std::make_shared<canvas::SelectItem>(QString(), std::string());
    root->addChild(std::make_shared<canvas::SelectItem>(QStringLiteral("自选1"), "M00001"));
    root->addChild(std::make_shared<canvas::SelectItem>(QStringLiteral("自选2"), "M00002"));
    canvas::popview::MenuItem chooser;
    chooser.text = QStringLiteral("添加到自选");
    chooser.id = names->idOf("save2OptionalSector");
    chooser.state = 2;
    chooser.children = root;
    shown.menu->appendItem(chooser);
    auto helper = std::make_shared<canvas::SelectHelper>();
    shown.menu->setNotifyTarget(helper);
    bool onScreen = true;
    int result = -1;
    std::string chosen;
    QPointer<SelectView> view;
    QObject::connect(helper.get(), &canvas::SelectHelper::sigNotifySelect, [&](std::string key) {
        if (key == "save2OptionalSector")
            return; // the entry that opens the chooser
        chosen = key;
        onScreen = (shown.menu && shown.menu->isVisible()) || (view && view->isVisible());
        canvas::popview::MessageBoxView box(shown.hosted.host.get(), QStringLiteral("板块已满"));
        box.setButtons(canvas::popview::MessageBoxView::ButtonOk);
        box.createUi();
        result = box.exec();
    });
    shown.show();

    // The entry opens the chooser beside it.
    std::shared_ptr<canvas::Canvas> entry;
    for (const canvas::CanvasPtr &child : shown.menu->itemPanel()->children())
        entry = child;
    ASSERT_TRUE(entry);
    MenuOverHost::click(*entry);
    ASSERT_TRUE(waitUntil([&] { return (view = shown.menu ? shown.menu->selectView() : nullptr) != nullptr; }));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.data(), kxtest::kEventTimeoutMs));
    const auto &cells = view->scrollPanel()->content()->cells();
    ASSERT_EQ(2u, cells.size());
    const canvas::CanvasPtr second = cells.at(1).at(0).canvas;
    ASSERT_TRUE(second);

    shown.answerer.start({GetParam().step});
    MenuOverHost::click(*second);
    ASSERT_TRUE(waitUntil([&] { return result != -1; })) << "the box was not answered";
    EXPECT_EQ("M00002", chosen);
    EXPECT_FALSE(onScreen) << "the chooser or its menu was still shown when the box came";
    EXPECT_EQ(GetParam().result, result);
    EXPECT_TRUE(waitUntil([&] { return view.isNull() && shown.menu.isNull(); }));
}

INSTANTIATE_TEST_SUITE_P(
    Answers, ChooserLeafXvfbTest,
    testing::Values(BoxAnswer {"OkButton",
                               [](PopView &box) { kxtest::clickButton(box, QStringLiteral("确定")); }, 1},
                    BoxAnswer {"Escape", &kxtest::pressEscape, 0}),
    [](const testing::TestParamInfo<BoxAnswer> &info) { return std::string(info.param.name); });

} // namespace
