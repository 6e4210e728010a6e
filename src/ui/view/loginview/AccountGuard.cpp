#include "ui/view/loginview/AccountGuard.h"

#include <utility>

#include "platform/LocalServerGuard.h"

namespace ui {
namespace view {
namespace loginview {

AccountGuard &AccountGuard::instance()
{
    // Never destroyed: the kept name is held until the process ends.
    static auto *guard = new AccountGuard;
    return *guard;
}

AccountGuard::AccountGuard()
    : m_kept(new platform::LocalServerGuard)
    , m_trial(new platform::LocalServerGuard)
{
}

AccountGuard::~AccountGuard()
{
    delete m_trial;
    delete m_kept;
}

bool AccountGuard::tryName(const QString &name)
{
    if (name == m_kept->name()) {
        drop();
        return true;
    }
    if (name == m_trial->name())
        return true;
    if (platform::isLocalServerRunning(name))
        return false;
    // A name that cannot be taken only means that others will not see this
    // process.
    m_trial->listen(name);
    return true;
}

void AccountGuard::keep()
{
    if (m_trial->name().isEmpty())
        return;
    m_kept->close();
    std::swap(m_kept, m_trial);
}

void AccountGuard::drop()
{
    m_trial->close();
}

QString AccountGuard::keptName() const
{
    return m_kept->name();
}

QString AccountGuard::trialName() const
{
    return m_trial->name();
}

} // namespace loginview
} // namespace view
} // namespace ui
