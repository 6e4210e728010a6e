#include "canvas/popview/PopView.h"

#include <memory>

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include "CanvasFixtures.h"
#include "canvas/BarCanvas.h"
#include "canvas/GlobalCanvasView.h"
#include "canvas/ScreenshotMode.h"
#include "canvas/WindowGate.h"
#include "canvas/button/Button.h"
#include "canvas/manager/DataManager.h"
#include "support/ModalGuard.h"
#include "support/SignalWaiter.h"
#include "support/TimerOrder.h"

namespace {

using canvas::popview::PopView;

const testing::Environment *const kRuntime = testing::AddGlobalTestEnvironment(new kxtest::CanvasRuntime);

void processDeferredDeletes()
{
    kxtest::processReleases();
}

// A pop-up with a movable title bar, as its users wire it.
PopView *popupWithBar(QWidget *parent = nullptr)
{
    auto *view = new PopView(parent);
    canvas::BarCanvasPtr bar = canvas::createBarCanvas();
    bar->setActions({canvas::TitleCanvas::Close});
    bar->setMovable(true);
    view->contentPanel()->addItem(canvas::LayoutItem(bar, 1, {0, 30, 0, 0, 0, 0}));
    QObject::connect(bar.get(), &canvas::TitleCanvas::sigWindowsChange, view, &PopView::slotWindowsChange);
    QObject::connect(bar.get(), &canvas::TitleCanvas::sigWindowsMove, view, &PopView::slotWindowsMove);
    return view;
}

void sendMouse(QWidget *widget, QEvent::Type type, const QPoint &pos, Qt::MouseButton button,
               Qt::MouseButtons buttons)
{
    QMouseEvent event(type, pos, widget->mapToGlobal(pos), button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}

TEST(PopViewTest, ContentHostFillsTheWindowLessTheMargins)
{
    QPointer<PopView> view = new PopView;
    // A pop-up's data requests have their data manager from the start.
    EXPECT_NE(canvas::manager::DataManager::existingInstance(), nullptr);
    view->resize(400, 300);
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view, kxtest::kEventTimeoutMs));
    EXPECT_EQ(view->widgetCanvas()->geometry(), QRect(3, 3, 395, 294));
    EXPECT_EQ(view->titleHeight(), 30);
    // The skin's transparent corners are cut away.
    EXPECT_FALSE(view->mask().contains(QPoint(0, 0)));
    EXPECT_TRUE(view->mask().contains(QPoint(200, 150)));
    view->setMargins(10, 20, 30, 40);
    view->resize(401, 300);
    EXPECT_EQ(view->widgetCanvas()->geometry(), QRect(10, 20, 401 - 40 + 1, 240));
    delete view;
}

// A closed pop-up holds none of its pixels (its skin, its content host's
// buffers); opened again it shows the same ones.
TEST(PopViewTest, AHiddenPopupHoldsNoPixelsAndShownAgainShowsTheSame)
{
    QPointer<PopView> view = popupWithBar();
    view->resize(400, 300);
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view, kxtest::kEventTimeoutMs));
    const QImage skin = view->getBackDC()->toImage();
    const QImage content = view->widgetCanvas()->backBuffer()->toImage();
    ASSERT_FALSE(skin.isNull());
    ASSERT_FALSE(content.isNull());

    view->hide();
    EXPECT_TRUE(view->getBackDC()->isNull());
    EXPECT_TRUE(view->widgetCanvas()->backBuffer()->isNull());
    EXPECT_TRUE(view->widgetCanvas()->getBackDC()->isNull());
    EXPECT_TRUE(view->widgetCanvas()->canvas()->buffer().isNull());

    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view, kxtest::kEventTimeoutMs));
    EXPECT_EQ(view->getBackDC()->toImage(), skin);
    const QImage again = view->widgetCanvas()->backBuffer()->toImage();
    for (const QPoint &at : {QPoint(5, 5), QPoint(200, 15), QPoint(200, 150), QPoint(390, 290)})
        EXPECT_EQ(again.pixel(at), content.pixel(at)) << at.x() << "," << at.y();
    EXPECT_EQ(again, content);
    delete view;
}

TEST(PopViewTest, BorderZonesAreTheMarginsPlusThree)
{
    PopView view;
    view.resize(100, 100);
    const std::pair<QPoint, int> cases[]
        = {{{2, 2}, 0}, {{6, 50}, 3}, {{7, 50}, 4}, {{50, 93}, 7}, {{97, 97}, 8}, {{100, 50}, -1}};
    for (const auto &c : cases)
        EXPECT_EQ(view.borderZone(c.first), c.second) << c.first.x() << "," << c.first.y();
}

TEST(PopViewTest, MovedByItsTitleBarAndResizedFromItsCornerNeverBelowItsMinimum)
{
    QPointer<PopView> view = popupWithBar();
    view->setGeometry(100, 100, 300, 200);
    view->setMinimumSize(200, 150);
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view, kxtest::kEventTimeoutMs));

    // The bar is in the host at (3, 3).
    QWidget *host = view->widgetCanvas();
    sendMouse(host, QEvent::MouseButtonPress, QPoint(50, 10), Qt::LeftButton, Qt::LeftButton);
    sendMouse(host, QEvent::MouseMove, QPoint(70, 25), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(view->pos(), QPoint(120, 115));
    sendMouse(host, QEvent::MouseButtonRelease, QPoint(70, 25), Qt::LeftButton, Qt::NoButton);

    // Only horizontally.
    view->setMoveAxes(1);
    view->slotWindowsMove(10, 5);
    EXPECT_EQ(view->pos(), QPoint(130, 115));
    view->setMoveAxes(3);

    // The bottom-right corner: larger, then too small (ignored).
    const QRect before = view->geometry();
    sendMouse(view, QEvent::MouseButtonPress, QPoint(298, 198), Qt::LeftButton, Qt::LeftButton);
    QMouseEvent grow(QEvent::MouseMove, QPoint(338, 228), before.topLeft() + QPoint(340, 230), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view, &grow);
    EXPECT_EQ(view->geometry(), QRect(before.topLeft(), QPoint(before.left() + 340, before.top() + 230)));
    EXPECT_EQ(view->cursor().shape(), Qt::SizeFDiagCursor);
    const QRect grown = view->geometry();
    QMouseEvent shrink(QEvent::MouseMove, QPoint(50, 50), before.topLeft() + QPoint(150, 100), Qt::NoButton,
                       Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view, &shrink);
    EXPECT_EQ(view->geometry(), grown);
    EXPECT_GE(view->width(), 200);
    EXPECT_GE(view->height(), 150);
    delete view;
}

// Run with exec, a pop-up is its caller's: its own close ends the run,
// undims the parent and leaves it alive, to be read, run again or deleted.
TEST(PopViewTest, ExecGivesOneForOkAndZeroForCloseAndThePopupStaysTheCallers)
{
    const kxtest::ModalGuard::Expected modals(PopView::staticMetaObject, 4);
    for (const bool ok : {true, false}) {
        SCOPED_TRACE(ok ? "OK" : "close");
        QPointer<PopView> view = new PopView;
        auto *edit = new QLineEdit(QStringLiteral("12"), view);
        view->addParamEdit(edit);
        view->setParamName("MACD");
        std::vector<std::string> order;
        QObject::connect(view, &PopView::sigParamChange,
                         [&order](const std::string &name, const std::vector<double> &values) {
                             order.push_back("params " + name + " "
                                             + std::to_string(static_cast<int>(values[0])));
                         });
        QObject::connect(view, &QDialog::accepted, [&order] { order.push_back("accepted"); });
        QObject::connect(view, &QDialog::rejected, [&order] { order.push_back("rejected"); });
        QSignalSpy undimmed(view.data(), &PopView::sigFocusChild);
        view->resize(300, 200);
        QTimer::singleShot(0, view, [view, ok] {
            if (ok)
                view->slotClickedOk(0);
            else
                view->slotWindowsChange(canvas::TitleCanvas::Close, nullptr);
        });
        EXPECT_EQ(view->exec(), ok ? 1 : 0);
        processDeferredDeletes();
        ASSERT_FALSE(view.isNull());
        EXPECT_FALSE(view->isVisible());
        EXPECT_EQ(view->paramValues(), std::vector<double> {12});
        EXPECT_EQ(order,
                  ok ? (std::vector<std::string> {"params MACD 12", "accepted"})
                     : (std::vector<std::string> {"rejected"}));
        ASSERT_EQ(undimmed.count(), 1);
        EXPECT_EQ(undimmed.at(0).at(0).toInt(), 0);
        // Run again, Esc ends the run the same way.
        QTimer::singleShot(0, view, [view] { QTest::keyClick(view, Qt::Key_Escape); });
        EXPECT_EQ(view->exec(), 0);
        processDeferredDeletes();
        ASSERT_FALSE(view.isNull());
        delete view;
    }
    // Merely shown, it goes by itself once closed.
    QPointer<PopView> shown = new PopView;
    shown->show();
    shown->slotWindowsChange(canvas::TitleCanvas::Close, nullptr);
    processDeferredDeletes();
    EXPECT_TRUE(shown.isNull());
}

// While the program's end asks (the window gate shut), a run of a pop-up
// that is not the end's own returns at once, not accepted, and ends as a
// cancel ends it: its parent lit again, its finish told. No loop runs: one
// on a pop-up the gate keeps hidden would run where nobody can see or close
// it, above the end's box, which could then never return. One shown already
// stays shown. The end's own runs as usual.
TEST(PopViewTest, ARunTheWindowGateHoldsBackEndsAtOnceAsACancel)
{
    const struct
    {
        const char *name;
        bool shown;
        bool admitted;
    } cases[] = {
        {"hidden", false, false},
        {"shown already", true, false},
        {"the end's own", false, true},
        {"the end's own, shown already", true, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QPointer<PopView> view = new PopView;
        view->setGeometry(120, 110, 200, 150);
        if (c.shown)
            view->show();
        canvas::WindowGate::shut();
        if (c.admitted)
            canvas::WindowGate::admit(view);
        QSignalSpy finished(view.data(), &QDialog::finished);
        QSignalSpy lit(view.data(), &PopView::sigFocusChild);
        // Delivered by the first loop that runs: the run's, if it has one.
        bool running = false;
        bool ranALoop = false;
        QTimer::singleShot(0, view, [&] {
            if (!running)
                return;
            ranALoop = true;
            view->done(QDialog::Accepted);
        });
        std::unique_ptr<kxtest::ModalGuard::Expected> run;
        if (c.admitted)
            run = std::make_unique<kxtest::ModalGuard::Expected>(PopView::staticMetaObject, 1);
        running = true;
        const int result = view->exec();
        running = false;
        const bool loopInside = ranALoop;
        kxtest::runTimersDueWithin(0);
        canvas::WindowGate::open();
        ASSERT_FALSE(view.isNull());
        if (c.admitted) {
            EXPECT_TRUE(loopInside);
            EXPECT_EQ(result, QDialog::Accepted);
            EXPECT_EQ(run->taken(), 1);
        } else {
            EXPECT_FALSE(loopInside) << "a loop ran for a run the gate held back";
            EXPECT_EQ(result, QDialog::Rejected);
            EXPECT_EQ(view->isVisible(), c.shown);
            ASSERT_EQ(finished.count(), 1);
            EXPECT_EQ(finished.at(0).at(0).toInt(), int(QDialog::Rejected));
            ASSERT_FALSE(lit.isEmpty());
            EXPECT_EQ(lit.last().at(0).toInt(), 0);
        }
        delete view.data();
    }
}

// Counts the presses that reach it.
class PressCounter : public QWidget
{
public:
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent *) override { ++presses; }
};

// A pop-up shown first (a keyed web pop-up a notice opened) and then run
// modally: the run is modal as any other, the windows under it take no
// input, and it stays where it was, also where the window system put it
// (a person moved it there by the window manager's frame): Qt would centre
// a dialog it shows again on its owner, as it did at its first show.
TEST(PopViewTest, ExecOnAShownPopupMakesItModal)
{
    PressCounter owner;
    owner.setGeometry(50, 50, 400, 300);
    owner.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner, kxtest::kEventTimeoutMs));
    QPointer<PopView> view = new PopView(&owner);
    view->setWindowFlags(Qt::Dialog);
    view->resize(200, 150);
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view, kxtest::kEventTimeoutMs));
    const QPoint centred = view->pos();
    view->windowHandle()->setPosition(view->windowHandle()->position() + QPoint(70, 45));
    ASSERT_TRUE(kxtest::waitUntil([&] { return view->pos() == centred + QPoint(70, 45); }));
    ASSERT_FALSE(view->testAttribute(Qt::WA_Moved))
        << "the move pinned the pop-up: the check below cannot fail";
    const QRect where = view->geometry();

    QWidget *modalInside = nullptr;
    int pressesInside = -1;
    QTimer::singleShot(0, view, [&] {
        modalInside = QApplication::activeModalWidget();
        // Through the window system's side of Qt, which modality blocks.
        QTest::mouseClick(owner.windowHandle(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
        pressesInside = owner.presses;
        view->done(1);
    });
    const kxtest::ModalGuard::Expected run(PopView::staticMetaObject, 1);
    EXPECT_EQ(view->exec(), 1);
    EXPECT_EQ(modalInside, view.data()) << "the shown pop-up ran its loop without being modal";
    EXPECT_EQ(pressesInside, 0) << "the window under the modal run took a click";
    EXPECT_EQ(view->geometry(), where);
    delete view.data();
}

TEST(PopViewTest, PersistentPopupsSurviveClosingAndTitleLessOnesGoWhenLeft)
{
    QPointer<PopView> persistent = new PopView;
    persistent->setPersistent(true);
    QSignalSpy lit(persistent.data(), &PopView::sigFocusChild);
    persistent->show();
    persistent->slotWindowsChange(canvas::TitleCanvas::Close, nullptr);
    processDeferredDeletes();
    ASSERT_FALSE(persistent.isNull());
    EXPECT_FALSE(persistent->isVisible());
    ASSERT_EQ(lit.count(), 1);
    EXPECT_EQ(lit.at(0).at(0).toInt(), 0);
    // Leaving a persistent or titled pop-up keeps it too.
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(persistent, &leave);
    processDeferredDeletes();
    ASSERT_FALSE(persistent.isNull());
    // A forced close ends it anyway, and its children with it.
    QSignalSpy children(persistent.data(), &PopView::sigCloseChild);
    persistent->slotForceClose(0);
    EXPECT_EQ(children.count(), 1);
    processDeferredDeletes();
    EXPECT_TRUE(persistent.isNull());

    QPointer<PopView> menu = new PopView;
    menu->setHasTitleBar(false);
    QSignalSpy gone(menu.data(), &PopView::sigDestoryNotify);
    menu->show();
    QCoreApplication::sendEvent(menu, &leave);
    EXPECT_EQ(gone.count(), 1);
    processDeferredDeletes();
    EXPECT_TRUE(menu.isNull());
}

TEST(PopViewTest, AnOpenChildDimsItsParentUntilItIsGone)
{
    kxtest::HostedPanel parent;
    parent.panel->setBackgroundImage(117, QRect());
    parent.host->relayout();
    QPointer<PopView> child = new PopView(parent.host.get());
    QObject::connect(child, &PopView::sigFocusChild, parent.host.get(),
                     &canvas::WidgetCanvas::slotFocusChild);
    const QColor before = parent.host->grab().toImage().pixelColor(10, 10);
    child->dimParent();
    EXPECT_EQ(parent.host->focusChildState(), 1);
    const QColor dimmed = parent.host->grab().toImage().pixelColor(10, 10);
    const double keep = 1.0 - 183 / 255.0;
    EXPECT_TRUE(kxtest::nearColor(dimmed,
                                  QColor(static_cast<int>(before.red() * keep),
                                         static_cast<int>(before.green() * keep),
                                         static_cast<int>(before.blue() * keep)),
                                  2));
    delete child;
    EXPECT_EQ(parent.host->focusChildState(), 0);

    // A pop-up dims its own margin strip the same way (its host, connected
    // alike, the rest).
    PopView view;
    view.resize(100, 80);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view, kxtest::kEventTimeoutMs));
    const QPoint margin(50, 78);
    const QColor plain = view.grab().toImage().pixelColor(margin);
    ASSERT_GT(plain.red() + plain.green() + plain.blue(), 30);
    view.slotFocusChild(1);
    EXPECT_EQ(view.focusChildState(), 1);
    const QColor darker = view.grab().toImage().pixelColor(margin);
    EXPECT_LT(darker.red() + darker.green() + darker.blue(),
              (plain.red() + plain.green() + plain.blue()) / 2);
}

TEST(PopViewTest, ParameterEditsChecksAndReset)
{
    PopView view;
    auto *first = new QLineEdit(QStringLiteral("12"), &view);
    auto *second = new QLineEdit(QStringLiteral("abc"), &view);
    auto *third = new QLineEdit(QString(), &view);
    view.addParamEdit(first);
    view.addParamEdit(second);
    view.addParamEdit(third);
    EXPECT_EQ(view.paramValues(), (std::vector<double> {12, 0, 0}));

    auto check = canvas::button::createCheckButton(174, 163);
    view.addCheckButton(check);
    QObject::connect(check.get(), &canvas::button::Button::sigClicked, &view, &PopView::slotCheck);
    emit check->sigClicked(0);
    EXPECT_TRUE(check->isChecked());

    view.setParamName("MA");
    std::vector<double> flags;
    std::vector<double> params;
    QObject::connect(&view, &PopView::sigCheckChange,
                     [&flags](const std::string &, const std::vector<double> &values) { flags = values; });
    QObject::connect(&view, &PopView::sigParamChange,
                     [&params](const std::string &, const std::vector<double> &values) { params = values; });

    // Without indicator definitions Reset only sends the values as they are.
    view.slotClickedReset(0);
    EXPECT_EQ(params, (std::vector<double> {12, 0, 0}));
    EXPECT_EQ(flags, std::vector<double> {1.0});

    PopView::setDefaultParamsLookup([](const std::string &id) {
        return id == "MA" ? std::vector<double> {5, 10.5, 1234567.0, 99} : std::vector<double>();
    });
    view.slotClickedReset(0);
    PopView::setDefaultParamsLookup(nullptr);
    EXPECT_EQ(first->text(), "5");
    EXPECT_EQ(second->text(), "10.5");
    EXPECT_EQ(third->text(), "1.23457e+06");
    EXPECT_EQ(params, (std::vector<double> {5, 10.5, 1234570}));
}

TEST(PopViewTest, LockSetsTheScreenshotModeAndDestructionLiftsDimAndLock)
{
    QPointer<PopView> view = new PopView;
    QObject::connect(view, &PopView::sigLock, view, &PopView::slotLock);
    QSignalSpy focus(view.data(), &PopView::sigFocusChild);
    view->lock();
    EXPECT_TRUE(canvas::screenshotMode());
    QSignalSpy lock(view.data(), &PopView::sigLock);
    bool unlocked = false;
    QObject::connect(view, &PopView::sigLock, [&unlocked](int state) { unlocked = state == 0; });
    delete view;
    EXPECT_TRUE(unlocked);
    EXPECT_EQ(focus.count(), 1);
    canvas::setScreenshotMode(false);
}

} // namespace
