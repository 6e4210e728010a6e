/*
 * Plays the server side of a file update over framed messages. onFrame() unpacks each payload and
 * answers a version message with the file list, or a file request with pieces cut from the
 * entries' contents. The settings made by a test and the record of what was asked share one mutex
 * with it, so it copies or builds its answer under the lock and sends afterwards. Pieces kept back
 * wait in m_held until release() sends them.
 */
#include "peers/update/UpdatePeer.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>

#include "peers/PeerCodec.h"

namespace kxpeer {

namespace {

constexpr quint16 kVersion = 0x1105;
constexpr quint16 kList = 0x1101;
constexpr quint16 kAsk = 0x1103;
constexpr quint16 kPiece = 0x1104;

void appendUint32(QByteArray &out, quint32 value)
{
    // The cast keeps the bit pattern, so 0xFFFFFFFF goes out as the same four bytes as -1.
    appendInt32(out, qint32(value));
}

} // namespace

UpdatePeer::UpdatePeer() = default;

bool UpdatePeer::start()
{
    if (!m_peer.start())
        return false;
    m_peer.setFrameHandler([this](PeerLink &link, const PeerFrame &frame) { onFrame(link, frame); });
    return true;
}

UpdatePeer::Entry UpdatePeer::entryOf(const QByteArray &path, const QByteArray &content)
{
    Entry entry;
    entry.path = path;
    entry.content = content;
    entry.size = qint32(content.size());
    // The digest is the 20 raw bytes of the SHA-1, not its hex text, and is sent in that form.
    entry.digest = QCryptographicHash::hash(content, QCryptographicHash::Sha1);
    return entry;
}

void UpdatePeer::serveFolder(const QString &folder)
{
    std::vector<Entry> entries;
    const QDir root(folder);
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    QStringList names;
    while (it.hasNext())
        names << root.relativeFilePath(it.next());
    // The directory iterator promises no order; sorting makes the list the same on every run.
    names.sort();
    for (const QString &name : names) {
        QFile file(root.filePath(name));
        // A file that cannot be opened is left out of the list without an error.
        if (file.open(QIODevice::ReadOnly))
            entries.push_back(entryOf("/" + QFile::encodeName(name), file.readAll()));
    }
    setEntries(std::move(entries));
}

void UpdatePeer::setEntries(std::vector<Entry> entries)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_entries = std::move(entries);
}

std::vector<UpdatePeer::Entry> UpdatePeer::entries() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_entries;
}

void UpdatePeer::setPieceSize(int bytes)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The loop in onFrame() advances by this value and would never end with 0, so the least is 1.
    m_pieceSize = bytes > 0 ? bytes : 1;
}

void UpdatePeer::setFramesBeforeList(std::vector<QByteArray> frames)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_before = std::move(frames);
}

void UpdatePeer::setExtraPieces(std::vector<QByteArray> frames)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_extra = std::move(frames);
}

void UpdatePeer::setHoldAfterPieces(int pieces)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_holdAfter = pieces;
}

void UpdatePeer::release()
{
    // Frames are swapped out under the lock and sent after it is given up. Setting the limit to -1
    // in the same locked step means later requests are answered in full.
    std::vector<QByteArray> held;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        held.swap(m_held);
        m_holdAfter = -1;
    }
    QByteArray all;
    for (const QByteArray &frame : held)
        all.append(frame);
    if (!all.isEmpty())
        m_peer.send(all);
}

std::vector<QByteArray> UpdatePeer::versions() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_versions;
}

std::vector<std::vector<UpdatePeer::Asked>> UpdatePeer::requests() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_requests;
}

QByteArray UpdatePeer::fileListMessage(const std::vector<Entry> &entries, qint32 trailing)
{
    QByteArray out;
    // The count leads the entries and the trailing value closes them, so an empty list still takes
    // eight bytes. Each entry has the same four fields that readAskedList() reads, with 0 in the
    // place of the held count.
    appendUint32(out, quint32(entries.size()));
    for (const Entry &entry : entries) {
        appendText(out, entry.path);
        appendText(out, entry.digest);
        appendInt32(out, entry.size);
        appendInt32(out, 0);
    }
    appendInt32(out, trailing);
    return out;
}

QByteArray UpdatePeer::pieceMessage(const QByteArray &path, const QByteArray &data, quint32 first,
                                    qint32 second, quint32 last)
{
    QByteArray out;
    appendText(out, path);
    appendText(out, data);
    appendUint32(out, first);
    appendInt32(out, second);
    appendUint32(out, last);
    return out;
}

QByteArray UpdatePeer::updateFrame(quint16 type, const QByteArray &message, bool zip)
{
    return frame(0, 0, 0, type, zip ? zipWithMarker(message) : message);
}

bool UpdatePeer::openPayload(const QByteArray &payload, QByteArray &message)
{
    // The marker alone decides: with it the rest must unpack, without it the payload is the
    // message as it stands.
    if (payload.startsWith("ZiPeDiT"))
        return unzipWithMarker(payload, message);
    message = payload;
    return true;
}

bool UpdatePeer::readAskedList(const QByteArray &message, std::vector<Asked> &asked)
{
    PeerReader reader(message);
    qint32 count = 0;
    if (!reader.int32(count) || count < 0)
        return false;
    std::vector<Asked> read;
    // Nothing is reserved from the count, which comes from the sender. A count of 2 with one entry
    // behind it fails at the second path.
    for (qint32 i = 0; i < count; ++i) {
        Asked entry;
        if (!reader.text(entry.path) || !reader.text(entry.digest) || !reader.int32(entry.size)
            || !reader.int32(entry.held))
            return false;
        read.push_back(entry);
    }
    // The caller's list changes only once every counted entry has been read. Bytes left over after
    // them still make the result false, though the list is already replaced by then.
    asked.swap(read);
    return reader.atEnd();
}

void UpdatePeer::onFrame(PeerLink &link, const PeerFrame &frame)
{
    QByteArray message;
    if (!openPayload(frame.payload, message))
        return;
    if (frame.type == kVersion) {
        PeerReader reader(message);
        QByteArray version;
        if (!reader.text(version))
            return;
        std::vector<QByteArray> before;
        std::vector<Entry> entries;
        {
            // List and leading frames are copied in one locked step, so a setter called meanwhile
            // affects the next version message and not this one.
            std::lock_guard<std::mutex> lock(m_mutex);
            m_versions.push_back(version);
            before = m_before;
            entries = m_entries;
        }
        for (const QByteArray &bytes : before)
            link.send(bytes);
        link.send(updateFrame(kList, fileListMessage(entries, 0)));
        return;
    }
    if (frame.type != kAsk)
        return;
    std::vector<Asked> asked;
    if (!readAskedList(message, asked))
        return;

    std::vector<QByteArray> pieces;
    int holdAfter = -1;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_requests.push_back(asked);
        // Extra pieces come first and count towards the hold limit like the others.
        pieces = m_extra;
        for (const Asked &want : asked) {
            auto entry = std::find_if(m_entries.begin(), m_entries.end(),
                                      [&want](const Entry &e) { return e.path == want.path; });
            // A path the server does not have is skipped; the request stays recorded and the other
            // files are still sent.
            if (entry == m_entries.end())
                continue;
            // A negative held count sends the whole file. For 1000 bytes with 300 held, 700
            // remain.
            const QByteArray rest = entry->content.mid(qMax(0, want.held));
            int at = 0;
            // The body runs at least once, so a file that is empty or already held in full still
            // gets one empty piece with the last flag set. With 700 bytes and a piece size of 256
            // the pieces are 256, 256 and 188 bytes, and only the third has the flag.
            do {
                const QByteArray data = rest.mid(at, m_pieceSize);
                at += m_pieceSize;
                pieces.push_back(
                    updateFrame(kPiece, pieceMessage(entry->path, data, 1, 0, at >= rest.size() ? 1 : 0)));
            } while (at < rest.size());
        }
        holdAfter = m_holdAfter;
        // With a limit of 2 and five pieces, two are sent and three are held. A limit of 0 holds
        // them all, and a negative one, or one not below the number of pieces, holds none.
        if (holdAfter >= 0 && std::size_t(holdAfter) < pieces.size()) {
            m_held.assign(pieces.begin() + holdAfter, pieces.end());
            pieces.resize(std::size_t(holdAfter));
        }
    }
    QByteArray all;
    for (const QByteArray &bytes : pieces)
        all.append(bytes);
    link.send(all);
}

} // namespace kxpeer
