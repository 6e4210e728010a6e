/*
 * Plays a scripted broker for one loopback client at a time. Received bytes gather in a buffer
 * until a frame is whole; its body is then split into header and payload, deciphered if needed,
 * decoded into key and value entries, recorded and answered. Enciphered traffic in either
 * direction depends on an earlier negotiate answer, which sets the session key and IV that both
 * directions share. The replies, silences and key texts set beforehand decide what is sent back,
 * while the codec and cipher helpers are static and keep no state.
 */
#include "peers/broker/BrokerPeer.h"

#include <cstring>
#include <memory>
#include <sstream>

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>
#include <openssl/rand.h>
#include <openssl/rsa.h>

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

namespace kxtest {

namespace {

// Other frame types are recorded too, but only this one gets an answer.
constexpr std::uint16_t kRequestType = 0x0027;
constexpr std::uint16_t kKeepAliveType = 0x0006;
// Upper bound of the length field, 67108863 bytes; a larger value ends the connection before any
// body is buffered for it.
constexpr std::uint32_t kMaxFrameLength = 0x3FFFFFF;
// The low byte of a key is the kind of its value: 0x5501 holds an int, 0x3A05 a text.
constexpr std::uint32_t kCommandKey = 0x5501;
constexpr std::uint32_t kReturnCodeKey = 0x3901;
constexpr std::uint32_t kReturnMessageKey = 0x3A05;
// Used in both directions: the client's modulus in a negotiate request, the key text in the
// answer.
constexpr std::uint32_t kKeyTextKey = 0x4605;

// Most significant byte first, whatever the machine's order: 0x5501 is appended as 00 00 55 01.
void putU32(std::vector<unsigned char> &out, std::uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<unsigned char>(v >> shift));
}

std::uint32_t getU32(const unsigned char *p)
{
    // Each byte is widened before its shift, since a plain unsigned char would be promoted to a
    // signed int and a first byte of 0x80 or more would not fit it.
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

std::string randomBytes(int count)
{
    // The string gets its full length first, because RAND_bytes writes straight into its storage.
    std::string bytes(static_cast<std::size_t>(count), '\0');
    RAND_bytes(reinterpret_cast<unsigned char *>(&bytes[0]), count);
    return bytes;
}

} // namespace

// The factories set the kind together with the one field that belongs to it; the other fields keep
// their defaults and are ignored by comparison.
PeerValue PeerValue::ofInt(std::int32_t v)
{
    PeerValue value;
    value.kind = 1;
    value.i = v;
    return value;
}

PeerValue PeerValue::ofDouble(double v)
{
    PeerValue value;
    value.kind = 3;
    value.d = v;
    return value;
}

PeerValue PeerValue::ofByte(unsigned char v)
{
    PeerValue value;
    value.kind = 4;
    value.b = v;
    return value;
}

PeerValue PeerValue::ofText(const std::string &v)
{
    PeerValue value;
    value.kind = 5;
    value.s = v;
    return value;
}

// Compares the kind and then just the field that kind uses. Doubles must match exactly, which
// suits a codec that carries their bits unchanged.
bool PeerValue::operator==(const PeerValue &other) const
{
    if (kind != other.kind)
        return false;
    switch (kind) {
    case 1:
        return i == other.i;
    case 3:
        return d == other.d;
    case 4:
        return b == other.b;
    case 5:
        return s == other.s;
    default:
        // Values of any other kind hold nothing to compare, so two default ones are equal.
        return true;
    }
}

// Lists entries in ascending key order, as the map keeps them: a return code 0 and command 1 give
// "0x3901=0; 0x5501=1; ".
std::string describe(const PeerEntries &entries)
{
    std::ostringstream text;
    for (const auto &entry : entries) {
        // The stream keeps its number base, so it is set back to decimal before the value is
        // written.
        text << std::hex << "0x" << entry.first << std::dec << '=';
        switch (entry.second.kind) {
        case 1:
            text << entry.second.i;
            break;
        case 3:
            text << entry.second.d;
            break;
        case 4:
            // Without the cast the stream would write the byte as a character.
            text << "byte " << int(entry.second.b);
            break;
        case 5:
            text << '"' << entry.second.s << '"';
            break;
        default:
            text << "?";
        }
        text << "; ";
    }
    return text.str();
}

int PeerRequest::command() const
{
    const auto found = entries.find(kCommandKey);
    // The key's low byte is 1, so decodePackage can only have stored an int under it.
    return found == entries.end() ? -1 : found->second.i;
}

BrokerPeer::BrokerPeer(QObject *parent)
    : QObject(parent)
    , m_server(new QTcpServer(this))
{
    QObject::connect(m_server, &QTcpServer::newConnection, this, &BrokerPeer::onNewConnection);
}

BrokerPeer::~BrokerPeer() = default;

bool BrokerPeer::listen()
{
    // Port 0 lets the system pick a free port, so several peers can run side by side; port() tells
    // which one, once this has succeeded.
    return m_server->listen(QHostAddress::LocalHost, 0);
}

quint16 BrokerPeer::port() const
{
    return m_server->serverPort();
}

// Returns copies, which stay valid after clearRequests or further arrivals. Passing -1 finds the
// requests without a command entry.
std::vector<PeerRequest> BrokerPeer::requestsOf(int command) const
{
    std::vector<PeerRequest> found;
    for (const PeerRequest &request : m_requests)
        if (request.command() == command)
            found.push_back(request);
    return found;
}

// The text is still enciphered for the client's modulus. Exactly 48 bytes also become the peer's
// session; another length is sent but changes no session.
void BrokerPeer::setNegotiatePlainKeyText(const std::string &plain)
{
    m_keyMode = KeyMode::Plain;
    m_keyText = plain;
}

void BrokerPeer::setNegotiateRawKeyText(const std::string &raw)
{
    m_keyMode = KeyMode::Raw;
    m_keyText = raw;
}

void BrokerPeer::setNegotiateWithoutKeyText()
{
    m_keyMode = KeyMode::Missing;
}

// A later call for the same command replaces the earlier one. Command 1 never reaches this table,
// nor the silent one, because answer() hands it to answerNegotiate first.
void BrokerPeer::setReply(int command, int returnCode, const std::string &message)
{
    m_replies[command] = {returnCode, message};
}

void BrokerPeer::setSilent(int command, bool silent)
{
    m_silent[command] = silent;
}

void BrokerPeer::onNewConnection()
{
    // One newConnection signal may stand for several waiting sockets, so the queue is emptied; the
    // last one taken remains the client.
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        // One client at a time: a new connection replaces the old one.
        if (m_client)
            m_client->abort();
        m_client = socket;
        // A partial frame left by the old connection would shift every frame boundary of the new
        // one. The session key, IV and recorded requests do carry over.
        m_buffer.clear();
        ++m_connections;
        QObject::connect(socket, &QTcpSocket::readyRead, this, &BrokerPeer::onReadyRead);
        QObject::connect(socket, &QTcpSocket::disconnected, this, [this] { ++m_disconnects; });
        // The socket frees itself once disconnected, and m_client, a QPointer, then turns null by
        // itself.
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

void BrokerPeer::onReadyRead()
{
    auto *socket = qobject_cast<QTcpSocket *>(sender());
    // Bytes of a socket that has already been replaced must not get into the new client's buffer.
    if (!socket || socket != m_client)
        return;
    const QByteArray chunk = socket->readAll();
    m_buffer.insert(m_buffer.end(), chunk.begin(), chunk.end());
    std::size_t offset = 0;
    // A read may bring half a frame or several. With 30 bytes buffered and both lengths 16, the
    // first frame takes 20 bytes; the other 10 wait for the next read.
    while (m_buffer.size() - offset >= 4) {
        const std::uint32_t length = getU32(m_buffer.data() + offset);
        // The length counts the 8 header bytes after it, so less than 8 cannot be right. The
        // stream has no other marker to find the next frame by, hence the abort.
        if (length < 8 || length > kMaxFrameLength) {
            ++m_badFrames;
            m_buffer.clear();
            socket->abort();
            return;
        }
        if (m_buffer.size() - offset < 4 + static_cast<std::size_t>(length))
            break;
        const std::vector<unsigned char> body(m_buffer.begin() + offset + 4,
                                              m_buffer.begin() + offset + 4 + length);
        offset += 4 + length;
        handleFrame(body);
    }
    // Consumed frames are removed in one go after the loop, and the incomplete rest moves to the
    // front.
    m_buffer.erase(m_buffer.begin(), m_buffer.begin() + offset);
}

void BrokerPeer::handleFrame(const std::vector<unsigned char> &body)
{
    PeerRequest request;
    // The length check in onReadyRead guarantees 8 bytes here: service at 0, checksum at 1 to 4,
    // flags at 5, type at 6 and 7.
    request.service = body[0];
    request.checksum = getU32(body.data() + 1);
    request.flags = body[5];
    request.type = static_cast<std::uint16_t>((body[6] << 8) | body[7]);
    request.payload.assign(body.begin() + 8, body.end());
    // Keep-alives leave no trace: they are not recorded, not answered and not signalled.
    if (request.type == kKeepAliveType)
        return;

    std::vector<unsigned char> plain;
    // Encryption 0 is plain and 2 uses the session key. Other values, or 2 before any session
    // exists, leave the request undeciphered; it is still recorded and signalled, but gets no
    // answer.
    if (request.encryption() == 0) {
        plain = request.payload;
        request.deciphered = true;
    } else if (request.encryption() == 2 && !m_sessionKey.empty()) {
        request.deciphered = aesCbc(false, m_sessionKey, m_sessionIv, request.payload, plain);
    }
    if (request.deciphered)
        request.decoded = decodePackage(plain, request.requestId, request.entries);
    m_requests.push_back(request);
    if (request.type == kRequestType && request.decoded)
        answer(request);
    // Emitted after recording and answering, so a slot finds the request in requests().
    emit requestReceived();
}

void BrokerPeer::answer(const PeerRequest &request)
{
    const int command = request.command();
    if (command == 1) {
        answerNegotiate(request);
        return;
    }
    if (m_silent[command])
        return;
    PeerEntries entries;
    entries[kCommandKey] = PeerValue::ofInt(command);
    const auto reply = m_replies.find(command);
    // A command without a scripted reply is answered with return code 0 and no message.
    entries[kReturnCodeKey] = PeerValue::ofInt(reply == m_replies.end() ? 0 : reply->second.first);
    if (reply != m_replies.end() && !reply->second.second.empty())
        entries[kReturnMessageKey] = PeerValue::ofText(reply->second.second);
    // Answer in the request's own encryption: heartbeats go back plain.
    sendPackage(request.requestId, entries, request.encryption());
}

// Sends back a key text according to the key mode. A mode that enciphers needs the client's
// modulus; when it is missing or the encryption fails, no answer goes out at all and the session
// stays as it was.
void BrokerPeer::answerNegotiate(const PeerRequest &request)
{
    const auto modulus = request.entries.find(kKeyTextKey);
    m_lastModulusSize = modulus == request.entries.end() ? 0 : modulus->second.s.size();
    PeerEntries entries;
    entries[kCommandKey] = PeerValue::ofInt(1);
    entries[kReturnCodeKey] = PeerValue::ofInt(m_negotiateReturnCode);
    std::string plain;
    switch (m_keyMode) {
    case KeyMode::Random:
        plain = randomBytes(48);
        break;
    case KeyMode::Plain:
        plain = m_keyText;
        break;
    case KeyMode::Raw:
        // Goes out as given, needs no modulus and leaves the session untouched.
        entries[kKeyTextKey] = PeerValue::ofText(m_keyText);
        break;
    case KeyMode::Missing:
        break;
    }
    if (m_keyMode == KeyMode::Random || m_keyMode == KeyMode::Plain) {
        std::string cipher;
        if (modulus == request.entries.end() || !rsaOaepEncrypt(modulus->second.s, plain, cipher))
            return;
        entries[kKeyTextKey] = PeerValue::ofText(cipher);
        // Only a whole key and IV make a session; a malformed text is sent
        // to see the client refuse it, and the old session stays.
        if (plain.size() == 48) {
            // The first 32 bytes are the AES-256 key, the last 16 the IV, the sizes aesCbc insists
            // on.
            m_sessionKey = plain.substr(0, 32);
            m_sessionIv = plain.substr(32);
        }
    }
    // Negotiate answers carry request number 0 and travel plain, since the client has no key
    // before it reads this one.
    sendPackage(0, entries, 0);
}

void BrokerPeer::sendPackage(std::uint32_t requestId, const PeerEntries &entries, int encryption,
                             std::uint16_t type)
{
    std::vector<unsigned char> payload = encodePackage(requestId, entries);
    if (encryption == 2) {
        std::vector<unsigned char> cipher;
        // Fails without a session, as an empty key has the wrong size; then nothing is sent.
        if (!aesCbc(true, m_sessionKey, m_sessionIv, payload, cipher))
            return;
        payload = cipher;
    }
    std::vector<unsigned char> frame;
    // The length leaves out its own 4 bytes: a 16-byte payload gives length 24 and a frame of 28
    // bytes.
    putU32(frame, static_cast<std::uint32_t>(payload.size() + 8));
    frame.push_back(0);
    putU32(frame, 0);
    // Places the encryption in bits 2 and 3, where PeerRequest::encryption() reads it: 2 becomes
    // 0x08.
    frame.push_back(static_cast<unsigned char>((encryption & 3) << 2));
    frame.push_back(static_cast<unsigned char>(type >> 8));
    frame.push_back(static_cast<unsigned char>(type));
    frame.insert(frame.end(), payload.begin(), payload.end());
    sendFrame(frame);
}

// Writes the bytes unchanged, so a test can also send malformed frames; without a client it does
// nothing.
void BrokerPeer::sendFrame(const std::vector<unsigned char> &frame)
{
    if (m_client)
        m_client->write(reinterpret_cast<const char *>(frame.data()), static_cast<qint64>(frame.size()));
}

void BrokerPeer::closeClient()
{
    if (m_client)
        m_client->abort();
}

// Writes the request number, the entry count, then each key with its value. A single command entry
// takes 16 bytes: 4 + 4 + 4 + 4.
std::vector<unsigned char> BrokerPeer::encodePackage(std::uint32_t requestId, const PeerEntries &entries)
{
    std::vector<unsigned char> out;
    putU32(out, requestId);
    putU32(out, static_cast<std::uint32_t>(entries.size()));
    for (const auto &entry : entries) {
        putU32(out, entry.first);
        const PeerValue &v = entry.second;
        // The key's low byte picks the layout, not the value's own kind, so an int stored under a
        // text key is written as an empty text.
        switch (entry.first & 0xFF) {
        case 1:
            putU32(out, static_cast<std::uint32_t>(v.i));
            break;
        case 3: {
            std::uint64_t bits = 0;
            // Copies the double's bits into an integer so that they go out high word first: 1.0
            // becomes 3F F0 and six zero bytes.
            std::memcpy(&bits, &v.d, 8);
            putU32(out, static_cast<std::uint32_t>(bits >> 32));
            putU32(out, static_cast<std::uint32_t>(bits));
            break;
        }
        case 4:
            out.push_back(v.b);
            break;
        case 5:
            putU32(out, static_cast<std::uint32_t>(v.s.size()));
            out.insert(out.end(), v.s.begin(), v.s.end());
            break;
        default:
            break;
        }
    }
    return out;
}

// Expects an empty map, because keys already in it count as duplicates. On failure the entries
// read so far stay in it, so callers must go by the result.
bool BrokerPeer::decodePackage(const std::vector<unsigned char> &bytes, std::uint32_t &requestId,
                               PeerEntries &entries)
{
    // Strict: the client sends only kinds 1, 3, 4 and 5, and nothing may
    // follow the last entry.
    std::size_t pos = 0;
    const std::size_t end = bytes.size();
    // pos never passes end, so the subtraction cannot wrap, and a huge length or count simply
    // fails the check.
    auto need = [&](std::size_t n) { return end - pos >= n; };
    if (!need(8))
        return false;
    requestId = getU32(&bytes[pos]);
    const std::uint32_t count = getU32(&bytes[pos + 4]);
    pos += 8;
    for (std::uint32_t n = 0; n < count; ++n) {
        if (!need(4))
            return false;
        const std::uint32_t key = getU32(&bytes[pos]);
        pos += 4;
        // A repeated key would otherwise overwrite the first value unnoticed.
        if (entries.count(key))
            return false;
        PeerValue value;
        value.kind = static_cast<int>(key & 0xFF);
        switch (value.kind) {
        case 1:
            if (!need(4))
                return false;
            value.i = static_cast<std::int32_t>(getU32(&bytes[pos]));
            pos += 4;
            break;
        case 3: {
            if (!need(8))
                return false;
            const std::uint64_t bits = (std::uint64_t(getU32(&bytes[pos])) << 32) | getU32(&bytes[pos + 4]);
            std::memcpy(&value.d, &bits, 8);
            pos += 8;
            break;
        }
        case 4:
            if (!need(1))
                return false;
            value.b = bytes[pos++];
            break;
        case 5: {
            if (!need(4))
                return false;
            const std::uint32_t length = getU32(&bytes[pos]);
            pos += 4;
            if (!need(length))
                return false;
            value.s.assign(reinterpret_cast<const char *>(&bytes[pos]), length);
            pos += length;
            break;
        }
        default:
            return false;
        }
        entries[key] = value;
    }
    return pos == end;
}

bool BrokerPeer::aesCbc(bool encrypt, const std::string &key, const std::string &iv,
                        const std::vector<unsigned char> &in, std::vector<unsigned char> &out)
{
    // OpenSSL takes bare pointers and reads 32 and 16 bytes from them whatever the strings hold.
    if (key.size() != 32 || iv.size() != 16)
        return false;
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(),
                                                                        EVP_CIPHER_CTX_free);
    if (!ctx
        || EVP_CipherInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr,
                             reinterpret_cast<const unsigned char *>(key.data()),
                             reinterpret_cast<const unsigned char *>(iv.data()), encrypt ? 1 : 0)
            != 1)
        return false;
    // Padding adds 1 to 16 bytes when enciphering: 48 bytes in give 64 out. The final resize cuts
    // the buffer to what was written.
    out.assign(in.size() + 16, 0);
    int written = 0;
    int final = 0;
    // When deciphering, the final step checks the padding, so a wrong key usually fails here. The
    // contents of out mean nothing after a failure.
    if (EVP_CipherUpdate(ctx.get(), out.data(), &written, in.data(), static_cast<int>(in.size())) != 1
        || EVP_CipherFinal_ex(ctx.get(), out.data() + written, &final) != 1)
        return false;
    out.resize(static_cast<std::size_t>(written + final));
    return true;
}

// Builds a public key from the big-endian modulus and the fixed exponent 65537, then enciphers
// with OAEP. The padding takes room: a 128-byte modulus leaves 86 bytes, enough for the 48 of a
// key and IV.
bool BrokerPeer::rsaOaepEncrypt(const std::string &modulus, const std::string &plain, std::string &cipher)
{
    BIGNUM *n = BN_bin2bn(reinterpret_cast<const unsigned char *>(modulus.data()),
                          static_cast<int>(modulus.size()), nullptr);
    BIGNUM *e = BN_new();
    OSSL_PARAM_BLD *builder = OSSL_PARAM_BLD_new();
    OSSL_PARAM *params = nullptr;
    EVP_PKEY_CTX *keyContext = EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr);
    EVP_PKEY *key = nullptr;
    EVP_PKEY_CTX *encryptContext = nullptr;
    // The chain stops at the first failing step, so later pointers stay null; the free calls at
    // the end accept null, which lets every path share one clean-up.
    bool ok = n && e && builder && keyContext && BN_set_word(e, 65537) == 1
        && OSSL_PARAM_BLD_push_BN(builder, OSSL_PKEY_PARAM_RSA_N, n) == 1
        && OSSL_PARAM_BLD_push_BN(builder, OSSL_PKEY_PARAM_RSA_E, e) == 1
        && (params = OSSL_PARAM_BLD_to_param(builder)) != nullptr && EVP_PKEY_fromdata_init(keyContext) == 1
        && EVP_PKEY_fromdata(keyContext, &key, EVP_PKEY_PUBLIC_KEY, params) == 1
        && (encryptContext = EVP_PKEY_CTX_new(key, nullptr)) != nullptr
        && EVP_PKEY_encrypt_init(encryptContext) == 1
        && EVP_PKEY_CTX_set_rsa_padding(encryptContext, RSA_PKCS1_OAEP_PADDING) == 1;
    std::size_t size = 0;
    const auto *in = reinterpret_cast<const unsigned char *>(plain.data());
    // The first call, without an output buffer, only asks for the size; the second enciphers and
    // sets the size really used.
    if (ok)
        ok = EVP_PKEY_encrypt(encryptContext, nullptr, &size, in, plain.size()) == 1;
    if (ok) {
        cipher.assign(size, '\0');
        ok = EVP_PKEY_encrypt(encryptContext, reinterpret_cast<unsigned char *>(&cipher[0]), &size, in,
                              plain.size())
            == 1;
        cipher.resize(size);
    }
    EVP_PKEY_CTX_free(encryptContext);
    EVP_PKEY_free(key);
    EVP_PKEY_CTX_free(keyContext);
    OSSL_PARAM_free(params);
    OSSL_PARAM_BLD_free(builder);
    BN_free(e);
    BN_free(n);
    return ok;
}

} // namespace kxtest
