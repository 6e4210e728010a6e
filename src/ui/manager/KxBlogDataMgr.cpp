/*
 * Turns requests into entries of one table keyed by id, sends them through the commander while the
 * connection is up and hands answers back by that id. A login message starts the probe, the
 * probe's choice leads to a login, and the established connection sends what has waited; a loss
 * starts a timer that posts the login message again, which closes the circle. Answers are also
 * kept in two memories, one for data and one for pictures, until another account logs in. A final
 * answer takes its entry out of the table before the receiver is called, since a receiver may ask
 * for more from inside the call.
 */
#include "ui/manager/KxBlogDataMgr.h"

#include <algorithm>
#include <atomic>
#include <string>

#include <QBuffer>
#include <QUrl>

#include "control/KxController.h"
#include "control/blogcommander/KxBlogCommander.h"
#include "control/blogcommander/KxBlogRecords.h"
#include "kxlib/LogWriter.h"
#include "kxlib/WholeFile.h"
#include "ui/manager/ConfigRegistry.h"
#include "ui/manager/GeneralUtils.h"
#include "ui/manager/IBlogReceive.h"
#include "ui/manager/KxConfigGlobal.h"
#include "ui/manager/KxMsgCenterMgr.h"
#include "ui/manager/KxQuoteDataMgrImp.h"
#include "ui/manager/MsgCenterBaseData.h"
#include "ui/manager/MsgIds.h"
#include "ui/manager/UserContext.h"
#include "ui/view/loginview/KxOptimizeServerClient.h"

namespace ui {
namespace manager {

using client2::control::blogcommander::KxBlogCommander;
using client2::control::blogcommander::KxBlogData;
using client2::control::blogcommander::tagKxBlogPicture;
using client2::control::blogcommander::tagKxBlogUser;
using client2::kxlib::kStdFileLog;

// Appended to the user's path as it stands, so that path has to end in a separator.
const char *const KxBlogDataMgr::kHeadIconFile = "blog_head_icon.png";

namespace {

const char kServerGroup[] = "free";
const char kBlogService[] = "kxblog";
const char kDesignatedSection[] = "kxblog";
const char kDesignatedKey[] = "server";
// A host with this text counts as no server, just like an empty one: slotOptimizedServer then
// waits and has the choice made again.
const char kNoServerAddress[] = "0.0.0.0";
const char kProfilePath[] = "/profile?";
// The picture's file name is appended directly; unlike data requests and posts, picture requests
// go out without the user's identity.
const char kPicturePath[] = "/file/?filename=";
const char kPictureInterface[] = "picture";
const int kLoginFlag = 1;

// For single values only: the = and & around them are added by the caller after the encoding.
QString queryValue(const QString &value)
{
    return QString::fromLatin1(utils::percentEncode(value, "UTF-8"));
}

// The separator before items added to the URL.
QString withQuery(const QString &url)
{
    // "/a" becomes "/a?", "/a?" and "/a?x=1&" stay as they are, and "/a?x=1" becomes "/a?x=1&", so
    // the next item can be appended directly.
    if (!url.contains(QLatin1Char('?')))
        return url + QLatin1Char('?');
    if (url.endsWith(QLatin1Char('?')) || url.endsWith(QLatin1Char('&')))
        return url;
    return url + QLatin1Char('&');
}

std::string utf8(const QString &text)
{
    return text.toUtf8().toStdString();
}

} // namespace

// m_center is read from m_links, so m_links has to stay declared before it in the class: members
// are initialised in the order of their declaration.
KxBlogDataMgr::KxBlogDataMgr(client2::control::KxController *controller, QObject *parent, ServiceLinks links)
    : QObject(parent)
    , m_userId(0)
    , m_profileRequestId(-1)
    , m_headIconRequestId(-1)
    , m_commander(controller->getBlogCommander())
    , m_probe(nullptr)
    , m_links(std::move(links))
    , m_center(m_links.center())
    , m_connected(false)
{
    KxBlogCommander *commander = m_commander.data();
    connect(commander, &KxBlogCommander::sigConnectionEstablish, this,
            &KxBlogDataMgr::slotConnectionEstablish);
    connect(commander, &KxBlogCommander::sigConnectionClose, this, &KxBlogDataMgr::slotConnectionClose);
    connect(commander, &KxBlogCommander::sigHappenError, this, &KxBlogDataMgr::slotHappenError);
    connect(commander, &KxBlogCommander::sigBlogResponse, this, &KxBlogDataMgr::slotBlogResponse);

    // The probe gets its own copy of the links and looks the registry up at each call, so a
    // registry that is absent now can still be found later.
    const ServiceLinks services = m_links;
    m_probe = new view::loginview::KxOptimizeServerClient(this, [services]() -> KxConfigServerList * {
        ConfigRegistry *registry = services.registry();
        return registry ? registry->serverList() : nullptr;
    });
    connect(m_probe, &view::loginview::KxOptimizeServerClient::sigOptimizedServer, this,
            &KxBlogDataMgr::slotOptimizedServer);

    // Single shot, because each wait leads to one new choice; starting it again while it runs only
    // begins the wait anew.
    m_reconnectTimer.setSingleShot(true);
    connect(&m_reconnectTimer, &QTimer::timeout, this, &KxBlogDataMgr::slotReconnect);

    if (m_center)
        m_center->registerReceiver(nullptr, this, pubdef::MSG_LOGIN, -1, false);
}

KxBlogDataMgr::~KxBlogDataMgr()
{
    if (m_center)
        m_center->unregisterReceiver(this);
    // The commander is shared and may outlive this object. QObject's own destructor would cut the
    // connections only after the members here are gone, so they are cut first.
    if (m_commander)
        QObject::disconnect(m_commander.data(), nullptr, this, nullptr);
}

int KxBlogDataMgr::nextRequestId()
{
    // One numbering for the whole process; the first id is 1.
    static std::atomic<int> counter(0);
    return ++counter;
}

QString KxBlogDataMgr::normalizePath(const QString &path)
{
    // The result is also the key of m_dataCache, so two spellings of one path, such as "/a b" and
    // "/a%20b", share one entry. An empty path stays empty, and slotConnectionEstablish gives up
    // waiting entries without a URL.
    return QUrl(path).toString(QUrl::FullyEncoded);
}

QString KxBlogDataMgr::buildAuthUrl(const QString &url) const
{
    // With user id 42, "/profile?" becomes "/profile?user_id=42&agent=2".
    QString out = withQuery(url);
    if (m_userId > 0) {
        out += QStringLiteral("user_id=%1").arg(m_userId);
    } else {
        // Until the server has named the user's id it knows the user only
        // by the login.
        UserContext *user = m_links.user();
        const QString account = user ? user->getUserName() : QString();
        const QString password = user ? user->getPassword() : QString();
        out += QLatin1String("user_id=0&auth=1&username=") + queryValue(account) + QLatin1String("&pwd=")
            + queryValue(password) + QLatin1String("&nu=1");
    }
    return out + QLatin1String("&agent=2");
}

// --- requests ---------------------------------------------------------------

void KxBlogDataMgr::requestBlog(const QString &path, int *outId, IBlogReceive *receiver, int mode)
{
    if (!outId)
        return;
    const QString url = normalizePath(path);
    const int id = nextRequestId();
    *outId = id;
    Pending pending;
    pending.kind = KindData;
    pending.url = url;
    pending.receiver = receiver;
    m_pending.insert(id, pending);

    // Network skips this block and goes straight to sending. MemoryOnly ends here even with
    // nothing found, and the receiver then gets a null answer.
    if (mode == MemoryOnly || mode == MemoryElseNetwork || mode == MemoryThenNetwork) {
        const QSharedPointer<KxBlogData> cached = m_dataCache.value(url);
        if (mode == MemoryOnly || (mode == MemoryElseNetwork && cached)) {
            // Taken out before the call, otherwise the request would still be sent on the next
            // connection although it has been answered.
            m_pending.remove(id);
            if (receiver)
                receiver->recvBlogData(id, cached);
            return;
        }
        // The receiver can thus be called twice under the same id, first from memory and later
        // with the server's answer.
        if (mode == MemoryThenNetwork && cached && receiver)
            receiver->recvBlogData(id, cached);
    }
    // Passes the id, not the entry: the receiver called above may have made requests of its own
    // and so changed the table.
    send(id);
}

void KxBlogDataMgr::requestPicture(const QString &fileName, int *outId, IBlogReceive *receiver, int mode)
{
    if (!outId)
        return;
    const int id = nextRequestId();
    *outId = id;
    Pending pending;
    pending.kind = KindPicture;
    pending.url = fileName;
    pending.receiver = receiver;
    m_pending.insert(id, pending);

    if (mode == MemoryOnly || mode == MemoryElseNetwork || mode == MemoryThenNetwork) {
        // Pictures are looked up by the file name exactly as given, without the normalising that
        // data paths get; deliverPicture stores them under the same text.
        const QSharedPointer<QImage> cached = m_pictureCache.value(fileName);
        if (mode == MemoryOnly || (mode == MemoryElseNetwork && cached)) {
            m_pending.remove(id);
            if (receiver)
                receiver->recvBlogPicture(id, fileName, cached);
            return;
        }
        if (mode == MemoryThenNetwork && cached && receiver)
            receiver->recvBlogPicture(id, fileName, cached);
    }
    send(id);
}

void KxBlogDataMgr::postData(const QString &path, const QString &text, int *outId)
{
    postDataWithBody(path, text, QByteArray(), outId, nullptr);
}

void KxBlogDataMgr::postData(const QString &path, const QString &text, int *outId, IBlogReceive *receiver)
{
    postDataWithBody(path, text, QByteArray(), outId, receiver);
}

void KxBlogDataMgr::postDataWithBody(const QString &path, const QString &text, const QByteArray &bytes,
                                     int *outId, IBlogReceive *receiver)
{
    if (!outId)
        return;
    const int id = nextRequestId();
    *outId = id;
    // The text and bytes are kept in the entry because a post made while unconnected has to wait
    // for the connection. Posts do not look into the memory.
    Pending pending;
    pending.kind = KindPost;
    pending.url = normalizePath(path);
    pending.receiver = receiver;
    pending.text = text;
    pending.bytes = bytes;
    m_pending.insert(id, pending);
    send(id);
}

void KxBlogDataMgr::send(int id)
{
    auto found = m_pending.find(id);
    // A request made while unconnected would be dropped by the client; it
    // goes when the connection is up.
    if (found == m_pending.end() || !m_connected || !m_commander)
        return;
    // A reference into the table, so that the sent mark set below stays with the stored entry,
    // where slotConnectionClose looks for it.
    Pending &pending = found.value();
    switch (pending.kind) {
    case KindData:
        // The identity is added at sending, not at asking: a request that waited while the user's
        // id was unknown goes out with the id if it has become known since.
        m_commander->asyncRequestBlog(utf8(buildAuthUrl(pending.url)), id);
        break;
    case KindPicture:
        m_commander->asyncRequestPicture(utf8(QLatin1String(kPicturePath) + pending.url), id);
        break;
    case KindPost: {
        if (pending.sent)
            return;
        pending.sent = true;
        // The server reads the id and agent of the post's own items; the
        // identity follows as for every request.
        const QString postUrl = withQuery(pending.url) + QStringLiteral("user_id=%1&agent=2").arg(m_userId);
        // With id 42 the path "/a" goes out as "/a?user_id=42&agent=2&user_id=42&agent=2".
        m_commander->asyncSendBlog(utf8(buildAuthUrl(postUrl)), pending.text.toUtf8(), pending.bytes, id);
        break;
    }
    default:
        break;
    }
}

// --- the connection ------------------------------------------------------------

bool KxBlogDataMgr::recvMsg(pubdef::MsgCenterBaseData *msg)
{
    if (msg->id == pubdef::MSG_LOGIN && msg->secondId == pubdef::LOGIN_BLOG_RECONNECT) {
        UserContext *user = m_links.user();
        const QString account = user ? user->getUserName() : QString();
        // A reconnect of the same account keeps the id and both memories; only a changed account
        // clears them.
        if (account != m_account) {
            // Another user: neither the id nor the answers of the last one
            // are theirs.
            m_account = account;
            m_userId = 0;
            m_dataCache.clear();
            m_pictureCache.clear();
        }
        // Runs for an unchanged account too, since the reconnect timer comes back through this
        // same message.
        m_probe->start(QLatin1String(kServerGroup), QLatin1String(kBlogService), true);
    }
    return false;
}

void KxBlogDataMgr::slotOptimizedServer(QString ip, short port, int, int, QString)
{
    // For example, port 40000 arrives in the short as -25536, and the cast to 16 unsigned bits
    // gives 40000 again.
    std::string host = ip.toStdString();
    // The signal carries the port as a short: 16 bits, read back unsigned.
    int32_t serverPort = quint16(port);
    ConfigRegistry *registry = m_links.registry();
    const QString designated = registry && registry->global()
        ? registry->global()->getValue(QLatin1String(kDesignatedSection), QLatin1String(kDesignatedKey))
        : QString();
    // Parsed before the checks below, so that a server fixed in the settings has to pass them as
    // well.
    if (!designated.isEmpty())
        KxQuoteDataMgrImp::parseDesignatedServer(designated, host, serverPort);

    // A port outside 1-65535 would name some other port once cut to 16 bits.
    if (host.empty() || host == kNoServerAddress || serverPort < 1 || serverPort > 65535) {
        // After the wait slotReconnect sends the login message again, which restarts the probe.
        m_reconnectTimer.start(m_settings.reconnectDelayMs);
        return;
    }
    UserContext *user = m_links.user();
    m_commander->syncLogin(QString::fromStdString(host), quint16(serverPort),
                           user ? user->getUserName() : QString(), user ? user->getPassword() : QString(),
                           kLoginFlag);
}

void KxBlogDataMgr::slotConnectionEstablish()
{
    // Set before the loop below, because send does nothing while this is false.
    m_connected = true;
    // A choice still to come would only drop the connection just made.
    m_reconnectTimer.stop();

    // The keys of a QHash come in no particular order; ascending ids send the requests in the
    // order they were made.
    QList<int> ids = m_pending.keys();
    std::sort(ids.begin(), ids.end());
    Dropped dropped;
    // With the default limit of 30, 29 waiting requests are all sent, while 30 are all given up.
    const bool tooMany = ids.size() >= m_settings.maxResend;
    for (const int id : qAsConst(ids)) {
        const Pending &pending = m_pending[id];
        if (tooMany || pending.url.isEmpty()) {
            dropped.append(qMakePair(id, pending));
            m_pending.remove(id);
        }
    }
    if (tooMany)
        kStdFileLog.info(boost::format("Micro-blog: %1% requests left unanswered are given up") % ids.size());
    // Ids removed above are still in the list; send finds no entry for them and returns.
    for (const int id : qAsConst(ids))
        send(id);
    // Told only after the loops, as a receiver may make new requests from inside the call; those
    // go out at once, the connection being up.
    tellDropped(dropped);

    // Asked after the count above, so it does not add to it. When the profile is still in memory
    // from an earlier connection, no request is sent.
    requestBlog(QLatin1String(kProfilePath), &m_profileRequestId, nullptr, MemoryElseNetwork);
    emit sigConnectionChange(true);
}

void KxBlogDataMgr::slotConnectionClose()
{
    m_connected = false;
    // A post sent on the lost connection may have been published already;
    // sending it again could publish it twice.
    Dropped dropped;
    for (auto it = m_pending.begin(); it != m_pending.end();) {
        // Data and picture requests stay and are sent again on the next connection, as do posts
        // not yet sent.
        if (it->kind == KindPost && it->sent) {
            dropped.append(qMakePair(it.key(), it.value()));
            it = m_pending.erase(it);
        } else {
            ++it;
        }
    }
    tellDropped(dropped);
    m_reconnectTimer.start(m_settings.reconnectDelayMs);
    emit sigConnectionChange(false);
}

void KxBlogDataMgr::slotReconnect()
{
    if (!m_center)
        return;
    // The message comes back to recvMsg through the registration made in the constructor; without
    // a message centre there is no reconnecting.
    pubdef::MsgCenterBaseData msg(pubdef::MSG_LOGIN, pubdef::LOGIN_BLOG_RECONNECT, this);
    m_center->sendMsg(&msg);
}

void KxBlogDataMgr::slotHappenError(QAbstractSocket::SocketError)
{
    // The connection-closed signal that follows starts the recovery.
}

// --- answers -------------------------------------------------------------------

void KxBlogDataMgr::slotBlogResponse(QSharedPointer<KxBlogData> data)
{
    if (!data)
        return;
    if (data->interface_name != QLatin1String(kPictureInterface)) {
        // An answer without a positive id leaves the known one in place. The id is taken over
        // before the delivery below, so requests made by the receiver already carry it.
        if (data->user_id > 0)
            m_userId = data->user_id;
        // Only the answer to the manager's own profile request leads to the head picture; profiles
        // asked for by others do not.
        if (data->seq == m_profileRequestId && !data->items.isEmpty()) {
            const QSharedPointer<tagKxBlogUser> user = data->items.first().dynamicCast<tagKxBlogUser>();
            if (user && !user->head_180.isEmpty())
                requestPicture(user->head_180, &m_headIconRequestId, nullptr, MemoryElseNetwork);
        }
        deliverData(data->seq, data);
        return;
    }
    if (data->items.isEmpty())
        return;
    const QSharedPointer<tagKxBlogPicture> picture = data->items.first().dynamicCast<tagKxBlogPicture>();
    if (!picture)
        return;
    auto image = QSharedPointer<QImage>::create();
    image->loadFromData(picture->picture);
    // Bytes that do not decode leave a null image, which must not replace the saved head picture.
    if (data->seq == m_headIconRequestId && !image->isNull())
        saveHeadIcon(*image);
    deliverPicture(data->seq, image);
}

void KxBlogDataMgr::deliverData(int id, const QSharedPointer<KxBlogData> &data)
{
    auto found = m_pending.find(id);
    // An answer whose id is no longer waiting, such as one already answered or given up, is
    // dropped without entering the memory.
    if (found == m_pending.end())
        return;
    // A copy, because erasing the entry would leave a reference dangling while the receiver is
    // still to be called.
    const Pending pending = found.value();
    m_pending.erase(found);
    // A post's answer is no content that a later request could be served.
    if (pending.kind != KindPost)
        m_dataCache.insert(pending.url, data);
    if (pending.receiver)
        pending.receiver->recvBlogData(id, data);
}

void KxBlogDataMgr::deliverPicture(int id, const QSharedPointer<QImage> &image)
{
    auto found = m_pending.find(id);
    if (found == m_pending.end())
        return;
    const Pending pending = found.value();
    m_pending.erase(found);
    // The key is the requested file name, which the receiver gets back as the url.
    m_pictureCache.insert(pending.url, image);
    if (pending.receiver)
        pending.receiver->recvBlogPicture(id, pending.url, image);
}

// Callers take the entries out of the table first. Posts have no call of their own, so a post
// given up is reported as null data.
void KxBlogDataMgr::tellDropped(const Dropped &dropped)
{
    for (const auto &entry : dropped) {
        IBlogReceive *receiver = entry.second.receiver;
        if (!receiver)
            continue;
        if (entry.second.kind == KindPicture)
            receiver->recvBlogPicture(entry.first, entry.second.url, QSharedPointer<QImage>());
        else
            receiver->recvBlogData(entry.first, QSharedPointer<KxBlogData>());
    }
}

void KxBlogDataMgr::saveHeadIcon(const QImage &image) const
{
    UserContext *user = m_links.user();
    const QString userPath = user ? user->getUserPath() : QString();
    if (userPath.isEmpty())
        return;
    // Encoded in memory first, so that a failed encoding leaves an existing file untouched.
    QByteArray png;
    QBuffer buffer(&png);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG")) {
        kStdFileLog.warn(boost::format("Micro-blog: the head picture cannot be encoded"));
        return;
    }
    client2::kxlib::FileWriteError error;
    if (!client2::kxlib::writeWholeFile(userPath + QLatin1String(kHeadIconFile), png, &error))
        kStdFileLog.warn(
            boost::format(error.inPlace
                              ? "Micro-blog: the head picture written, but not confirmed on the disk: %1%"
                              : "Micro-blog: the head picture could not be saved: %1%")
            % error.detail.toStdString());
}

} // namespace manager
} // namespace ui
