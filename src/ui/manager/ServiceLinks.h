#pragma once

#include <functional>

namespace ui {
namespace manager {

class ConfigRegistry;
class KxMsgCenterMgr;
class UserContext;

// How a manager reaches the services it uses. Each is looked up when used,
// because the Manager creates some of them (the user context, the
// configuration registry) after the managers that use them; tests hand
// their own.
struct ServiceLinks
{
    std::function<KxMsgCenterMgr *()> msgCenter;
    std::function<UserContext *()> userContext;
    std::function<ConfigRegistry *()> configRegistry;

    // The service, or null when there is none (yet).
    KxMsgCenterMgr *center() const { return msgCenter ? msgCenter() : nullptr; }
    UserContext *user() const { return userContext ? userContext() : nullptr; }
    ConfigRegistry *registry() const { return configRegistry ? configRegistry() : nullptr; }

    // The Manager's services.
    static ServiceLinks fromManager();
};

} // namespace manager
} // namespace ui
