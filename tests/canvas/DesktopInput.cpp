#include "DesktopInput.h"

#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>

#include "canvas/Canvas.h"
#include "canvas/PanelCanvas.h"
#include "canvas/button/Button.h"
#include "canvas/popview/PopView.h"
#include "canvas/popview/ReNameView.h"
#include "support/SignalWaiter.h"

namespace kxtest {

namespace {

constexpr std::uint32_t kReturn = 0xff0d;
constexpr std::uint32_t kEscape = 0xff1b;
constexpr std::uint32_t kControl = 0xffe3;

X11Input *g_input = nullptr;
WindowManager *g_manager = nullptr;

// Where the program saw the pointer last and its last press. Qt takes a
// press within its double-click time of one near it for a double click,
// unless the pointer has moved further than the double-click distance (5
// pixels) in between.
class PointerWatch : public QObject
{
public:
    QPoint lastMove {-1, -1};
    QPoint lastPress {-1000, -1000};

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::MouseMove)
            lastMove = static_cast<QMouseEvent *>(event)->globalPos();
        else if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)
            lastPress = static_cast<QMouseEvent *>(event)->globalPos();
        return false;
    }
};
PointerWatch *g_watch = nullptr;

// One window manager and one input connection for the program.
const testing::Environment *const kDesktop = testing::AddGlobalTestEnvironment(new DesktopEnvironment);

} // namespace

DesktopEnvironment::DesktopEnvironment()
    : m_manager(std::make_unique<WindowManager>())
    , m_managed(m_manager->start())
{
}

void DesktopEnvironment::SetUp()
{
    ASSERT_TRUE(m_managed) << "openbox did not take the display";
    g_manager = m_manager.get();
    g_input = new X11Input;
    ASSERT_TRUE(g_input->isValid()) << "the X server has no XTEST";
    g_watch = new PointerWatch;
    qApp->installEventFilter(g_watch);
}

void DesktopEnvironment::TearDown()
{
    delete g_watch;
    g_watch = nullptr;
    delete g_input;
    g_input = nullptr;
    g_manager = nullptr;
    m_manager.reset();
}

X11Input &DesktopEnvironment::input()
{
    return *g_input;
}

WindowManager &DesktopEnvironment::manager()
{
    return *g_manager;
}

QPoint globalCentre(const canvas::Canvas &canvas)
{
    QWidget *host = canvas.hostWidget();
    return host ? host->mapToGlobal(canvas.geometry().center()) : QPoint(-1, -1);
}

void ModalAnswerer::start(std::vector<Step> steps)
{
    m_steps = std::move(steps);
    // A pop-up run for each step is the test's; one beyond them fails the
    // test and is closed, instead of waiting for an answer nobody gives.
    m_expected.reset();
    m_expected = std::make_unique<ModalGuard::Expected>(canvas::popview::PopView::staticMetaObject,
                                                        int(m_steps.size()));
    m_last = nullptr;
    m_answered = 0;
    QObject::disconnect(&m_timer, nullptr, nullptr, nullptr);
    QObject::connect(&m_timer, &QTimer::timeout, [this] {
        auto *dialog = qobject_cast<canvas::popview::PopView *>(QApplication::activeModalWidget());
        // One answer a showing: the same dialog run again is a new showing.
        if (m_last && (m_last != dialog || !dialog->isVisible()))
            m_last = nullptr;
        if (!dialog || dialog == m_last || !dialog->isVisible() || !dialog->isActiveWindow()
            || m_steps.empty())
            return;
        m_last = dialog;
        const Step step = m_steps.front();
        m_steps.erase(m_steps.begin());
        ++m_answered;
        step(*dialog);
    });
    m_timer.start(20);
}

void typeAndReturn(canvas::popview::PopView &dialog, const std::string &text)
{
    X11Input &input = DesktopEnvironment::input();
    // Into the name field first, as a hand does.
    if (auto *rename = qobject_cast<canvas::popview::ReNameView *>(&dialog)) {
        QWidget *field = rename->combo()->lineEdit();
        input.click(field->mapToGlobal(field->rect().center()));
        if (!QTest::qWaitFor([field] { return field->hasFocus(); }, kEventTimeoutMs))
            ADD_FAILURE() << "a click did not put the focus in the name field";
    }
    input.chord(kControl, 'a');
    input.type(text);
    input.key(kReturn);
}

void pressEscape(canvas::popview::PopView &dialog)
{
    Q_UNUSED(dialog);
    DesktopEnvironment::input().key(kEscape);
}

void clickButton(canvas::popview::PopView &dialog, const QString &text)
{
    const std::shared_ptr<canvas::Canvas> button = buttonWithText(dialog, text);
    if (!button) {
        ADD_FAILURE() << "no button " << text.toStdString();
        return;
    }
    const QPoint at = globalCentre(*button);
    X11Input &input = DesktopEnvironment::input();
    // A button pressed again (确定 over a value refused before) is pressed
    // once the pointer has been off it, seen by the program: no double
    // click, however soon.
    if ((at - g_watch->lastPress).manhattanLength() <= 10) {
        const QPoint off = at + QPoint(0, 8);
        input.moveTo(off);
        if (!waitUntil([off] { return g_watch->lastMove == off; }))
            ADD_FAILURE() << "the program did not see the pointer move off the button";
    }
    input.click(at);
}

} // namespace kxtest
