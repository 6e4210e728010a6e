#pragma once

#include <QNetworkAccessManager>
#include <QUrl>

namespace canvas {
namespace popview {

// The network of a web pop-up's views: http and https when web access is
// on, and the one local page named; every other request (file:, qrc:, ftp:,
// data: ...) fails at once with "access denied" and is logged.
class WebAccessManager : public QNetworkAccessManager
{
    Q_OBJECT

public:
    WebAccessManager(bool webAccess, const QUrl &localPage, QObject *parent = nullptr);

    // For the view's policy and tests.
    bool permits(const QUrl &url) const;

protected:
    QNetworkReply *createRequest(Operation op, const QNetworkRequest &request,
                                 QIODevice *outgoingData) override;

private:
    bool m_webAccess;
    QUrl m_localPage;
};

} // namespace popview
} // namespace canvas
