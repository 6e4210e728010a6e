#pragma once

#include <vector>

#include <QString>
#include <QStringList>

class QUrl;

namespace ui {
namespace manager {
class KxConfigGlobal;
}
} // namespace ui

namespace canvas {
namespace popview {

// The service origins (scheme, host, port) whose pages a web pop-up shows
// and to whose pages it hands its script bridge: https, and http only for a
// loopback host (local runs, tests).
class WebAllowList
{
public:
    // The setting in client.ini: origins separated by blanks or commas.
    static constexpr const char *kSection = "web";
    static constexpr const char *kKey = "allowedOrigins";

    WebAllowList() = default;

    // Each entry is a URL whose scheme, host and port count (a path is
    // ignored), or a bare host meaning https. Entries that are no such
    // origin are dropped and logged; the result is the number kept.
    int addOrigins(const QString &text);
    bool addOrigin(const QString &entry);

    // Scheme, host and port of the URL are on the list.
    bool allows(const QUrl &url) const;
    bool isEmpty() const { return m_origins.empty(); }
    // "scheme://host:port" of every origin, in the order added.
    QStringList origins() const;

    // The list of client.ini, and the service web host and the micro-blog
    // host, which are always on it: the start-up hands them in as their own
    // settings give them.
    static WebAllowList fromSettings(const ui::manager::KxConfigGlobal *settings,
                                     const QStringList &serviceHosts);
    // The list the web pop-ups of the process consult; empty until set.
    static const WebAllowList &shared();
    static void setShared(const WebAllowList &list);

    // "scheme://host:port" of a URL, the port defaulted by the scheme; for
    // logs, cut to a sane length.
    static QString originOf(const QUrl &url);

private:
    struct Origin
    {
        QString scheme;
        QString host;
        int port;
    };

    static bool toOrigin(const QUrl &url, Origin &origin);

    std::vector<Origin> m_origins;
};

} // namespace popview
} // namespace canvas
