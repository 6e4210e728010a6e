#pragma once

#include <functional>
#include <mutex>
#include <set>
#include <vector>

#include <QByteArray>

#include "peers/AccountTable.h"
#include "peers/FramePeer.h"
#include "peers/PeerCodec.h"

namespace kxpeer {

// A loopback quote server: speaks the frame, the CRC, the package cipher and
// the marker compression; answers a login with a scripted result and every
// keep-alive of a logged-in connection, as a server does, and lets the test
// push any package, kick the client out, stay silent or close. Every frame
// it receives is recorded with its deciphered payload.
class QuotePeer
{
public:
    struct Request
    {
        int connection = 0;
        quint16 type = 0;
        quint8 flags = 0;
        quint32 checksum = 0;
        bool checksumOk = false; // CRC-16 of the payload as received
        bool decoded = false;
        QByteArray plain;
        QByteArray raw;
    };

    QuotePeer();
    // On the loopback port (0: a free one).
    bool start(quint16 port = 0);
    quint16 port() const { return m_peer.port(); }
    FramePeer &frames() { return m_peer; }
    const FramePeer &frames() const { return m_peer; }

    // Answer to every login (0x0001): a 0x1001 with this result (0 by default).
    void setLoginResult(qint32 result);
    // Logins of the table's accounts are checked against it; a refused one
    // is answered with the table's code instead of the scripted result.
    void setAccountTable(const AccountTable &table);
    // Kick the client out instead of answering its login.
    void setKickoutOnLogin(qint32 code, const QByteArray &text);
    // Record only; answer nothing, keep-alives included.
    void setSilent(bool silent) { m_peer.setSilent(silent); }

    // Hooks for a peer that plays a server on top of this one; both run in
    // the peer's thread. The first after every successful login answer, the
    // second for every other frame whose payload deciphers, with its plain
    // bytes (the keep-alives of a logged-in connection are answered here and
    // not handed on).
    using LoggedInHandler = std::function<void(PeerLink &link)>;
    using PackageHandler = std::function<void(PeerLink &link, quint16 type, const QByteArray &plain)>;
    void setLoggedInHandler(LoggedInHandler handler);
    void setPackageHandler(PackageHandler handler);

    void push(quint16 type, const QByteArray &plain, const QuoteFrameOptions &options = {});
    void sendRaw(const QByteArray &bytes) { m_peer.send(bytes); }
    void kickout(qint32 code, const QByteArray &text);
    void closeConnection() { m_peer.closeConnection(); }
    void abortConnection() { m_peer.abortConnection(); }

    std::vector<Request> requests() const;
    std::vector<Request> requestsOfType(quint16 type) const;

    // Payloads of the packages the server sends.
    static QByteArray loginResponse(qint32 result);
    static QByteArray kickoutPayload(qint32 code, const QByteArray &text);
    // The whole answer to a logged-in client's keep-alive (0x1006): the time
    // the keep-alive carried, as a big-endian 32-bit number, plain, with the
    // CRC of its payload.
    static QByteArray keepAliveAnswer(quint32 time);
    static QByteArray historyPayload(qint32 requestId, const QByteArray &block);
    static QByteArray realtimeDailyPayload(const QByteArray &market, qint32 meta, qint32 field,
                                           const QByteArray &block);
    static QByteArray realtimeStocklyPayload(const QByteArray &market, const QByteArray &code, qint32 meta,
                                             const std::vector<qint32> &fields, const QByteArray &block);

private:
    void onFrame(PeerLink &link, const PeerFrame &frame);

    std::mutex m_mutex;
    qint32 m_loginResult = 0;
    AccountTable m_accounts;
    bool m_kickoutOnLogin = false;
    qint32 m_kickoutCode = 0;
    QByteArray m_kickoutText;
    // Connections whose login was answered with success; an index is never
    // given to a second connection.
    std::set<int> m_sessions;
    LoggedInHandler m_loggedIn;
    PackageHandler m_package;
    // Last, so that it is destroyed first: its thread has ended before the
    // members its handlers use are gone.
    FramePeer m_peer;
};

} // namespace kxpeer
