#include "canvas/popview/WebPage.h"

#include <QNetworkRequest>
#include <QWebFrame>

#include "canvas/popview/WebAllowList.h"
#include "kxlib/KxLogger.h"
#include "ui/manager/StartupUtils.h"

namespace canvas {
namespace popview {

using client2::kxlib::KxLogger;

WebPage::WebPage(QObject *parent)
    : QWebPage(parent)
{
}

bool WebPage::acceptNavigationRequest(QWebFrame *frame, const QNetworkRequest &request, NavigationType type)
{
    const QUrl url = request.url();
    // A frame of its own inside the page; the main frame (or a new window,
    // frame null) is what the pop-up shows.
    const bool shown = !frame || frame == mainFrame();
    if (!shown || WebAllowList::shared().allows(url))
        return QWebPage::acceptNavigationRequest(frame, request, type);
    KxLogger::logStandardFile(client2::kxlib::LOG_INFO,
                              "Web pop-up: navigation to %s is not shown here; handed to the desktop",
                              WebAllowList::originOf(url).toUtf8().constData());
    utils::openUrlExternally(url);
    return false;
}

} // namespace popview
} // namespace canvas
