/*
 * Turns calls into enciphered packages for the quote server and its answers into Qt signals. Each
 * request fills a message, writes it into a package and ends in sendNetPackage, which hands the
 * finished frame to the connection. Received frames enter through onPackageReceived, are posted to
 * this object's thread and read there; the reader calls the handlers that emit the signals. start
 * creates the connection and the traffic watch, and until then requests and connection settings
 * are dropped without an error.
 */
#include "net/KxQuoterClient.h"

#include <QMetaObject>
#include <QMutexLocker>
#include <QThread>

#include "cipher/AESCrypt.h"
#include "cipher/SHA1.h"
#include "kxlib/GbkCodec.h"
#include "kxlib/KxThreadPool.h"
#include "kxlib/LogWriter.h"
#include "kxlib/ZlibHelpers.h"
#include "net/KxNetMetaTypes.h"
#include "net/KxServiceConnection.h"
#include "net/KxTrafficWatch.h"
#include "net/ServiceClientSetup.h"
#include "protocol/Crc16.h"
#include "protocol/NetLoginV2.h"
#include "protocol/NetLogoutV2.h"
#include "protocol/NetPackage.h"
#include "protocol/QuoterDailyBySectorListRequest.h"
#include "protocol/QuoterDailyByStockListRequest.h"
#include "protocol/QuoterStocklyRequest.h"
#include "protocol/QuoterUnrequest.h"

namespace client2 {
namespace net {

namespace {

std::string upperCase(const std::string &text)
{
    // ASCII letters only, as the C locale maps them; GBK bytes stay as they are.
    std::string out = text;
    for (char &c : out) {
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    }
    return out;
}

} // namespace

KxQuoterClient::KxQuoterClient(log4cxx::LoggerPtr logger, QObject *parent)
    : QObject(parent)
    , m_cipher(::net::tool::AESCrypt::instance())
    , m_logger(std::move(logger))
{
    registerNetMetaTypes();
    // Qualified, because the class's own connect(host, port) hides the QObject one.
    QObject::connect(this, &KxQuoterClient::sigPackageReceived, this, &KxQuoterClient::doPackageReceived);
}

KxQuoterClient::~KxQuoterClient()
{
    // Detach first: afterwards no frame reaches this object.
    releaseServiceConnection(this, m_connection);
    // The watch goes after the connection, because handleRead and handleWrite use it for as long
    // as the connection reports bytes.
    if (m_trafficWatch) {
        kxlib::deleteInItsThread(m_trafficWatch);
        m_trafficWatch = nullptr;
    }
}

void KxQuoterClient::setTiming(const KxNetTiming &timing)
{
    m_timing = timing;
}

// Repeated calls create nothing twice: each object is made only while its pointer is null. The
// watch comes first, so the connection finds it in place for its first byte counts.
void KxQuoterClient::start(QThread *networkThread, QThread *clientThread)
{
    QMutexLocker locker(&m_lock);
    if (!m_trafficWatch)
        m_trafficWatch = makeTrafficWatch(clientThread, m_logger, m_timing);
    if (!m_connection)
        m_connection = startServiceConnection(this, networkThread, clientThread, m_timing);
}

void KxQuoterClient::stop()
{
    QMutexLocker locker(&m_lock);
    if (m_connection)
        m_connection->stop();
}

void KxQuoterClient::connect(const QString &host, quint16 port)
{
    if (m_connection)
        m_connection->connect(host, port);
}

void KxQuoterClient::disconnect()
{
    if (m_connection)
        m_connection->disconnect();
}

void KxQuoterClient::setProxy(const QNetworkProxy &proxy)
{
    if (m_connection)
        m_connection->setProxy(proxy);
}

void KxQuoterClient::setAutoReconnect(int seconds)
{
    if (m_connection)
        m_connection->setAutoReconnect(seconds);
}

std::string KxQuoterClient::passwordDigest(const std::string &password)
{
    return utils::sha1HexText(password);
}

void KxQuoterClient::login(const std::string &user, const std::string &password, int version)
{
    ::net::protocal::NetLoginV2 message(upperCase(user), passwordDigest(password), version);
    ::net::NetPackage package;
    message.write(package.payload, 0);
    package.header.type = message.protocolNum();
    sendNetPackage(package);
}

void KxQuoterClient::logout(const std::string &user)
{
    ::net::protocal::NetLogoutV2 message(user);
    ::net::NetPackage package;
    message.write(package.payload, 0);
    package.header.type = message.protocolNum();
    sendNetPackage(package);
}

// requestId is the caller's own number. Nothing here generates it or checks it for duplicates, and
// requestCancel later names a request by this number alone.
void KxQuoterClient::requestStockly(const std::string &market, const std::string &code, int meta, int field,
                                    int start, int end, bool subscribe, int requestId)
{
    ::net::protocal::QuoterStocklyRequest message;
    message.param.market = market;
    message.param.code = code;
    message.param.meta = meta;
    message.param.field = field;
    message.param.start = start;
    message.param.end = end;
    message.param.subscribe = subscribe ? 1 : 0;
    message.requestId = requestId;
    ::net::NetPackage package;
    message.write(package.payload, 0);
    package.header.type = message.protocolNum();
    sendNetPackage(package);
}

namespace {

// The two daily messages are separate types with the same fields, so a template fills both.
template<typename Request>
void fillDaily(Request &message, const std::string &market, const std::vector<std::string> &codes, int meta,
               int field, int start, bool subscribe, int requestId)
{
    message.param.market = market;
    message.param.codes = codes;
    message.param.meta = meta;
    message.param.field = field;
    message.param.start = start;
    message.param.subscribe = subscribe ? 1 : 0;
    message.requestId = requestId;
}

} // namespace

void KxQuoterClient::requestDailyByStockList(const std::string &market, const std::vector<std::string> &codes,
                                             int meta, int field, int start, bool subscribe, int requestId)
{
    ::net::protocal::QuoterDailyByStockListRequest message;
    fillDaily(message, market, codes, meta, field, start, subscribe, requestId);
    ::net::NetPackage package;
    message.write(package.payload, 0);
    package.header.type = message.protocolNum();
    sendNetPackage(package);
}

void KxQuoterClient::requestDailyBySectorList(const std::string &market,
                                              const std::vector<std::string> &codes, int meta, int field,
                                              int start, bool subscribe, int requestId)
{
    ::net::protocal::QuoterDailyBySectorListRequest message;
    fillDaily(message, market, codes, meta, field, start, subscribe, requestId);
    ::net::NetPackage package;
    message.write(package.payload, 0);
    package.header.type = message.protocolNum();
    sendNetPackage(package);
}

void KxQuoterClient::requestCancel(int requestId)
{
    ::net::protocal::QuoterUnrequest message;
    message.requestId = requestId;
    ::net::NetPackage package;
    message.write(package.payload, 0);
    package.header.type = message.protocolNum();
    sendNetPackage(package);
}

void KxQuoterClient::sendMonitorMsg(monitor::MonitorMsg &msg)
{
    ::net::NetPackage package;
    msg.toBytes(package.payload);
    package.header.type = ::net::quoter::kMonitorMessage;
    sendNetPackage(package);
}

// The order is fixed: compress, encipher, then checksum. Enciphered bytes hardly shrink, so
// compression must come first, and the checksum covers the payload as it travels. The caller's
// package is changed in place, so it must not be sent a second time.
void KxQuoterClient::sendNetPackage(::net::NetPackage &package)
{
    if (!m_connection)
        return;
    package.header.compression = ::net::CompressionNone;
    // A payload of 256 bytes goes as it is; for one of 257 compression is tried.
    if (package.payload.size() > kCompressAbove) {
        std::vector<unsigned char> packed;
        // The result lands in a separate buffer and is swapped in together with its flag, so after
        // a failure the payload goes out uncompressed and is flagged so.
        if (utils::compressWithMarker(package.payload, packed)) {
            package.payload.swap(packed);
            package.header.compression = ::net::CompressionZlib;
        }
    }
    // An empty payload skips the cipher, so an empty result inside can only mean that enciphering
    // failed.
    if (!package.payload.empty()) {
        std::vector<unsigned char> enciphered
            = m_cipher->encrypt(package.payload.data(), int(package.payload.size()));
        if (enciphered.empty()) {
            // Plain bytes flagged as enciphered would be garbage to the server.
            kxlib::kStdFileLog.info(boost::format("Send package 0x%1$04X failed: cannot encipher")
                                    % package.header.type);
            // The caller gets no sign of this beyond the log line; a login dropped here brings
            // neither of its signals.
            return;
        }
        package.payload.swap(enciphered);
    }
    package.header.encryption = ::net::EncryptionClient;
    package.header.checksum = ::net::crc16(package.payload);
    const std::vector<unsigned char> frame = package.toVector();
    m_connection->write(reinterpret_cast<const char *>(frame.data()), qint64(frame.size()));
}

void KxQuoterClient::handleWrite(qint64 bytes)
{
    if (m_trafficWatch)
        m_trafficWatch->watch("client->quoter", double(bytes));
}

// Counts raw stream bytes before frames are cut. The connection calls this with its manager lock
// held.
void KxQuoterClient::handleRead(int bytes)
{
    if (m_trafficWatch)
        m_trafficWatch->watch("quoter->client", double(bytes));
}

// Runs under the connection's manager lock, so it only posts and leaves the reading to the event
// loop. The caller's frame is emptied by the move. Qt discards the posted call if this object is
// destroyed first, and it delivers posted frames in order.
void KxQuoterClient::onPackageReceived(std::vector<unsigned char> &frame)
{
    // The connection is done with the frame: it moves to the client's thread
    // whole, without the copies a queued signal's arguments would cost.
    QMetaObject::invokeMethod(
        this,
        [this, body = std::move(frame)]() mutable { ::net::quoter::readPackage(std::move(body), *this); },
        Qt::QueuedConnection);
}

void KxQuoterClient::doPackageReceived(std::vector<quint8> frame)
{
    ::net::quoter::readPackage(std::move(frame), *this);
}

// Zero alone means success; every other value is passed on unchanged, kUnreadableLoginAnswer
// included.
void KxQuoterClient::onLoginAnswer(std::int32_t result)
{
    if (result != 0)
        emit sigLoginFailed(result);
    else
        emit sigLoginSuccess();
}

// The signal goes out first, so directly connected receivers learn the reason before the
// connection closes. kickoutUser then turns automatic reconnecting off and stops the connection.
void KxQuoterClient::onKickout(std::int32_t code, const std::string &text)
{
    emit sigKickout(code, text);
    if (m_connection)
        m_connection->kickoutUser();
}

// Moves the block into the by-value signal argument to avoid a copy; the reader must not use its
// block afterwards.
void KxQuoterClient::onHistory(std::int32_t requestId, std::vector<unsigned char> &block)
{
    emit sigHistoryPackage(requestId, std::move(block));
}

// The block is only lent for the emit: a directly connected receiver that needs it later must copy
// it.
void KxQuoterClient::onRealtimeDaily(const std::string &market, std::int32_t meta, std::int32_t field,
                                     std::vector<unsigned char> &block)
{
    emit sigRealtimeDaily(market, meta, field, block);
}

void KxQuoterClient::onRealtimeStockly(const std::string &market, const std::string &code, std::int32_t meta,
                                       std::vector<std::int32_t> &fields, std::vector<unsigned char> &block)
{
    emit sigRealtimeStockly(market, code, meta, fields, block);
}

// The market name is decoded from GBK to QString here, while the realtime signals pass its bytes
// on undecoded.
void KxQuoterClient::onMarketStatus(const std::string &market, std::int32_t status, std::int32_t detail)
{
    emit sigMarketStatus(utils::fromGbkString(market), status, detail);
}

void KxQuoterClient::onMonitorMsg(const monitor::MonitorMsg &msg)
{
    emit sigRecvMonitorMsg(msg);
}

void KxQuoterClient::onECommerceText(const std::string &text)
{
    emit sigRecvECommerceMsg(text);
}

} // namespace net
} // namespace client2
