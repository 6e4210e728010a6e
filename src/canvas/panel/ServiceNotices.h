#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>

#include "canvas/ElapsedTimer.h"
#include "canvas/manager/HashReply.h"
#include "canvas/popview/NoticeView.h"
#include "ui/manager/ServiceHostSettings.h"

namespace ui {
namespace manager {
class KxHttpMgr;
}
} // namespace ui

namespace canvas {
namespace panel {

class GlobalPanel;

// The main panel's side of the service host and the micro-blog host: the
// start-up and function-map pages (get_url), the access token with the
// notice page it describes (get_token, the "paopao" pop-up), and the friends
// timeline, polled while the quote connection works, whose new entries float
// up as bubbles. The panel's slots of the same names lead here. GUI thread
// only; answers come back through the panel's queued sigHttpContent.
class ServiceNotices : public QObject
{
    Q_OBJECT

public:
    // The check timer's period, the time without a scheduled check after
    // which it schedules one, and the delay of a scheduled poll.
    static constexpr int kCheckPeriodMs = 10000;
    static constexpr int kStaleMs = 15000;
    static constexpr int kPollDelayMs = 5000;

    // What the requests need; each is asked when used. Unset ones are the
    // Manager's (and the desktop's browser for http and https).
    struct Services
    {
        std::function<ui::manager::KxHttpMgr *()> http;
        std::function<QString()> account;
        std::function<QString()> password;
        std::function<bool()> quoteWorking;
        std::function<ui::manager::ServiceHostSettings()> hosts;
        std::function<bool(const QUrl &)> openBrowser;
    };

    explicit ServiceNotices(GlobalPanel *panel);
    ~ServiceNotices() override;

    void setServices(const Services &services);
    void setIntervals(int checkPeriodMs, int staleMs, int pollDelayMs);

    // The check timer starts (the panel's layout).
    void start();
    // The panel's slotNono: 12 / -12 get_url with / without direct show, 0
    // get_token, 1 the notice page, 2 a timeline poll.
    void request(int kind);
    // A login: token, token reply and the user's notice request reset, a
    // token asked for.
    void changeUser();
    void handleReply(const QUrl &url, const QString &content);
    void handleError(const QUrl &url, int error);
    // The check timer's tick.
    void check();
    // The check clock restarts and a poll follows after the poll delay (one
    // pending poll at a time).
    void scheduleTimelineCheck();
    void showNoticePage(bool fromUser);

    std::string token() const { return m_token; }
    // The kind a URL was sent as; -1 for a URL never sent.
    int kindOf(const QUrl &url) const;
    popview::NoticeView *noticeView() const { return m_noticeView; }
    int bubblesRaised() const { return m_bubblesRaised; }
    bool pollPending() const { return m_pollTimer.isActive(); }

    // The user asked for the notice page (the notice button of a page or of
    // the panel); process-wide, cleared by a login.
    static bool paopaoRequested();
    static void setPaopaoRequested(bool requested);

private:
    QString getUrlUrl(int kind) const;
    QString tokenUrl() const;
    void send(const QString &url, int kind);
    void showGetUrlReply(manager::HashReply &reply);
    void showMessageNotice(manager::HashReply &reply);
    void showTimeline(const QString &content);
    void showTimelineBubble(const std::map<std::string, std::string> &record);
    bool openBrowser(const QString &url) const;
    QString lowerAccount() const;
    ui::manager::ServiceHostSettings hosts() const;

    GlobalPanel *m_panel;
    Services m_services;
    std::string m_token;
    std::map<QString, int> m_requestKinds;
    manager::HashReply m_tokenReply;
    ElapsedTimer m_checkTimer;
    QTimer m_pollTimer;
    QPointer<popview::NoticeView> m_noticeView;
    int m_checkPeriodMs = kCheckPeriodMs;
    int m_staleMs = kStaleMs;
    int m_bubblesRaised = 0;
};

} // namespace panel
} // namespace canvas
