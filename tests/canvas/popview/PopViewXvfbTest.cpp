// 确定 in a pop-up with a field whose input its validator refuses, typed and
// clicked through the X server under a window manager: the pop-up stays
// open with that field focused and its text selected, and reports nothing
// of it; with a value in range typed there, 确定 accepts. The parameter
// wizard of an indicator, as a chart runs it, for a value row and for the
// trade block's fee. A pop-up up before its owner window shows, or while it
// is hidden (in the tray), stays over it and keeps the keys once it shows.
// A box that comes up again where it was (a save retried on a full disk)
// takes each press on its 确定, however soon after the one before. A box
// dragged by its title bar ends under the pointer, however late the program
// handles the pointer's moves.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QLineEdit>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QWindow>

#include "CanvasFixtures.h"
#include "DesktopInput.h"
#include "canvas/EditEditCanvas.h"
#include "canvas/EditSpinCanvas.h"
#include "canvas/PanelCanvas.h"
#include "canvas/TitleCanvas.h"
#include "canvas/WidgetCanvas.h"
#include "canvas/index/Index.h"
#include "canvas/index/IndexCanvas.h"
#include "canvas/index/ParamWizard.h"
#include "canvas/manager/IndexDefManager.h"
#include "canvas/popview/MessageBoxView.h"
#include "canvas/popview/PopView.h"
#include "support/SignalWaiter.h"
#include "support/WindowManager.h"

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

// The main window shows once the first data has come, comes back from the
// tray, and is brought back by the task bar once minimised: a box it owns,
// asked for before (the store's notice at the start) or while it was away,
// must not end up under it.
TEST(PopViewOwnerXvfbTest, APopUpStaysOverItsOwnerWindowWhenThatShows)
{
    const QColor ownerColour(255, 0, 255);
    QWidget owner;
    owner.setGeometry(100, 100, 700, 500);
    owner.setAutoFillBackground(true);
    QPalette palette = owner.palette();
    palette.setColor(QPalette::Window, ownerColour);
    owner.setPalette(palette);
    QPointer<canvas::popview::MessageBoxView> box
        = new canvas::popview::MessageBoxView(&owner, QString::fromUtf8("本地行情数据文件无法打开"));
    box->setButtons(canvas::popview::MessageBoxView::ButtonOk);
    box->createUi();
    box->move(owner.geometry().center() - box->rect().center());
    box->showAndRaise();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(box.data(), kxtest::kEventTimeoutMs));

    // What the screen shows at points well inside the box: none of them the
    // owner's colour once the box is on top.
    const auto boxOnTop = [&] {
        const QRect area = box->frameGeometry().adjusted(12, 12, -12, -12);
        const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        for (const QPoint &point : {area.center(), area.topLeft(), area.topRight(), area.bottomLeft(),
                                    area.bottomRight()})
            if (QColor(screen.pixel(point)) == ownerColour)
                return false;
        return QApplication::activeWindow() == box.data();
    };
    const auto expectBoxOnTop = [&] {
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner, kxtest::kEventTimeoutMs));
        EXPECT_TRUE(waitUntil(boxOnTop)) << "the owner window covers the box";
    };
    {
        SCOPED_TRACE("the owner shown for the first time");
        owner.show();
        expectBoxOnTop();
    }
    {
        SCOPED_TRACE("the owner back from the tray");
        owner.hide();
        ASSERT_TRUE(waitUntil([&] { return !owner.isVisible(); }));
        owner.show();
        expectBoxOnTop();
    }
    {
        SCOPED_TRACE("the owner minimised, then brought back by the task bar");
        owner.showMinimized();
        ASSERT_TRUE(waitUntil([&] { return !owner.windowHandle()->isExposed(); }));
        ASSERT_TRUE(kxtest::WindowManager::activate(std::uint32_t(owner.winId())));
        expectBoxOnTop();
    }
    delete box.data();
}

// Qt takes a press near the last one within its double-click time for a
// double click, whatever window it lands in. A box that asks again comes up
// where it was, under a pointer that has not moved: a hand that clicks its
// 确定 soon after the one before must still get the retry it asked for.
// The double-click time made longer than any wait here, so that every press
// is one whatever the machine's speed.
TEST(PopViewAskedAgainXvfbTest, EachPressOnABoxAskingAgainAtTheSamePlaceIsTaken)
{
    struct LongDoubleClick
    {
        const int saved = QApplication::doubleClickInterval();
        LongDoubleClick() { QApplication::setDoubleClickInterval(10 * kxtest::kEventTimeoutMs); }
        ~LongDoubleClick() { QApplication::setDoubleClickInterval(saved); }
    } longDoubleClick;
    // The releases the program has seen: the click is handled by then.
    struct ReleaseWatch : QObject
    {
        int releases = 0;
        bool eventFilter(QObject *, QEvent *event) override
        {
            releases += event->type() == QEvent::MouseButtonRelease;
            return false;
        }
    } watch;
    qApp->installEventFilter(&watch);

    QWidget owner;
    owner.setGeometry(100, 100, 700, 500);
    owner.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner, kxtest::kEventTimeoutMs));
    kxtest::X11Input &input = DesktopEnvironment::input();
    constexpr int kAsked = 3;
    std::vector<QPoint> pressedAt;
    kxtest::ModalAnswerer answerer;
    std::vector<kxtest::ModalAnswerer::Step> steps;
    for (int i = 0; i < kAsked; ++i)
        steps.push_back([&](PopView &box) {
            const auto ok = kxtest::buttonWithText(box, QString::fromUtf8("确定"));
            ASSERT_TRUE(ok);
            const QPoint at = kxtest::globalCentre(*ok);
            pressedAt.push_back(at);
            const int releases = watch.releases;
            input.click(at);
            // Handled when its release is: the box is gone, or the press was
            // lost and it is answered with Esc.
            waitUntil([&] { return !box.isVisible() || watch.releases > releases; });
            if (box.isVisible()) {
                ADD_FAILURE() << "the press on 确定 was lost, the box asked " << pressedAt.size() << " times";
                kxtest::pressEscape(box);
            }
        });
    answerer.start(steps);
    // As the end asks: the box made anew while the retry is chosen.
    int accepted = 0;
    for (int i = 0; i < kAsked; ++i) {
        QPointer<canvas::popview::MessageBoxView> box
            = new canvas::popview::MessageBoxView(&owner, QString::fromUtf8("以下数据未能保存"));
        box->setButtons(canvas::popview::MessageBoxView::ButtonOk
                        | canvas::popview::MessageBoxView::ButtonCancel);
        box->createUi();
        const int answer = box->exec();
        delete box.data();
        if (answer != QDialog::Accepted)
            break;
        ++accepted;
    }
    qApp->removeEventFilter(&watch);
    EXPECT_EQ(accepted, kAsked);
    ASSERT_EQ(pressedAt.size(), std::size_t(kAsked));
    for (const QPoint &at : pressedAt)
        EXPECT_EQ(at, pressedAt.front()) << "the box did not come up again where it was";
}

// A box dragged by its title bar through the X server under a window manager
// slow to answer (held still here): each move the program asks of the box
// waits with the manager, so the server makes every pointer move against the
// box's place at the press. The box ends where the pointer's way takes it,
// with the pointer on the point of its bar that was pressed.
TEST(PopViewDragXvfbTest, ABoxDraggedWhileItsMovesWaitWithTheManagerEndsUnderThePointer)
{
    QWidget owner;
    owner.setGeometry(100, 100, 700, 500);
    owner.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner, kxtest::kEventTimeoutMs));
    QPointer<canvas::popview::MessageBoxView> box
        = new canvas::popview::MessageBoxView(&owner, QString::fromUtf8("以下数据未能保存"));
    box->setButtons(canvas::popview::MessageBoxView::ButtonOk);
    box->createUi();
    box->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(box.data(), kxtest::kEventTimeoutMs));
    std::shared_ptr<canvas::TitleCanvas> bar;
    for (const canvas::CanvasPtr &child : box->contentPanel()->children()) {
        if (!bar)
            bar = std::dynamic_pointer_cast<canvas::TitleCanvas>(child);
    }
    ASSERT_TRUE(bar && bar->isMovable());
    canvas::WidgetCanvas *host = box->widgetCanvas();
    // Left of the bar's middle: no window button there.
    const QPoint onBar(bar->geometry().left() + bar->geometry().width() / 4, bar->geometry().center().y());
    const QPoint pressAt = host->mapToGlobal(onBar);
    const QPoint start = box->pos();

    kxtest::X11Input &input = DesktopEnvironment::input();
    input.moveTo(pressAt);
    ASSERT_TRUE(waitUntil([&] { return input.pointer() == pressAt; }));
    input.press();
    ASSERT_TRUE(waitUntil([&] { return bar->isDragging(); })) << "the press on the bar was not taken";
    const QPoint way(80, 40);
    {
        kxtest::WindowManager::Held held(DesktopEnvironment::manager());
        for (int step = 1; step <= 4; ++step) {
            const QPoint before = box->pos();
            input.moveTo(pressAt + way * step / 4);
            ASSERT_TRUE(waitUntil([&] { return box->pos() != before; })) << "step " << step << " moved nothing";
        }
        EXPECT_EQ(box->pos(), start + way) << "the box is at " << box->pos().x() << "," << box->pos().y()
                                           << " for " << (start + way).x() << "," << (start + way).y();
    }
    input.release();
    ASSERT_TRUE(waitUntil([&] { return !bar->isDragging(); }));
    EXPECT_TRUE(waitUntil([&] { return host->mapFromGlobal(input.pointer()) == onBar; }))
        << "the pointer is off the pressed point of the bar";
    delete box.data();
}

} // namespace
