#pragma once

#include <QString>

#include "ui/manager/KxConfigBase.h"

namespace ui {
namespace manager {

// The network proxy of the login. type 6 is SOCKS5, 7 HTTP; any other type
// means no proxy even when useProxy is set.
struct ProxyInfo
{
    bool useProxy = false;
    int type = 0;
    QString addr;
    // As text; turned into a port where it is used.
    QString port;
    bool validate = false;
    QString user;
    QString password;
};

// "users/proxy.xml" under the data directory. Read at start-up; the login
// dialog saves it after a successful login.
class KxConfigProxy : public virtual KxConfigBase
{
public:
    // dataDir ends with "/".
    explicit KxConfigProxy(const QString &dataDir);
    ~KxConfigProxy() override;

    // False, record kept, when the file is missing, damaged or holds no
    // proxy element.
    bool load() override;
    // Readable by the owner only: it holds the proxy password. The write's
    // result.
    bool save() override;

    ProxyInfo getProxyInfo() const { return m_info; }
    // Does not save.
    bool setProxyInfo(const ProxyInfo &info);

private:
    const QString m_dataDir;
    ProxyInfo m_info;
};

} // namespace manager
} // namespace ui
