/*
 * Requests service data over HTTP and shows the answers as web pages, a notice window or bubbles.
 * request() turns a kind into a URL and send() stores the kind under that URL, so that handleReply
 * can tell from the URL alone what was answered. The token from a kind 0 reply is needed before
 * the timeline, kind 2, can be requested, and both replies schedule the next poll. The notice
 * request flag and the ids of bubbles already raised are shared by the whole process.
 */
#include "canvas/panel/ServiceNotices.h"

#include <cstdlib>
#include <functional>

#include <boost/format.hpp>

#include <QCoreApplication>
#include <QMetaObject>
#include <QWidget>

#include "canvas/WidgetCanvas.h"
#include "canvas/button/Button.h"
#include "canvas/manager/DataManager.h"
#include "canvas/manager/TimelineRecords.h"
#include "canvas/panel/BasePanel.h"
#include "canvas/panel/GlobalPanel.h"
#include "canvas/popview/BubbleView.h"
#include "canvas/popview/NoticeView.h"
#include "canvas/popview/WebView.h"
#include "kxlib/LogWriter.h"
#include "ui/manager/Formatting.h"
#include "ui/manager/IHttpReceive.h"
#include "ui/manager/IKxQuoteDataMgr.h"
#include "ui/manager/KxHttpMgr.h"
#include "ui/manager/Manager.h"
#include "ui/manager/ServiceQuery.h"
#include "ui/manager/StartupUtils.h"
#include "ui/manager/UserContext.h"

namespace canvas {
namespace panel {

namespace {

using client2::kxlib::kStdFileLog;

const char kNoticeKey[] = "paopao";
const char kDefaultNoticeTitle[] = "小贴士";
const char kDefaultNoticeSplit[] = "#XJFCD#";
constexpr int kCentred = 4;
const QSize kDefaultPageSize(800, 600);
const QSize kDefaultNoticeSize(300, 485);

// Set when the user asks for the notice page and cleared by changeUser; while it is set,
// showNoticePage keeps the page that already exists.
bool g_paopaoRequested = false;

// Entries already raised as bubbles, for the whole process.
std::set<std::string> &seenTimelineIds()
{
    // Not emptied by changeUser, so an entry raised for one account is not raised again for the
    // next.
    static std::set<std::string> ids;
    return ids;
}

// The HTTP manager answers on its own threads, or at once from memory, and
// keeps the receiver's pointer until then: it hands the answers to this
// relay, which lives to the end of the process and passes each one on the
// GUI thread to the panel that asked last, while the panel exists.
class ServiceReplyRelay : public ui::manager::IHttpReceive
{
public:
    static ServiceReplyRelay &instance()
    {
        static auto *relay = new ServiceReplyRelay;
        return *relay;
    }

    int request(const QString &url, GlobalPanel *panel, ui::manager::KxHttpMgr *http)
    {
        m_target = panel;
        return http->request(url, this);
    }

    void recvHttpData(QUrl url, QString body) override
    {
        post([url, body](GlobalPanel *panel) { panel->recvHttpData(url, body); });
    }

    void recvHttpError(QUrl url, int error) override
    {
        post([url, error](GlobalPanel *panel) { panel->recvHttpError(url, error); });
    }

private:
    void post(std::function<void(GlobalPanel *)> call)
    {
        // Queued even when the answer arrives on the GUI thread, so a panel does not get a reply
        // while it is still inside send(). The target is tested when the call runs, as the panel
        // may have been destroyed in between.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [this, call] {
                if (m_target)
                    call(m_target);
            },
            Qt::QueuedConnection);
    }

    // Written and read on the GUI thread only.
    QPointer<GlobalPanel> m_target;
};

// Scheme, host and path: what a log may show of a request. The queries
// carry the account and password digests.
std::string loggable(const QUrl &url)
{
    return url.toString(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo)
        .left(200)
        .toStdString();
}

QString keyOf(const QUrl &url)
{
    // One encoded form for both sides: the URL is sent as a string and comes back as a QUrl, and
    // the two must give the same key.
    return url.toString(QUrl::FullyEncoded);
}

QString text(manager::HashReply &reply, const char *name)
{
    return QString::fromStdString(reply.value(name));
}

bool keepsKey(manager::HashReply &reply)
{
    bool ok = false;
    const int hide = text(reply, "hide").toInt(&ok);
    // A missing or non-numeric value keeps the key, as does 0; only -1 gives it up.
    return !ok || hide != -1;
}

bool opensInBrowser(const std::string &url)
{
    // atoi gives 0 for an absent or non-numeric parameter, so just open_ie=1 selects the browser.
    return std::atoi(utils::getUrlParam(url, "open_ie").c_str()) == 1;
}

void dimHostWhileOpen(popview::WebView *web, QWidget *host)
{
    auto *canvasHost = qobject_cast<WidgetCanvas *>(host);
    if (!canvasHost)
        return;
    // A page found by its key passes here again each time it is reused; without the disconnect the
    // slot would run once more per signal after each reuse.
    QObject::disconnect(web, &popview::PopView::sigFocusChild, canvasHost, &WidgetCanvas::slotFocusChild);
    QObject::connect(web, &popview::PopView::sigFocusChild, canvasHost, &WidgetCanvas::slotFocusChild);
}

} // namespace

ServiceNotices::ServiceNotices(GlobalPanel *panel)
    : m_panel(panel)
{
    m_pollTimer.setSingleShot(true);
    m_pollTimer.setInterval(kPollDelayMs);
    // Both timeouts go to slots of the panel, not of this object, so the panel takes the next
    // step.
    connect(&m_pollTimer, &QTimer::timeout, m_panel, &GlobalPanel::slotInspectionsBubble);
    connect(&m_checkTimer.timer(), &QTimer::timeout, m_panel, &GlobalPanel::slotCheckTimer);
}

ServiceNotices::~ServiceNotices() = default;

void ServiceNotices::setServices(const Services &services)
{
    m_services = services;
}

void ServiceNotices::setIntervals(int checkPeriodMs, int staleMs, int pollDelayMs)
{
    // The check period is only stored here and takes effect the next time the check timer is
    // restarted.
    m_checkPeriodMs = checkPeriodMs;
    m_staleMs = staleMs;
    m_pollTimer.setInterval(pollDelayMs);
}

bool ServiceNotices::paopaoRequested()
{
    return g_paopaoRequested;
}

void ServiceNotices::setPaopaoRequested(bool requested)
{
    g_paopaoRequested = requested;
}

void ServiceNotices::start()
{
    m_checkTimer.restart(m_checkPeriodMs);
}

ui::manager::ServiceHostSettings ServiceNotices::hosts() const
{
    // Every function in Services may be left empty; the process-wide settings or managers then
    // supply the value.
    return m_services.hosts ? m_services.hosts() : ui::manager::ServiceHostSettings::current();
}

QString ServiceNotices::lowerAccount() const
{
    const QString account = m_services.account
        ? m_services.account()
        : ui::manager::Manager::instance()->userContext()->getUserName();
    // The URL's account parameter and the digest are both made from this lower-case form, so they
    // agree however the user typed the name.
    return account.toLower();
}

QString ServiceNotices::getUrlUrl(int kind) const
{
    const ui::manager::ServiceHostSettings host = hosts();
    const QString account = lowerAccount();
    const QString password = m_services.password
        ? m_services.password()
        : ui::manager::Manager::instance()->userContext()->getPassword();
    QString url = host.webHost + QStringLiteral("/soft/client/get_url?");
    url = utils::appendQueryParam(url, QStringLiteral("login_account"), account);
    url = utils::appendQueryParam(url, QStringLiteral("sha1"), utils::serviceDigest(account, host.urlSalt));
    url = utils::appendQueryParam(url, QStringLiteral("sha1_password"),
                                  utils::serviceDigest(password, QString()));
    // This is the one difference between kinds 12 and -12; sending and reply handling treat them
    // alike.
    url = utils::appendQueryParam(url, QStringLiteral("direct_show"), kind == 12 ? "1" : "0");
    url = utils::appendQueryParam(url, QStringLiteral("result_format"), QStringLiteral("xml"));
    return utils::appendQueryParam(url, QStringLiteral("soft"), QStringLiteral("new"));
}

QString ServiceNotices::tokenUrl() const
{
    const ui::manager::ServiceHostSettings host = hosts();
    const QString account = lowerAccount();
    const QString password = m_services.password
        ? m_services.password()
        : ui::manager::Manager::instance()->userContext()->getPassword();
    QString url = host.blogHost + QStringLiteral("/soft/get_token?");
    url = utils::appendQueryParam(url, QStringLiteral("kx_account"), account);
    url = utils::appendQueryParam(url, QStringLiteral("sha1"), utils::serviceDigest(account, host.tokenSalt));
    // Leaves out result_format, which request() appends for kinds 0 and 2; getUrlUrl adds it
    // itself because its URL is sent as it stands.
    return utils::appendQueryParam(url, QStringLiteral("sha1_password"),
                                   utils::serviceDigest(password, QString()));
}

void ServiceNotices::request(int kind)
{
    if (kind == 12 || kind == -12) {
        // Whatever the quote connection does.
        send(getUrlUrl(kind), kind);
        return;
    }
    bool working = false;
    if (m_services.quoteWorking) {
        working = m_services.quoteWorking();
    } else {
        ui::manager::IKxQuoteDataMgr *quote = manager::DataManager::getInstance().quoteDataMgr();
        // A missing quote manager or any state other than 1 counts as not working, and the request
        // is dropped without a message.
        working = quote && quote->isWorking() == 1;
    }
    if (!working)
        return;
    QString url;
    switch (kind) {
    case 0:
        url = tokenUrl();
        break;
    case 1:
        // Kind 1 sends nothing of its own: it shows the page from the stored token reply and
        // fetches a token if there is none. The flag is set first because showNoticePage reads it,
        // both now and when that token reply arrives.
        g_paopaoRequested = true;
        showNoticePage(true);
        if (m_token.empty())
            request(0);
        return;
    case 2:
        // Without a token there is no timeline to ask for; the next kind 0 reply starts the cycle
        // again.
        if (m_token.empty())
            return;
        url = utils::appendQueryParam(hosts().blogHost + QStringLiteral("/soft/friends_timeline?"),
                                      QStringLiteral("token"), QString::fromStdString(m_token));
        break;
    default:
        return;
    }
    send(utils::appendQueryParam(url, QStringLiteral("result_format"), QStringLiteral("xml")), kind);
}

void ServiceNotices::send(const QString &url, int kind)
{
    ui::manager::KxHttpMgr *http
        = m_services.http ? m_services.http() : ui::manager::Manager::instance()->httpMgr();
    if (!http)
        return;
    // Sending the same URL again overwrites its entry, so the map grows with distinct URLs and not
    // with polls.
    m_requestKinds[keyOf(QUrl(url))] = kind;
    if (ServiceReplyRelay::instance().request(url, m_panel, http) != 0)
        kStdFileLog.warn(boost::format("Service request not sent: %1%") % loggable(QUrl(url)));
}

int ServiceNotices::kindOf(const QUrl &url) const
{
    const auto it = m_requestKinds.find(keyOf(url));
    // -1 stands for an unknown URL and does not clash with the kinds in use, which are 0, 2, 12
    // and -12.
    return it == m_requestKinds.end() ? -1 : it->second;
}

void ServiceNotices::changeUser()
{
    g_paopaoRequested = false;
    m_token.clear();
    // The stored reply goes together with the token; otherwise showNoticePage could still open the
    // previous account's page.
    m_tokenReply = manager::HashReply();
    request(0);
}

void ServiceNotices::check()
{
    // Token and timeline replies restart this clock, so it passes the limit when the poll cycle
    // has stalled, for example after a failed request.
    if (m_checkTimer.elapsed() > m_staleMs)
        scheduleTimelineCheck();
}

void ServiceNotices::scheduleTimelineCheck()
{
    // Restarting the check timer restarts its clock too.
    m_checkTimer.restart(m_checkPeriodMs);
    // One poll pending: replies that came twice, or a check on top of a
    // reply, never add a second poll cycle.
    m_pollTimer.start();
}

void ServiceNotices::handleError(const QUrl &url, int error)
{
    // Nothing is scheduled after an error; check() picks the cycle up again once the clock is
    // stale.
    kStdFileLog.info(boost::format("Service request failed, error %1%: %2%") % error % loggable(url));
}

void ServiceNotices::handleReply(const QUrl &url, const QString &content)
{
    const auto sent = m_requestKinds.find(keyOf(url));
    if (sent == m_requestKinds.end()) {
        // Not asked for by this panel: taken for a token reply it would wipe
        // the token.
        kStdFileLog.info(boost::format("Reply of a URL never sent, dropped: %1%") % loggable(url));
        return;
    }
    // The entry stays in the map, so a second reply to the same URL is handled as well.
    const int kind = sent->second;
    manager::HashReply reply;
    reply.fromXml(content);
    switch (kind) {
    case 12:
    case -12:
        // One reply can raise both a page and a notice; each function returns by itself when its
        // fields are missing.
        showGetUrlReply(reply);
        showMessageNotice(reply);
        break;
    case 2:
        showTimeline(content);
        scheduleTimelineCheck();
        break;
    case 0:
        m_tokenReply = reply;
        // A reply without a token empties m_token, and timeline requests then send nothing until a
        // new one arrives. The whole reply is stored first because showNoticePage works from
        // m_tokenReply.
        m_token = reply.value("token");
        showNoticePage(false);
        scheduleTimelineCheck();
        break;
    default:
        break;
    }
}

bool ServiceNotices::openBrowser(const QString &url) const
{
    // fromUserInput also accepts text without a scheme, such as a bare host name, and completes
    // it.
    const QUrl target = QUrl::fromUserInput(url);
    return m_services.openBrowser ? m_services.openBrowser(target) : utils::openUrlExternally(target);
}

void ServiceNotices::showGetUrlReply(manager::HashReply &reply)
{
    const std::string pageUrl = reply.value("url");
    if (reply.value("status") != "success" || pageUrl.empty())
        return;
    // The page URL decides whether the browser is used, but the address opened there comes from
    // call-url.
    if (opensInBrowser(pageUrl)) {
        openBrowser(text(reply, "call-url"));
        return;
    }
    QWidget *host = m_panel->hostWidget();
    const QString key = text(reply, "call-key");
    // The key ties a page to its window, so a repeated reply reloads the open window and does not
    // stack another on it.
    popview::WebView *web = popview::WebView::find(key);
    if (web) {
        // Pops up again once its page has loaded.
        web->setShownOnce(false);
    } else {
        web = new popview::WebView(keepsKey(reply), host, Qt::WindowFlags(), true);
        web->registerKey(key);
    }
    dimHostWhileOpen(web, host);
    web->setTitle(text(reply, "title"));
    // Shown modally once the page has loaded.
    web->load(QString::fromStdString(pageUrl), reply.sizeValue("size", kDefaultPageSize), host, kCentred);
}

void ServiceNotices::showMessageNotice(manager::HashReply &reply)
{
    const std::string info = reply.value("msg-info");
    // The message text alone decides whether a notice appears; an empty title or separator falls
    // back to its default.
    if (info.empty())
        return;
    std::string title = reply.value("msg-title");
    if (title.empty())
        title = kDefaultNoticeTitle;
    std::string split = reply.value("msg-split");
    if (split.empty())
        split = kDefaultNoticeSplit;
    auto *notice = new popview::NoticeView(m_panel->hostWidget());
    // Closed by the window manager it goes as its own close does.
    notice->setReleasedOnClose(true);
    m_noticeView = notice;
    notice->layout();
    notice->setNotice(title, info, reply.value("msg-url"), split);
    QRect rect(QPoint(0, 0), reply.sizeValue("msg-size", kDefaultNoticeSize));
    // Sits in the panel's bottom right corner: with that corner at (1919, 1039), the default size
    // of 300 by 485 starts at (1620, 555).
    rect.moveBottomRight(m_panel->globalRect().bottomRight());
    notice->showAt(rect);
    notice->showAndRaise();
}

void ServiceNotices::showNoticePage(bool fromUser)
{
    const std::string pageUrl = m_tokenReply.value("call_url");
    // Any status containing "suc" will do here, while showGetUrlReply wants exactly "success".
    // Before the first token reply the stored fields are empty and no page is touched.
    if (m_tokenReply.value("status").find("suc") != std::string::npos && !pageUrl.empty()) {
        const QString key = QString::fromLatin1(kNoticeKey);
        // A fresh, hidden page unless the user asked for it.
        if (!g_paopaoRequested)
            popview::WebView::remove(key);
        if (opensInBrowser(pageUrl)) {
            openBrowser(QString::fromStdString(pageUrl));
        } else {
            QWidget *host = m_panel->hostWidget();
            const QSize size = m_tokenReply.sizeValue("size", kDefaultPageSize);
            popview::WebView *web = popview::WebView::find(key);
            // Noted before a new page is created, since web is set in both cases afterwards. A
            // page that was already there is replaced, raised and told to refresh; a new one is
            // just loaded.
            const bool existed = web != nullptr;
            if (!web) {
                web = new popview::WebView(keepsKey(m_tokenReply), host, Qt::WindowFlags(), true);
                web->registerKey(key);
            }
            // Loading the page does not pop it up.
            web->setShownOnce(true);
            dimHostWhileOpen(web, host);
            web->setTitle(text(m_tokenReply, "title"));
            web->load(QString::fromStdString(pageUrl), size, host, kCentred);
            if (existed) {
                web->replace();
                web->showAndRaise();
                web->evaluateLater(QStringLiteral("refresh_paopao()"));
            }
        }
    }
    // The call from handleReply schedules the check itself, so only the user's path needs it here.
    if (fromUser)
        scheduleTimelineCheck();
}

void ServiceNotices::showTimeline(const QString &content)
{
    for (const manager::TimelineRecord &record : manager::timelineRecords(content)) {
        const auto id = record.find("id");
        // Records without an id share the empty key, so of those just the first in the process
        // gets through.
        const std::string key = id != record.end() ? id->second : std::string();
        // insert() reports false for an id that is already in the set. The id is marked before the
        // bubble is built, so a record that then raises nothing is not tried again.
        if (!seenTimelineIds().insert(key).second)
            continue;
        showTimelineBubble(record);
    }
}

void ServiceNotices::showTimelineBubble(const std::map<std::string, std::string> &record)
{
    QWidget *host = m_panel->hostWidget();
    if (!host)
        return;
    // The host's parent, where there is one, becomes the bubble's parent widget.
    QWidget *window = host->parentWidget() ? host->parentWidget() : host;
    auto *bubble = new popview::BubbleView(window, Qt::WindowFlags());
    // Closed by the window manager it goes at once, not when its drift ends.
    bubble->setReleasedOnClose(true);
    const QSize size = bubble->setRecord(record);
    // A type without a picture raises nothing.
    if (size.isEmpty()) {
        delete bubble;
        return;
    }
    QRect rect(QPoint(0, 0), size);
    std::shared_ptr<BasePanel> page = m_panel->currentPage();
    // Without a page or a notice button, a one-pixel rectangle at the panel's bottom left corner
    // takes the button's place.
    const QRect button = page && page->noticeButton()
        ? page->noticeButton()->globalRect()
        : QRect(m_panel->globalRect().bottomLeft(), QSize(1, 1));
    // The bubble stands on the button's top right corner: with that corner at (129, 700), a bubble
    // of 200 by 80 gets its top left at (129, 621).
    rect.moveBottomLeft(button.topRight());
    bubble->setGeometry(rect);
    bubble->setStartPosition(rect.topLeft());
    bubble->show();
    // Counts bubbles really shown; the returns above for a missing host or an empty size skip it.
    ++m_bubblesRaised;
}

} // namespace panel
} // namespace canvas
