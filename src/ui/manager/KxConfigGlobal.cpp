/*
 * Reads the installation's settings file into a configuration object and answers lookups by
 * section and key from it, converting text to and from GBK on the way.
 */
#include "ui/manager/KxConfigGlobal.h"

#include <QFile>

#include "kxlib/GbkCodec.h"
#include "ui/manager/Configuration.h"

namespace ui {
namespace manager {

namespace {

const char *const kSettingsFile = "config/client.ini";

} // namespace

KxConfigGlobal::KxConfigGlobal(const QString &dataDir)
    : m_dataDir(dataDir)
{
}

KxConfigGlobal::~KxConfigGlobal() = default;

bool KxConfigGlobal::load()
{
    const QString path = m_dataDir + QLatin1String(kSettingsFile);
    // Each load fills a new object before it replaces the old one, so values from an earlier read
    // do not linger.
    auto config = std::make_shared<utils::Configuration>(QFile::encodeName(path).toStdString());
    config->load();
    m_config = config;
    return true;
}

// Reports success without writing anything.
bool KxConfigGlobal::save()
{
    return true;
}

QString KxConfigGlobal::getValue(const QString &section, const QString &key) const
{
    // The file holds system-code-page (GBK) text.
    if (!m_config)
        return QString();
    return utils::fromGbkString(m_config->getValue(utils::toGbkString(section), utils::toGbkString(key)));
}

} // namespace manager
} // namespace ui
