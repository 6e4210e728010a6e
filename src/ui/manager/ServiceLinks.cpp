/*
 * Binds each link to a lambda that asks the Manager at every call, so links made before a service
 * exists still find it later.
 */
#include "ui/manager/ServiceLinks.h"

#include "ui/manager/Manager.h"

namespace ui {
namespace manager {

ServiceLinks ServiceLinks::fromManager()
{
    ServiceLinks links;
    links.msgCenter = [] { return Manager::instance()->msgCenter(); };
    links.userContext = [] { return Manager::instance()->userContext(); };
    links.configRegistry = [] { return Manager::instance()->configRegistry(); };
    return links;
}

} // namespace manager
} // namespace ui
