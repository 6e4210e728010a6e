#pragma once

#include <vector>

#include <QByteArray>
#include <QtGlobal>

namespace kxpeer {

// The peers' own encoding of the quote wire, kept apart from the client's
// code: bitwise CRC, zlib behind the marker, the package cipher through
// OpenSSL directly. Golden bytes in the peers' tests pin all of it.

// CRC-16/CCITT-FALSE, computed bit by bit.
quint16 crc16(const QByteArray &bytes);

void appendInt32(QByteArray &out, qint32 value);
void appendText(QByteArray &out, const QByteArray &text);

// Length field, header and payload.
QByteArray frame(quint8 service, quint32 checksum, quint8 flags, quint16 type, const QByteArray &payload);

// "ZiPeDiT" and one zlib stream at the default level.
QByteArray zipWithMarker(const QByteArray &plain);
// Only a payload with the marker and a sound stream gives true.
bool unzipWithMarker(const QByteArray &packed, QByteArray &plain);

// AES-256-CBC with the key and IV derived from the pass phrase.
QByteArray aesEncrypt(const QByteArray &plain);
bool aesDecrypt(const QByteArray &cipher, QByteArray &plain);
// The derived key followed by the IV (48 bytes).
QByteArray aesKeyAndIv();

struct QuoteFrameOptions
{
    bool compress = false; // zip behind the marker, compression bits 1
    bool encrypt = true; // encipher, encryption bits 2
    bool breakChecksum = false;
};

// A frame as the quote server sends it: compress (when asked), encipher,
// CRC of the final payload in the checksum field.
QByteArray quoteFrame(quint16 type, const QByteArray &plain, const QuoteFrameOptions &options = {});
// The payload's plain bytes after deciphering and unzipping as the flags say.
bool decodeQuotePayload(quint8 flags, const QByteArray &payload, QByteArray &plain);

// Reads the wire's numbers and texts; every read fails past the end.
class PeerReader
{
public:
    explicit PeerReader(const QByteArray &bytes)
        : m_bytes(bytes)
    {
    }
    bool int32(qint32 &value);
    bool byte(quint8 &value);
    bool text(QByteArray &value);
    // A count and that many texts; a count the bytes cannot hold fails.
    bool textList(std::vector<QByteArray> &values);
    bool atEnd() const { return m_pos == m_bytes.size(); }

private:
    QByteArray m_bytes;
    int m_pos = 0;
};

} // namespace kxpeer
