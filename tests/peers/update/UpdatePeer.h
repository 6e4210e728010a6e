#pragma once

#include <mutex>
#include <vector>

#include <QByteArray>
#include <QString>

#include "peers/FramePeer.h"

namespace kxpeer {

// A loopback update server. On the version request (0x1105) it sends its file
// list (0x1101); on the differing file request (0x1103) it sends every asked
// file from its held count on, in pieces (0x1104). It can be scripted to send
// frames of its own first, to announce digests that match nothing, to add
// pieces nobody asked for, to hold pieces back and to go silent.
class UpdatePeer
{
public:
    // One file the server offers: its list path, the digest and size the list
    // announces, and the bytes it sends.
    struct Entry
    {
        QByteArray path;
        QByteArray digest;
        qint32 size = 0;
        QByteArray content;
    };

    // One entry of a differing file request as the peer read it.
    struct Asked
    {
        QByteArray path;
        QByteArray digest;
        qint32 size = 0;
        qint32 held = 0;
    };

    UpdatePeer();
    bool start();
    quint16 port() const { return m_peer.port(); }
    FramePeer &frames() { return m_peer; }

    // Every file under the folder, as "/" + its relative path, with its true
    // digest and size.
    void serveFolder(const QString &folder);
    void setEntries(std::vector<Entry> entries);
    std::vector<Entry> entries() const;
    // The entry's content as served, digest and size from the bytes.
    static Entry entryOf(const QByteArray &path, const QByteArray &content);

    void setPieceSize(int bytes);
    // Frames sent on every version request before the list.
    void setFramesBeforeList(std::vector<QByteArray> frames);
    // Pieces sent before the asked files of every request.
    void setExtraPieces(std::vector<QByteArray> frames);
    // After this many pieces of a request the rest wait for release().
    void setHoldAfterPieces(int pieces);
    void release();
    void setSilent(bool silent) { m_peer.setSilent(silent); }

    std::vector<QByteArray> versions() const;
    std::vector<std::vector<Asked>> requests() const;

    // The peer's own encoding, pinned by golden bytes from Python's struct and
    // zlib.
    static QByteArray fileListMessage(const std::vector<Entry> &entries, qint32 trailing);
    static QByteArray pieceMessage(const QByteArray &path, const QByteArray &data, quint32 first,
                                   qint32 second, quint32 last);
    // Length, service 0, checksum 0, flags 0, type, then the message behind
    // the marker (or bare).
    static QByteArray updateFrame(quint16 type, const QByteArray &message, bool zip = true);
    // A payload from the client: the marker and a sound stream, or bare.
    static bool openPayload(const QByteArray &payload, QByteArray &message);
    static bool readAskedList(const QByteArray &message, std::vector<Asked> &asked);

private:
    void onFrame(PeerLink &link, const PeerFrame &frame);

    mutable std::mutex m_mutex;
    std::vector<Entry> m_entries;
    int m_pieceSize = 4096;
    std::vector<QByteArray> m_before;
    std::vector<QByteArray> m_extra;
    int m_holdAfter = -1;
    std::vector<QByteArray> m_held;
    std::vector<QByteArray> m_versions;
    std::vector<std::vector<Asked>> m_requests;
    // Last, so that it is destroyed first: its thread has ended before the
    // members its handlers use are gone.
    FramePeer m_peer;
};

} // namespace kxpeer
