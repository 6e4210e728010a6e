#include "canvas/ReleasedCanvases.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <QCalendarWidget>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QSpinBox>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include "CanvasFixtures.h"
#include "DesktopInput.h"
#include "canvas/GlobalCanvasView.h"
#include "canvas/PanelCanvas.h"
#include "canvas/WidgetCanvas.h"
#include "canvas/WindowGate.h"
#include "canvas/popview/PopView.h"
#include "support/ModalGuard.h"
#include "support/ModalRun.h"
#include "support/ReleaseFaults.h"
#include "support/SignalWaiter.h"
#include "ui/manager/IMsgReceive.h"
#include "ui/manager/KxMsgCenterMgr.h"
#include "ui/manager/MsgCenterBaseData.h"

namespace {

using canvas::HandlerScope;
using canvas::popview::PopView;

const testing::Environment *const kRuntime = testing::AddGlobalTestEnvironment(new kxtest::CanvasRuntime);

// Runs a modal window of the kind; inside it, calls what is given.
template<typename Modal = QDialog> void runModalDoing(const std::function<void()> &inside)
{
    Modal modal;
    kxtest::runModalDoing(modal, inside);
}

// Faults the mechanism reports, caught instead of failing the test.
using CaughtFaults = kxtest::CaughtReleaseFaults;

// What a handler saw: whether the window it runs in was still there once a
// modal window opened under it, in which that window was released, had
// closed.
struct Probe
{
    // How the window goes inside the modal window: released, or by a stray
    // deleteLater that the modal loop delivers.
    enum class Release { Mechanism, DeferredDelete };
    // The modal window: Qt's dialog, or a pop-up with no parent (as the
    // login settings and the sector saver's box are run).
    enum class Modal { Dialog, ParentlessPopup };

    QPointer<QObject> runsIn;
    Release release = Release::Mechanism;
    Modal modal = Modal::Dialog;
    int runs = 0;
    bool aliveAfterModal = false;

    // Runs once, after the window has been made and shown.
    void operator()()
    {
        if (!runsIn || runs++ > 0)
            return;
        QPointer<QObject> watched = runsIn;
        const std::function<void()> inside = [watched, how = release] {
            if (how == Release::Mechanism) {
                canvas::releaseLater(watched);
                return;
            }
            watched->deleteLater();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        };
        if (modal == Modal::Dialog)
            runModalDoing(inside);
        else
            runModalDoing<PopView>(inside);
        aliveAfterModal = !watched.isNull();
    }
};

// Runs what is given when the watched object gets an event of the type.
class EventHook : public QObject
{
public:
    EventHook(QObject *parent, QObject *watched, QEvent::Type type, std::function<void()> run)
        : QObject(parent)
        , m_watched(watched)
        , m_type(type)
        , m_run(std::move(run))
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_watched && event->type() == m_type)
            m_run();
        return false;
    }

private:
    QObject *m_watched;
    QEvent::Type m_type;
    std::function<void()> m_run;
};

// A window of the program's own (not one of Qt's, whose deferred deletes
// are Qt's housekeeping).
class OwnWindow : public QWidget
{
};

// A canvas whose press runs the probe.
class ProbeCanvas : public canvas::Canvas
{
public:
    explicit ProbeCanvas(Probe &probe)
        : m_probe(probe)
    {
    }

    bool leftPress(Qt::MouseButtons, const QPoint &) override
    {
        m_probe();
        return true;
    }

private:
    Probe &m_probe;
};

// A pop-up whose own handlers run the probe before doing what they do.
class ProbePopView : public PopView
{
public:
    ProbePopView(Probe &probe, QEvent::Type type)
        : m_probe(probe)
        , m_type(type)
    {
    }

protected:
    bool event(QEvent *event) override
    {
        if (event->type() == m_type)
            m_probe();
        return PopView::event(event);
    }

private:
    Probe &m_probe;
    QEvent::Type m_type;
};

// A window with what users type into and click on.
class ProbeWindow : public QWidget
{
public:
    ProbeWindow()
    {
        auto *layout = new QVBoxLayout(this);
        host = new canvas::WidgetCanvas;
        host->setMinimumSize(200, 100);
        layout->addWidget(host);
        edit = new QLineEdit;
        layout->addWidget(edit);
        combo = new QComboBox;
        combo->setEditable(true);
        layout->addWidget(combo);
        spin = new QSpinBox;
        layout->addWidget(spin);
        calendar = new QCalendarWidget;
        layout->addWidget(calendar);
        resize(300, 500);
    }

    canvas::WidgetCanvas *host;
    QLineEdit *edit;
    QComboBox *combo;
    QSpinBox *spin;
    QCalendarWidget *calendar;
};

// The message centre the quote status goes through.
ui::manager::KxMsgCenterMgr &center()
{
    static ui::manager::KxMsgCenterMgr instance;
    return instance;
}

// A receiver of the message centre that is a window, as the login dialog is.
class ReceivingWindow : public QWidget, public ui::pubdef::IMsgReceive
{
public:
    explicit ReceivingWindow(Probe &probe)
        : m_probe(probe)
    {
        center().registerReceiver(this, this, 1, -1, false);
    }
    ~ReceivingWindow() override { center().unregisterReceiver(this); }

    bool recvMsg(ui::pubdef::MsgCenterBaseData *) override
    {
        m_probe();
        return false;
    }

private:
    Probe &m_probe;
};

QWidget *shown(QWidget *window)
{
    window->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window, kxtest::kEventTimeoutMs));
    return window;
}

struct EntryCase
{
    const char *name;
    // The window, with the probe wired into one of its entries; the probe
    // runs in it unless this sets what else it runs in.
    std::function<QWidget *(Probe &)> make;
    // Enters it as the program is entered, and returns once the entry has.
    std::function<void(QWidget *, Probe &)> enter;
    // The faults the mechanism reports on the way.
    std::size_t faults = 0;
};

void waitForTheEntry(Probe &probe)
{
    EXPECT_TRUE(kxtest::waitUntil([&probe] { return probe.runs > 0; }));
}

std::vector<EntryCase> entryCases()
{
    std::vector<EntryCase> cases;
    const auto window = [](Probe &) -> QWidget * { return shown(new ProbeWindow); };
    const auto host = [](QWidget *made) { return static_cast<ProbeWindow *>(made)->host; };
    const auto hostSignal
        = [&](const char *name, auto signal, std::function<void(canvas::WidgetCanvas *)> enter) {
              return EntryCase {name,
                                [signal](Probe &probe) -> QWidget * {
                                    auto *made = new ProbeWindow;
                                    QObject::connect(made->host, signal, made->host,
                                                     [&probe](auto *, bool &) { probe(); });
                                    return shown(made);
                                },
                                [host, enter](QWidget *made, Probe &) { enter(host(made)); }};
          };
    const QPoint at(20, 20);
    cases.push_back(hostSignal("the host's press signal", &canvas::WidgetCanvas::sigMousePress,
                               [at](QWidget *target) { QTest::mousePress(target, Qt::LeftButton, {}, at); }));
    cases.push_back(hostSignal("the host's release signal", &canvas::WidgetCanvas::sigMouseRelease,
                               [at](QWidget *target) { QTest::mouseClick(target, Qt::LeftButton, {}, at); }));
    cases.push_back(hostSignal("the host's move signal", &canvas::WidgetCanvas::sigMouseMove,
                               [at](QWidget *target) { QTest::mouseMove(target, at); }));
    cases.push_back(hostSignal("the host's key signal", &canvas::WidgetCanvas::sigKeyPress,
                               [](QWidget *target) { QTest::keyClick(target, Qt::Key_A); }));
    cases.push_back(
        {"a press in the tree",
         [](Probe &probe) -> QWidget * {
             auto *made = new ProbeWindow;
             auto panel = std::make_shared<canvas::PanelCanvas>();
             panel->addItem(canvas::LayoutItem(std::make_shared<ProbeCanvas>(probe), 4, {}));
             made->host->canvas()->setContent(panel);
             made->host->canvas()->setVisible(true);
             return shown(made);
         },
         [host, at](QWidget *made, Probe &) { QTest::mousePress(host(made), Qt::LeftButton, {}, at); }});
    const auto popupHandler = [](const char *name, QEvent::Type type, std::function<void(QWidget *)> enter) {
        return EntryCase {name,
                          [type](Probe &probe) -> QWidget * {
                              auto *popup = new ProbePopView(probe, type);
                              popup->resize(200, 150);
                              return shown(popup);
                          },
                          [enter](QWidget *made, Probe &) { enter(made); }};
    };
    cases.push_back(popupHandler("the pop-up's Esc", QEvent::KeyPress,
                                 [](QWidget *popup) { QTest::keyClick(popup, Qt::Key_Escape); }));
    cases.push_back(
        popupHandler("a press on the pop-up's border", QEvent::MouseButtonPress,
                     [](QWidget *popup) { QTest::mousePress(popup, Qt::LeftButton, {}, QPoint(1, 1)); }));
    cases.push_back(popupHandler("a move over the pop-up's border", QEvent::MouseMove, [](QWidget *popup) {
        QMouseEvent move(QEvent::MouseMove, QPoint(1, 2), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(popup, &move);
    }));
    cases.push_back(popupHandler("the pointer leaving the pop-up", QEvent::Leave, [](QWidget *popup) {
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(popup, &leave);
    }));
    cases.push_back(
        popupHandler("the pop-up's close", QEvent::Close, [](QWidget *popup) { popup->close(); }));
    cases.push_back(
        popupHandler("the pop-up's resize", QEvent::Resize, [](QWidget *popup) { popup->resize(260, 180); }));
    const auto widgetSignal = [&](const char *name, std::function<void(ProbeWindow *, Probe &)> wire,
                                  std::function<void(ProbeWindow *)> enter) {
        return EntryCase {name,
                          [window, wire](Probe &probe) -> QWidget * {
                              QWidget *made = window(probe);
                              wire(static_cast<ProbeWindow *>(made), probe);
                              return made;
                          },
                          [enter](QWidget *made, Probe &) { enter(static_cast<ProbeWindow *>(made)); }};
    };
    cases.push_back(widgetSignal(
        "a line edit's return",
        [](ProbeWindow *made, Probe &probe) {
            QObject::connect(made->edit, &QLineEdit::returnPressed, made, [&probe] { probe(); });
        },
        [](ProbeWindow *made) { QTest::keyClick(made->edit, Qt::Key_Return); }));
    cases.push_back(widgetSignal(
        "a combo box's text",
        [](ProbeWindow *made, Probe &probe) {
            QObject::connect(made->combo, &QComboBox::editTextChanged, made, [&probe] { probe(); });
        },
        [](ProbeWindow *made) { QTest::keyClick(made->combo, Qt::Key_X); }));
    cases.push_back(widgetSignal(
        "a spin box's value",
        [](ProbeWindow *made, Probe &probe) {
            QObject::connect(made->spin, QOverload<int>::of(&QSpinBox::valueChanged), made,
                             [&probe] { probe(); });
        },
        [](ProbeWindow *made) { QTest::keyClick(made->spin, Qt::Key_Up); }));
    cases.push_back(widgetSignal(
        "a calendar's choice",
        [](ProbeWindow *made, Probe &probe) {
            QObject::connect(made->calendar, &QCalendarWidget::selectionChanged, made, [&probe] { probe(); });
        },
        [](ProbeWindow *made) {
            made->calendar->setFocus();
            QTest::keyClick(made->calendar->focusWidget(), Qt::Key_Right);
        }));
    cases.push_back({"a timer of the window",
                     [](Probe &probe) -> QWidget * {
                         auto *made = new QWidget;
                         auto *timer = new QTimer(made);
                         timer->setObjectName("timer");
                         timer->setSingleShot(true);
                         QObject::connect(timer, &QTimer::timeout, made, [&probe] { probe(); });
                         return made;
                     },
                     [](QWidget *made, Probe &probe) {
                         made->findChild<QTimer *>("timer")->start(0);
                         waitForTheEntry(probe);
                     }});
    // A parentless timer's entry, whose target cannot be told.
    const auto byOwnTimer = [](QWidget *made, Probe &probe) {
        QTimer timer;
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, made, [&probe] { probe(); });
        timer.start(0);
        waitForTheEntry(probe);
    };
    cases.push_back({"a timer of its own", [](Probe &) -> QWidget * { return new QWidget; }, byOwnTimer});
    cases.push_back({"a single shot with the window as context",
                     [](Probe &) -> QWidget * { return new QWidget; },
                     [](QWidget *made, Probe &probe) {
                         QTimer::singleShot(0, made, [&probe] { probe(); });
                         waitForTheEntry(probe);
                     }});
    cases.push_back({"the message centre's dispatch",
                     [](Probe &probe) -> QWidget * { return new ReceivingWindow(probe); },
                     [](QWidget *, Probe &probe) {
                         // As the quote data manager reports a status it got queued.
                         QObject service;
                         QMetaObject::invokeMethod(
                             &service,
                             [] {
                                 ui::pubdef::MsgCenterBaseData msg(1, 128, nullptr);
                                 center().sendMsg(&msg);
                             },
                             Qt::QueuedConnection);
                         waitForTheEntry(probe);
                     }});
    cases.push_back({"a call queued to the window", [](Probe &) -> QWidget * { return new QWidget; },
                     [](QWidget *made, Probe &probe) {
                         QMetaObject::invokeMethod(
                             made, [&probe] { probe(); }, Qt::QueuedConnection);
                         waitForTheEntry(probe);
                     }});
    // Code below the modal window running in something the entry's target
    // does not contain.
    cases.push_back({"a widget inside the target, on the host's press",
                     [](Probe &probe) -> QWidget * {
                         auto *made = new ProbeWindow;
                         // As the splitter bar runs on its host's press.
                         auto *bar = new QWidget(made->host);
                         bar->setGeometry(0, 0, 10, 10);
                         QObject::connect(made->host, &canvas::WidgetCanvas::sigMousePress, bar,
                                          [&probe](auto *, bool &) { probe(); });
                         probe.runsIn = bar;
                         return shown(made);
                     },
                     [host, at](QWidget *made, Probe &) {
                         QTest::mousePress(host(made), Qt::LeftButton, {}, at + QPoint(20, 20));
                     }});
    const auto otherWindow = [](Probe &probe) {
        auto *other = new QWidget;
        other->setObjectName("other");
        probe.runsIn = shown(other);
        return other;
    };
    cases.push_back({"a window reached by a signal from another window",
                     [otherWindow](Probe &probe) -> QWidget * {
                         auto *made = new ProbeWindow;
                         QObject::connect(made->edit, &QLineEdit::returnPressed, otherWindow(probe),
                                          [&probe] { probe(); });
                         return shown(made);
                     },
                     [](QWidget *made, Probe &) {
                         QTest::keyClick(static_cast<ProbeWindow *>(made)->edit, Qt::Key_Return);
                     }});
    cases.push_back({"a modal with no parent, run from a window a pop-up's key reached",
                     [otherWindow](Probe &probe) -> QWidget * {
                         // As the quick search runs the page's command.
                         auto *popup = new PopView;
                         popup->resize(200, 150);
                         auto *search = new QLineEdit(popup);
                         search->setObjectName("search");
                         QObject::connect(search, &QLineEdit::returnPressed, otherWindow(probe),
                                          [&probe] { probe(); });
                         probe.modal = Probe::Modal::ParentlessPopup;
                         return shown(popup);
                     },
                     [](QWidget *popup, Probe &) {
                         QTest::keyClick(popup->findChild<QLineEdit *>("search"), Qt::Key_Return);
                     }});
    cases.push_back({"real input through the native window",
                     [](Probe &probe) -> QWidget * {
                         auto *made = new QWidget;
                         made->resize(200, 150);
                         shown(made);
                         // What the application object does with a press
                         // before its widget has it (an application-wide
                         // filter, as the program's own watches presses).
                         QCoreApplication::instance()->installEventFilter(new EventHook(
                             made, made->windowHandle(), QEvent::MouseButtonPress, [&probe] { probe(); }));
                         return made;
                     },
                     [](QWidget *made, Probe &probe) {
                         kxtest::X11Input &input = kxtest::DesktopEnvironment::input();
                         input.moveTo(made->mapToGlobal(QPoint(50, 50)));
                         input.press();
                         waitForTheEntry(probe);
                         input.release();
                     }});
    cases.push_back({"a stray deferred delete under a timer's entry",
                     [](Probe &probe) -> QWidget * {
                         probe.release = Probe::Release::DeferredDelete;
                         return new OwnWindow;
                     },
                     byOwnTimer, 1});
    return cases;
}

TEST(ReleasedCanvasesTest, AReleaseUnderAModalWindowFreesNothingUntilItsEntryHasReturned)
{
    for (const EntryCase &entry : entryCases()) {
        SCOPED_TRACE(entry.name);
        CaughtFaults caught;
        Probe probe;
        const QPointer<QWidget> window = entry.make(probe);
        if (!probe.runsIn)
            probe.runsIn = window;
        const QPointer<QObject> runsIn = probe.runsIn;
        entry.enter(window, probe);
        EXPECT_EQ(probe.runs, 1);
        EXPECT_TRUE(probe.aliveAfterModal);
        kxtest::processReleases();
        EXPECT_TRUE(runsIn.isNull());
        EXPECT_EQ(caught.faults.size(), entry.faults);
        delete window.data();
    }
}

} // namespace

namespace {

// Calls what is given once the event loop has delivered what is queued
// now, again after each later turn until it returns true; the last of the
// turns is told so (it must end what waits).
void afterQueued(QObject *context, int turns, std::function<bool(bool last)> what)
{
    QMetaObject::invokeMethod(
        context,
        [context, turns, what = std::move(what)] {
            if (!what(turns <= 1))
                afterQueued(context, turns - 1, what);
        },
        Qt::QueuedConnection);
}

TEST(ReleasedCanvasesTest, InsideALongModalWindowWhatWasMadeInsideItGoesAndWhatIsOlderWaits)
{
    // A page whose entry opens a long modal window (as a page runs the
    // sector editor); inside it a menu is opened, takes a choice and
    // closes, taking a canvas of its tree with it. A window made before the
    // editor and the page the editor runs under are released inside it
    // too: code below the editor may run in them.
    // The editor's run, once.
    const kxtest::ModalGuard::Expected modals(QDialog::staticMetaObject, 1);
    auto *page = new QWidget;
    shown(page);
    auto *older = new QWidget;
    auto *editor = new QDialog(page);
    const QPointer<QWidget> watchedPage(page);
    const QPointer<QWidget> watchedOlder(older);
    QPointer<QWidget> watchedMenu;
    std::weak_ptr<canvas::Canvas> watchedCanvas;

    bool menuGoneWhileEditorOpen = false;
    bool canvasGoneWhileEditorOpen = false;
    bool olderAliveWhileEditorOpen = false;
    bool pageAliveWhileEditorOpen = false;
    bool pageAliveAfterEditor = false;
    bool editorReturned = false;
    // Once the passes the releases posted have run, what is still parked
    // (what may not go yet) is all there is to look at.
    const auto lookInsideTheEditor = [&] {
        menuGoneWhileEditorOpen = watchedMenu.isNull();
        canvasGoneWhileEditorOpen = watchedCanvas.expired();
        olderAliveWhileEditorOpen = !watchedOlder.isNull();
        pageAliveWhileEditorOpen = !watchedPage.isNull();
        editor->done(0);
    };
    QMetaObject::invokeMethod(
        page,
        [&] {
            QTimer::singleShot(0, editor, [&] {
                auto *menu = new canvas::WidgetCanvas(editor, Qt::Tool);
                auto panel = std::make_shared<canvas::PanelCanvas>();
                auto entryCanvas = std::make_shared<canvas::PanelCanvas>();
                panel->addItem(canvas::LayoutItem(entryCanvas, 4, {}));
                menu->canvas()->setContent(panel);
                // As the program's windows do, it asks the window gate.
                if (canvas::WindowGate::mayShow(menu))
                    menu->show();
                watchedMenu = menu;
                watchedCanvas = entryCanvas;
                // The menu's own entry: the choice closes it and its entry.
                QMetaObject::invokeMethod(
                    menu,
                    [&, menu, panel] {
                        panel->removeItem(watchedCanvas.lock(), true);
                        canvas::releaseLater(menu);
                        canvas::releaseLater(older);
                        canvas::releaseLater(page);
                        afterQueued(editor, 8, [&](bool last) {
                            if (canvas::pendingReleases() > 2 && !last)
                                return false;
                            lookInsideTheEditor();
                            return true;
                        });
                    },
                    Qt::QueuedConnection);
            });
            editor->exec();
            pageAliveAfterEditor = !watchedPage.isNull();
            editorReturned = true;
        },
        Qt::QueuedConnection);
    ASSERT_TRUE(kxtest::waitUntil([&] { return editorReturned; }));
    EXPECT_TRUE(menuGoneWhileEditorOpen);
    EXPECT_TRUE(canvasGoneWhileEditorOpen);
    EXPECT_TRUE(olderAliveWhileEditorOpen);
    EXPECT_TRUE(pageAliveWhileEditorOpen);
    EXPECT_TRUE(pageAliveAfterEditor);
    kxtest::processReleases();
    EXPECT_TRUE(watchedPage.isNull());
    EXPECT_TRUE(watchedOlder.isNull());
}

TEST(ReleasedCanvasesTest, OneParkedTwiceGoesOnceAndOneWhoseParentWentFirstIsForgotten)
{
    auto *window = new QWidget;
    auto *child = new QWidget(window);
    const QPointer<QWidget> watchedWindow(window);
    const QPointer<QWidget> watchedChild(child);
    {
        const HandlerScope entry(window);
        canvas::releaseLater(window);
        canvas::releaseLater(window);
        canvas::releaseLater(child);
        EXPECT_EQ(canvas::pendingReleases(), 2u);
    }
    kxtest::processReleases();
    EXPECT_TRUE(watchedWindow.isNull());
    EXPECT_TRUE(watchedChild.isNull());
    EXPECT_EQ(canvas::pendingReleases(), 0u);

    auto *other = new QWidget;
    auto *otherChild = new QWidget(other);
    canvas::releaseLater(otherChild);
    delete other;
    EXPECT_EQ(canvas::pendingReleases(), 0u);
    kxtest::processReleases();
}

TEST(ReleasedCanvasesTest, AnEntryWhoseTargetCannotBeToldHoldsEverythingUntilItReturns)
{
    auto *window = new QWidget;
    const QPointer<QWidget> watched(window);
    {
        const HandlerScope unknown;
        canvas::releaseLater(window);
        EXPECT_TRUE(HandlerScope::runsIn(window));
        kxtest::processReleases();
        EXPECT_FALSE(watched.isNull());
    }
    kxtest::processReleases();
    EXPECT_TRUE(watched.isNull());
    // One that runs elsewhere holds nothing of it.
    QWidget other;
    QWidget elsewhere;
    const HandlerScope entry(&elsewhere);
    EXPECT_FALSE(HandlerScope::runsIn(&other));
    EXPECT_TRUE(HandlerScope::runsIn(&elsewhere));
}

TEST(ReleasedCanvasesTest, ADeferredDeleteOfAWindowAHandlerRunsInWaitsAndIsReported)
{
    CaughtFaults caught;
    auto *window = new QWidget;
    const QPointer<QWidget> watched(window);
    bool aliveAfterModal = false;
    bool entered = false;
    QMetaObject::invokeMethod(
        window,
        [&] {
            // Qt's own deferred delete, delivered by the modal loop.
            runModalDoing([window] { window->deleteLater(); });
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            aliveAfterModal = !watched.isNull();
            entered = true;
        },
        Qt::QueuedConnection);
    EXPECT_TRUE(kxtest::waitUntil([&] { return entered; }));
    EXPECT_TRUE(aliveAfterModal);
    kxtest::processReleases();
    EXPECT_TRUE(watched.isNull());
    ASSERT_EQ(caught.faults.size(), 1u);
    EXPECT_NE(caught.faults.front().find("to be deleted while a handler ran in it"), std::string::npos);
}

// A canvas that tells which thread freed it.
class ThreadWatchedCanvas : public canvas::Canvas
{
public:
    explicit ThreadWatchedCanvas(QThread *&freedOn)
        : m_freedOn(freedOn)
    {
    }
    ~ThreadWatchedCanvas() override { m_freedOn = QThread::currentThread(); }

private:
    QThread *&m_freedOn;
};

TEST(ReleasedCanvasesTest, ACanvasReleasedOffTheGuiThreadIsReportedAndFreedOnIt)
{
    CaughtFaults caught;
    QThread *freedOn = nullptr;
    auto canvas = std::make_shared<ThreadWatchedCanvas>(freedOn);
    // Its last owner a worker, as a manager's thread would be.
    std::thread worker([owned = std::move(canvas)]() mutable {
        canvas::addReleasedCanvas(owned);
        owned.reset();
    });
    worker.join();
    kxtest::processReleases();
    EXPECT_EQ(freedOn, QThread::currentThread());
    ASSERT_EQ(caught.faults.size(), 1u);
    EXPECT_NE(caught.faults.front().find("released off the GUI thread"), std::string::npos);
}

TEST(ReleasedCanvasesTest, AWindowFreedUnderAHandlerRunningInItIsReported)
{
    CaughtFaults caught;
    auto *window = new QWidget;
    auto *field = new QWidget(window);
    bool entered = false;
    QMetaObject::invokeMethod(
        field,
        [&] {
            delete window;
            entered = true;
        },
        Qt::QueuedConnection);
    EXPECT_TRUE(kxtest::waitUntil([&] { return entered; }));
    ASSERT_EQ(caught.faults.size(), 1u);
    EXPECT_EQ(caught.faults.front(), "a widget was freed while a handler ran in it");
}

// A widget of the program's own, told as such (by the first event posted to
// it) before anything frees it.
OwnWindow *ownWindow()
{
    auto *made = new OwnWindow;
    QCoreApplication::sendPostedEvents(made, QEvent::PolishRequest);
    return made;
}

struct FreeCase
{
    const char *name;
    // Runs inside a handler, a call queued to a page; false when something
    // that had to stay while the handler ran did not.
    std::function<bool(QWidget *page)> run;
    // The faults the mechanism reports on the way.
    std::size_t faults = 0;
};

std::vector<FreeCase> freeCases()
{
    std::vector<FreeCase> cases;
    // Freed behind the mechanism under a modal window they are older than:
    // the handler below the modal window may run in them, whichever entry
    // frees them.
    cases.push_back({"a window older than a modal window, deleted under it by a timer's entry",
                     [](QWidget *) {
                         OwnWindow *older = ownWindow();
                         runModalDoing([older] { delete older; });
                         return true;
                     },
                     1});
    cases.push_back({"a window older than a modal window, deleted under it by a call into another window",
                     [](QWidget *) {
                         OwnWindow *older = ownWindow();
                         QWidget other;
                         runModalDoing([older, &other] {
                             QMetaObject::invokeMethod(
                                 &other, [older] { delete older; }, Qt::QueuedConnection);
                         });
                         return true;
                     },
                     1});
    cases.push_back({"a canvas older than a modal window, freed under it by its last owner",
                     [](QWidget *) {
                         auto older = std::make_shared<canvas::PanelCanvas>();
                         runModalDoing([&older] { older.reset(); });
                         return true;
                     },
                     1});
    cases.push_back({"a canvas freed by the call it runs in",
                     [](QWidget *) {
                         auto owned = std::make_shared<canvas::PanelCanvas>();
                         canvas::Canvas *target = owned.get();
                         bool called = false;
                         QMetaObject::invokeMethod(
                             target,
                             [&owned, &called] {
                                 owned.reset();
                                 called = true;
                             },
                             Qt::QueuedConnection);
                         return kxtest::waitUntil([&called] { return called; });
                     },
                     1});
    // What a modal window made it may free as it likes, and a caller its
    // pop-up once the run is over.
    cases.push_back({"a window and a canvas made inside a modal window, freed under it", [](QWidget *) {
                         runModalDoing([] {
                             delete ownWindow();
                             std::make_shared<canvas::PanelCanvas>().reset();
                         });
                         return true;
                     }});
    cases.push_back(
        {"a pop-up made inside a modal window, deleted by its caller after its run", [](QWidget *page) {
             runModalDoing([page] {
                 auto *popup = new PopView(page);
                 kxtest::runModalDoing(*popup, [] {});
                 delete popup;
             });
             return true;
         }});
    // A nested dispatch under the handler frees nothing that the handler
    // may run in, whatever its target.
    cases.push_back({"the release pass a nested sendPostedEvents delivers under the handler", [](QWidget *) {
                         const QPointer<QWidget> made(ownWindow());
                         canvas::releaseLater(made);
                         QCoreApplication::sendPostedEvents();
                         return !made.isNull();
                     }});
    cases.push_back({"the release pass a nested processEvents delivers under the handler", [](QWidget *) {
                         const QPointer<QWidget> made(ownWindow());
                         canvas::releaseLater(made);
                         QCoreApplication::processEvents();
                         return !made.isNull();
                     }});
    cases.push_back({"a deferred delete a nested sendPostedEvents delivers under the handler",
                     [](QWidget *) {
                         const QPointer<QWidget> made(ownWindow());
                         made->deleteLater();
                         QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                         return !made.isNull();
                     },
                     1});
    // A run's loop begins as the run starts: a pop-up made inside one modal
    // run and run at once after it is older than its own run.
    cases.push_back(
        {"a pop-up made inside one modal run and released inside its own run right after", [](QWidget *) {
             QDialog first;
             QPointer<PopView> second;
             QTimer inside;
             inside.setSingleShot(true);
             QObject::connect(&inside, &QTimer::timeout, [&second] {
                 canvas::releaseLater(second);
                 QMetaObject::invokeMethod(
                     second, [&second] { second->done(0); }, Qt::QueuedConnection);
             });
             kxtest::runModalDoing(first, [&second] {
                 second = new PopView;
                 second->resize(200, 150);
                 second->show();
             });
             // Nothing delivered here between the two runs.
             inside.start(0);
             const kxtest::ModalGuard::Expected run(PopView::staticMetaObject, 1);
             second->exec();
             return !second.isNull();
         }});
    return cases;
}

TEST(ReleasedCanvasesTest, AWindowOrCanvasFreedAnyOtherWayThanTheRuleAllowsIsReportedOrWaits)
{
    for (const FreeCase &c : freeCases()) {
        SCOPED_TRACE(c.name);
        CaughtFaults caught;
        QWidget *page = shown(new QWidget);
        bool ran = false;
        bool stayed = false;
        QMetaObject::invokeMethod(
            page,
            [&] {
                stayed = c.run(page);
                ran = true;
            },
            Qt::QueuedConnection);
        ASSERT_TRUE(kxtest::waitUntil([&ran] { return ran; }));
        EXPECT_TRUE(stayed);
        kxtest::processReleases();
        EXPECT_EQ(canvas::pendingReleases(), 0u);
        EXPECT_EQ(caught.faults.size(), c.faults) << (caught.faults.empty() ? "" : caught.faults.front());
        delete page;
    }
}

} // namespace
