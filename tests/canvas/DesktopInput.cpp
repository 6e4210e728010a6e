#include "DesktopInput.h"

#include <QLineEdit>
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

// One window manager and one input connection for the program.
const testing::Environment *const kDesktop = testing::AddGlobalTestEnvironment(new DesktopEnvironment);

} // namespace

void DesktopEnvironment::SetUp()
{
    m_manager = std::make_unique<WindowManager>();
    ASSERT_TRUE(m_manager->start()) << "openbox did not take the display";
    g_input = new X11Input;
    ASSERT_TRUE(g_input->isValid()) << "the X server has no XTEST";
}

void DesktopEnvironment::TearDown()
{
    delete g_input;
    g_input = nullptr;
    m_manager.reset();
}

X11Input &DesktopEnvironment::input()
{
    return *g_input;
}

QPoint globalCentre(const canvas::Canvas &canvas)
{
    QWidget *host = canvas.hostWidget();
    return host ? host->mapToGlobal(canvas.geometry().center()) : QPoint(-1, -1);
}

void ModalAnswerer::start(std::vector<Step> steps)
{
    m_steps = std::move(steps);
    if (!m_expected)
        m_expected = std::make_unique<ModalGuard::Expected>();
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
    DesktopEnvironment::input().click(globalCentre(*button));
}

} // namespace kxtest
