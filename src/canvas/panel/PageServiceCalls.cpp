/*
 * Sends a page's calls to the service host and acts on the answers. subscribe builds a signed
 * address and gives the HTTP manager a relay, which brings the answer back to the GUI thread and
 * out through the page's sigHttpContent signal; handleReply then opens the address named in an
 * answer in the browser or in a web pop-up. The service hooks, the notice timer, the list of live
 * pages and the waiting relays are shared by the whole process and have no lock, so they belong to
 * the GUI thread.
 */
#include "canvas/panel/PageServiceCalls.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include <boost/format.hpp>

#include <QComboBox>
#include <QCoreApplication>
#include <QCursor>
#include <QMetaObject>
#include <QTimer>
#include <QWebView>

#include "canvas/EditCanvas.h"
#include "canvas/WidgetCanvas.h"
#include "canvas/manager/HashReply.h"
#include "canvas/panel/BasePanel.h"
#include "canvas/panel/GlobalPanel.h"
#include "canvas/popview/MessageBoxView.h"
#include "canvas/popview/WebView.h"
#include "kxlib/LogWriter.h"
#include "ui/manager/Formatting.h"
#include "ui/manager/IHttpReceive.h"
#include "ui/manager/KxConfigGlobal.h"
#include "ui/manager/KxHttpMgr.h"
#include "ui/manager/Manager.h"
#include "ui/manager/ServiceQuery.h"
#include "ui/manager/StartupUtils.h"
#include "ui/manager/UserContext.h"
#include "ui/view/loginview/LoginView.h"

namespace canvas {
namespace panel {

namespace {

using client2::kxlib::kStdFileLog;
constexpr int kCentred = 4;
const QSize kDefaultPageSize(800, 600);

PageServiceCalls::Services g_services;
int g_firstNoticeMs = PageServiceCalls::kFirstNoticeMs;
int g_noticePeriodMs = PageServiceCalls::kNoticePeriodMs;
int g_noticesSent = 0;

std::vector<QPointer<BasePanel>> &livePages()
{
    static std::vector<QPointer<BasePanel>> pages;
    return pages;
}

// Made on first use and not deleted, so it is not torn down with the statics at exit, when the
// application object may be gone already.
QTimer &noticeTimer()
{
    static auto *timer = new QTimer;
    return *timer;
}

class PageReplyRelay;
std::unique_ptr<PageReplyRelay> takeRelay(const PageReplyRelay *relay);

// The HTTP manager keeps the receiver until the answer comes, on one of its
// threads; the page may be gone by then. One relay per request passes the
// answer to the page on the GUI thread while it lives.
class PageReplyRelay final : public ui::manager::IHttpReceive
{
public:
    explicit PageReplyRelay(BasePanel *page)
        : m_page(page)
    {
    }

    void recvHttpData(QUrl url, QString body) override
    {
        finish([url, body](BasePanel *page) { emit page->sigHttpContent(url, body); });
    }

    // The query is cut from the logged address because it carries the account and the digest that
    // buildParamsUrl put there. The page is not told of the failure.
    void recvHttpError(QUrl url, int error) override
    {
        finish([url, error](BasePanel *) {
            kStdFileLog.info(boost::format("Service request failed, error %1%: %2%") % error
                             % url.toString(QUrl::RemoveQuery).toStdString());
        });
    }

private:
    // Called on the HTTP manager's thread, so it touches neither the page nor the relay list
    // itself. The queued call runs in the application object's thread, and the answer's data is
    // captured by value because the caller's copies are gone by then. The relay's address serves
    // as a key to look it up with.
    void finish(std::function<void(BasePanel *)> call)
    {
        const PageReplyRelay *relay = this;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [relay, call] {
                // Its one answer delivered, the relay is done.
                const std::unique_ptr<PageReplyRelay> done = takeRelay(relay);
                if (done && done->m_page)
                    call(done->m_page);
            },
            Qt::QueuedConnection);
    }

    QPointer<BasePanel> m_page;
};

// The relays whose answer is still to come, on the GUI thread: their one
// owner.
std::vector<std::unique_ptr<PageReplyRelay>> &waitingRelays()
{
    static std::vector<std::unique_ptr<PageReplyRelay>> relays;
    return relays;
}

// Hands ownership to the caller, who deletes the relay by letting the result go. A relay already
// taken gives null, so a second answer for it does nothing. Only addresses are compared, which
// makes the search valid even for a relay that no longer exists.
std::unique_ptr<PageReplyRelay> takeRelay(const PageReplyRelay *relay)
{
    std::vector<std::unique_ptr<PageReplyRelay>> &relays = waitingRelays();
    const auto found
        = std::find_if(relays.begin(), relays.end(),
                       [relay](const std::unique_ptr<PageReplyRelay> &held) { return held.get() == relay; });
    if (found == relays.end())
        return nullptr;
    std::unique_ptr<PageReplyRelay> taken = std::move(*found);
    relays.erase(found);
    return taken;
}

// Scheme, host and port: a page of the service host is one of this origin.
QString originOf(const QUrl &url)
{
    // An address without a host has no origin and gives an empty string. The default port is
    // written out, so an https address with port 443 spelled out equals one without a port.
    if (!url.isValid() || url.host().isEmpty())
        return QString();
    const int port = url.port(url.scheme() == QLatin1String("https") ? 443 : 80);
    return url.scheme().toLower() + QStringLiteral("://") + url.host().toLower() + QLatin1Char(':')
        + QString::number(port);
}

} // namespace

void PageServiceCalls::setServices(const Services &services)
{
    g_services = services;
}

// Starts the schedule afresh: the count returns to 0 and a wait already running is replaced by the
// new first delay.
void PageServiceCalls::setNoticeIntervals(int firstMs, int periodMs)
{
    g_firstNoticeMs = firstMs;
    g_noticePeriodMs = periodMs;
    g_noticesSent = 0;
    noticeTimer().start(g_firstNoticeMs);
}

void PageServiceCalls::setNoticeIntervalsFrom(const ui::manager::KxConfigGlobal &settings)
{
    int first = g_firstNoticeMs;
    int period = g_noticePeriodMs;
    bool set = false;
    // Each key stands alone, and one that is missing, not a number, zero or negative keeps the
    // value in force. With firstMs 5000 and periodMs 0, the first delay becomes 5000 and the
    // period stays.
    for (const auto &key : {std::make_pair("firstMs", &first), std::make_pair("periodMs", &period)}) {
        bool ok = false;
        const int value = settings.getValue(QStringLiteral("notice"), QLatin1String(key.first)).toInt(&ok);
        if (ok && value > 0) {
            *key.second = value;
            set = true;
        }
    }
    if (set)
        setNoticeIntervals(first, period);
}

int PageServiceCalls::noticesSent()
{
    return g_noticesSent;
}

PageServiceCalls::PageServiceCalls(BasePanel *page)
    : m_page(page)
{
    livePages().push_back(page);
    QTimer &timer = noticeTimer();
    // Shared by all instances, so later pages neither connect the timer again, which would send a
    // notice several times per tick, nor restart its first delay.
    static bool connected = false;
    if (!connected) {
        connected = true;
        QObject::connect(&timer, &QTimer::timeout, &PageServiceCalls::noticeTick);
        // Counted from the first page, as if from start-up.
        timer.start(g_firstNoticeMs);
    }
}

PageServiceCalls::~PageServiceCalls()
{
    auto &pages = livePages();
    // Entries whose page is already gone are dropped in the same pass as this page's own.
    for (auto it = pages.begin(); it != pages.end();) {
        if (!*it || it->data() == m_page)
            it = pages.erase(it);
        else
            ++it;
    }
}

void PageServiceCalls::noticeTick()
{
    // Restarting here changes the timer from the first delay to the long period, and keeps it
    // running when no page is there to take the notice.
    noticeTimer().start(g_noticePeriodMs);
    // One notice for the process: through the shown page, else any page.
    BasePanel *page = nullptr;
    if (GlobalPanel *panel = GlobalPanel::instance())
        page = panel->currentPage().get();
    if (!page) {
        for (const auto &live : livePages()) {
            if (live) {
                page = live;
                break;
            }
        }
    }
    if (!page)
        return;
    // Counts only ticks that reached a page.
    ++g_noticesSent;
    page->slotLayout();
}

// A guest is known by the account name alone: it begins with "anonymous", in lower case.
bool PageServiceCalls::isGuest()
{
    const QString account = g_services.account
        ? g_services.account()
        : ui::manager::Manager::instance()->userContext()->getUserName();
    return account.startsWith(QLatin1String("anonymous"));
}

ui::manager::ServiceHostSettings PageServiceCalls::hosts() const
{
    return g_services.hosts ? g_services.hosts() : ui::manager::ServiceHostSettings::current();
}

// The account is lowered once and used for both the login_account parameter and the digest; the
// two must stay the same text, or the digest would not match the account sent with it.
QString PageServiceCalls::buildParamsUrl(const QString &callUrl) const
{
    const ui::manager::ServiceHostSettings host = hosts();
    const QString account
        = (g_services.account ? g_services.account()
                              : ui::manager::Manager::instance()->userContext()->getUserName())
              .toLower();
    QString url = host.webHost + QStringLiteral("/soft/new/get_params?result_format=xml");
    url = utils::appendQueryParam(url, QStringLiteral("login_account"), account);
    url = utils::appendQueryParam(url, QStringLiteral("call_url"), callUrl);
    return utils::appendQueryParam(url, QStringLiteral("sha1"),
                                   utils::serviceDigest(account, host.paramsSalt));
}

void PageServiceCalls::subscribe(const std::string &code)
{
    if (isGuest()) {
        m_page->showGuestMessage(QString::fromUtf8("请用注册帐号登录"));
        return;
    }
    ui::manager::KxHttpMgr *http
        = g_services.http ? g_services.http() : ui::manager::Manager::instance()->httpMgr();
    if (!http)
        return;
    // The list owns the relay before the request goes out, since the manager is given only a plain
    // pointer.
    waitingRelays().push_back(std::make_unique<PageReplyRelay>(m_page));
    PageReplyRelay *relay = waitingRelays().back().get();
    // A result other than 0 means the request was not sent, so no answer will come to release the
    // relay. Dropping what takeRelay returns deletes it here.
    if (http->request(buildParamsUrl(QString::fromStdString(code)), relay) != 0) {
        kStdFileLog.warn(boost::format("Service request not sent: get_params"));
        takeRelay(relay);
    }
}

// Acts only on a "success" status with a call-url. The address must be http or https once
// QUrl::fromUserInput has completed it, for example by adding http to a bare host name; a file
// address is logged and ignored.
void PageServiceCalls::handleReply(const QUrl &, const QString &body)
{
    manager::HashReply reply;
    reply.fromXml(body);
    const std::string callUrl = reply.value("call-url");
    if (reply.value("status") != "success" || callUrl.empty())
        return;
    const QString target = QString::fromStdString(callUrl);
    const QUrl parsed = QUrl::fromUserInput(target);
    const QString scheme = parsed.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
        kStdFileLog.warn(boost::format("Service answer with a %1% address ignored")
                         % scheme.left(20).toStdString());
        return;
    }
    // The flag is read from the address to be opened, not from a field of the answer.
    if (std::atoi(utils::getUrlParam(callUrl, "open_ie").c_str()) == 1) {
        if (g_services.openBrowser)
            g_services.openBrowser(parsed);
        else
            utils::openUrlExternally(parsed);
        return;
    }
    QWidget *host = m_page->hostWidget();
    const QString key = QString::fromStdString(reply.value("call-key"));
    // A pop-up registered under the same call-key is loaded again instead of opening a second one.
    popview::WebView *web = popview::WebView::find(key);
    if (web) {
        web->setShownOnce(false);
    } else {
        bool ok = false;
        const int hide = QString::fromStdString(reply.value("hide")).toInt(&ok);
        // Only a hide of exactly -1 leaves the pop-up without a key, so later answers cannot find
        // it and open their own. A missing or unreadable hide counts as keyed.
        const bool keyed = !(ok && hide == -1);
        web = new popview::WebView(keyed, host, Qt::WindowFlags(), true);
        if (keyed)
            web->registerKey(key);
    }
    // A reused pop-up is connected from its last answer already; without the disconnect one login
    // request would run the slot twice.
    QObject::disconnect(web, &popview::WebView::sigLogin, m_page, &BasePanel::slotLogin);
    QObject::connect(web, &popview::WebView::sigLogin, m_page, &BasePanel::slotLogin);
    if (auto *canvasHost = qobject_cast<WidgetCanvas *>(host)) {
        QObject::disconnect(web, &popview::PopView::sigFocusChild, canvasHost, &WidgetCanvas::slotFocusChild);
        QObject::connect(web, &popview::PopView::sigFocusChild, canvasHost, &WidgetCanvas::slotFocusChild);
    }
    web->setTitle(QString::fromStdString(reply.value("title")));
    web->load(target, reply.sizeValue("size", kDefaultPageSize), host, kCentred);
    m_lastWeb = web;
}

// The request counts only when its sender is a web pop-up whose main view is now on the service
// host's origin: same scheme, host and port. Any other sender has an empty origin.
void PageServiceCalls::loginRequest(const std::string &account, const std::string &password, QObject *from)
{
    auto *web = qobject_cast<popview::WebView *>(from);
    const QString service = originOf(QUrl(hosts().webHost));
    const QString origin = web && web->mainView() ? originOf(web->mainView()->url()) : QString();
    // The empty check matters: without it, an unset service host and a sender without an address
    // would compare equal.
    if (service.isEmpty() || origin != service) {
        kStdFileLog.warn(boost::format("Login request of a page off the service host ignored"));
        return;
    }
    m_page->openLoginDialogFor(QString::fromStdString(account), QString::fromStdString(password));
}

} // namespace panel
} // namespace canvas
