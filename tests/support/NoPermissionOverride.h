#pragma once

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace kxtest {

// While it lives, the calling thread may not override files' permission
// bits (root's CAP_DAC_OVERRIDE and CAP_DAC_READ_SEARCH leave its effective
// set), so a file without write permission is read-only to it as to any
// other user: a test can make a file the process cannot write without a
// read-only mount. Capabilities belong to a thread: other threads keep
// theirs. Without those capabilities (not root) it changes nothing.
class NoPermissionOverride
{
public:
    NoPermissionOverride()
    {
        __user_cap_header_struct header {_LINUX_CAPABILITY_VERSION_3, 0};
        if (syscall(SYS_capget, &header, m_previous) != 0)
            return;
        __user_cap_data_struct dropped[2] = {m_previous[0], m_previous[1]};
        for (int capability : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH})
            dropped[CAP_TO_INDEX(capability)].effective &= ~CAP_TO_MASK(capability);
        m_applied = syscall(SYS_capset, &header, dropped) == 0;
    }
    ~NoPermissionOverride()
    {
        if (!m_applied)
            return;
        __user_cap_header_struct header {_LINUX_CAPABILITY_VERSION_3, 0};
        syscall(SYS_capset, &header, m_previous);
    }
    NoPermissionOverride(const NoPermissionOverride &) = delete;
    NoPermissionOverride &operator=(const NoPermissionOverride &) = delete;

private:
    __user_cap_data_struct m_previous[2] {};
    bool m_applied = false;
};

} // namespace kxtest
