// The chart window of each K-line page over the shipped indicator
// definitions, under a window manager with the pointer through the X
// server: a right press on the K-line opens the context menu, and each of
// its entries, chosen in a menu of its own, reaches the pane with its id
// (a named entry through the sector helper); a window an entry opens is
// closed with Esc. The chart menus and the menus' choosers, closed by the
// window manager, go at once.
#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include "CanvasFixtures.h"
#include "DesktopInput.h"
#include "FixedPage.h"
#include "canvas/PanelCanvas.h"
#include "canvas/SelectHelper.h"
#include "canvas/button/Button.h"
#include "canvas/components/BeamView.h"
#include "canvas/index/IndexCanvas.h"
#include "canvas/index/IndexMain.h"
#include "canvas/manager/NameIdMap.h"
#include "canvas/manager/PageTable.h"
#include "canvas/manager/SelectItem.h"
#include "canvas/panel/ScrollPanel.h"
#include "canvas/popview/MenuItem.h"
#include "canvas/popview/MenuView.h"
#include "canvas/popview/PopView.h"
#include "canvas/popview/SelectView.h"
#include "support/SignalWaiter.h"
#include "support/WindowManager.h"

namespace {

using canvas::index::IndexCanvasPtr;
using canvas::index::IndexMain;
using canvas::popview::MenuView;
using kxtest::DesktopEnvironment;
using kxtest::waitUntil;

const testing::Environment *const kRuntime = testing::AddGlobalTestEnvironment(new kxtest::CanvasRuntime);


canvas::index::IndexCanvas::Choices choicesOf(int page)
{
    canvas::index::IndexCanvas::Choices choices;
    for (const auto &entry : canvas::manager::pageDefinition(page))
        choices.emplace_back(QString::fromStdString(entry.first), entry.second);
    return choices;
}

// A K-line page's chart window, shown and active.
struct ShownChart
{
    explicit ShownChart(int page)
        : hosted(QSize(900, 560))
    {
        window = std::make_shared<IndexMain>();
        window->setPage(std::make_shared<kxtest::FixedPage>(page));
        window->setup(choicesOf(page), {});
        hosted.place(window, QRect(0, 0, 900, 560));
        window->setVisible(true);
        hosted.host->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(hosted.host.get(), kxtest::kEventTimeoutMs));
        hosted.host->repaint();
    }

    QPoint kLine() const
    {
        const QRect plot = window->getMainCanvas()->getPlotRect();
        return hosted.host->mapToGlobal(plot.center());
    }

    // Right press and release on the K-line; the menu it opened. A window
    // the last entry opened from the event loop may come up after that
    // entry was waited for and take the press, being modal: once it has
    // been answered, the press is made again, as a hand makes it.
    MenuView *openMenu()
    {
        kxtest::X11Input &input = DesktopEnvironment::input();
        MenuView *menu = nullptr;
        for (int press = 0; press < 3 && !menu; ++press) {
            input.moveTo(kLine());
            QTest::qWait(30);
            input.press(3);
            input.release(3);
            waitUntil([&] {
                return (menu = kxtest::shownWindow<MenuView>()) != nullptr || QApplication::activeModalWidget();
            });
            if (!menu)
                waitUntil([] { return !QApplication::activeModalWidget(); });
        }
        if (menu && !QTest::qWaitForWindowExposed(menu, kxtest::kEventTimeoutMs))
            return nullptr;
        return menu;
    }

    kxtest::HostedPanel hosted;
    std::shared_ptr<IndexMain> window;
};

struct Entry
{
    int id;
    QString text;
};

std::vector<Entry> entriesOf(const MenuView &menu)
{
    std::vector<Entry> entries;
    for (const canvas::CanvasPtr &child : menu.itemPanel()->children()) {
        auto button = std::dynamic_pointer_cast<canvas::button::Button>(child);
        if (button && !button->text().isEmpty())
            entries.push_back({button->id(), button->text()});
    }
    return entries;
}

std::shared_ptr<canvas::Canvas> entryWithId(const MenuView &menu, int id)
{
    for (const canvas::CanvasPtr &child : menu.itemPanel()->children()) {
        auto button = std::dynamic_pointer_cast<canvas::button::Button>(child);
        if (button && !button->text().isEmpty() && button->id() == id)
            return button;
    }
    return nullptr;
}

class ChartMenuXvfbTest : public testing::TestWithParam<int>
{
};

TEST_P(ChartMenuXvfbTest, ARightPressOnTheKLineOpensTheMenuAndEveryEntryReachesThePane)
{
    const int page = GetParam();
    ShownChart chart(page);
    QPointer<MenuView> first = chart.openMenu();
    ASSERT_TRUE(first) << "a right press on the K-line of page " << page << " opened no menu";
    EXPECT_GE(entriesOf(*first).size(), 8u);
    // Into the menu and away from it, which closes it.
    DesktopEnvironment::input().moveTo(first->geometry().center());
    QTest::qWait(30);
    DesktopEnvironment::input().moveTo(first->geometry().bottomRight() + QPoint(40, 40));
    ASSERT_TRUE(waitUntil([&] { return first.isNull() || !first->isVisible(); }));

    // Each entry in a menu of its own, those a choice adds (the settings of
    // a chosen indicator) included, until every entry shown was chosen.
    std::set<int> chosen;
    std::vector<QString> walked;
    kxtest::ModalAnswerer answerer;
    for (int round = 0; round < 40; ++round) {
        QPointer<MenuView> menu = chart.openMenu();
        ASSERT_TRUE(menu);
        std::shared_ptr<canvas::Canvas> button;
        Entry entry {};
        for (const Entry &shown : entriesOf(*menu)) {
            if (!chosen.count(shown.id)) {
                entry = shown;
                button = entryWithId(*menu, shown.id);
                break;
            }
        }
        if (!button) {
            menu->slotForceClose(0);
            break;
        }
        SCOPED_TRACE(entry.text.toStdString());
        chosen.insert(entry.id);
        walked.push_back(entry.text);
        QSignalSpy selected(menu.data(), &MenuView::sigMenuSelect);
        // Named entries go to the pane's sector helper instead.
        std::string named;
        QObject::connect(menu.data(), &MenuView::sigNotifySelect, [&named](std::string name) { named = name; });
        // A window the entry opens (F5设置, a parameter wizard, the name of a
        // new sector) is closed again.
        answerer.start({&kxtest::pressEscape, &kxtest::pressEscape});
        const QPoint at = kxtest::globalCentre(*button);
        DesktopEnvironment::input().moveTo(at - QPoint(3, 0));
        QTest::qWait(30);
        DesktopEnvironment::input().click(at);
        ASSERT_TRUE(waitUntil([&] { return selected.count() > 0 || !named.empty(); }))
            << "the entry reached nothing";
        if (!named.empty()) {
            EXPECT_TRUE(named == "save2sector" || named == "save2OptionalSector") << named;
        } else {
            EXPECT_EQ(entry.id, selected.front().at(0).toInt());
        }
        EXPECT_TRUE(waitUntil([&] { return menu.isNull() && !QApplication::activeModalWidget(); }))
            << "the menu or a window it opened stayed";
    }
    // A main indicator chosen brings its settings entry, which was chosen too.
    const bool settingsWalked = std::any_of(walked.begin(), walked.end(), [](const QString &text) {
        return text.startsWith(QStringLiteral("设置"));
    });
    EXPECT_TRUE(settingsWalked);
}

INSTANTIATE_TEST_SUITE_P(KLinePages, ChartMenuXvfbTest, testing::Values(101, 202, 102, 203));

// Hovers the canvas, then clicks it, as a hand does.
void clickAsAHand(const canvas::Canvas &canvas)
{
    kxtest::X11Input &input = DesktopEnvironment::input();
    const QPoint at = kxtest::globalCentre(canvas);
    input.moveTo(at - QPoint(3, 0));
    QTest::qWait(30);
    input.click(at);
}

// A menu over a window with a chooser entry, as the lists' menus have one:
// the user's sectors, the first with sectors of its own.
struct MenuWithChooser
{
    MenuWithChooser()
        : hosted(QSize(600, 420))
    {
        hosted.host->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(hosted.host.get(), kxtest::kEventTimeoutMs));
        DesktopEnvironment::input().moveTo(hosted.host->mapToGlobal(QPoint(80, 60)));
        menu = new MenuView(hosted.host.get());
        menu->setReleasedOnClose(true);
        auto names = std::make_shared<canvas::manager::NameIdMap>();
        menu->setNameMap(names);
        auto root = std::make_shared<canvas::SelectItem>(QString(), std::string());
        auto group = std::make_shared<canvas::SelectItem>(QStringLiteral("自选组"), "G00001");
        group->addChild(std::make_shared<canvas::SelectItem>(QStringLiteral("自选3"), "M00003"));
        root->addChild(group);
        root->addChild(std::make_shared<canvas::SelectItem>(QStringLiteral("自选1"), "M00001"));
        canvas::popview::MenuItem chooser;
        chooser.text = QStringLiteral("添加到自选");
        chooser.id = names->idOf("save2OptionalSector");
        chooser.state = 2;
        chooser.children = root;
        menu->appendItem(chooser);
        menu->setNotifyTarget(std::make_shared<canvas::SelectHelper>());
        menu->createItems(hosted.host.get());
        menu->showAndRaise();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(menu.data(), kxtest::kEventTimeoutMs));
    }
    ~MenuWithChooser() { delete menu.data(); }

    canvas::popview::SelectView *openChooser()
    {
        clickAsAHand(*menu->itemPanel()->children().back());
        waitUntil([this] { return menu->selectView() != nullptr; });
        canvas::popview::SelectView *chooser = menu->selectView();
        return chooser && QTest::qWaitForWindowExposed(chooser, kxtest::kEventTimeoutMs) ? chooser : nullptr;
    }

    kxtest::HostedPanel hosted;
    QPointer<MenuView> menu;
};

// The money-flow window's beam chart, shown and active.
struct ShownBeamChart
{
    ShownBeamChart()
        : hosted(QSize(600, 420))
    {
        view = canvas::components::createBeamView();
        view->setPage(std::make_shared<kxtest::FixedPage>(1000));
        hosted.place(view, QRect(0, 0, 600, 420));
        view->setVisible(true);
        hosted.host->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(hosted.host.get(), kxtest::kEventTimeoutMs));
    }

    // Right press and release on the chart; the menu it opened.
    MenuView *openMenu()
    {
        kxtest::X11Input &input = DesktopEnvironment::input();
        input.moveTo(hosted.host->mapToGlobal(view->geometry().center()));
        QTest::qWait(30);
        input.press(3);
        input.release(3);
        MenuView *menu = nullptr;
        waitUntil([&] { return (menu = kxtest::shownWindow<MenuView>()) != nullptr; });
        return menu && QTest::qWaitForWindowExposed(menu, kxtest::kEventTimeoutMs) ? menu : nullptr;
    }

    kxtest::HostedPanel hosted;
    std::shared_ptr<canvas::components::BeamView> view;
};

struct OpenedPopUp
{
    // What opened it, alive while it is looked at.
    std::shared_ptr<void> opener;
    QPointer<canvas::popview::PopView> popUp;
};

struct ManagerCloseCase
{
    const char *name;
    // Opens the pop-up the user's way.
    std::function<OpenedPopUp()> open;
};

// A menu or chooser opened with the pointer and closed by the window
// manager (as a task bar closes a window), the pointer still over it: it
// goes as its own close would take it, not when its opener opens the next.
TEST(ChartMenuXvfbTest, APopUpClosedByTheWindowManagerGoes)
{
    const ManagerCloseCase cases[] = {
        {"the K-line's menu",
         [] {
             auto chart = std::make_shared<ShownChart>(101);
             return OpenedPopUp {chart, chart->openMenu()};
         }},
        {"the beam chart's menu",
         [] {
             auto chart = std::make_shared<ShownBeamChart>();
             return OpenedPopUp {chart, chart->openMenu()};
         }},
        {"a menu's chooser",
         [] {
             auto menu = std::make_shared<MenuWithChooser>();
             return OpenedPopUp {menu, menu->openChooser()};
         }},
        {"a chooser's nested chooser",
         [] {
             auto menu = std::make_shared<MenuWithChooser>();
             canvas::popview::SelectView *chooser = menu->openChooser();
             if (!chooser)
                 return OpenedPopUp {menu, nullptr};
             clickAsAHand(*chooser->scrollPanel()->content()->cells().at(0).at(0).canvas);
             waitUntil([chooser] { return chooser->nestedView() != nullptr; });
             canvas::popview::SelectView *nested = chooser->nestedView();
             return OpenedPopUp {
                 menu,
                 nested && QTest::qWaitForWindowExposed(nested, kxtest::kEventTimeoutMs) ? nested : nullptr};
         }},
    };
    for (const ManagerCloseCase &c : cases) {
        SCOPED_TRACE(c.name);
        const OpenedPopUp opened = c.open();
        ASSERT_TRUE(opened.popUp) << "nothing opened";
        // Over it, so that it does not close itself as the pointer leaves.
        DesktopEnvironment::input().moveTo(opened.popUp->geometry().center());
        QTest::qWait(30);
        ASSERT_TRUE(opened.popUp->isVisible());
        const auto id = static_cast<std::uint32_t>(opened.popUp->winId());
        ASSERT_TRUE(kxtest::WindowManager::close(id)) << "the window manager did not take the pop-up";
        ASSERT_TRUE(waitUntil([&opened] { return opened.popUp.isNull() || !opened.popUp->isVisible(); }))
            << "the window manager's close never came";
        EXPECT_TRUE(waitUntil([&opened] { return opened.popUp.isNull(); })) << "closed, hidden, but kept";
    }
}

} // namespace
