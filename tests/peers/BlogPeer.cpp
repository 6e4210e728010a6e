/*
 * Answers micro-blog requests over a FramePeer with scripted bodies. For each frame the handler
 * decodes the request text, picks an answer under the mutex and sends it back with the request's
 * id and type. The setters take the same mutex, so a script can change while the peer runs.
 * requests() decodes the recorded frames again with the same reader.
 */
#include "peers/BlogPeer.h"

#include <zlib.h>

#include "peers/PeerCodec.h"

namespace kxpeer {

namespace {

// The key is the low byte of the length, so a second pass over the same length restores the bytes.
// For 300 bytes it is 44; for 256 it is 0 and nothing changes.
void xorBytes(QByteArray &bytes)
{
    const char key = char(bytes.size() & 0xFF);
    for (char &c : bytes)
        c = char(c ^ key);
}

QByteArray zlibBytes(const QByteArray &plain)
{
    // compress takes the buffer's capacity in size and leaves the written length there, hence the
    // resize afterwards.
    uLongf size = compressBound(uLong(plain.size()));
    QByteArray out(int(size), '\0');
    if (compress(reinterpret_cast<Bytef *>(out.data()), &size,
                 reinterpret_cast<const Bytef *>(plain.constData()), uLong(plain.size()))
        != Z_OK)
        return QByteArray();
    out.resize(int(size));
    return out;
}

// Does no bounds check; callers make sure that at + size fits. The bytes 01 02 give 258.
quint32 bigEndian(const QByteArray &bytes, int at, int size)
{
    quint32 value = 0;
    for (int i = 0; i < size; ++i)
        value = (value << 8) | quint8(bytes[at + i]);
    return value;
}

} // namespace

bool BlogPeer::start()
{
    if (!m_peer.start())
        return false;
    m_peer.setFrameHandler([this](PeerLink &link, const PeerFrame &frame) {
        const QByteArray text = readRequest(frame).text;
        Answer answer;
        {
            // Held only while the answer is chosen and copied; the send happens after its release.
            // With no match and no default, nothing is sent.
            std::lock_guard<std::mutex> lock(m_mutex);
            const auto scripted = m_answersByText.find(text);
            const auto routed = m_answersByPath.find(text.left(text.indexOf('?')));
            if (scripted != m_answersByText.end())
                answer = scripted->second;
            else if (routed != m_answersByPath.end())
                answer = routed->second;
            else if (m_answering)
                answer = m_answer;
            else
                return;
        }
        link.send(answerFrame(frame.checksum, frame.type, answer));
    });
    return true;
}

void BlogPeer::setAnswer(const Answer &answer)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_answer = answer;
    m_answering = true;
}

void BlogPeer::setAnswerFor(const QByteArray &text, const Answer &answer)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_answersByText[text] = answer;
}

void BlogPeer::setAnswerForPath(const QByteArray &path, const Answer &answer)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_answersByPath[path] = answer;
}

std::vector<BlogPeer::Request> BlogPeer::requests() const
{
    std::vector<Request> out;
    for (const PeerFrame &frame : m_peer.frames())
        out.push_back(readRequest(frame));
    return out;
}

// Stops at the first length that doesn't fit, leaving readable false and the fields read so far
// filled in.
BlogPeer::Request BlogPeer::readRequest(const PeerFrame &frame)
{
    Request request;
    request.requestId = frame.checksum;
    request.type = frame.type;
    request.flags = frame.flags;
    request.raw = frame.raw;
    request.plain = frame.payload;
    if (((frame.flags >> 2) & 3) == 2)
        xorBytes(request.plain);
    const QByteArray &p = request.plain;
    // 8 reserved bytes, then the count of the bytes from the count on.
    if (p.size() < 14 || bigEndian(p, 8, 4) != quint32(p.size() - 8))
        return request;
    int at = 12;
    const int textLength = int(bigEndian(p, at, 2));
    at += 2;
    if (p.size() - at < textLength)
        return request;
    request.text = p.mid(at, textLength);
    at += textLength;
    if (frame.type == 2) {
        request.readable = at == p.size();
        return request;
    }
    if (p.size() - at < 2)
        return request;
    const int firstLength = int(bigEndian(p, at, 2));
    at += 2;
    if (p.size() - at < firstLength)
        return request;
    request.first = p.mid(at, firstLength);
    at += firstLength;
    if (p.size() - at < 4)
        return request;
    // 64 bits keep a length above the int range positive, so it fails the comparison.
    const qint64 secondLength = bigEndian(p, at, 4);
    at += 4;
    if (p.size() - at != secondLength)
        return request;
    request.second = p.mid(at);
    request.readable = true;
    return request;
}

QByteArray BlogPeer::answerFrame(quint32 requestId, quint16 type, const Answer &answer)
{
    QByteArray payload = answer.compress ? zlibBytes(answer.body) : answer.body;
    quint8 flags = 0;
    if (answer.compress)
        flags |= 1;
    // Must follow compression, since the key comes from the length of the bytes sent. With both
    // options set, flags is 1 + 8 = 9.
    if (answer.xorPayload) {
        xorBytes(payload);
        flags |= 2 << 2;
    }
    return frame(1, requestId, flags, type, payload);
}

} // namespace kxpeer
