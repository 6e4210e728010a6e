#include "canvas/popview/WebBridge.h"

#include <QEvent>

#include "canvas/popview/WebAllowList.h"
#include "kxlib/KxLogger.h"

namespace canvas {
namespace popview {

using client2::kxlib::KxLogger;

WebBridge::WebBridge(PageUrl pageUrl, Handler handler, QObject *parent)
    : QObject(parent)
    , m_pageUrl(std::move(pageUrl))
    , m_handler(std::move(handler))
{
}

void WebBridge::message(int code, const QString &text)
{
    // The bridge is published only to allow-listed pages, but a page that
    // held on to it may have navigated since.
    const QUrl url = m_pageUrl ? m_pageUrl() : QUrl();
    if (!WebAllowList::shared().allows(url)) {
        KxLogger::logStandardFile(client2::kxlib::LOG_WARN, "Web bridge: call with code %d from %s refused",
                                  code, WebAllowList::originOf(url).toUtf8().constData());
        return;
    }
    if (m_handler)
        m_handler(code, text);
}

bool WebBridge::event(QEvent *event)
{
    if (event->type() == QEvent::DeferredDelete) {
        KxLogger::logStandardFile(client2::kxlib::LOG_WARN, "Web bridge: a page asked to delete the bridge");
        return true;
    }
    return QObject::event(event);
}

} // namespace popview
} // namespace canvas
