/*
 * Builds broker requests, frames and sends them, and turns received frames back into packages for
 * listeners. After start has created the traffic watch and the connection, sendNegotiate sends an
 * RSA modulus, and the answer brings the session key and IV used to encipher commands other than
 * negotiate and heartbeat. Received frames enter through onPackageReceived, reach the client's
 * thread by a signal, and pass doPackageReceived and onBrokerResponse on their way to
 * sigBrokerResponse. m_sessionLock guards the key pair, session key and IV; m_lock guards the
 * creation of the watch and the connection.
 */
#include "net/broker/KxStockClient.h"

#include <boost/format.hpp>
#include <boost/make_shared.hpp>
#include <log4cxx/level.h>

#include <QMutexLocker>
#include <QThread>

#include "kxlib/GbkCodec.h"
#include "kxlib/KxThreadPool.h"
#include "net/KxServiceConnection.h"
#include "net/KxTrafficWatch.h"
#include "net/broker/SecretMask.h"
#include "net/ServiceClientSetup.h"
#include "platform/LocalAddress.h"
#include "protocol/NetPackage.h"
#include "protocol/broker/BrokerTags.h"
#include "protocol/broker/MacAddress.h"

namespace client2 {
namespace net {

namespace tag = ::net::broker::tag;
namespace command = ::net::broker::command;
using ::net::broker::KxPackage;

// Sent by sendUserInfo when formatMacAddress returns an empty text, so the MAC field is filled in
// either case.
const char *const KxStockClient::kFallbackMacAddress = "00E04C6B2A19";
// A fixed text, sent as the disk serial by every client; nothing is read from the disk.
const char *const KxStockClient::kDiskSerial = "KX5E20C7";

namespace {

constexpr quint16 kRequestType = 0x0027;
// doPackageReceived drops frames of any other type without a log line.
constexpr quint16 kResponseType = 0x103C;
// These two values go into the encryption field of the frame header and tell the receiver how to
// read the payload. doPackageReceived accepts no others.
constexpr std::uint8_t kPlain = 0;
constexpr std::uint8_t kSessionCipher = 2;
// Capacity in bytes of the modulus and exponent buffers that start allocates and sendNegotiate
// hands to the key generation.
constexpr int kRsaBufferSize = 1024;
// Queries that take an exchange type return without sending when they are given this value. It is
// the character '0', not the number zero.
constexpr unsigned char kNoExchangeType = '0';

void brokerLog(const log4cxx::LevelPtr &level, const std::string &text)
{
    log4cxx::LoggerPtr logger = log4cxx::Logger::getLogger("KxStdFile");
    if (logger && logger->isEnabledFor(level))
        logger->forcedLog(level, text, LOG4CXX_LOCATION);
}

// The text is formatted before brokerLog checks the level, so each format string needs exactly as
// many arguments as it has placeholders even when debug output is off; boost::format throws
// otherwise.
void logDebug(const boost::format &text)
{
    brokerLog(log4cxx::Level::getDebug(), text.str());
}

void logInfo(const boost::format &text)
{
    brokerLog(log4cxx::Level::getInfo(), text.str());
}

void logError(const boost::format &text)
{
    brokerLog(log4cxx::Level::getError(), text.str());
}

} // namespace

KxStockClient::KxStockClient(log4cxx::LoggerPtr logger, QObject *parent)
    : QObject(parent)
    , m_logger(logger)
{
    // A failed init is only logged and construction goes on, so the object exists even without a
    // working session cipher.
    if (!m_sessionCipher.init("aes-256-cbc"))
        logError(boost::format("kxcipher init failed!"));
    qRegisterMetaType<KxPackagePtr>("boost::shared_ptr<::net::broker::KxPackage>");
    // The signal signatures spell the type with a space after the '<' (as
    // moc writes it); queued delivery looks the type up by that spelling.
    qRegisterMetaType<KxPackagePtr>("boost::shared_ptr< ::net::broker::KxPackage>");
    // The quote client registers the frame type too; a broker client used on
    // its own must not depend on that.
    qRegisterMetaType<std::vector<quint8>>("std::vector<quint8>");
    // The connection type is chosen at each emit. A frame announced in the network thread is
    // therefore copied into an event and handled in the thread this object lives in, which needs
    // the metatypes registered above.
    QObject::connect(this, &KxStockClient::sigPackageReceived, this, &KxStockClient::doPackageReceived);
}

KxStockClient::~KxStockClient()
{
    // Detach first: the connection outlives this object until its thread
    // deletes it, and until it is released the network thread may still
    // count into the traffic watch.
    releaseServiceConnection(this, m_connection);
    if (m_trafficWatch) {
        kxlib::deleteInItsThread(m_trafficWatch);
        m_trafficWatch = nullptr;
    }
    // sendNegotiate and doPackageReceived use the key pair under the same lock.
    QMutexLocker locker(&m_sessionLock);
    if (m_keyPair)
        kxcipher::KxCrypt::freeRsaKey(m_keyPair);
}

// Must come before start, which uses these values when it creates the watch and the connection.
void KxStockClient::setTiming(const KxNetTiming &timing)
{
    m_timing = timing;
}

// Must be called in the thread this object lives in, because startServiceConnection moves it to
// clientThread, and Qt lets an object be pushed only out of the current thread. An object with a
// parent cannot be moved to another thread at all. A second call keeps the watch and the
// connection of the first.
void KxStockClient::start(QThread *netThread, QThread *clientThread)
{
    // sendNegotiate passes these buffers by address and size, so they must have their full size
    // before the first negotiation.
    if (m_modulusBuffer.empty()) {
        m_modulusBuffer.assign(kRsaBufferSize, 0);
        m_exponentBuffer.assign(kRsaBufferSize, 0);
    }
    if (!m_rsaCipher.init("rsa"))
        logError(boost::format("kxcipher init failed!"));

    // The watch comes before the connection, since handleWrite and handleRead count into it as
    // soon as traffic flows.
    if (!m_trafficWatch) {
        QMutexLocker locker(&m_lock);
        if (!m_trafficWatch)
            m_trafficWatch = makeTrafficWatch(clientThread, m_logger, m_timing);
    }
    if (!m_connection) {
        // The pointer is tested again under the lock, so that two callers who both saw null do not
        // create two connections.
        QMutexLocker locker(&m_lock);
        if (!m_connection)
            m_connection = startServiceConnection(this, netThread, clientThread, m_timing);
    }
}

void KxStockClient::stop()
{
    // Keeps start from creating the connection between the test and the call. The connection
    // object itself stays until the destructor releases it.
    QMutexLocker locker(&m_lock);
    if (m_connection)
        m_connection->stop();
}

// Does nothing before start, when there is no connection yet. The host and port are not remembered
// for later; the same holds for the settings of setAutoReconnect and setProxy.
void KxStockClient::connect(const QString &host, quint16 port)
{
    if (m_connection)
        m_connection->connect(host, port);
}

void KxStockClient::disconnect()
{
    if (m_connection)
        m_connection->disconnect();
}

void KxStockClient::setAutoReconnect(int seconds)
{
    if (m_connection)
        m_connection->setAutoReconnect(seconds);
}

void KxStockClient::setProxy(const QNetworkProxy &proxy)
{
    if (m_connection)
        m_connection->setProxy(proxy);
}

void KxStockClient::handleWrite(qint64 bytes)
{
    // The text is the key of the channel and also the name at the start of its report line. A
    // changed spelling would open a new channel with its own totals.
    if (m_trafficWatch)
        m_trafficWatch->watch("Send to quoter", static_cast<double>(bytes));
}

void KxStockClient::handleRead(int bytes)
{
    if (m_trafficWatch)
        m_trafficWatch->watch("Recv from quoter", bytes);
}

// Does no decoding here, so the caller's thread is free again once the frame is queued. The frame
// is handed on by copy, because doPackageReceived takes it by value.
void KxStockClient::onPackageReceived(std::vector<quint8> &frame)
{
    emit sigPackageReceived(frame);
}

// ---- Session ------------------------------------------------------------

void KxStockClient::sendNegotiate(int userNumber)
{
    // The first step of a session. The client sends the modulus of a fresh RSA key, keeps the pair
    // in m_keyPair, and doPackageReceived uses that pair to decrypt the key text of the answer.
    // Commands that are enciphered have to wait until this answer has been handled.
    auto package = boost::make_shared<KxPackage>();
    package->setCommand(command::NEGOTIATE);
    package->setExtFlag(0);
    package->setInt5F00(15);
    package->setUChar(tag::NEGOTIATE_BYTE, 5);
    package->setRequestId(0);

    kxcipher::RsaKeyBuffers buffers;
    buffers.modulus = m_modulusBuffer.data();
    // Goes in as the size of the buffer and is read after the generation as the number of modulus
    // bytes to send.
    buffers.modulusLength = static_cast<std::int32_t>(m_modulusBuffer.size());
    buffers.exponent = m_exponentBuffer.data();
    buffers.exponentLength = static_cast<std::int32_t>(m_exponentBuffer.size());
    {
        QMutexLocker locker(&m_sessionLock);
        // A key pair still waiting for its answer is replaced, not leaked.
        if (m_keyPair)
            kxcipher::KxCrypt::freeRsaKey(m_keyPair);
        if (kxcipher::KxCrypt::generateRsaKey(buffers, m_keyPair) != kxcipher::kCryptOk) {
            logError(boost::format("kxcipher generate keys failed!"));
            // Without a key pair the answer could not be decrypted, so no request is sent.
            return;
        }
    }
    package->setKeyText(std::string(reinterpret_cast<const char *>(m_modulusBuffer.data()),
                                    static_cast<std::size_t>(buffers.modulusLength)));
    package->setUserNumber(userNumber);
    // Travels unenciphered, as sendOrderMessage does for this command, since the session key comes
    // only with the answer.
    sendOrderMessage(package, 0);
}

// Tells the broker about the account and the terminal: MAC address, IP address and disk serial. It
// is enciphered like an order, so a negotiation must have succeeded before.
void KxStockClient::sendUserInfo(UserInfoPtr user)
{
    auto package = boost::make_shared<KxPackage>();
    package->setCommand(command::TERMINAL_INFO);
    package->setRequestId(0);
    package->setUserNumber(user->tag0000);
    package->setUChar(tag::ACCOUNT_KIND, user->tag0B00);
    package->setString(tag::ACCOUNT, user->account);

    std::string mac = ::net::broker::formatMacAddress();
    if (mac.empty())
        mac = kFallbackMacAddress;
    package->setString(tag::TERMINAL_MAC, mac);
    package->setString(tag::TERMINAL_IP, getLocalIP());
    package->setString(tag::TERMINAL_DISK_SERIAL, kDiskSerial);
    sendOrderMessage(package, 0);
}

// Carries no user data and is sent unenciphered, so it works before a session key exists.
void KxStockClient::sendHeartBeat()
{
    auto package = boost::make_shared<KxPackage>();
    package->setCommand(command::HEARTBEAT);
    package->setRequestId(0);
    sendOrderMessage(package, 0);
}

// Fills the account fields itself instead of using putAccountBlock: it adds LOGIN_NUMBER and T0E00
// and leaves out T0900. The password goes into the package only, and the account reaches the log
// masked.
void KxStockClient::sendLogin(UserInfoPtr user, int requestId)
{
    KxPackagePtr package = makeAccountRequest(command::LOGIN, requestId);
    package->setInt(tag::LOGIN_NUMBER, user->tag0800);
    package->setUserNumber(user->tag0000);
    package->setUChar(tag::ACCOUNT_KIND, user->tag0B00);
    package->setString(tag::ACCOUNT, user->account);
    package->setPassword(user->password);
    package->setString(tag::T0E00, user->tag0E00);
    sendOrderMessage(package, 0);
    logDebug(boost::format("===>Login, account = %1%.") % maskSecret(user->account));
}

// The package holds just the command, the request id and the ext flag. The user serves only the
// log line.
void KxStockClient::sendLogout(UserInfoPtr user, int requestId)
{
    KxPackagePtr package = makeAccountRequest(command::LOGOUT, requestId);
    sendOrderMessage(package, 0);
    logDebug(boost::format("===>Logout, account = %1%.") % maskSecret(user->account));
}

// The old and the new password come from the parameters; user->password is neither read nor
// updated here, so the caller has to change it once the broker agrees.
void KxStockClient::sendModifyPassword(UserInfoPtr user, unsigned char passwordKind,
                                       const std::string &password, const std::string &newPassword,
                                       int requestId)
{
    KxPackagePtr package = makeAccountRequest(command::MODIFY_PASSWORD, requestId);
    package->setUserNumber(user->tag0000);
    package->setUChar(tag::ACCOUNT_KIND, user->tag0B00);
    package->setString(tag::ACCOUNT, user->account);
    package->setUChar(tag::PASSWORD_KIND, passwordKind);
    package->setPassword(password);
    package->setString(tag::NEW_PASSWORD, newPassword);
    sendOrderMessage(package, 0);
    logDebug(boost::format("===>Modify password, account = %1%.") % maskSecret(user->account));
}

// ---- Send and receive paths --------------------------------------------

void KxStockClient::sendOrderMessage(KxPackagePtr package, int frameChecksum)
{
    ::net::NetPackage frame;
    frame.header.service = 0;
    frame.header.checksum = static_cast<std::uint32_t>(frameChecksum);
    frame.header.type = kRequestType;
    frame.header.compression = 0;

    int commandNumber = 0;
    // A package whose command cannot be read counts as not plain and takes the enciphered way.
    const bool plain = package->getCommand(commandNumber)
        && (commandNumber == command::NEGOTIATE || commandNumber == command::HEARTBEAT);
    frame.header.encryption = plain ? kPlain : kSessionCipher;

    std::vector<unsigned char> encoded;
    if (!package->encode(encoded, 0)) {
        logError(boost::format("==>Encode request package failed."));
        return;
    }
    if (plain) {
        frame.payload = std::move(encoded);
    } else {
        std::string key;
        std::string iv;
        {
            // Key and IV are copied together under the lock, so they belong to the same
            // negotiation even if a new answer is being stored, and the enciphering runs without
            // holding it.
            QMutexLocker locker(&m_sessionLock);
            key = m_sessionKey;
            iv = m_sessionIv;
        }
        const int inLength = static_cast<int>(encoded.size());
        std::vector<unsigned char> cipher(iv.size() + encoded.size() + 1);
        // Goes in as the room in the buffer and comes back as the length written. Padding to whole
        // AES blocks adds at most 16 bytes, as many as the IV is long: 100 encoded bytes become
        // 112, with room for 116; 96 bytes also become 112, with room for exactly 112.
        int outLength = static_cast<int>(iv.size() + encoded.size());
        const int result = m_sessionCipher.encrypt(
            reinterpret_cast<const unsigned char *>(key.data()), static_cast<int>(key.size()),
            reinterpret_cast<const unsigned char *>(iv.data()), static_cast<int>(iv.size()), encoded.data(),
            inLength, cipher.data(), outLength);
        // Without a negotiated key there is nothing to encipher with.
        if (result != kxcipher::kCryptOk)
            return;
        // Cuts off the unused room, so that the payload has only the bytes the cipher wrote.
        cipher.resize(static_cast<std::size_t>(outLength));
        frame.payload = std::move(cipher);
    }

    std::vector<unsigned char> bytes;
    frame.write(bytes, 0);
    // A sender called before start has nowhere to write to.
    if (m_connection)
        m_connection->write(reinterpret_cast<const char *>(bytes.data()), static_cast<qint64>(bytes.size()));
}

// Unpacks a frame in three steps: read the header, decrypt according to its encryption field,
// decode the package. A negotiate answer takes the plain way, but its key text is decrypted on its
// own with the RSA pair.
void KxStockClient::doPackageReceived(std::vector<quint8> frame)
{
    ::net::NetPackage response;
    const int end = response.readFromVector(frame, static_cast<std::uint32_t>(frame.size()), 0);
    // Nothing readable or not a response: the frame is dropped and listeners hear nothing of it.
    if (end == 0 || response.header.type != kResponseType)
        return;

    auto package = boost::make_shared<KxPackage>();
    bool decoded = false;
    if (response.header.encryption == kPlain) {
        decoded = package->decode(response.payload, 0);
        int commandNumber = 0;
        std::string keyText;
        // Only a successful negotiate answer carries a key text to decrypt. Other plain packages,
        // such as the answer to a heartbeat, go on as they were decoded.
        if (decoded && package->getReturnCode() == 0 && package->getCommand(commandNumber)
            && commandNumber == command::NEGOTIATE) {
            logInfo(boost::format("===>Receive negotiate response."));
            if (package->getKeyText(keyText)) {
                // RSA plaintext is never longer than its ciphertext, so a buffer of the same size
                // is enough.
                std::vector<unsigned char> plain(keyText.size());
                int plainLength = static_cast<int>(plain.size());
                // Held to the end of this block only; it is free again before onBrokerResponse
                // locks it to store the key.
                QMutexLocker locker(&m_sessionLock);
                const int result = kxcipher::KxCrypt::rsaDecrypt(
                    plain.data(), plainLength, reinterpret_cast<const unsigned char *>(keyText.data()),
                    static_cast<int>(keyText.size()), m_keyPair);
                // The answer ends here: sigBrokerResponse is not emitted, and a session key stored
                // earlier stays in place.
                if (result != kxcipher::kCryptOk) {
                    logError(boost::format("==>Decrypt negotiate response failed."));
                    if (m_keyPair)
                        kxcipher::KxCrypt::freeRsaKey(m_keyPair);
                    return;
                }
                package->setString(tag::KEY_TEXT,
                                   std::string(reinterpret_cast<const char *>(plain.data()),
                                               static_cast<std::size_t>(plainLength)));
            }
        }
    } else if (response.header.encryption == kSessionCipher && !response.payload.empty()) {
        // Copied under the lock as in sendOrderMessage, so key and IV come from one negotiation.
        std::string key;
        std::string iv;
        {
            QMutexLocker locker(&m_sessionLock);
            key = m_sessionKey;
            iv = m_sessionIv;
        }
        // Removing the padding makes the text shorter, never longer. plainLength comes back as the
        // real length, and decode reads only that far.
        std::vector<unsigned char> plain(response.payload.size());
        int plainLength = static_cast<int>(plain.size());
        const int result = m_sessionCipher.decrypt(
            reinterpret_cast<const unsigned char *>(key.data()), static_cast<int>(key.size()),
            reinterpret_cast<const unsigned char *>(iv.data()), static_cast<int>(iv.size()), plain.data(),
            plainLength, response.payload.data(), static_cast<int>(response.payload.size()));
        if (result == kxcipher::kCryptOk)
            decoded = package->decode(plain.data(), plainLength, 0);
    }

    // Reached for three cases alike: an encryption value other than the two known ones, an
    // enciphered frame with an empty payload, and a payload that could not be decrypted or
    // decoded.
    if (!decoded) {
        logError(boost::format("==>Decode response failed."));
        return;
    }
    onBrokerResponse(package);
}

// Sorts a decoded package. Codes that call for a reconnect close the connection, a negotiate
// answer stores the session key first, and whatever is not a reconnect case ends in
// sigBrokerResponse.
void KxStockClient::onBrokerResponse(KxPackagePtr package)
{
    const int returnCode = package->getReturnCode();
    const std::string message = package->getReturnMessage();
    if (returnCode != 0 && isNeedReconnect(returnCode)) {
        // The broker's message is GBK and is converted to UTF-8 for the log.
        logError(boost::format("==>Broker异常[%1%=%2%].") % returnCode % utils::gbkToUtf8(message));
        stop();
        // Listeners learn of this case through the close signal alone; the package itself is not
        // passed on.
        emit sigConnectionClose();
        return;
    }

    int commandNumber = 0;
    if (package->getCommand(commandNumber) && commandNumber == command::NEGOTIATE) {
        std::string keyText;
        // With aes-256-cbc the key has 32 bytes and the IV 16, so the text must have 48: bytes 0
        // to 31 become the key and 32 to 47 the IV.
        const std::size_t keyLength = static_cast<std::size_t>(m_sessionCipher.keyLength());
        const std::size_t ivLength = static_cast<std::size_t>(m_sessionCipher.ivLength());
        // Only a text of exactly key and IV splits into both; anything else
        // would leave a short key or IV for the cipher to read past.
        if (!package->getKeyText(keyText) || keyText.empty() || keyLength == 0
            || keyText.size() != keyLength + ivLength) {
            // The reconnect check above has already passed, so the -1 set here reaches the
            // listeners as a failed negotiation and does not stop the connection.
            logError(boost::format("===>Get private key failed"));
            package->setReturnCode(-1);
        } else {
            // Both parts are replaced under one lock, so a sender never copies the new key with
            // the old IV.
            QMutexLocker locker(&m_sessionLock);
            m_sessionKey = keyText.substr(0, keyLength);
            m_sessionIv = keyText.substr(keyLength);
            logInfo(boost::format("===>Get private key success."));
        }
    }
    // Emitted for failed requests as well, so listeners must look at the return code before they
    // use the data.
    emit sigBrokerResponse(package);
}

// When the host name is empty or has no IPv4 address, the loopback address is returned, so the
// caller never gets an empty text.
std::string KxStockClient::getLocalIP()
{
    const std::string hostName = platform::localHostName();
    const std::string address = hostName.empty() ? std::string() : platform::firstIPv4Address(hostName);
    return address.empty() ? std::string("127.0.0.1") : address;
}

// Only these five codes end the connection. Another non-zero code, 262 for example, is an ordinary
// failure that goes on to the listeners.
bool KxStockClient::isNeedReconnect(int returnCode)
{
    switch (returnCode) {
    case 260:
    case 261:
    case 264:
    case 265:
    case -1:
        return true;
    default:
        return false;
    }
}

// ---- Orders and queries ---------------------------------------------------

KxStockClient::KxPackagePtr KxStockClient::makeAccountRequest(int commandNumber, int requestId) const
{
    auto package = boost::make_shared<KxPackage>();
    package->setExtFlag(0);
    package->setRequestId(requestId);
    package->setCommand(commandNumber);
    return package;
}

// Adds the fields that identify the user. The password is optional because a fund transfer leaves
// it out; the other callers pass true.
void KxStockClient::putAccountBlock(KxPackage &package, const UserInfoPtr &user, bool withPassword) const
{
    package.setUserNumber(user->tag0000);
    package.setUChar(tag::ACCOUNT_KIND, user->tag0B00);
    package.setString(tag::ACCOUNT, user->account);
    package.setString(tag::T0900, user->tag0900);
    if (withPassword)
        package.setPassword(user->password);
}

// The request id comes from the caller and is stored in the package. The return value says nothing
// about the outcome, which arrives later through sigBrokerResponse.
void KxStockClient::sendOrderConfirm(UserInfoPtr user, const std::string &code, double price, double amount,
                                     unsigned char direction, unsigned char orderByte, int requestId,
                                     unsigned char exchangeType)
{
    KxPackagePtr package = makeAccountRequest(command::ORDER_CONFIRM, requestId);
    putAccountBlock(*package, user, true);
    package->setUChar(tag::EXCHANGE_TYPE, exchangeType);
    package->setString(tag::STOCK_CODE, code);
    package->setDouble(tag::ORDER_PRICE, price);
    package->setDouble(tag::ORDER_AMOUNT, amount);
    package->setUChar(tag::ORDER_BYTE, orderByte);
    package->setUChar(tag::ORDER_DIRECTION, direction);
    package->setUChar(tag::T6000, 0);
    sendOrderMessage(package, 0);
    // Only the log line interprets the direction: '0' is one side and any other value is shown as
    // "sell". The package carries the byte as given.
    logInfo(boost::format("===>Confirm an order[%1%], code = %2%, price =%3%, amount = %4%.")
            % (direction == '0' ? "but" : "sell") % code % price % amount);
}

// The order is identified by its entrust number. The stock code is used for the log line alone and
// is not sent.
void KxStockClient::sendOrderRemoval(UserInfoPtr user, const std::string &entrustNo, const std::string &code,
                                     int requestId, unsigned char exchangeType)
{
    KxPackagePtr package = makeAccountRequest(command::ORDER_REMOVAL, requestId);
    putAccountBlock(*package, user, true);
    package->setUChar(tag::EXCHANGE_TYPE, exchangeType);
    package->setString(tag::ENTRUST_NUMBER, entrustNo);
    sendOrderMessage(package, 0);
    logInfo(boost::format("===>Remove an order, entrust no = %1%, code = %2%.") % entrustNo % code);
}

// The four bytes go to fixed tags: a to T2200, b to T2300, c to T2100 and d to T3B00. The order
// differs between the query methods, so check it before copying a call.
void KxStockClient::sendQueryOrder(UserInfoPtr user, const std::string &code, const std::string &entrustNo,
                                   unsigned char a, unsigned char b, unsigned char c, unsigned char d,
                                   int count, const std::string &positionStr, int requestId,
                                   unsigned char exchangeType)
{
    KxPackagePtr package = makeAccountRequest(command::QUERY_ORDER, requestId);
    putAccountBlock(*package, user, true);
    package->setString(tag::T1100, std::string());
    package->setString(tag::STOCK_CODE, code);
    package->setUChar(tag::T2200, a);
    package->setUChar(tag::T2300, b);
    package->setString(tag::ENTRUST_FILTER, entrustNo);
    package->setUChar(tag::T2100, c);
    package->setUChar(tag::T3B00, d);
    package->setInt(tag::QUERY_COUNT, count);
    package->setString(tag::POSITION_STRING, positionStr);
    // The half-built package is simply dropped. No answer will come for this request id, so a
    // caller must not wait for one.
    if (exchangeType == kNoExchangeType) {
        logError(boost::format("QueryOrder:exchange type unknown."));
        return;
    }
    package->setUChar(tag::EXCHANGE_TYPE, exchangeType);
    sendOrderMessage(package, 0);
    logInfo(boost::format("===>Query order, entrust no = %1%, positon string = %2%, seq no = %3%.")
            % entrustNo % positionStr % requestId);
}

// Here a goes to T2200 and b to T3B00.
void KxStockClient::sendQueryTransaction(UserInfoPtr user, const std::string &code, unsigned char a,
                                         unsigned char b, int count, const std::string &positionStr,
                                         int requestId, unsigned char exchangeType)
{
    KxPackagePtr package = makeAccountRequest(command::QUERY_TRANSACTION, requestId);
    putAccountBlock(*package, user, true);
    package->setString(tag::T1100, std::string());
    package->setString(tag::STOCK_CODE, code);
    package->setUChar(tag::T2200, a);
    package->setUChar(tag::T3B00, b);
    package->setInt(tag::QUERY_COUNT, count);
    package->setString(tag::POSITION_STRING, positionStr);
    if (exchangeType == kNoExchangeType) {
        logError(boost::format("QueryTransaction:exchange type unknown."));
        return;
    }
    package->setUChar(tag::EXCHANGE_TYPE, exchangeType);
    sendOrderMessage(package, 0);
    logInfo(boost::format("===>QueryTransaction:code = %1%, position string = %2%, seq no = %3%.") % code
            % positionStr % requestId);
}

// The two bytes are swapped compared with sendQueryTransaction: a goes to T3B00 and b to T2200.
void KxStockClient::sendQueryPosition(UserInfoPtr user, const std::string &code, unsigned char a,
                                      unsigned char b, int count, const std::string &positionStr,
                                      int requestId, unsigned char exchangeType)
{
    KxPackagePtr package = makeAccountRequest(command::QUERY_POSITION, requestId);
    putAccountBlock(*package, user, true);
    package->setString(tag::STOCK_CODE, code);
    package->setUChar(tag::T3B00, a);
    package->setUChar(tag::T2200, b);
    package->setInt(tag::QUERY_COUNT, count);
    package->setString(tag::POSITION_STRING, positionStr);
    if (exchangeType == kNoExchangeType) {
        logInfo(boost::format("===>QueryPosition:exchange type unknown."));
        return;
    }
    package->setUChar(tag::EXCHANGE_TYPE, exchangeType);
    sendOrderMessage(package, 0);
    logInfo(boost::format("===QueryPosition:code = %1%, positon string = %2%, seq no = %3%.") % code
            % positionStr % requestId);
}

// Needs nothing beyond the account block, and so has no exchange type to check.
void KxStockClient::sendQueryFund(UserInfoPtr user, int requestId)
{
    KxPackagePtr package = makeAccountRequest(command::QUERY_FUND, requestId);
    putAccountBlock(*package, user, true);
    sendOrderMessage(package, 0);
    logInfo(boost::format("===>Query fund."));
}

// The single byte goes to T2200; T3B00 is not set for this query.
void KxStockClient::sendQueryStockAccount(UserInfoPtr user, std::string code, int count,
                                          std::string positionStr, unsigned char a, int requestId,
                                          unsigned char exchangeType)
{
    KxPackagePtr package = makeAccountRequest(command::QUERY_STOCK_ACCOUNT, requestId);
    putAccountBlock(*package, user, true);
    package->setString(tag::STOCK_CODE, code);
    package->setUChar(tag::T2200, a);
    package->setString(tag::POSITION_STRING, positionStr);
    package->setInt(tag::QUERY_COUNT, count);
    // Returns without a log line, unlike sendQueryOrder, so an unsent query leaves no trace here.
    if (exchangeType == kNoExchangeType)
        return;
    package->setUChar(tag::EXCHANGE_TYPE, exchangeType);
    sendOrderMessage(package, 0);
    logInfo(boost::format("===>Query stock account, stock code = %1%, positon string = %2%, seq no = %3%.")
            % code % positionStr % requestId);
}

// Like sendQueryTransaction, with a date range added. The dates are passed on as given, and their
// order is not compared.
void KxStockClient::sendQueryHistoryTransaction(UserInfoPtr user, const std::string &code, unsigned char a,
                                                unsigned char b, int count, const std::string &positionStr,
                                                int startDate, int endDate, int requestId,
                                                unsigned char exchangeType)
{
    KxPackagePtr package = makeAccountRequest(command::QUERY_HISTORY_TRANSACTION, requestId);
    putAccountBlock(*package, user, true);
    package->setString(tag::T1100, std::string());
    package->setString(tag::STOCK_CODE, code);
    package->setUChar(tag::T2200, a);
    package->setUChar(tag::T3B00, b);
    package->setInt(tag::QUERY_COUNT, count);
    package->setString(tag::POSITION_STRING, positionStr);
    package->setInt(tag::START_DATE, startDate);
    package->setInt(tag::END_DATE, endDate);
    if (exchangeType == kNoExchangeType) {
        logError(boost::format("QueryHistoryTransaction:exchange type unknown."));
        return;
    }
    package->setUChar(tag::EXCHANGE_TYPE, exchangeType);
    sendOrderMessage(package, 0);
    logInfo(boost::format(
                "===>Query history transaction,date interval[%1%--%2%], position string = %3%, seq no = %4%.")
            % startDate % endDate % positionStr % requestId);
}

// Here a goes to T2200, b to T3B00 and c to T2100; the value for T2300 that sendQueryOrder has is
// missing.
void KxStockClient::sendQueryHistoryOrder(UserInfoPtr user, std::string code, unsigned char a,
                                          unsigned char b, unsigned char c, int count,
                                          const std::string &positionStr, int startDate, int endDate,
                                          int requestId, unsigned char exchangeType)
{
    KxPackagePtr package = makeAccountRequest(command::QUERY_HISTORY_ORDER, requestId);
    putAccountBlock(*package, user, true);
    package->setString(tag::T1100, std::string());
    package->setString(tag::STOCK_CODE, code);
    package->setUChar(tag::T2200, a);
    package->setUChar(tag::T3B00, b);
    package->setUChar(tag::T2100, c);
    package->setInt(tag::QUERY_COUNT, count);
    package->setString(tag::POSITION_STRING, positionStr);
    package->setInt(tag::START_DATE, startDate);
    package->setInt(tag::END_DATE, endDate);
    if (exchangeType == kNoExchangeType)
        return;
    package->setUChar(tag::EXCHANGE_TYPE, exchangeType);
    sendOrderMessage(package, 0);
    logInfo(
        boost::format("===>Query history order,date interval[%1%--%2%],positon string = %3%, seq no = %4%.")
        % startDate % endDate % positionStr % requestId);
}

// The same request as sendQueryBank, plus a log line; a caller should use one of the two, not
// both.
void KxStockClient::sendBankQuery(UserInfoPtr user, int requestId)
{
    sendQueryBank(user, requestId);
    logInfo(boost::format("===>Query bank info"));
}

void KxStockClient::sendQueryBank(UserInfoPtr user, int requestId)
{
    KxPackagePtr package = makeAccountRequest(command::BANK_QUERY, requestId);
    putAccountBlock(*package, user, true);
    sendOrderMessage(package, 0);
}

// The one request with an account block but no password, since putAccountBlock gets false. Its log
// line names neither amount nor bank number.
void KxStockClient::sendFundTrans(UserInfoPtr user, std::string t8200, std::string t8000,
                                  unsigned char transferByte, std::string bankNo, unsigned char transferByte2,
                                  double amount, int requestId)
{
    KxPackagePtr package = makeAccountRequest(command::FUND_TRANSFER, requestId);
    putAccountBlock(*package, user, false);
    package->setString(tag::T8200, t8200);
    package->setString(tag::T8000, t8000);
    package->setUChar(tag::T4900, transferByte);
    package->setString(tag::BANK_NUMBER, bankNo);
    package->setUChar(tag::T7F00, transferByte2);
    package->setDouble(tag::TRANSFER_AMOUNT, amount);
    sendOrderMessage(package, 0);
    logInfo(boost::format("===>银证转账操作"));
}

// Takes the transfer records by date range and has no exchange type, so it is sent in every case.
void KxStockClient::sendQueryFundTrans(UserInfoPtr user, std::string t8000, int startDate, int endDate,
                                       std::string bankNo, std::string entrustNo, unsigned char a, int count,
                                       std::string positionStr, int requestId)
{
    KxPackagePtr package = makeAccountRequest(command::QUERY_FUND_TRANSFER, requestId);
    putAccountBlock(*package, user, true);
    package->setString(tag::T8000, t8000);
    package->setInt(tag::START_DATE, startDate);
    package->setInt(tag::END_DATE, endDate);
    package->setString(tag::BANK_NUMBER, bankNo);
    package->setString(tag::ENTRUST_NUMBER, entrustNo);
    package->setUChar(tag::T2200, a);
    package->setInt(tag::QUERY_COUNT, count);
    package->setString(tag::POSITION_STRING, positionStr);
    sendOrderMessage(package, 0);
    logInfo(boost::format("===>Query fund trans record."));
}

void KxStockClient::sendQueryBankAvailable(UserInfoPtr user, std::string t8200, std::string t8000,
                                           unsigned char transferByte, std::string bankNo,
                                           std::string entrustNo, int requestId)
{
    KxPackagePtr package = makeAccountRequest(command::QUERY_BANK_BALANCE, requestId);
    putAccountBlock(*package, user, true);
    package->setString(tag::T8200, t8200);
    package->setString(tag::T8000, t8000);
    package->setUChar(tag::T4900, transferByte);
    package->setString(tag::BANK_NUMBER, bankNo);
    package->setString(tag::ENTRUST_NUMBER, entrustNo);
    sendOrderMessage(package, 0);
    // The bank number is masked in the log, while the package carries it in full.
    logInfo(boost::format("===>查询银行余额,银行号码=%1%") % maskSecret(bankNo));
}

} // namespace net
} // namespace client2
