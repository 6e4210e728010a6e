/*
 * Drives the update client against a scripted peer on the local machine and checks the whole
 * exchange: version, file list, file requests and pieces, up to the exit code. The fixture's
 * makeClient() builds a client on a shared test context that records exit codes and message boxes,
 * and the tests compare these with the captured log and the frames the peer received. Besides the
 * normal run, they cover damaged frames, unusable lists, dead or silent servers, resumed downloads
 * and an installation already up to date. A test sets up the peer and the settings first, then
 * calls connectToServer() and waits for the end.
 */
#include "update/KxUpdateClient2.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QSignalSpy>

#include "kxlib/ZlibHelpers.h"
#include "peers/PeerCodec.h"
#include "peers/update/UpdatePeer.h"
#include "support/CapturingAppender.h"
#include "support/SignalWaiter.h"
#include "support/TempDir.h"
#include "update/UpdateLog.h"
#include "UpdateTestSupport.h"

namespace {

using namespace client2::update;
using kxpeer::UpdatePeer;

// The version frame of "123", made with Python's struct and zlib (see
// tests/peers/update/UpdatePeerTest.cpp).
const char *kVersionFrame = "0000001E00000000000011055A695065446954789C636060603634320600013D009A";

// Holds one peer, one log capture and one context per test. Tests that run several clients in a
// loop share them between rounds and must clear the records themselves.
class KxUpdateClient2Test : public kxtest::TempDirTest
{
protected:
    // The install folder starts out empty, so both listed files count as missing and get
    // downloaded unless a test puts them there first. The peer is started here because
    // peerEndpoint() needs its port.
    void SetUp() override
    {
        TempDirTest::SetUp();
        ASSERT_TRUE(QDir().mkpath(dirPath() + "/install"));
        ASSERT_TRUE(m_peer.start());
        m_peer.setEntries({UpdatePeer::entryOf("/bin/a.dll", "hello"),
                           UpdatePeer::entryOf("/readme.txt", QByteArray(1000, 'x'))});
    }

    // The client gets the context of m_test, so exit codes, message boxes and settings belong to
    // the fixture and outlive a single client. Tests change the settings before calling this. The
    // flag is text, "true" or "false", and decides whether message boxes are expected.
    std::unique_ptr<KxUpdateClient2> makeClient(std::vector<KxEndpoint> endpoints,
                                                const QString &showFlag = "false")
    {
        return std::make_unique<KxUpdateClient2>(
            log4cxx::Logger::getLogger(kUpdateLoggerName), std::move(endpoints), "/opt/kx/kxupdate", "123",
            showFlag, dirPath() + "/client/", dirPath() + "/install", nullptr, m_test.context);
    }

    KxEndpoint peerEndpoint() const
    {
        return {QStringLiteral("127.0.0.1"), m_peer.port(), QStringLiteral("u")};
    }
    // Tests using this endpoint expect the connection to it to fail.
    KxEndpoint deadEndpoint() const { return {QStringLiteral("127.0.0.1"), kxtest::closedPort(), QString()}; }

    // The client's exit is recorded in m_test and does not end the test process, so a test can go
    // on to inspect the results.
    bool waitFinished(int timeoutMs = kxtest::kEventTimeoutMs)
    {
        return kxtest::waitUntil([this] { return m_test.finished(); }, timeoutMs);
    }

    // Members are destroyed in reverse order: the context goes first, then the peer, and the log
    // capture outlasts both.
    kxtest::LogCapture m_log {{kUpdateLoggerName}};
    UpdatePeer m_peer;
    kxtest::TestUpdateContext m_test;
};

TEST_F(KxUpdateClient2Test, ExchangeRunsFromVersionToLastPiece)
{
    // With 400 bytes a piece, the 5 bytes of a.dll fit in one and the 1000 of readme.txt take
    // three: 400, 400 and 200.
    m_peer.setPieceSize(400);
    auto client = makeClient({peerEndpoint()});
    // The spies are attached before connecting so that the first signals are not missed.
    QSignalSpy tips(client.get(), &KxUpdateClient2::sigUpdateTips);
    QSignalSpy texts(client.get(), &KxUpdateClient2::sigFileInfo);
    client->connectToServer("127.0.0.1", m_peer.port());
    ASSERT_TRUE(waitFinished());

    // The version request, byte for byte.
    const std::vector<kxpeer::PeerFrame> frames = m_peer.frames().frames();
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(frames.front().raw.toHex().toUpper(), QByteArray(kVersionFrame));
    EXPECT_EQ(m_peer.versions(), std::vector<QByteArray>({"123"}));

    // Every file asked for from its start.
    const auto requests = m_peer.requests();
    // Both files are asked for in a single request.
    ASSERT_EQ(requests.size(), 1u);
    ASSERT_EQ(requests[0].size(), 2u);
    EXPECT_EQ(requests[0][0].path, QByteArray("/bin/a.dll"));
    EXPECT_EQ(requests[0][1].path, QByteArray("/readme.txt"));
    EXPECT_EQ(requests[0][1].size, 1000);
    EXPECT_EQ(requests[0][1].held, 0);

    // One report per piece: 1 of a.dll, 3 of readme.txt.
    ASSERT_EQ(tips.count(), 4);
    const QList<QVariant> first = tips.at(0);
    // The values are the file count, the total bytes, the bytes received so far over all files,
    // then the path, size and received bytes of the current file. The total is 5 + 1000 = 1005.
    EXPECT_EQ(first, QList<QVariant>({2, 1005, 5, QStringLiteral("/bin/a.dll"), 5, 5}));
    const QList<QVariant> second = tips.at(1);
    // The overall count carries on from a.dll: 5 + 400 = 405, while the count of the file itself
    // is 400.
    EXPECT_EQ(second, QList<QVariant>({2, 1005, 405, QStringLiteral("/readme.txt"), 1000, 400}));
    const QList<QVariant> last = tips.at(3);
    EXPECT_EQ(last, QList<QVariant>({2, 1005, 1005, QStringLiteral("/readme.txt"), 1000, 1000}));

    QStringList lines;
    for (const QList<QVariant> &text : texts)
        lines << text.at(0).toString();
    // The whole list is compared, so an added, missing or reordered text fails here.
    EXPECT_EQ(lines, QStringList({"向服务器发送版本信息.", "成功连接到升级服务器.", "成功获取升级列表..."}));
    EXPECT_EQ(client->serverIndex(), 0);
    EXPECT_TRUE(m_log.contains("send client version<123>"));
    // The size is logged in whole kilobytes, and 1005 bytes round down to 0.
    EXPECT_TRUE(m_log.contains("file count = 2,total size = 0KB"));
    EXPECT_TRUE(m_log.contains("<bin/a.dll> finished.") || m_log.contains("</bin/a.dll> finished."));
}

TEST_F(KxUpdateClient2Test, BadFramesAreDroppedAndTheExchangeGoesOn)
{
    using kxpeer::zipWithMarker;
    const QByteArray entry = QByteArray::fromHex("000000022F61"
                                                 "00000000"
                                                 "00000005");
    // A list frame whose payload inflates beyond the cap.
    std::vector<unsigned char> bomb;
    // Just 16 bytes above the cap. Zeros compress very well, so the frame itself stays small and
    // only its inflated size is too large.
    ASSERT_TRUE(
        utils::compressWithMarker(std::vector<unsigned char>(utils::kMaxUncompressedSize + 16, 0), bomb));
    // These reach the client ahead of the proper list. Each one must be logged and dropped without
    // closing the connection or ending the wait for the list.
    m_peer.setFramesBeforeList({
        UpdatePeer::updateFrame(0x0006, QByteArray()),
        UpdatePeer::updateFrame(0x1101,
                                QByteArray::fromHex("00000002") + entry + QByteArray::fromHex("00000000")),
        UpdatePeer::updateFrame(0x1101, QByteArray::fromHex("7FFFFFFF") + entry),
        kxpeer::frame(0, 0, 0, 0x1104, QByteArray("ZiPeDiT") + QByteArray(40, '\x55')),
        kxpeer::frame(0, 0, 0, 0x1101,
                      QByteArray(reinterpret_cast<const char *>(bomb.data()), int(bomb.size()))),
        UpdatePeer::updateFrame(0x1104, UpdatePeer::pieceMessage("/bin/a.dll", "", 1, 0, 1)),
        UpdatePeer::updateFrame(0x1104,
                                QByteArray::fromHex("000000022F61"
                                                    "00000001"
                                                    "41"
                                                    "00000001")),
    });
    auto client = makeClient({peerEndpoint()});
    client->connectToServer("127.0.0.1", m_peer.port());
    ASSERT_TRUE(waitFinished());
    EXPECT_EQ(m_test.exitCode(), kExitOk);
    // One request only: none of the damaged lists led to a download.
    EXPECT_EQ(m_peer.requests().size(), 1u);
    EXPECT_TRUE(m_log.contains("Invalid command id<6>."));
    // One line for each of the two 0x1101 frames built with updateFrame().
    EXPECT_EQ(m_log.matching("File list does not decode").size(), 2u);
    // One for the frame with 0x55 bytes after the marker, one for the oversized list.
    EXPECT_EQ(m_log.matching("does not inflate").size(), 2u);
    EXPECT_TRUE(m_log.contains("server error,empety filecontent."));
    EXPECT_TRUE(m_log.contains("File piece does not decode"));
}

TEST_F(KxUpdateClient2Test, ListsThatCannotBeUsedEndTheUpdate)
{
    struct Case
    {
        const char *what;
        std::vector<UpdatePeer::Entry> entries;
        const char *log;
        const char *box;
    };
    const char *listBox = "升级服务器返回的文件列表无效,请稍后再试.";
    UpdatePeer::Entry negative = UpdatePeer::entryOf("/a", "x");
    // entryOf() fills in a matching size and digest; each of these two entries then has a single
    // field spoiled.
    negative.size = -1;
    UpdatePeer::Entry wrongDigest = UpdatePeer::entryOf("/a", "x");
    // The list itself is acceptable here, so this case fails only after the file has been
    // downloaded and checked.
    wrongDigest.digest = QByteArray(20, '\x01');
    const Case cases[] = {
        {"empty list", {}, "Receive empty file list.", listBox},
        {"parent step",
         {UpdatePeer::entryOf("/ok", "1"), UpdatePeer::entryOf("/../x", "2")},
         "Refused file list",
         listBox},
        {"backslash", {UpdatePeer::entryOf("/..\\x", "2")}, "Refused file list", listBox},
        {"negative size", {negative}, "Refused file list", listBox},
        {"digest that never matches",
         {wrongDigest},
         "failed their check",
         "下载的升级文件校验失败,请稍后再试."},
    };
    // Set once on the shared context, so it holds for each client created in the loops below.
    m_test.context->settings.digestRetries = 1;
    for (const char *showFlag : {"true", "false"}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.what) + ", shown " + showFlag);
            // Exit codes, boxes, log lines and frames left from the previous case could otherwise
            // satisfy the checks of this one.
            m_test.exitCodes->clear();
            m_test.prompter->informed.clear();
            m_log.clear();
            m_peer.frames().clearRecords();
            m_peer.setEntries(c.entries);
            // Emptied so that nothing in the folder from an earlier case influences which files
            // are needed.
            QDir(dirPath() + "/install").removeRecursively();
            ASSERT_TRUE(QDir().mkpath(dirPath() + "/install"));
            auto client = makeClient({peerEndpoint()}, showFlag);
            client->connectToServer("127.0.0.1", m_peer.port());
            ASSERT_TRUE(waitFinished());
            EXPECT_EQ(m_test.exitCode(), kExitServerError);
            EXPECT_TRUE(m_log.contains(c.log));
            // This compares addresses, which works because the list cases store the listBox
            // pointer itself. Those lists are refused before a file request (0x1103) goes out,
            // whereas the digest case has to request its file first.
            if (c.box == listBox) {
                EXPECT_TRUE(m_peer.frames().framesOfType(0x1103).empty());
            }
            // A shown progress window never closes without a word.
            const QStringList boxes = QString(showFlag) == "true" ? QStringList({c.box}) : QStringList();
            EXPECT_EQ(m_test.prompter->informed, boxes);
        }
    }
}

TEST_F(KxUpdateClient2Test, UnreachableServersAreRetriedABoundedNumberOfTimes)
{
    for (const char *showFlag : {"true", "false"}) {
        SCOPED_TRACE(showFlag);
        m_test.exitCodes->clear();
        m_test.prompter->informed.clear();
        m_log.clear();
        const std::vector<KxEndpoint> endpoints = {deadEndpoint(), deadEndpoint()};
        auto client = makeClient(endpoints, showFlag);
        QSignalSpy texts(client.get(), &KxUpdateClient2::sigFileInfo);
        client->connectToServer(endpoints[0].ip, quint16(endpoints[0].port));
        ASSERT_TRUE(waitFinished());
        // Comparing the whole vector also shows that the exit was reported once, not once per
        // server or round.
        EXPECT_EQ(*m_test.exitCodes, std::vector<int>({kExitConnectFailed}));
        // Two rounds over two servers.
        EXPECT_EQ(m_log.matching("Disconnect to server.Retry.").size(), 4u);
        EXPECT_TRUE(m_log.contains("Connect failed."));
        // The index wraps around: four failures over two servers bring it back to the first.
        EXPECT_EQ(client->serverIndex(), 0);
        // The last progress text is the same sentence as the box, so a run without boxes still
        // reports the reason through the signal.
        EXPECT_EQ(texts.last().at(0).toString(), QStringLiteral("连接升级服务器失败,请稍后再试."));
        const QStringList boxes
            = QString(showFlag) == "true" ? QStringList({"连接升级服务器失败,请稍后再试."}) : QStringList();
        EXPECT_EQ(m_test.prompter->informed, boxes);
    }
}

TEST_F(KxUpdateClient2Test, NextServerIsTriedAfterAFailure)
{
    const std::vector<KxEndpoint> endpoints = {deadEndpoint(), peerEndpoint()};
    auto client = makeClient(endpoints);
    client->connectToServer(endpoints[0].ip, quint16(endpoints[0].port));
    ASSERT_TRUE(waitFinished());
    EXPECT_EQ(m_test.exitCode(), kExitOk);
    // The dead server costs one retry, and the second endpoint then completes the update.
    EXPECT_EQ(m_log.matching("Disconnect to server.Retry.").size(), 1u);
    // The index reads 0 although the server at position 1 answered, so after a run it does not
    // name the server that was used.
    EXPECT_EQ(client->serverIndex(), 0);
}

TEST_F(KxUpdateClient2Test, SilentServerIsLeftAndFinallyGivenUp)
{
    // A short timeout keeps the test quick: the silent peer accepts the connection but never
    // answers, so only this timeout makes the client leave it.
    m_test.context->settings.netTiming.keepAliveTimeoutMs = 150;
    m_test.context->settings.connectRounds = 2;
    m_peer.setSilent(true);
    auto client = makeClient({peerEndpoint()});
    client->connectToServer("127.0.0.1", m_peer.port());
    ASSERT_TRUE(waitFinished());
    EXPECT_EQ(m_test.exitCode(), kExitConnectFailed);
    // Two rounds over a single server make two connections.
    EXPECT_EQ(m_peer.frames().connectionCount(), 2);
    EXPECT_EQ(m_peer.versions().size(), 0u);
}

TEST_F(KxUpdateClient2Test, PiecesNobodyAskedForAreDropped)
{
    // A well-formed piece, but for a path that is not in the list.
    m_peer.setExtraPieces(
        {UpdatePeer::updateFrame(0x1104, UpdatePeer::pieceMessage("/other", "zz", 1, 0, 1))});
    auto client = makeClient({peerEndpoint()});
    QSignalSpy tips(client.get(), &KxUpdateClient2::sigUpdateTips);
    client->connectToServer("127.0.0.1", m_peer.port());
    ASSERT_TRUE(waitFinished());
    EXPECT_EQ(m_test.exitCode(), kExitOk);
    EXPECT_TRUE(m_log.contains("Piece of </other> which was not asked for, dropped."));
    // One report for each listed file, as each fits in one piece here; the dropped piece adds
    // none.
    EXPECT_EQ(tips.count(), 2);
}

TEST_F(KxUpdateClient2Test, LostConnectionResumesFromWhatWasStored)
{
    m_peer.setPieceSize(400);
    // a.dll whole, then 400 bytes of readme.txt, then the server drops.
    m_peer.setHoldAfterPieces(2);
    auto client = makeClient({peerEndpoint()});
    QSignalSpy tips(client.get(), &KxUpdateClient2::sigUpdateTips);
    client->connectToServer("127.0.0.1", m_peer.port());
    // Two reports mean that 405 bytes have been taken in. Closing the connection before that could
    // lose pieces and change what the second request asks for.
    ASSERT_TRUE(kxtest::waitForSignal(tips, 2));
    m_peer.frames().closeConnection();
    ASSERT_TRUE(waitFinished());
    EXPECT_EQ(m_test.exitCode(), kExitOk);

    const auto requests = m_peer.requests();
    // One request per connection. The second leaves out a.dll, which is complete, and gives 400 as
    // the part of readme.txt already held, so the server sends only the remaining 600 bytes.
    ASSERT_EQ(requests.size(), 2u);
    ASSERT_EQ(requests[1].size(), 1u);
    EXPECT_EQ(requests[1][0].path, QByteArray("/readme.txt"));
    EXPECT_EQ(requests[1][0].held, 400);
    // The resumed pieces must join the stored 400 bytes without a gap or overlap to give the 1000
    // bytes again.
    EXPECT_EQ(kxtest::readFile(client->temporaryDirectory() + "/readme.txt"), QByteArray(1000, 'x'));
    EXPECT_EQ(kxtest::readFile(client->temporaryDirectory() + "/bin/a.dll"), QByteArray("hello"));
    // Downloaded, not installed: the client program does not run.
    EXPECT_TRUE(m_log.contains("客户端未运行，下次执行升级。"));
}

TEST_F(KxUpdateClient2Test, NothingToDownloadOrInstall)
{
    // Same paths and contents as the peer's entries, so both digests match and nothing is left to
    // fetch.
    ASSERT_TRUE(kxtest::writeFile(dirPath() + "/install/bin/a.dll", "hello"));
    ASSERT_TRUE(kxtest::writeFile(dirPath() + "/install/readme.txt", QByteArray(1000, 'x')));
    for (const char *showFlag : {"true", "false"}) {
        SCOPED_TRACE(showFlag);
        m_test.exitCodes->clear();
        m_test.prompter->informed.clear();
        auto client = makeClient({peerEndpoint()}, showFlag);
        QSignalSpy hidden(client.get(), &KxUpdateClient2::sigHideDlg);
        client->connectToServer("127.0.0.1", m_peer.port());
        ASSERT_TRUE(waitFinished());
        EXPECT_EQ(m_test.exitCode(), kExitOk);
        EXPECT_GE(hidden.count(), 1);
        // The list was compared with the installed files and no file was requested.
        EXPECT_TRUE(m_peer.frames().framesOfType(0x1103).empty());
        const QStringList boxes
            = QString(showFlag) == "true" ? QStringList({"已经是最新版本，无需升级。"}) : QStringList();
        // Being up to date is also told in a box when the flag is "true"; otherwise the run ends
        // silently with the same exit code.
        EXPECT_EQ(m_test.prompter->informed, boxes);
    }
    EXPECT_TRUE(m_log.contains("所有文件已经下载到本地。"));
    EXPECT_TRUE(m_log.contains("没有需要更新的文件。"));
}

TEST_F(KxUpdateClient2Test, SecondConnectCreatesNoSecondConnection)
{
    // Created before the client so that the first connect line is caught, and without the logger
    // name that m_log is limited to.
    kxtest::LogCapture connects;
    // A silent peer keeps the exchange from running to its end while the connections are being
    // counted.
    m_peer.setSilent(true);
    auto client = makeClient({peerEndpoint()});
    client->connectToServer("127.0.0.1", m_peer.port());
    client->connectToServer("127.0.0.1", m_peer.port());
    ASSERT_TRUE(kxtest::waitUntil([this] { return m_peer.frames().connectionCount() >= 1; }));
    // The peer may count the connection before the client has noticed it, so both sides are waited
    // for.
    ASSERT_TRUE(kxtest::waitUntil([&client] { return client->isConnected(); }));
    // Both calls were taken in this thread before the first connection was
    // established, so a second connection would have begun by now.
    EXPECT_EQ(connects.matching("Doing Connect to").size(), 1u);
    EXPECT_EQ(m_peer.frames().connectionCount(), 1);
}

} // namespace
