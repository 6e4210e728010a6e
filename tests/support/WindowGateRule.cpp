// Linked into every widget test program that links the canvas framework
// (kx_add_test): every window the program shows asks the window gate before
// it shows (canvas/WindowGate.h), so that none comes up over the box the
// program's end asks with. A window shown without asking fails the test
// that showed it, wherever it came from: the program's own code, Qt's or a
// web page's.
#include <algorithm>
#include <string>
#include <vector>

#include <QDialog>
#include <QPointer>
#include <QWidget>

#include "canvas/WindowGate.h"
#include "support/ModalGuard.h"

namespace {

// The windows the gate let through, until they show.
std::vector<QPointer<QWidget>> &passed()
{
    static std::vector<QPointer<QWidget>> all;
    return all;
}

// Qt's own windows that come up only under the user's pointer in a window
// that is up and takes input, as a part of it, and go with it: a tool tip,
// a combo box's or a completer's list, an edit's context menu, a drag's
// picture. None runs a loop of its own or can come over a modal box.
bool isPartOfAWindow(const QWidget &window)
{
    if (window.windowType() == Qt::ToolTip || window.inherits("QComboBoxPrivateContainer")
        || window.inherits("QShapedPixmapWidget"))
        return true;
    if (window.windowType() == Qt::Popup && window.inherits("QAbstractItemView"))
        return true;
    const QWidget *owner = window.parentWidget();
    return window.inherits("QMenu") && owner
        && (owner->inherits("QLineEdit") || owner->inherits("QTextEdit") || owner->inherits("QPlainTextEdit")
            || owner->inherits("QAbstractSpinBox"));
}

// What a program opens over its windows: dialogs and boxes, menus,
// calendars and other pop-ups, and any window that has an owner. A test's
// own windows are none of them: a host, a plain window without owner, and a
// plain QDialog standing in for a box (the program's boxes are its pop-ups
// and Qt's kinds of dialog).
bool opensOverAWindow(const QWidget &window)
{
    if (window.metaObject() == &QDialog::staticMetaObject)
        return false;
    if (window.inherits("QDialog") || window.inherits("QMenu") || window.inherits("QCalendarWidget"))
        return true;
    switch (window.windowType()) {
    case Qt::Popup:
    case Qt::Tool:
    case Qt::Dialog:
    case Qt::Sheet:
    case Qt::Drawer:
    case Qt::SplashScreen:
        return true;
    default:
        return window.parentWidget() != nullptr;
    }
}

const bool g_added = [] {
    canvas::WindowGate::setWatcher([](const QWidget *window, bool allowed) {
        std::vector<QPointer<QWidget>> &all = passed();
        all.erase(std::remove(all.begin(), all.end(), nullptr), all.end());
        if (allowed && std::find(all.begin(), all.end(), window) == all.end())
            all.emplace_back(const_cast<QWidget *>(window));
    });
    kxtest::ModalGuard::addShowRule([](const QWidget &window) {
        std::vector<QPointer<QWidget>> &all = passed();
        const auto asked = std::find(all.begin(), all.end(), &window);
        if (asked != all.end()) {
            all.erase(asked);
            return std::string();
        }
        if (isPartOfAWindow(window) || !opensOverAWindow(window))
            return std::string();
        return std::string("a window shown without asking the window gate (canvas::WindowGate::mayShow)");
    });
    return true;
}();

} // namespace
