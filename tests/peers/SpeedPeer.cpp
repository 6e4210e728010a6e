/*
 * Answers a client's speed-test frames: m_peer hands each frame to onFrame, which replies to
 * keep-alives and address requests as the mode says. The answer's values and the delay are guarded
 * by m_mutex, so a test may change them while the peer runs. addressRequests works the other way
 * and parses the frames m_peer has recorded.
 */
#include "peers/SpeedPeer.h"

#include <QTimer>

#include "peers/PeerCodec.h"

namespace kxpeer {

SpeedPeer::SpeedPeer(Mode mode)
    : m_mode(mode)
{
}

bool SpeedPeer::start()
{
    if (!m_peer.start())
        return false;
    m_peer.setFrameHandler([this](PeerLink &link, const PeerFrame &frame) { onFrame(link, frame); });
    if (m_mode == Mode::Silent)
        m_peer.setSilent(true);
    return true;
}

void SpeedPeer::setAnswer(const QByteArray &text1, const QByteArray &text2, const QByteArray &address,
                          qint32 port)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_text1 = text1;
    m_text2 = text2;
    m_address = address;
    m_port = port;
}

void SpeedPeer::setDelay(int ms)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_delayMs = ms;
}

void SpeedPeer::onFrame(PeerLink &link, const PeerFrame &frame)
{
    // Checked before the frame type, so a first frame of whatever type ends the connection
    // unanswered.
    if (m_mode == Mode::Close) {
        link.close();
        return;
    }
    if (frame.type == 0x0006) {
        link.send(kxpeer::frame(0, 0, 0, 0x1043, QByteArray()));
        return;
    }
    if (frame.type != 0x0024)
        return;
    std::lock_guard<std::mutex> lock(m_mutex);
    // AnswerZero keeps the configured texts and replaces just the address and port.
    const QByteArray payload = m_mode == Mode::AnswerZero
        ? addressInfoPayload(m_text1, m_text2, "0.0.0.0", 0)
        : addressInfoPayload(m_text1, m_text2, m_address, m_port);
    const QByteArray answer = kxpeer::frame(0, 0, 0, 0x1039, payload);
    if (m_delayMs <= 0) {
        link.send(answer);
        return;
    }
    // The timer runs in the peer's thread; the link is valid only inside
    // this handler, so the answer goes to the connection by its index, which
    // does nothing once the connection has gone.
    FramePeer *peer = &m_peer;
    const int connection = link.index();
    // The lambda holds its own copy of the answer, so a later setAnswer does not change one that
    // is already waiting.
    QTimer::singleShot(m_delayMs, Qt::PreciseTimer,
                       [peer, connection, answer] { peer->sendTo(connection, answer); });
}

std::vector<SpeedPeer::AddressRequest> SpeedPeer::addressRequests() const
{
    std::vector<AddressRequest> out;
    for (const PeerFrame &frame : m_peer.framesOfType(0x0024)) {
        AddressRequest request;
        request.flags = frame.flags;
        request.checksum = frame.checksum;
        PeerReader reader(frame.payload);
        // The fields must be read in their wire order. A payload that is too short or has bytes
        // left over is dropped, so the result can hold fewer entries than frames arrived.
        if (reader.text(request.name) && reader.text(request.text2) && reader.text(request.text3)
            && reader.int32(request.number) && reader.atEnd())
            out.push_back(request);
    }
    return out;
}

QByteArray SpeedPeer::addressInfoPayload(const QByteArray &text1, const QByteArray &text2,
                                         const QByteArray &address, qint32 port)
{
    QByteArray out;
    appendText(out, text1);
    appendText(out, text2);
    appendText(out, address);
    appendInt32(out, port);
    return out;
}

} // namespace kxpeer
