#include "canvas/ReleasedCanvases.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QCalendarWidget>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QDialog>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include "CanvasFixtures.h"
#include "KxTestPaths.h"
#include "canvas/GlobalCanvasView.h"
#include "canvas/PanelCanvas.h"
#include "canvas/WidgetCanvas.h"
#include "canvas/popview/PopView.h"
#include "ui/manager/IMsgReceive.h"
#include "ui/manager/KxMsgCenterMgr.h"
#include "ui/manager/MsgCenterBaseData.h"

namespace {

using canvas::HandlerScope;
using canvas::popview::PopView;

const testing::Environment *const kRuntime = testing::AddGlobalTestEnvironment(new kxtest::CanvasRuntime);

// Runs a modal window; once its loop runs, inside it, calls what is given
// (as a timer of the modal loop) and closes it.
void runModalDoing(const std::function<void()> &inside)
{
    QDialog modal;
    QTimer::singleShot(0, &modal, [&modal, inside] {
        inside();
        modal.done(0);
    });
    modal.exec();
}

// Faults the mechanism reports, caught instead of failing the test.
class CaughtFaults
{
public:
    CaughtFaults()
    {
        canvas::setReleaseFaultHandler([this](const QString &what) { faults.push_back(what.toStdString()); });
    }
    ~CaughtFaults()
    {
        canvas::setReleaseFaultHandler(
            [](const QString &what) { ADD_FAILURE() << "release fault: " << what.toStdString(); });
    }

    std::vector<std::string> faults;
};

// What a handler saw: whether the window it runs in was still there once a
// modal window opened under it, in which that window was released, had
// closed.
struct Probe
{
    QPointer<QObject> runsIn;
    int runs = 0;
    bool aliveAfterModal = false;

    // Runs once, after the window has been made and shown.
    void operator()()
    {
        if (!runsIn || runs++ > 0)
            return;
        QPointer<QObject> watched = runsIn;
        runModalDoing([watched] { canvas::releaseLater(watched); });
        aliveAfterModal = !watched.isNull();
    }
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
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
    return window;
}

struct EntryCase
{
    const char *name;
    // The window, with the probe wired into one of its entries.
    std::function<QWidget *(Probe &)> make;
    // Enters it as the program is entered, and returns once the entry has.
    std::function<void(QWidget *, Probe &)> enter;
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
    cases.push_back({"a timer of its own", [](Probe &) -> QWidget * { return new QWidget; },
                     [](QWidget *made, Probe &probe) {
                         QTimer timer;
                         timer.setSingleShot(true);
                         QObject::connect(&timer, &QTimer::timeout, made, [&probe] { probe(); });
                         timer.start(0);
                         waitForTheEntry(probe);
                     }});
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
    return cases;
}

TEST(ReleasedCanvasesTest, AReleaseUnderAModalWindowFreesNothingUntilItsEntryHasReturned)
{
    for (const EntryCase &entry : entryCases()) {
        SCOPED_TRACE(entry.name);
        Probe probe;
        const QPointer<QWidget> window = entry.make(probe);
        probe.runsIn = window;
        entry.enter(window, probe);
        EXPECT_EQ(probe.runs, 1);
        EXPECT_TRUE(probe.aliveAfterModal);
        kxtest::processReleases();
        EXPECT_TRUE(window.isNull());
        delete window.data();
    }
}

} // namespace

namespace {

// Runs what is given once the event loop has turned for ms milliseconds, as a
// timer of whatever loop runs then.
void later(int ms, QObject *context, std::function<void()> what)
{
    QTimer::singleShot(ms, context, std::move(what));
}

TEST(ReleasedCanvasesTest, WhatClosesInsideALongModalWindowGoesOnceItsOwnEntryHasReturned)
{
    // A page whose entry opens a long modal window (as a page runs the
    // sector editor); inside it a menu takes a choice and closes, taking a
    // canvas of its tree with it.
    auto *page = new QWidget;
    shown(page);
    auto *editor = new QDialog(page);
    auto *menu = new canvas::WidgetCanvas(editor, Qt::Tool);
    auto panel = std::make_shared<canvas::PanelCanvas>();
    auto entryCanvas = std::make_shared<canvas::PanelCanvas>();
    panel->addItem(canvas::LayoutItem(entryCanvas, 4, {}));
    menu->canvas()->setContent(panel);
    shown(menu);
    const QPointer<QWidget> watchedMenu(menu);
    const std::weak_ptr<canvas::Canvas> watchedCanvas = entryCanvas;
    entryCanvas.reset();

    bool menuGoneWhileEditorOpen = false;
    bool canvasGoneWhileEditorOpen = false;
    bool pageAliveAfterEditor = false;
    QMetaObject::invokeMethod(
        page,
        [&] {
            later(0, editor, [&] {
                // The menu's own entry: the choice closes it and its entry.
                QMetaObject::invokeMethod(
                    menu,
                    [&] {
                        panel->removeItem(watchedCanvas.lock(), true);
                        canvas::releaseLater(menu);
                    },
                    Qt::QueuedConnection);
            });
            later(50, editor, [&] {
                menuGoneWhileEditorOpen = watchedMenu.isNull();
                canvasGoneWhileEditorOpen = watchedCanvas.expired();
                // The page the editor runs under is not freed by it.
                canvas::releaseLater(page);
                editor->done(0);
            });
            editor->exec();
            pageAliveAfterEditor = true;
        },
        Qt::QueuedConnection);
    const QPointer<QWidget> watchedPage(page);
    EXPECT_TRUE(kxtest::waitUntil([&] { return pageAliveAfterEditor; }));
    EXPECT_TRUE(menuGoneWhileEditorOpen);
    EXPECT_TRUE(canvasGoneWhileEditorOpen);
    kxtest::processReleases();
    EXPECT_TRUE(watchedPage.isNull());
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
    {
        // One that runs elsewhere holds nothing of it.
        QWidget elsewhere;
        const HandlerScope entry(&elsewhere);
        EXPECT_FALSE(HandlerScope::runsIn(window));
        kxtest::processReleases();
        EXPECT_TRUE(watched.isNull());
    }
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

} // namespace

namespace {

// A C++ source with its comments and literals blanked, line breaks kept.
std::string codeOnly(const std::string &text)
{
    std::string code = text;
    enum { Code, LineComment, BlockComment, Literal } state = Code;
    char quote = 0;
    for (std::size_t i = 0; i < code.size(); ++i) {
        const char c = text[i];
        const char next = i + 1 < text.size() ? text[i + 1] : '\0';
        switch (state) {
        case Code:
            if (c == '/' && next == '/')
                state = LineComment;
            else if (c == '/' && next == '*')
                state = BlockComment;
            else if (c == '"' || c == '\'') {
                state = Literal;
                quote = c;
                continue;
            } else
                continue;
            code[i] = ' ';
            break;
        case LineComment:
            if (c == '\n')
                state = Code;
            else
                code[i] = ' ';
            break;
        case BlockComment:
            if (c == '*' && next == '/') {
                code[i] = code[i + 1] = ' ';
                ++i;
                state = Code;
            } else if (c != '\n') {
                code[i] = ' ';
            }
            break;
        case Literal:
            if (c == '\\') {
                code[i] = ' ';
                if (i + 1 < code.size() && text[i + 1] != '\n')
                    code[++i] = ' ';
            } else if (c == quote) {
                state = Code;
            } else if (c != '\n') {
                code[i] = ' ';
            }
            break;
        }
    }
    return code;
}

// Every place in the sources of the window rooms (the canvas framework, the
// program's shell and whatever builds windows on the framework) that frees
// a window, a widget or a canvas some other way than the release mechanism:
// Qt's own deferred delete, delete-on-close, an object deleting itself.
std::vector<std::string> releasePathBreaches(const QString &sourceRoot)
{
    static const QRegularExpression kIncludesCanvas(QStringLiteral("^\\s*#\\s*include\\s*\"canvas/"),
                                                    QRegularExpression::MultilineOption);
    static const QRegularExpression kBreach(
        QStringLiteral("\\bdeleteLater\\s*\\(|\\bdelete\\s+this\\b|\\bWA_DeleteOnClose\\b"));
    std::vector<std::string> breaches;
    const QDir root(sourceRoot);
    QDirIterator files(sourceRoot, {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        const QString relative = root.relativeFilePath(path);
        if (relative == QLatin1String("canvas/ReleasedCanvases.cpp"))
            continue;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(file.readAll());
        const bool windowRoom = relative.startsWith(QLatin1String("canvas/"))
            || relative.startsWith(QLatin1String("app/")) || kIncludesCanvas.match(text).hasMatch();
        if (!windowRoom)
            continue;
        const QStringList lines
            = QString::fromStdString(codeOnly(text.toStdString())).split(QLatin1Char('\n'));
        for (int i = 0; i < lines.size(); ++i) {
            if (kBreach.match(lines.at(i)).hasMatch())
                breaches.push_back(QStringLiteral("%1:%2: %3")
                                       .arg(relative)
                                       .arg(i + 1)
                                       .arg(text.split(QLatin1Char('\n')).at(i).trimmed())
                                       .toStdString());
        }
    }
    std::sort(breaches.begin(), breaches.end());
    return breaches;
}

TEST(ReleasedCanvasesTest, WindowsAndCanvasesGoOnlyThroughTheReleaseMechanism)
{
    const std::vector<std::string> breaches = releasePathBreaches(QStringLiteral(KX_SOURCE_DIR));
    std::string listed;
    for (const std::string &breach : breaches)
        listed += "\n  " + breach;
    EXPECT_TRUE(breaches.empty()) << "freed outside the release mechanism:" << listed;
}

TEST(ReleasedCanvasesTest, TheSourceRuleSeesCodeNotCommentsOrTexts)
{
    const std::string code = codeOnly(
        "a(); // deleteLater()\nb(\"delete this\"); /* WA_DeleteOnClose\n */ c('\\'');\nx->deleteLater();");
    EXPECT_EQ(std::count(code.begin(), code.end(), '\n'), 3);
    EXPECT_EQ(code.find("delete this"), std::string::npos);
    EXPECT_EQ(code.find("WA_DeleteOnClose"), std::string::npos);
    EXPECT_EQ(code.find("deleteLater"), code.rfind("deleteLater"));
    EXPECT_NE(code.find("x->deleteLater();"), std::string::npos);
}

} // namespace
