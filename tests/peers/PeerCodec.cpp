/*
 * Builds and takes apart quote frames: a big-endian length, an 8-byte header and a payload that
 * may be zipped and then enciphered. quoteFrame zips first, enciphers second and takes the CRC of
 * the result; decodeQuotePayload undoes the two payload steps in reverse, led by the same flag
 * bits. Both cipher directions share one key and IV, derived on first use and kept until the
 * process ends. PeerReader walks the plain bytes, and a failed read leaves its position where it
 * was.
 */
#include "peers/PeerCodec.h"

#include <cstring>
#include <memory>

#include <openssl/evp.h>
#include <zlib.h>

namespace kxpeer {

namespace {

const QByteArray kMarker("ZiPeDiT");
const QByteArray kPassPhrase("amber, quilt");

struct KeyAndIv
{
    unsigned char key[32];
    unsigned char iv[16];
    bool derived;
};

// Derived once: every frame of every peer uses the same pass phrase.
bool derive(unsigned char *key, unsigned char *iv)
{
    // The static's initializer is thread-safe and its result stays, so a failed derivation also
    // makes later calls return false.
    static const KeyAndIv derived = [] {
        KeyAndIv made {};
        // EVP_BytesToKey returns the key length, so 32 means a full AES-256 key; the null argument
        // is the salt and 2 the iteration count.
        made.derived = EVP_BytesToKey(EVP_aes_256_cbc(), EVP_md5(), nullptr,
                                      reinterpret_cast<const unsigned char *>(kPassPhrase.constData()),
                                      kPassPhrase.size(), 2, made.key, made.iv)
            == 32;
        return made;
    }();
    std::memcpy(key, derived.key, sizeof derived.key);
    std::memcpy(iv, derived.iv, sizeof derived.iv);
    return derived.derived;
}

// out must not be the same object as in, since in.size() is read again after out is resized.
bool runCipher(bool encrypt, const QByteArray &in, QByteArray &out)
{
    unsigned char key[32];
    unsigned char iv[16];
    if (!derive(key, iv))
        return false;
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> context(EVP_CIPHER_CTX_new(),
                                                                            &EVP_CIPHER_CTX_free);
    if (!context
        || EVP_CipherInit_ex(context.get(), EVP_aes_256_cbc(), nullptr, key, iv, encrypt ? 1 : 0) != 1)
        return false;
    // Padding adds 1 to 16 bytes on encryption, so 20 bytes in give 32 out, within a 52-byte
    // buffer.
    out.resize(in.size() + 32);
    int written = 0;
    int tail = 0;
    auto *target = reinterpret_cast<unsigned char *>(out.data());
    if (EVP_CipherUpdate(context.get(), target, &written,
                         reinterpret_cast<const unsigned char *>(in.constData()), in.size())
            != 1
        || EVP_CipherFinal_ex(context.get(), target + written, &tail) != 1) {
        // Wrong padding shows up only in the final call, after Update may have written plain
        // bytes, so these are dropped.
        out.clear();
        return false;
    }
    out.resize(written + tail);
    return true;
}

} // namespace

quint16 crc16(const QByteArray &bytes)
{
    quint16 crc = 0xFFFF;
    for (char c : bytes) {
        crc ^= quint16(quint8(c)) << 8;
        // The top bit decides, before the shift drops it, whether the polynomial is mixed in.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x8000) ? quint16((crc << 1) ^ 0x1021) : quint16(crc << 1);
    }
    return crc;
}

void appendInt32(QByteArray &out, qint32 value)
{
    // 258 goes out as 00 00 01 02 and -1 as four FF bytes.
    const quint32 v = quint32(value);
    out.append(char(v >> 24)).append(char(v >> 16)).append(char(v >> 8)).append(char(v));
}

void appendText(QByteArray &out, const QByteArray &text)
{
    appendInt32(out, text.size());
    out.append(text);
}

QByteArray frame(quint8 service, quint32 checksum, quint8 flags, quint16 type, const QByteArray &payload)
{
    QByteArray out;
    // The length leaves out its own 4 bytes and counts service 1, checksum 4, flags 1 and type 2;
    // a 4-byte payload gives 12.
    appendInt32(out, payload.size() + 8);
    out.append(char(service));
    appendInt32(out, qint32(checksum));
    out.append(char(flags));
    out.append(char(type >> 8)).append(char(type & 0xFF));
    out.append(payload);
    return out;
}

QByteArray zipWithMarker(const QByteArray &plain)
{
    // room goes in as the worst-case size and comes back as the bytes written, hence the resize
    // below.
    uLongf room = compressBound(uLong(plain.size()));
    QByteArray out(int(room), '\0');
    if (compress(reinterpret_cast<Bytef *>(out.data()), &room,
                 reinterpret_cast<const Bytef *>(plain.constData()), uLong(plain.size()))
        != Z_OK)
        return QByteArray();
    out.resize(int(room));
    return kMarker + out;
}

bool unzipWithMarker(const QByteArray &packed, QByteArray &plain)
{
    if (!packed.startsWith(kMarker))
        return false;
    z_stream stream {};
    if (inflateInit(&stream) != Z_OK)
        return false;
    // Must outlive the inflate loop because next_in points into it.
    const QByteArray body = packed.mid(kMarker.size());
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(body.constData()));
    stream.avail_in = uInt(body.size());
    plain.clear();
    char chunk[4096];
    int result = Z_OK;
    while (result == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef *>(chunk);
        stream.avail_out = sizeof(chunk);
        result = inflate(&stream, Z_NO_FLUSH);
        plain.append(chunk, int(sizeof(chunk) - stream.avail_out));
        // Input used up with output space left means the stream is cut short; after a full chunk
        // more output may be pending, so the loop goes on.
        if (result == Z_OK && stream.avail_in == 0 && stream.avail_out != 0)
            break;
    }
    inflateEnd(&stream);
    return result == Z_STREAM_END;
}

// An empty result means failure, as padding turns even empty input into 16 bytes.
QByteArray aesEncrypt(const QByteArray &plain)
{
    QByteArray out;
    runCipher(true, plain, out);
    return out;
}

bool aesDecrypt(const QByteArray &cipher, QByteArray &plain)
{
    return runCipher(false, cipher, plain);
}

QByteArray aesKeyAndIv()
{
    unsigned char key[32];
    unsigned char iv[16];
    if (!derive(key, iv))
        return QByteArray();
    return QByteArray(reinterpret_cast<const char *>(key), 32)
        + QByteArray(reinterpret_cast<const char *>(iv), 16);
}

QByteArray quoteFrame(quint16 type, const QByteArray &plain, const QuoteFrameOptions &options)
{
    QByteArray payload = plain;
    quint8 flags = 0;
    if (options.compress) {
        payload = zipWithMarker(payload);
        flags |= 1;
    }
    if (options.encrypt) {
        payload = aesEncrypt(payload);
        // Encryption sits in bits 2 and 3, compression in bits 0 and 1, so a frame with both
        // carries 8 + 1 = 9.
        flags |= 2 << 2;
    }
    quint32 checksum = crc16(payload);
    if (options.breakChecksum)
        checksum ^= 0x0001;
    return frame(0, checksum, flags, type, payload);
}

// plain is written only on success. The checksum is not looked at here, and other flag values pass
// the bytes through unchanged.
bool decodeQuotePayload(quint8 flags, const QByteArray &payload, QByteArray &plain)
{
    QByteArray bytes = payload;
    if (((flags >> 2) & 3) == 2) {
        QByteArray deciphered;
        if (!aesDecrypt(bytes, deciphered))
            return false;
        bytes = deciphered;
    }
    if ((flags & 3) == 1) {
        QByteArray unzipped;
        if (!unzipWithMarker(bytes, unzipped))
            return false;
        bytes = unzipped;
    }
    plain = bytes;
    return true;
}

bool PeerReader::int32(qint32 &value)
{
    if (m_bytes.size() - m_pos < 4)
        return false;
    const auto *p = reinterpret_cast<const unsigned char *>(m_bytes.constData()) + m_pos;
    value = qint32((quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]));
    m_pos += 4;
    return true;
}

bool PeerReader::byte(quint8 &value)
{
    if (m_pos >= m_bytes.size())
        return false;
    value = quint8(m_bytes.at(m_pos));
    ++m_pos;
    return true;
}

// All or nothing: a bad text halfway restores the position to before the count and empties values.
// With 10 bytes left after the count, 2 is the highest count accepted.
bool PeerReader::textList(std::vector<QByteArray> &values)
{
    values.clear();
    const int start = m_pos;
    qint32 count = 0;
    // Every text needs at least its 4-byte length.
    if (!int32(count) || count < 0 || count > (m_bytes.size() - m_pos) / 4) {
        m_pos = start;
        return false;
    }
    for (qint32 i = 0; i < count; ++i) {
        QByteArray value;
        if (!text(value)) {
            m_pos = start;
            values.clear();
            return false;
        }
        values.push_back(value);
    }
    return true;
}

bool PeerReader::text(QByteArray &value)
{
    qint32 length = 0;
    const int start = m_pos;
    if (!int32(length))
        return false;
    // A negative length would pass the size test, and mid() takes -1 as everything to the end.
    if (length < 0 || m_bytes.size() - m_pos < length) {
        m_pos = start;
        return false;
    }
    value = m_bytes.mid(m_pos, length);
    m_pos += length;
    return true;
}

} // namespace kxpeer
