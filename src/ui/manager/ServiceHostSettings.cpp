/*
 * Builds the web hosts and request salts by starting from built-in values and letting the
 * configuration replace them one key at a time.
 */
#include "ui/manager/ServiceHostSettings.h"

#include "ui/manager/ConfigRegistry.h"
#include "ui/manager/KxConfigGlobal.h"
#include "ui/manager/Manager.h"

namespace ui {
namespace manager {

namespace {

void read(const KxConfigGlobal *settings, const char *key, QString &value)
{
    const QString text
        = settings->getValue(QLatin1String(ServiceHostSettings::kSection), QLatin1String(key)).trimmed();
    // Text of blanks alone is empty after trimming, so it leaves the default already in value.
    if (!text.isEmpty())
        value = text;
}

} // namespace

ServiceHostSettings::ServiceHostSettings()
    : webHost(QStringLiteral("http://www.kovex.com"))
    , paramsSalt(QStringLiteral("kx_get_param"))
    , blogHost(QStringLiteral("http://t.kovex.com"))
    , urlSalt(QStringLiteral("kxgeturls"))
    , tokenSalt(QStringLiteral("kxt"))
{
}

ServiceHostSettings ServiceHostSettings::fromSettings(const KxConfigGlobal *settings)
{
    ServiceHostSettings values;
    if (!settings)
        return values;
    read(settings, "webHost", values.webHost);
    // The key is serviceSalt although the field is paramsSalt.
    read(settings, "serviceSalt", values.paramsSalt);
    read(settings, "blogWebHost", values.blogHost);
    read(settings, "urlSalt", values.urlSalt);
    read(settings, "tokenSalt", values.tokenSalt);
    return values;
}

ServiceHostSettings ServiceHostSettings::current()
{
    // The result is a copy of the settings at this moment, so later changes to the registry need
    // another call.
    Manager *services = Manager::instance();
    return fromSettings(services && services->configRegistry() ? services->configRegistry()->global()
                                                               : nullptr);
}

} // namespace manager
} // namespace ui
