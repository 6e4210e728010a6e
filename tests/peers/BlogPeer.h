#pragma once

#include <map>
#include <vector>

#include <QByteArray>

#include "peers/BlogPeerDocuments.h"
#include "peers/FramePeer.h"

namespace kxpeer {

// A loopback micro-blog server. It records every request, reading the
// layouts with its own code, and answers each request with the scripted body
// under the request's id and type: the body scripted for the request's text
// (its path or picture name) when there is one, else the one scripted for
// the text's part before "?", else the default body.
// BlogPeerDocuments.h writes the bodies the service sends.
class BlogPeer
{
public:
    struct Request
    {
        quint32 requestId = 0;
        quint16 type = 0;
        quint8 flags = 0;
        QByteArray raw; // the whole frame as it arrived
        QByteArray plain; // the payload with the XOR undone when the flags say so
        bool readable = false; // the layout and its length fields agree
        QByteArray text; // the text or picture name
        QByteArray first;
        QByteArray second;
    };

    struct Answer
    {
        QByteArray body;
        bool compress = false; // zlib, compression bits 1
        bool xorPayload = false; // encryption bits 2
    };

    bool start();
    quint16 port() const { return m_peer.port(); }
    FramePeer &frames() { return m_peer; }

    // Every request is answered this way from now on.
    void setAnswer(const Answer &answer);
    // Requests with this text are answered this way; before the default.
    void setAnswerFor(const QByteArray &text, const Answer &answer);
    // Requests whose text, cut at "?", is this path; after the exact texts.
    void setAnswerForPath(const QByteArray &path, const Answer &answer);

    std::vector<Request> requests() const;

    // A whole answer frame as the server sends it: compressed first, then XORed.
    static QByteArray answerFrame(quint32 requestId, quint16 type, const Answer &answer);
    static Request readRequest(const PeerFrame &frame);

private:
    std::mutex m_mutex;
    bool m_answering = false;
    Answer m_answer;
    std::map<QByteArray, Answer> m_answersByText;
    std::map<QByteArray, Answer> m_answersByPath;
    // Last, so that it goes first: its thread, which reads the members
    // above, ends before they do.
    FramePeer m_peer;
};

} // namespace kxpeer
