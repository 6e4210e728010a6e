#include "support/ModalGuard.h"

#include <vector>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QMetaObject>
#include <QMetaProperty>
#include <QPointer>
#include <QStringList>
#include <QWidget>

namespace kxtest {

namespace {

int g_expected = 0;
QPointer<ModalGuard> g_guard;

std::vector<ModalGuard::TextOf> &textsOf()
{
    static std::vector<ModalGuard::TextOf> all;
    return all;
}

// The "text" property of a widget that has one (labels, buttons, edits, a
// message box).
QString textProperty(const QWidget &widget)
{
    const int index = widget.metaObject()->indexOfProperty("text");
    return index < 0 ? QString() : widget.metaObject()->property(index).read(&widget).toString();
}

} // namespace

ModalGuard::Expected::Expected()
{
    ++g_expected;
}

ModalGuard::Expected::~Expected()
{
    --g_expected;
}

ModalGuard::ModalGuard(QObject *parent)
    : QObject(parent)
{
}

void ModalGuard::install()
{
    QCoreApplication *application = QCoreApplication::instance();
    if (!application || (g_guard && g_guard->parent() == application))
        return;
    g_guard = new ModalGuard(application);
    application->installEventFilter(g_guard);
}

void ModalGuard::addTextOf(TextOf textOf)
{
    textsOf().push_back(std::move(textOf));
}

std::string ModalGuard::describe(const QWidget &window)
{
    QStringList texts;
    auto add = [&texts](const QString &text) {
        if (!text.isEmpty() && !texts.contains(text))
            texts << text;
    };
    for (const TextOf &textOf : textsOf())
        add(textOf(window));
    add(textProperty(window));
    for (const QWidget *child : window.findChildren<QWidget *>())
        add(textProperty(*child));
    return std::string(window.metaObject()->className()) + ", title \"" + window.windowTitle().toStdString()
        + "\", text \"" + texts.join(QStringLiteral("\" \"")).toStdString() + "\"";
}

bool ModalGuard::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::Show || !watched->isWidgetType())
        return false;
    QWidget &window = *static_cast<QWidget *>(watched);
    if (!window.isWindow() || !window.isModal() || g_expected > 0)
        return false;
    ADD_FAILURE() << "a modal window opened that the test did not expect (kxtest::ModalGuard::Expected): "
                  << describe(window);
    closeLater(window);
    return false;
}

void ModalGuard::closeLater(QWidget &window)
{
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
