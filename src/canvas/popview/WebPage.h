#pragma once

#include <QWebPage>

namespace canvas {
namespace popview {

// The page of a web pop-up's main view. Its main frame shows allow-listed
// pages only: a navigation elsewhere (a link, a form, a script, a new
// window) goes to the desktop's browser when it is http or https, and
// nowhere otherwise. Frames inside a page load what the network manager
// lets through.
class WebPage : public QWebPage
{
    Q_OBJECT

public:
    explicit WebPage(QObject *parent = nullptr);

protected:
    bool acceptNavigationRequest(QWebFrame *frame, const QNetworkRequest &request,
                                 NavigationType type) override;
};

} // namespace popview
} // namespace canvas
