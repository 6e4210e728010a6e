#pragma once

#include <functional>
#include <string>

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include "canvas/popview/WebView.h"
#include "ui/manager/ServiceHostSettings.h"

namespace ui {
namespace manager {
class KxConfigGlobal;
class KxHttpMgr;
} // namespace manager
} // namespace ui

namespace canvas {
namespace panel {

class BasePanel;

// A quote page's calls to the service host (get_params), the answers it
// opens in the browser or a web pop-up, a web page's login request, and the
// daily notice. The notice runs on one timer for the whole process, however
// many pages are made, shown and hidden. GUI thread only.
class PageServiceCalls : public QObject
{
    Q_OBJECT

public:
    static constexpr int kFirstNoticeMs = 60 * 1000;
    static constexpr int kNoticePeriodMs = 24 * 60 * 60 * 1000;

    // What the calls need; unset ones are the Manager's (and the desktop's
    // browser for http and https). Process-wide.
    struct Services
    {
        std::function<ui::manager::KxHttpMgr *()> http;
        std::function<QString()> account;
        std::function<ui::manager::ServiceHostSettings()> hosts;
        std::function<bool(const QUrl &)> openBrowser;
    };
    static void setServices(const Services &services);

    // The notice's first delay and period; the timer starts with the first
    // page (or again here, for tests).
    static void setNoticeIntervals(int firstMs, int periodMs);
    // The same from client.ini's [notice] firstMs and periodMs, each where
    // it holds a positive number (a run that must see the notice soon);
    // nothing changes when neither does.
    static void setNoticeIntervalsFrom(const ui::manager::KxConfigGlobal &settings);
    static int noticesSent();

    explicit PageServiceCalls(BasePanel *page);
    ~PageServiceCalls() override;

    static bool isGuest();
    QString buildParamsUrl(const QString &callUrl) const;
    // get_params for a call code; guests are asked to log in instead.
    void subscribe(const std::string &code);
    void handleReply(const QUrl &url, const QString &body);
    // A web pop-up asks to log in: only a pop-up of the service host fills
    // the login dialog; nothing is stored before the login succeeds.
    void loginRequest(const std::string &account, const std::string &password, QObject *from);
    // The last web pop-up opened from an answer.
    popview::WebView *lastWebView() const { return m_lastWeb; }

private:
    static void noticeTick();
    ui::manager::ServiceHostSettings hosts() const;

    BasePanel *m_page;
    QPointer<popview::WebView> m_lastWeb;
};

} // namespace panel
} // namespace canvas
