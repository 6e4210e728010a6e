// Linked into every widget test program (kx_add_test): the modal guard
// comes with the application object, whoever makes it and when.
#include <QCoreApplication>

#include "support/ModalGuard.h"

namespace {

void installModalGuard()
{
    kxtest::ModalGuard::install();
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(installModalGuard)
