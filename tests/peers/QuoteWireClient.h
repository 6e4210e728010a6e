#pragma once

#include <memory>
#include <string>
#include <vector>

#include <QByteArray>
#include <QtGlobal>

class QTcpSocket;

namespace kxpeer {

// A quote client of the tests' own, independent of the project's: it writes
// plain frames with the peers' codec and cuts what arrives by the length
// field. Its socket lives in the calling thread, so the test runs the event
// loop (kxtest::waitUntil) for packages to come in.
class QuoteWireClient
{
public:
    struct Package
    {
        quint16 type = 0;
        QByteArray plain; // deciphered and unzipped
    };
    struct History
    {
        qint32 seq = 0;
        QByteArray body;
    };
    struct StocklyPush
    {
        QByteArray market;
        QByteArray code;
        qint32 meta = 0;
        std::vector<qint32> fields;
        QByteArray body;
    };

    QuoteWireClient();
    ~QuoteWireClient();
    QuoteWireClient(const QuoteWireClient &) = delete;
    QuoteWireClient &operator=(const QuoteWireClient &) = delete;

    bool connectTo(quint16 port, int timeoutMs = 5000);
    // Account, the SHA-1 text of a password and a version, as the client sends them.
    void login(const QByteArray &account = "TRADER");
    // The whole login frame of that account, for a test that sends it through
    // another connection.
    static QByteArray loginFrame(const QByteArray &account = "TRADER");
    void requestStockly(const QByteArray &market, const QByteArray &code, qint32 meta, qint32 field,
                        qint32 start, qint32 end, bool subscribe, qint32 seq);
    // 0x3002 by stock list or 0x3003 by sector list.
    void requestDaily(quint16 type, const QByteArray &market, const std::vector<QByteArray> &codes,
                      qint32 meta, qint32 field, qint32 day, bool subscribe, qint32 seq);
    void cancel(qint32 seq);
    void send(quint16 type, const QByteArray &plain);
    // Takes in what has reached the socket already, without waiting for more.
    void readArrived();

    // What arrived so far, in order; frames that do not decode are left out.
    const std::vector<Package> &packages() const { return m_packages; }
    std::vector<Package> packagesOfType(quint16 type) const;
    // The answers and pushes among them.
    std::vector<History> histories() const;
    std::vector<StocklyPush> stocklyPushes() const;

    static bool readHistory(const QByteArray &plain, History &history);
    static bool readStocklyPush(const QByteArray &plain, StocklyPush &push);

private:
    void onReadyRead();

    std::unique_ptr<QTcpSocket> m_socket;
    QByteArray m_buffer;
    std::vector<Package> m_packages;
};

} // namespace kxpeer
