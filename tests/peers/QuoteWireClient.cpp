/*
 * Talks to a quote server over a loopback socket, as a client of the tests. The request methods
 * each build a payload in a fixed field order and write it as one plain frame. On the way back
 * onReadyRead collects bytes in m_buffer, cuts whole frames out of it and keeps those that decode
 * in m_packages. histories() and stocklyPushes() then parse the stored packages anew on each call
 * and leave out those whose layout does not fit.
 */
#include "peers/QuoteWireClient.h"

#include <QHostAddress>
#include <QTcpSocket>

#include "peers/PeerCodec.h"

namespace kxpeer {

namespace {

// SHA-1 of "secret" in upper-case hexadecimal, as a password travels.
const QByteArray kPasswordText("E5937D08C6B48E1212D1437483308CBA6F117DF9");

void appendTextList(QByteArray &out, const std::vector<QByteArray> &texts)
{
    // The count goes first, so an empty list is still written, as a single 0.
    appendInt32(out, qint32(texts.size()));
    for (const QByteArray &text : texts)
        appendText(out, text);
}

QByteArray plainFrame(quint16 type, const QByteArray &plain)
{
    // The CRC is taken over the plain bytes because they travel unchanged as the payload.
    return frame(0, crc16(plain), 0, type, plain);
}

} // namespace

QuoteWireClient::QuoteWireClient()
    : m_socket(new QTcpSocket)
{
    QObject::connect(m_socket.get(), &QTcpSocket::readyRead, [this] { onReadyRead(); });
}

QuoteWireClient::~QuoteWireClient()
{
    // The lambda captures this, and m_buffer and m_packages are destroyed before m_socket. Cutting
    // the connection first keeps a late signal of the socket from reaching them.
    m_socket->disconnect();
    m_socket->abort();
}

bool QuoteWireClient::connectTo(quint16 port, int timeoutMs)
{
    m_socket->connectToHost(QHostAddress::LocalHost, port);
    // connectToHost only begins the attempt; this blocks until the connection stands, and gives
    // false when it fails or the time runs out.
    return m_socket->waitForConnected(timeoutMs);
}

void QuoteWireClient::login(const QByteArray &account)
{
    m_socket->write(loginFrame(account));
    // Without the flush the bytes could stay in the socket's buffer until the event loop runs
    // again.
    m_socket->flush();
}

QByteArray QuoteWireClient::loginFrame(const QByteArray &account)
{
    QByteArray payload;
    appendText(payload, account);
    appendText(payload, kPasswordText);
    appendInt32(payload, 0x01000000);
    return plainFrame(0x0001, payload);
}

void QuoteWireClient::requestStockly(const QByteArray &market, const QByteArray &code, qint32 meta,
                                     qint32 field, qint32 start, qint32 end, bool subscribe, qint32 seq)
{
    QByteArray payload;
    appendText(payload, market);
    appendText(payload, code);
    appendInt32(payload, meta);
    appendInt32(payload, field);
    appendInt32(payload, start);
    appendInt32(payload, end);
    // The flag takes one byte, while the numbers around it take four each.
    payload.append(char(subscribe ? 1 : 0));
    appendInt32(payload, seq);
    send(0x3001, payload);
}

void QuoteWireClient::requestDaily(quint16 type, const QByteArray &market,
                                   const std::vector<QByteArray> &codes, qint32 meta, qint32 field,
                                   qint32 day, bool subscribe, qint32 seq)
{
    QByteArray payload;
    appendText(payload, market);
    appendTextList(payload, codes);
    appendInt32(payload, meta);
    appendInt32(payload, field);
    appendInt32(payload, day);
    payload.append(char(subscribe ? 1 : 0));
    appendInt32(payload, seq);
    send(type, payload);
}

void QuoteWireClient::cancel(qint32 seq)
{
    QByteArray payload;
    appendInt32(payload, seq);
    send(0x3010, payload);
}

void QuoteWireClient::send(quint16 type, const QByteArray &plain)
{
    m_socket->write(plainFrame(type, plain));
    m_socket->flush();
}

std::vector<QuoteWireClient::Package> QuoteWireClient::packagesOfType(quint16 type) const
{
    std::vector<Package> out;
    for (const Package &package : m_packages) {
        if (package.type == type)
            out.push_back(package);
    }
    return out;
}

std::vector<QuoteWireClient::History> QuoteWireClient::histories() const
{
    std::vector<History> out;
    for (const Package &package : packagesOfType(0x4001)) {
        History history;
        if (readHistory(package.plain, history))
            out.push_back(history);
    }
    return out;
}

std::vector<QuoteWireClient::StocklyPush> QuoteWireClient::stocklyPushes() const
{
    std::vector<StocklyPush> out;
    for (const Package &package : packagesOfType(0x4003)) {
        StocklyPush push;
        if (readStocklyPush(package.plain, push))
            out.push_back(push);
    }
    return out;
}

bool QuoteWireClient::readHistory(const QByteArray &plain, History &history)
{
    PeerReader reader(plain);
    // The number must be read before the text, and atEnd refuses a payload that carries more than
    // these two.
    return reader.int32(history.seq) && reader.text(history.body) && reader.atEnd();
}

bool QuoteWireClient::readStocklyPush(const QByteArray &plain, StocklyPush &push)
{
    PeerReader reader(plain);
    qint32 count = 0;
    // The count comes from the wire and sizes the allocation below. Each field needs four bytes,
    // so a count above the payload's size cannot be true: 1000000 in a 30-byte payload is refused
    // here.
    if (!reader.text(push.market) || !reader.text(push.code) || !reader.int32(push.meta)
        || !reader.int32(count) || count < 0 || count > plain.size())
        return false;
    push.fields.assign(std::size_t(count), 0);
    for (qint32 &field : push.fields) {
        if (!reader.int32(field))
            return false;
    }
    // On false the push may be partly filled, so a caller must discard it, as stocklyPushes does.
    return reader.text(push.body) && reader.atEnd();
}

void QuoteWireClient::readArrived()
{
    // Each successful wait moves bytes from the system into the socket; a bound of 0 ends the loop
    // as soon as nothing more is there. The call after it takes in bytes that were buffered
    // without a new signal.
    while (m_socket->waitForReadyRead(0)) {
    }
    onReadyRead();
}

void QuoteWireClient::onReadyRead()
{
    m_buffer.append(m_socket->readAll());
    while (m_buffer.size() >= 4) {
        const auto *head = reinterpret_cast<const unsigned char *>(m_buffer.constData());
        const quint32 length = (quint32(head[0]) << 24) | (quint32(head[1]) << 16) | (quint32(head[2]) << 8)
            | quint32(head[3]);
        // The length counts what follows its own four bytes: eight more header bytes and the
        // payload. A length of 20 means 24 bytes in all, with 12 of payload from offset 12. Below
        // 8 the payload size would be negative. After a bad length no later frame start can be
        // found, so the buffer and the connection are given up.
        if (length < 8 || length > 0x3FFFFFF) {
            m_buffer.clear();
            m_socket->abort();
            return;
        }
        // An incomplete frame stays in the buffer until a later call brings the rest.
        if (quint32(m_buffer.size()) < length + 4)
            return;
        const quint8 flags = head[9];
        Package package;
        package.type = quint16((quint16(head[10]) << 8) | head[11]);
        const QByteArray payload = m_buffer.mid(12, int(length) - 8);
        // This must follow the reads through head, which points into the buffer. Removing the
        // frame before decoding lets the loop go on past one that does not decode.
        m_buffer.remove(0, int(length) + 4);
        if (decodeQuotePayload(flags, payload, package.plain))
            m_packages.push_back(package);
    }
}

} // namespace kxpeer
