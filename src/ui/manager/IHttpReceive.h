#pragma once

#include <QString>
#include <QUrl>

namespace ui {
namespace manager {

// Whoever asked the HTTP manager for a URL. A fetched answer arrives on a
// thread of the manager's pool, one served from memory on the asking thread:
// hand it to your own thread before touching anything of the GUI.
class IHttpReceive
{
public:
    // The body of a successful answer, decoded to text.
    virtual void recvHttpData(QUrl url, QString body) = 0;
    // No content: a network error, a status outside 2xx or a refused
    // redirect; error is the QNetworkReply::NetworkError.
    virtual void recvHttpError(QUrl url, int error) = 0;

protected:
    // Receivers are never deleted through this interface.
    ~IHttpReceive() = default;
};

} // namespace manager
} // namespace ui
