/*
 * Keeps a list of web origins (scheme, host and port) and tells whether a URL belongs to one of
 * them. Entries from the settings and the service hosts pass through addOrigin, and both they and
 * the tested URLs are reduced by toOrigin, so they are compared in the same form. One process-wide
 * list is read through shared and replaced by setShared. originOf gives a short text of a URL for
 * logging.
 */
#include "canvas/popview/WebAllowList.h"

#include <QHostAddress>
#include <QRegularExpression>
#include <QUrl>

#include "kxlib/KxLogger.h"
#include "ui/manager/KxConfigGlobal.h"

namespace canvas {
namespace popview {

namespace {

using client2::kxlib::KxLogger;

constexpr int kMaxLoggedOrigin = 120;

int defaultPort(const QString &scheme)
{
    return scheme == QLatin1String("https") ? 443 : 80;
}

bool isLoopbackHost(const QString &host)
{
    if (host == QLatin1String("localhost"))
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

WebAllowList &sharedList()
{
    // Made empty on first use, so the shared list allows nothing until setShared fills it.
    static WebAllowList list;
    return list;
}

} // namespace

bool WebAllowList::toOrigin(const QUrl &url, Origin &origin)
{
    const QString scheme = url.scheme().toLower();
    // The encoded form gives an international host name one ASCII spelling, so both ways of
    // writing it compare equal.
    const QString host = url.host(QUrl::FullyEncoded).toLower();
    if (!url.isValid() || host.isEmpty())
        return false;
    if (scheme != QLatin1String("https") && scheme != QLatin1String("http"))
        return false;
    origin.scheme = scheme;
    origin.host = host;
    // The default port is filled in, so an https URL without a port and one that names 443 have
    // the same origin.
    origin.port = url.port(defaultPort(scheme));
    return true;
}

int WebAllowList::addOrigins(const QString &text)
{
    int kept = 0;
    // Any run of blanks, line breaks and commas separates entries. A bad entry is dropped without
    // stopping the rest, and is missing from the returned count.
    const QStringList entries = text.split(QRegularExpression(QStringLiteral("[\\s,]+")), Qt::SkipEmptyParts);
    for (const QString &entry : entries) {
        if (addOrigin(entry))
            ++kept;
    }
    return kept;
}

bool WebAllowList::addOrigin(const QString &entry)
{
    const QString text = entry.trimmed();
    // An entry without a scheme is read as https: a host followed by :8443 becomes an https origin
    // on port 8443. Strict mode rejects malformed text instead of repairing it.
    const QUrl url = text.contains(QLatin1String("://"))
        ? QUrl(text, QUrl::StrictMode)
        : QUrl(QLatin1String("https://") + text, QUrl::StrictMode);
    Origin origin;
    // Plain http would hand the bridge to whoever sits on the network path;
    // only a local run on this machine may use it.
    if (!toOrigin(url, origin) || (origin.scheme == QLatin1String("http") && !isLoopbackHost(origin.host))) {
        KxLogger::logStandardFile(
            client2::kxlib::LOG_WARN,
            "Web allow-list: \"%s\" is no https origin (http only for loopback); dropped",
            text.left(kMaxLoggedOrigin).toUtf8().constData());
        return false;
    }
    // Only the origin is stored, so a path in the entry does not narrow what is allowed.
    // Duplicates are kept and counted again.
    m_origins.push_back(origin);
    return true;
}

bool WebAllowList::allows(const QUrl &url) const
{
    Origin origin;
    if (!toOrigin(url, origin))
        return false;
    for (const Origin &allowed : m_origins) {
        // All three parts must be equal. A subdomain, another port or http in place of https needs
        // an entry of its own.
        if (allowed.scheme == origin.scheme && allowed.host == origin.host && allowed.port == origin.port)
            return true;
    }
    return false;
}

QStringList WebAllowList::origins() const
{
    QStringList texts;
    for (const Origin &origin : m_origins)
        texts << QStringLiteral("%1://%2:%3").arg(origin.scheme, origin.host).arg(origin.port);
    return texts;
}

WebAllowList WebAllowList::fromSettings(const ui::manager::KxConfigGlobal *settings,
                                        const QStringList &serviceHosts)
{
    WebAllowList list;
    // Service hosts are held to the same https rule as configured entries. With null settings they
    // are the whole list.
    for (const QString &host : serviceHosts) {
        if (!host.trimmed().isEmpty())
            list.addOrigin(host);
    }
    if (settings)
        list.addOrigins(settings->getValue(QLatin1String(kSection), QLatin1String(kKey)));
    return list;
}

const WebAllowList &WebAllowList::shared()
{
    return sharedList();
}

void WebAllowList::setShared(const WebAllowList &list)
{
    // Assigns into the one list, so references obtained earlier from shared see the new content.
    sharedList() = list;
}

QString WebAllowList::originOf(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    // Other schemes are cut down to their name, so a file URL is logged as "file:" without its
    // path.
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return scheme.left(kMaxLoggedOrigin) + QLatin1Char(':');
    const QString text = QStringLiteral("%1://%2:%3")
                             .arg(scheme, url.host(QUrl::FullyEncoded).toLower())
                             .arg(url.port(defaultPort(scheme)));
    return text.left(kMaxLoggedOrigin);
}

} // namespace popview
} // namespace canvas
