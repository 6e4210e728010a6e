/*
 * Plays the server end of a quote connection for the tests. Each frame that m_peer receives goes
 * to onFrame, which answers a keep-alive, plays the scripted login or hands the deciphered package
 * to a hook. The setters and onFrame run in different threads and share the script and the set of
 * logged-in connections under m_mutex; hooks are copied under that lock and called after it is
 * released. requests() decodes the recorded frames anew on each call, and the static builders lay
 * out the payloads that are sent.
 */
#include "peers/QuotePeer.h"

namespace kxpeer {

namespace {

constexpr quint16 kKeepAlive = 0x0006;
constexpr quint16 kKeepAliveAnswer = 0x1006;

// The time of a client's keep-alive, which it writes in its own (little-endian)
// byte order; 0 when the payload is not one number.
quint32 keepAliveTime(const QByteArray &payload)
{
    if (payload.size() != 4)
        return 0;
    const auto *bytes = reinterpret_cast<const unsigned char *>(payload.constData());
    // Each byte is widened to unsigned before its shift, so a high last byte cannot overflow a
    // signed int. The bytes 78 56 34 12 give 0x12345678.
    return quint32(bytes[0]) | (quint32(bytes[1]) << 8) | (quint32(bytes[2]) << 16)
        | (quint32(bytes[3]) << 24);
}

} // namespace

QuotePeer::QuotePeer() = default;

bool QuotePeer::start(quint16 port)
{
    if (!m_peer.start(port))
        return false;
    m_peer.setFrameHandler([this](PeerLink &link, const PeerFrame &frame) { onFrame(link, frame); });
    return true;
}

void QuotePeer::setLoginResult(qint32 result)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_loginResult = result;
}

void QuotePeer::setAccountTable(const AccountTable &table)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_accounts = table;
}

void QuotePeer::setKickoutOnLogin(qint32 code, const QByteArray &text)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_kickoutOnLogin = true;
    m_kickoutCode = code;
    m_kickoutText = text;
}

void QuotePeer::setLoggedInHandler(LoggedInHandler handler)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_loggedIn = std::move(handler);
}

void QuotePeer::setPackageHandler(PackageHandler handler)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_package = std::move(handler);
}

void QuotePeer::onFrame(PeerLink &link, const PeerFrame &frame)
{
    if (frame.type == kKeepAlive) {
        // A client that hears nothing for its time-out drops the connection:
        // a logged-in session is answered whether or not anything else is
        // sent. Before a login the server on top decides.
        bool loggedIn = false;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // A connection is known here only after onFrame has answered its login with result 0.
            // Until then its keep-alive falls through to the package hook below.
            loggedIn = m_sessions.count(link.index()) != 0;
        }
        if (loggedIn) {
            // A payload that is not four bytes long is still answered, with the time 0.
            link.send(keepAliveAnswer(keepAliveTime(frame.payload)));
            return;
        }
    }
    if (frame.type != 0x0001) {
        PackageHandler handler;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // The copy lets the hook run without the lock, so it may call setPackageHandler, which
            // takes the same non-recursive mutex.
            handler = m_package;
        }
        QByteArray plain;
        // A frame that does not decode gets no reply and no hook call, yet it still appears in
        // requests() with decoded false.
        if (handler && decodeQuotePayload(frame.flags, frame.payload, plain))
            handler(link, frame.type, plain);
        return;
    }
    LoggedInHandler loggedIn;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Nothing here resets the flag, so each later login is kicked out as well, and none of
        // them enters m_sessions.
        if (m_kickoutOnLogin) {
            link.send(quoteFrame(0x1034, kickoutPayload(m_kickoutCode, m_kickoutText)));
            return;
        }
        qint32 result = m_loginResult;
        QByteArray plain;
        QByteArray account;
        QByteArray password;
        if (!m_accounts.isEmpty() && decodeQuotePayload(frame.flags, frame.payload, plain)) {
            PeerReader reader(plain);
            // The account is read before the password, in the order loginFrame writes them. A
            // payload that lacks either text counts as a wrong password.
            const qint32 refused = reader.text(account) && reader.text(password)
                                       ? m_accounts.check(account, password)
                                       : AccountTable::kWrongPassword;
            // An accepted account keeps the scripted result: after setLoginResult(5) it is still
            // answered with 5.
            if (refused != AccountTable::kAccepted)
                result = refused;
        }
        link.send(quoteFrame(0x1001, loginResponse(result)));
        // Only 0 opens a session. A later refused login on the same connection does not remove its
        // index, so its keep-alives go on being answered.
        if (result == 0) {
            m_sessions.insert(link.index());
            loggedIn = m_loggedIn;
        }
    }
    // Outside the lock: the handler may use the peer's own setters.
    if (loggedIn)
        loggedIn(link);
}

void QuotePeer::push(quint16 type, const QByteArray &plain, const QuoteFrameOptions &options)
{
    m_peer.send(quoteFrame(type, plain, options));
}

void QuotePeer::kickout(qint32 code, const QByteArray &text)
{
    push(0x1034, kickoutPayload(code, text));
}

std::vector<QuotePeer::Request> QuotePeer::requests() const
{
    std::vector<Request> out;
    for (const PeerFrame &frame : m_peer.frames()) {
        Request request;
        request.connection = frame.connection;
        request.type = frame.type;
        request.flags = frame.flags;
        request.checksum = frame.checksum;
        request.checksumOk = frame.checksum == crc16(frame.payload);
        request.decoded = decodeQuotePayload(frame.flags, frame.payload, request.plain);
        request.raw = frame.raw;
        out.push_back(request);
    }
    return out;
}

std::vector<QuotePeer::Request> QuotePeer::requestsOfType(quint16 type) const
{
    std::vector<Request> out;
    for (const Request &request : requests()) {
        if (request.type == type)
            out.push_back(request);
    }
    return out;
}

QByteArray QuotePeer::loginResponse(qint32 result)
{
    // The result stands behind two empty texts and before two zero numbers; a reader has to pass
    // both texts to reach it.
    QByteArray out;
    appendText(out, QByteArray());
    appendText(out, QByteArray());
    appendInt32(out, result);
    appendInt32(out, 0);
    appendInt32(out, 0);
    return out;
}

QByteArray QuotePeer::kickoutPayload(qint32 code, const QByteArray &text)
{
    QByteArray out;
    appendInt32(out, code);
    appendText(out, text);
    return out;
}

QByteArray QuotePeer::keepAliveAnswer(quint32 time)
{
    QByteArray payload;
    // The cast keeps the bits, so times from 0x80000000 up survive it. The byte order turns round
    // on the way: a keep-alive with 78 56 34 12 is answered with 12 34 56 78.
    appendInt32(payload, qint32(time));
    QuoteFrameOptions plain;
    plain.encrypt = false;
    return quoteFrame(kKeepAliveAnswer, payload, plain);
}

QByteArray QuotePeer::historyPayload(qint32 requestId, const QByteArray &block)
{
    QByteArray out;
    appendInt32(out, requestId);
    appendText(out, block);
    return out;
}

QByteArray QuotePeer::realtimeDailyPayload(const QByteArray &market, qint32 meta, qint32 field,
                                           const QByteArray &block)
{
    QByteArray out;
    appendText(out, market);
    appendInt32(out, meta);
    appendInt32(out, field);
    appendText(out, block);
    return out;
}

QByteArray QuotePeer::realtimeStocklyPayload(const QByteArray &market, const QByteArray &code, qint32 meta,
                                             const std::vector<qint32> &fields, const QByteArray &block)
{
    QByteArray out;
    appendText(out, market);
    appendText(out, code);
    appendInt32(out, meta);
    // The count tells the reader where the fields stop and the block begins;
    // QuoteWireClient::readStocklyPush reads in this same order and refuses a payload with bytes
    // left over.
    appendInt32(out, qint32(fields.size()));
    for (qint32 field : fields)
        appendInt32(out, field);
    appendText(out, block);
    return out;
}

} // namespace kxpeer
