// Linked into every widget test program that links the canvas framework
// (kx_add_test): a canvas message box draws its text, so the modal guard
// asks the box for it.
#include <QWidget>

#include "canvas/popview/MessageBoxView.h"
#include "support/ModalGuard.h"

namespace {

const bool g_added = [] {
    kxtest::ModalGuard::addTextOf([](const QWidget &window) {
        const auto *box = qobject_cast<const canvas::popview::MessageBoxView *>(&window);
        return box ? box->text() : QString();
    });
    return true;
}();

} // namespace
