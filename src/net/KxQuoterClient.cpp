#include "net/KxQuoterClient.h"

#include <QMutexLocker>
#include <QThread>

#include "cipher/AESCrypt.h"
#include "cipher/SHA1.h"
#include "global/Compressor.h"
#include "kxlib/GbkCodec.h"
#include "kxlib/KxException.h"
#include "kxlib/LogWriter.h"
#include "kxlib/ZlibHelpers.h"
#include "net/KxNetMetaTypes.h"
#include "net/KxServiceConnection.h"
#include "net/KxTrafficWatch.h"
#include "net/ServiceClientSetup.h"
#include "protocol/BytePrimitives.h"
#include "protocol/Crc16.h"
#include "protocol/KickOutResponse.h"
#include "protocol/NetLoginResponseV2.h"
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

enum PackageType : quint16 {
    kMarketStatus = 0x0011,
    kMonitorMessage = 0x0028,
    kLoginAnswer = 0x1001,
    kDataDescription = 0x1007,
    kECommerceText = 0x1031,
    kKickout = 0x1034,
    kHistory = 0x4001,
    kRealtimeDaily = 0x4002,
    kRealtimeDailyAlt = 0x4022,
    kRealtimeStockly = 0x4003,
};

// A pushed package is read field by field; a read that would leave the
// payload ends the whole package.
class PushedFields
{
public:
    explicit PushedFields(const std::vector<unsigned char> &payload)
        : m_payload(payload)
    {
    }
    bool int32(qint32 &value)
    {
        std::int32_t read = 0;
        m_pos = ::net::readInt32BE(m_payload, m_pos, read);
        value = read;
        return ok();
    }
    bool text(std::string &value)
    {
        value.clear();
        m_pos = ::net::readString(m_payload, m_pos, value);
        return ok();
    }
    bool block(std::vector<unsigned char> &value)
    {
        value.clear();
        // A negative length is not a block.
        std::int32_t length = 0;
        if (::net::readInt32BE(m_payload, m_pos, length) == ::net::kBadPosition || length < 0)
            return fail();
        m_pos = ::net::readBytes(m_payload, m_pos, value);
        return ok();
    }
    bool int32List(std::vector<qint32> &values)
    {
        values.clear();
        qint32 count = 0;
        if (!int32(count))
            return false;
        // The count may not promise more numbers than the bytes can hold.
        if (count < 0 || std::size_t(count) > (m_payload.size() - std::size_t(m_pos)) / 4)
            return fail();
        values.reserve(std::size_t(count));
        for (qint32 i = 0; i < count; ++i) {
            qint32 value = 0;
            if (!int32(value))
                return false;
            values.push_back(value);
        }
        return true;
    }

private:
    bool ok() const { return m_pos != ::net::kBadPosition && std::size_t(m_pos) <= m_payload.size(); }
    bool fail()
    {
        m_pos = ::net::kBadPosition;
        return false;
    }

    const std::vector<unsigned char> &m_payload;
    int m_pos = 0;
};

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

void logDropped(const char *what, quint16 type)
{
    kxlib::kStdFileLog.info(boost::format("Recv package 0x%1$04X dropped: %2%") % type % what);
}

} // namespace

KxQuoterClient::KxQuoterClient(log4cxx::LoggerPtr logger, QObject *parent)
    : QObject(parent)
    , m_cipher(::net::tool::AESCrypt::instance())
    , m_logger(std::move(logger))
{
    registerNetMetaTypes();
    QObject::connect(this, &KxQuoterClient::sigPackageReceived, this, &KxQuoterClient::doPackageReceived);
}

KxQuoterClient::~KxQuoterClient()
{
    // Detach first: once setManager returns no frame reaches this object.
    if (m_connection) {
        m_connection->setManager(nullptr);
        m_connection->deleteLater();
        m_connection = nullptr;
    }
    if (m_trafficWatch) {
        m_trafficWatch->deleteLater();
        m_trafficWatch = nullptr;
    }
}

void KxQuoterClient::setTiming(const KxNetTiming &timing)
{
    m_timing = timing;
}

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
    package.header.type = kMonitorMessage;
    sendNetPackage(package);
}

void KxQuoterClient::sendNetPackage(::net::NetPackage &package)
{
    if (!m_connection)
        return;
    package.header.compression = ::net::CompressionNone;
    if (package.payload.size() > kCompressAbove) {
        std::vector<unsigned char> packed;
        if (utils::compressWithMarker(package.payload, packed)) {
            package.payload.swap(packed);
            package.header.compression = ::net::CompressionZlib;
        }
    }
    if (!package.payload.empty()) {
        std::vector<unsigned char> enciphered
            = m_cipher->encrypt(package.payload.data(), int(package.payload.size()));
        if (enciphered.empty()) {
            // Plain bytes flagged as enciphered would be garbage to the server.
            kxlib::kStdFileLog.info(boost::format("Send package 0x%1$04X failed: cannot encipher")
                                    % package.header.type);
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

void KxQuoterClient::handleRead(int bytes)
{
    if (m_trafficWatch)
        m_trafficWatch->watch("quoter->client", double(bytes));
}

void KxQuoterClient::onPackageReceived(std::vector<unsigned char> &frame)
{
    emit sigPackageReceived(frame);
}

bool KxQuoterClient::unwrapPayload(::net::NetPackage &package)
{
    if (package.header.encryption == ::net::EncryptionClient && !package.payload.empty()) {
        std::vector<unsigned char> plain
            = m_cipher->decrypt(package.payload.data(), int(package.payload.size()));
        if (plain.empty())
            return false;
        package.payload.swap(plain);
    }
    if (package.header.compression == ::net::CompressionZlib) {
        std::vector<unsigned char> plain;
        if (!utils::decompressWithMarker(package.payload, plain))
            return false;
        package.payload.swap(plain);
    }
    return true;
}

void KxQuoterClient::doPackageReceived(std::vector<quint8> frame)
{
    ::net::NetPackage package;
    if (frame.size() < ::net::NetPackage::kMinLength
        || package.read(frame.data(), std::uint32_t(frame.size()), 0) != int(frame.size())) {
        kxlib::kStdFileLog.info(boost::format("Recv package too short, %1% bytes") % frame.size());
        return;
    }
    if (!package.payload.empty() && ::net::crc16(package.payload) != package.header.checksum) {
        kxlib::kStdFileLog.info(boost::format("Recv package with broken checksum"));
        return;
    }
    const quint16 type = package.header.type;
    if (!unwrapPayload(package)) {
        logDropped("cannot decipher or unzip", type);
        if (type == kLoginAnswer)
            emit sigLoginFailed(kUnreadableLoginAnswer);
        return;
    }

    switch (type) {
    case kLoginAnswer:
        handleLogin(package.payload);
        break;
    case kKickout:
        kxlib::kStdFileLog.info(boost::format("Recv package of kick out"));
        handleKickout(package.payload);
        break;
    case kHistory:
        handleHistoryPackage(package.payload);
        break;
    case kRealtimeDaily:
    case kRealtimeDailyAlt:
        handleRealTimePackages(package.payload);
        break;
    case kRealtimeStockly:
        handleRealTimePackage(package.payload);
        break;
    case kMarketStatus:
        handleMarketStatus(package.payload);
        break;
    case kMonitorMessage:
        handleMonitorMsg(package.payload);
        break;
    case kECommerceText:
        if (!package.payload.empty())
            handleECommerceMsg(std::string(package.payload.begin(), package.payload.end()));
        break;
    case kDataDescription:
        // The data definitions come from the installed file.
        break;
    default:
        break;
    }
}

void KxQuoterClient::handleLogin(const std::vector<unsigned char> &payload)
{
    ::net::protocal::NetLoginResponseV2 answer;
    if (answer.read(payload, 0) == ::net::kBadPosition) {
        logDropped("unreadable login answer", kLoginAnswer);
        emit sigLoginFailed(kUnreadableLoginAnswer);
        return;
    }
    if (answer.result != 0)
        emit sigLoginFailed(answer.result);
    else
        emit sigLoginSuccess();
}

void KxQuoterClient::handleKickout(const std::vector<unsigned char> &payload)
{
    ::net::protocal::KickOutResponse message;
    if (message.read(payload, 0) == ::net::kBadPosition) {
        logDropped("unreadable kick-out", kKickout);
        return;
    }
    emit sigKickout(message.code, message.text);
    if (m_connection)
        m_connection->kickoutUser();
}

void KxQuoterClient::handleHistoryPackage(const std::vector<unsigned char> &payload)
{
    PushedFields fields(payload);
    qint32 requestId = 0;
    std::vector<unsigned char> block;
    if (!fields.int32(requestId) || !fields.block(block)) {
        logDropped("incomplete history package", kHistory);
        return;
    }
    emit sigHistoryPackage(requestId, block);
}

void KxQuoterClient::handleRealTimePackages(const std::vector<unsigned char> &payload)
{
    PushedFields fields(payload);
    std::string market;
    qint32 meta = 0;
    qint32 field = 0;
    std::vector<unsigned char> block;
    if (!fields.text(market) || !fields.int32(meta) || !fields.int32(field) || !fields.block(block)) {
        logDropped("incomplete real-time day-bar package", kRealtimeDaily);
        return;
    }
    emit sigRealtimeDaily(market, meta, field, block);
}

void KxQuoterClient::handleRealTimePackage(const std::vector<unsigned char> &payload)
{
    PushedFields fields(payload);
    std::string market;
    std::string code;
    qint32 meta = 0;
    std::vector<qint32> fieldIds;
    std::vector<unsigned char> block;
    if (!fields.text(market) || !fields.text(code) || !fields.int32(meta) || !fields.int32List(fieldIds)
        || !fields.block(block)) {
        logDropped("incomplete real-time intraday package", kRealtimeStockly);
        return;
    }
    emit sigRealtimeStockly(market, code, meta, fieldIds, block);
}

void KxQuoterClient::handleMarketStatus(const std::vector<unsigned char> &payload)
{
    std::vector<data::fast::StructValue> records;
    try {
        if (!decompressStructValues(payload, records, 0) || records.empty())
            return;
    } catch (const kxexception::KxException &error) {
        kxlib::kStdFileLog.info(boost::format("Recv market status dropped: %1%") % error.message);
        return;
    }
    const data::fast::StructValue &first = records.front();
    int status = 0;
    int detail = 0;
    if (!first.getInt(0, status) || !first.getInt(1, detail)) {
        logDropped("market status without two integer values", kMarketStatus);
        return;
    }
    emit sigMarketStatus(utils::fromGbkString(first.market), status, detail);
}

void KxQuoterClient::handleMonitorMsg(const std::vector<unsigned char> &payload)
{
    monitor::MonitorMsg message;
    message.fromBytes(payload);
    emit sigRecvMonitorMsg(message);
}

void KxQuoterClient::handleECommerceMsg(const std::string &text)
{
    emit sigRecvECommerceMsg(text);
}

} // namespace net
} // namespace client2
