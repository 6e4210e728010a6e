#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <QObject>
#include <QPointer>

class QTcpServer;
class QTcpSocket;

namespace kxtest {

// One value of a broker package as the peer reads it: its own small codec,
// written apart from the client's so that a fault shared by encoder and
// decoder cannot hide.
struct PeerValue
{
    int kind = 0; // low byte of the key: 1 int, 3 double, 4 byte, 5 text
    std::int32_t i = 0;
    double d = 0;
    unsigned char b = 0;
    std::string s;

    static PeerValue ofInt(std::int32_t v);
    static PeerValue ofDouble(double v);
    static PeerValue ofByte(unsigned char v);
    static PeerValue ofText(const std::string &v);
    bool operator==(const PeerValue &other) const;
    bool operator!=(const PeerValue &other) const { return !(*this == other); }
};

// Key (tag | kind) to value.
using PeerEntries = std::map<std::uint32_t, PeerValue>;

std::string describe(const PeerEntries &entries);

struct PeerRequest
{
    std::uint8_t service = 0;
    std::uint32_t checksum = 0;
    std::uint8_t flags = 0;
    std::uint16_t type = 0;
    std::vector<unsigned char> payload; // as received
    bool deciphered = false; // plain, or enciphered and deciphered with the session key
    bool decoded = false;
    std::uint32_t requestId = 0;
    PeerEntries entries;

    int encryption() const { return (flags >> 2) & 3; }
    // The command, or -1 when absent.
    int command() const;
};

// A loopback broker on 127.0.0.1 for the broker client's tests. It cuts
// frames from the stream, deciphers requests with the session key it handed
// out, decodes and records them, and answers each with the same command and
// request number. A negotiate request is answered with a fresh key and IV
// enciphered for the received modulus with RSA OAEP (OpenSSL directly).
class BrokerPeer : public QObject
{
    Q_OBJECT
public:
    explicit BrokerPeer(QObject *parent = nullptr);
    ~BrokerPeer() override;

    bool listen();
    quint16 port() const;

    const std::vector<PeerRequest> &requests() const { return m_requests; }
    // The recorded requests of a command, in arrival order.
    std::vector<PeerRequest> requestsOf(int command) const;
    void clearRequests() { m_requests.clear(); }
    int connections() const { return m_connections; }
    // Connections that the client side closed or aborted.
    int disconnects() const { return m_disconnects; }
    // Frames whose length field was out of range.
    int badFrames() const { return m_badFrames; }

    // Negotiation script. By default the key text is 48 fresh random bytes
    // (32 key, 16 IV), which become the peer's session key and IV.
    void setNegotiatePlainKeyText(const std::string &plain);
    // Sent as the key text without RSA: the client cannot decipher it.
    void setNegotiateRawKeyText(const std::string &raw);
    void setNegotiateWithoutKeyText();
    void setNegotiateReturnCode(int code) { m_negotiateReturnCode = code; }
    // Bytes of the last modulus received.
    std::size_t lastModulusSize() const { return m_lastModulusSize; }

    // Answers to every other command: return code and message, or none.
    void setReply(int command, int returnCode, const std::string &message = std::string());
    void setSilent(int command, bool silent = true);

    // The key and IV of the last well-formed negotiate answer.
    std::string sessionKey() const { return m_sessionKey; }
    std::string sessionIv() const { return m_sessionIv; }

    // Sends a response package to the connected client, enciphered with the
    // session key when encryption is 2.
    void sendPackage(std::uint32_t requestId, const PeerEntries &entries, int encryption,
                     std::uint16_t type = 0x103C);
    void sendFrame(const std::vector<unsigned char> &frame);
    void closeClient();

    // Independent codec, public for the tests that pin it.
    static std::vector<unsigned char> encodePackage(std::uint32_t requestId, const PeerEntries &entries);
    static bool decodePackage(const std::vector<unsigned char> &bytes, std::uint32_t &requestId,
                              PeerEntries &entries);
    static bool aesCbc(bool encrypt, const std::string &key, const std::string &iv,
                       const std::vector<unsigned char> &in, std::vector<unsigned char> &out);
    static bool rsaOaepEncrypt(const std::string &modulus, const std::string &plain, std::string &cipher);

signals:
    void requestReceived();

private slots:
    void onNewConnection();
    void onReadyRead();

private:
    void handleFrame(const std::vector<unsigned char> &body);
    void answer(const PeerRequest &request);
    void answerNegotiate(const PeerRequest &request);

    QTcpServer *m_server;
    QPointer<QTcpSocket> m_client;
    std::vector<unsigned char> m_buffer;
    std::vector<PeerRequest> m_requests;
    int m_connections = 0;
    int m_disconnects = 0;
    int m_badFrames = 0;

    enum class KeyMode { Random, Plain, Raw, Missing };
    KeyMode m_keyMode = KeyMode::Random;
    std::string m_keyText;
    int m_negotiateReturnCode = 0;
    std::size_t m_lastModulusSize = 0;
    std::map<int, std::pair<int, std::string>> m_replies;
    std::map<int, bool> m_silent;
    std::string m_sessionKey;
    std::string m_sessionIv;
};

} // namespace kxtest
