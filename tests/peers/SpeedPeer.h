#pragma once

#include <mutex>
#include <vector>

#include <QByteArray>

#include "peers/FramePeer.h"

namespace kxpeer {

// A loopback speed-test server. On the client's keep-alive it sends 0x1043;
// on a server-address request (0x0024) it answers 0x1039 as its mode says,
// after the delay when one is set. Tests that probe several servers start
// one peer per server, each on a port of its own.
class SpeedPeer
{
public:
    enum class Mode {
        Answer, // the configured address and port
        AnswerZero, // address "0.0.0.0", port 0
        Silent, // never answers
        Close // closes the connection when the client's first frame arrives
    };

    struct AddressRequest
    {
        QByteArray name;
        QByteArray text2;
        QByteArray text3;
        qint32 number = 0;
        quint8 flags = 0;
        quint32 checksum = 0;
    };

    explicit SpeedPeer(Mode mode = Mode::Answer);
    bool start();
    quint16 port() const { return m_peer.port(); }
    FramePeer &frames() { return m_peer; }

    void setAnswer(const QByteArray &text1, const QByteArray &text2, const QByteArray &address, qint32 port);
    // Milliseconds between the address request and the answer; 0 (the
    // default) answers at once.
    void setDelay(int ms);

    std::vector<AddressRequest> addressRequests() const;
    int keepAlives() const { return int(m_peer.framesOfType(0x0006).size()); }

    static QByteArray addressInfoPayload(const QByteArray &text1, const QByteArray &text2,
                                         const QByteArray &address, qint32 port);

private:
    void onFrame(PeerLink &link, const PeerFrame &frame);

    Mode m_mode;
    std::mutex m_mutex;
    QByteArray m_text1 = "t1";
    QByteArray m_text2 = "t2";
    QByteArray m_address = "10.1.2.3";
    qint32 m_port = 7709;
    int m_delayMs = 0;
    // Last, so that it is destroyed first: its thread has ended before the
    // members its handlers use are gone.
    FramePeer m_peer;
};

} // namespace kxpeer
