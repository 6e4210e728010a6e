/*
 * Finds modal windows by two routes that meet in judge(): eventFilter() sees their Show events,
 * and judgeUnseenRuns() scans the top-level windows when the event loop is about to block. judge()
 * records the run and offers it to the live Expected scopes; if none takes it, the test fails and
 * a close is queued. The scopes, judged runs, text sources and show rules are program-wide lists
 * kept without a lock. install() needs an application object, while scopes, sources and rules can
 * be added before it.
 */
#include "support/ModalGuard.h"

#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QMetaObject>
#include <QMetaProperty>
#include <QPointer>
#include <QStringList>
#include <QThread>
#include <QWidget>

namespace kxtest {

namespace {

// The application owns the guard, so this turns null when the application is destroyed, and
// install() can then make a guard for the next one.
QPointer<ModalGuard> g_guard;

// The scopes that live, innermost last.
std::vector<ModalGuard::Expected *> &expectedNow()
{
    static std::vector<ModalGuard::Expected *> all;
    return all;
}

// The modal runs judged, until their window hides or stops being modal.
std::vector<QPointer<QWidget>> &judgedRuns()
{
    static std::vector<QPointer<QWidget>> all;
    return all;
}

std::vector<ModalGuard::TextOf> &textsOf()
{
    // A function-local static exists from its first use, so a static initialiser in another source
    // file can register before main() whatever the initialisation order.
    static std::vector<ModalGuard::TextOf> all;
    return all;
}

std::vector<ModalGuard::ShowRule> &showRules()
{
    static std::vector<ModalGuard::ShowRule> all;
    return all;
}

// The "text" property of a widget that has one (labels, buttons, edits, a
// message box).
QString textProperty(const QWidget &widget)
{
    const int index = widget.metaObject()->indexOfProperty("text");
    return index < 0 ? QString() : widget.metaObject()->property(index).read(&widget).toString();
}

// Registered sources come first, then the window's own text, then its descendants' texts; empty
// and repeated ones are dropped.
QStringList textsIn(const QWidget &window)
{
    QStringList texts;
    auto add = [&texts](const QString &text) {
        if (!text.isEmpty() && !texts.contains(text))
            texts << text;
    };
    for (const ModalGuard::TextOf &textOf : textsOf())
        add(textOf(window));
    add(textProperty(window));
    for (const QWidget *child : window.findChildren<QWidget *>())
        add(textProperty(*child));
    return texts;
}

bool isModalRun(const QWidget &window)
{
    return window.isWindow() && window.isModal() && window.isVisible();
}

} // namespace

ModalGuard::Expected::Expected(const QMetaObject &kind, int count)
    : m_kind(&kind)
    , m_left(count)
{
    expectedNow().push_back(this);
}

ModalGuard::Expected::Expected(const QString &text, int count)
    : m_text(text)
    , m_left(count)
{
    expectedNow().push_back(this);
}

ModalGuard::Expected::~Expected()
{
    std::vector<Expected *> &all = expectedNow();
    // Removes by value and not from the end, so scopes may end in any order.
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

bool ModalGuard::Expected::take(const QWidget &window)
{
    // Only 0 means used up. A count of 2 goes to 1, then 0, and the third run is refused; kAny is
    // -1, which passes this test and is never lowered.
    if (m_left == 0)
        return false;
    const bool named = m_kind
        ? window.metaObject()->inherits(m_kind)
        : (window.windowTitle().contains(m_text) || textsIn(window).join('\n').contains(m_text));
    if (!named)
        return false;
    if (m_left > 0)
        --m_left;
    ++m_taken;
    return true;
}

std::string ModalGuard::Expected::what() const
{
    std::string what
        = m_kind ? std::string("a ") + m_kind->className() : "a window with \"" + m_text.toStdString() + "\"";
    if (m_left >= 0)
        what += ", " + std::to_string(m_left) + " more";
    return what;
}

ModalGuard::ModalGuard(QObject *parent)
    : QObject(parent)
{
}

void ModalGuard::install()
{
    QCoreApplication *application = QCoreApplication::instance();
    // A repeated call for the same application does nothing, so no window is judged through two
    // filters.
    if (!application || (g_guard && g_guard->parent() == application))
        return;
    g_guard = new ModalGuard(application);
    application->installEventFilter(g_guard);
    g_guard->hookLoop();
}

void ModalGuard::hookLoop()
{
    if (m_hooked)
        return;
    // The dispatcher may not exist yet when install() runs; m_hooked then stays false and
    // eventFilter() tries again on later events.
    QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance(thread());
    if (!dispatcher)
        return;
    m_hooked = true;
    // A direct connection runs the scan inside the signal, before the loop goes to sleep. A queued
    // one would itself need the loop to turn.
    connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, &ModalGuard::judgeUnseenRuns,
            Qt::DirectConnection);
}

void ModalGuard::addTextOf(TextOf textOf)
{
    textsOf().push_back(std::move(textOf));
}

void ModalGuard::addShowRule(ShowRule rule)
{
    showRules().push_back(std::move(rule));
}

std::string ModalGuard::describe(const QWidget &window)
{
    return std::string(window.metaObject()->className()) + ", title \"" + window.windowTitle().toStdString()
        + "\", text \"" + textsIn(window).join(QStringLiteral("\" \"")).toStdString() + "\"";
}

bool ModalGuard::eventFilter(QObject *watched, QEvent *event)
{
    if (!m_hooked)
        hookLoop();
    // Only a window's show and hide are looked at. Every other event stays
    // untouched: an object that is still being made or already going (a
    // child added under a parent in its constructor) is no object to ask yet.
    if (event->type() != QEvent::Show && event->type() != QEvent::Hide)
        return false;
    if (!watched->isWidgetType())
        return false;
    QWidget &window = *static_cast<QWidget *>(watched);
    // Forgetting the run on a hide lets the same window be judged again when it is next shown. A
    // spontaneous hide comes from the window system, as on minimising, and the run goes on.
    if (event->type() == QEvent::Hide && !event->spontaneous() && window.isWindow()) {
        std::vector<QPointer<QWidget>> &judged = judgedRuns();
        judged.erase(std::remove(judged.begin(), judged.end(), &window), judged.end());
        return false;
    }
    // A window the window system shows again (one restored from an icon)
    // was shown by the program before.
    if (event->type() == QEvent::Show && window.isWindow() && !event->spontaneous()) {
        for (const ShowRule &rule : showRules()) {
            const std::string broken = rule(window);
            if (!broken.empty())
                ADD_FAILURE() << broken << ": " << describe(window);
        }
    }
    if (event->type() == QEvent::Show && window.isWindow() && window.isModal())
        judge(window);
    // False lets the event go on to its target: the filter only observes.
    return false;
}

void ModalGuard::judgeUnseenRuns()
{
    // topLevelWidgets() needs a QApplication, and widgets may only be touched from the GUI thread.
    if (QThread::currentThread() != thread() || !qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    std::vector<QPointer<QWidget>> &judged = judgedRuns();
    // A window that is destroyed or stops being modal may send no Hide that the filter handles, so
    // its entry is dropped here. If it is run modal again later, that counts as a new run.
    judged.erase(
        std::remove_if(judged.begin(), judged.end(),
                       [](const QPointer<QWidget> &window) { return !window || !isModalRun(*window); }),
        judged.end());
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (isModalRun(*window))
            judge(*window);
    }
}

void ModalGuard::judge(QWidget &window)
{
    std::vector<QPointer<QWidget>> &judged = judgedRuns();
    if (std::find(judged.begin(), judged.end(), &window) != judged.end())
        return;
    // Recorded before the scopes are asked, so one run uses up one count, or fails once, even when
    // both the Show and the scan meet it.
    judged.emplace_back(&window);
    const std::vector<Expected *> &expected = expectedNow();
    // Walks from the back, because the innermost scope was added last.
    for (auto scope = expected.rbegin(); scope != expected.rend(); ++scope) {
        if ((*scope)->take(window))
            return;
    }
    std::string expecting;
    for (const Expected *scope : expected)
        expecting += (expecting.empty() ? "" : "; ") + scope->what();
    ADD_FAILURE() << "a modal window opened that the test did not expect (kxtest::ModalGuard::Expected): "
                  << describe(window) << " (expected: " << (expecting.empty() ? "none" : expecting) << ")";
    closeLater(window);
}

void ModalGuard::closeLater(QWidget &window)
{
    // The window may be deleted before the queued call runs, or by reject() or close() inside it,
    // so the pointer is tested again after each.
    QPointer<QWidget> target(&window);
    QMetaObject::invokeMethod(
        &window,
        [target] {
            if (!target || !target->isVisible())
                return;
            // As a cancel ends it; a dialog that refuses its cancel, and a
            // window that refuses its close, are ended all the same.
            if (auto *dialog = qobject_cast<QDialog *>(target.data())) {
                dialog->reject();
                // The qualified call bypasses any override of done(), so a subclass cannot keep
                // the dialog open.
                if (target && target->isVisible())
                    static_cast<QDialog *>(target.data())->QDialog::done(QDialog::Rejected);
                return;
            }
            target->close();
            if (target && target->isVisible())
                target->hide();
        },
        Qt::QueuedConnection);
}

} // namespace kxtest
