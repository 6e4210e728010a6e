/*
 * Runs the client side of an update as a state machine on m_stage. A connection leads to
 * Exchanging, where the version is sent, the server's file list is compared with the local files
 * and the missing pieces are stored and counted; FinishUpdate then moves to Installing and
 * endUpdate to Finished. A loss before installing goes back to Idle and a timed reconnect to the
 * next server. Frames reach handleData through a queued signal, and one that arrives outside
 * Exchanging is dropped. m_connectionLock guards the connection pointer where it is set, written
 * to or stopped, m_stateLock the connected flag.
 */
#include "update/KxUpdateClient2.h"

#include <set>

#include <QFile>
#include <QMetaType>
#include <QMutexLocker>
#include <QThread>
#include <QTimer>

#include "kxlib/GbkCodec.h"
#include "net/KxServiceConnection.h"
#include "update/ClientExeName.h"
#include "update/FileHelpers.h"
#include "update/UpdateInstaller.h"
#include "update/UpdateLog.h"
#include "update/UpdatePaths.h"
#include "update/UpdateTexts.h"

namespace client2 {
namespace update {

namespace {

// Relative directories are taken from where start-up left the process: the
// client directory.
QString absoluteDirectory(const QString &directory)
{
    // absolutePath works on bytes, so the name is converted to the file system's encoding and back
    // around the call.
    return QFile::decodeName(
        QByteArray::fromStdString(absolutePath(QFile::encodeName(directory).toStdString())));
}

} // namespace

// The parent argument is ignored and the object has no Qt parent, so whoever creates it must also
// delete it.
KxUpdateClient2::KxUpdateClient2(log4cxx::LoggerPtr logger, std::vector<KxEndpoint> endpoints,
                                 const QString &updaterPath, const QString &clientVersion,
                                 const QString &showFlag, const QString &clientDirectory,
                                 const QString &installDirectory, QObject *parent,
                                 std::shared_ptr<UpdateContext> context)
    : QObject(nullptr)
    , m_clientVersion(clientVersion)
    , m_tempDirectory(absoluteDirectory(installDirectory) + QStringLiteral("/") + QLatin1String(kTempFolder))
    , m_showFlag(showFlag)
    , m_installDirectory(absoluteDirectory(installDirectory))
    , m_backupDirectory(m_installDirectory + QStringLiteral("/") + QLatin1String(kBackupFolder))
    , m_updaterPath(updaterPath)
    , m_clientDirectory(clientDirectory)
    , m_logger(std::move(logger))
    , m_endpoints(std::move(endpoints))
    , m_context(context ? std::move(context) : defaultUpdateContext(m_logger))
    , m_store(m_logger, m_installDirectory, m_tempDirectory)
    , m_installer(std::make_unique<UpdateInstaller>(m_logger, *m_context, m_installDirectory, m_tempDirectory,
                                                    m_backupDirectory, clientExeName(), m_showFlag))
{
    Q_UNUSED(parent);
    // Queued delivery copies the frame through Qt's meta-type system, so its type is registered
    // before the connect below.
    qRegisterMetaType<std::vector<unsigned char>>("std::vector<unsigned char>");
    // Queued, so that a frame is handled after the connection has finished
    // reading, never inside its read: the install stage blocks in message
    // boxes whose event loop would otherwise read the socket again.
    connect(this, &KxUpdateClient2::sigPackageReceived, this, &KxUpdateClient2::slotPackageReceived,
            Qt::QueuedConnection);
}

// The connection is cut off from this object, both as manager and as signal source, before it is
// stopped, so that stopping it cannot call back into an object being destroyed. deleteLater leaves
// the actual deletion to the event loop.
KxUpdateClient2::~KxUpdateClient2()
{
    disconnect(this, nullptr, this, nullptr);
    QMutexLocker locker(&m_connectionLock);
    if (m_connection) {
        m_connection->setManager(nullptr);
        disconnect(m_connection, nullptr, this, nullptr);
        m_connection->stop();
        m_connection->deleteLater();
        m_connection = nullptr;
    }
}

// The connection object is created once and kept; later calls return without effect, and further
// attempts go through reconnect, which uses the same object. The signals are connected before the
// attempt starts so that its outcome is not missed.
void KxUpdateClient2::connectToServer(const QString &host, quint16 port)
{
    if (m_connection)
        return;
    QMutexLocker locker(&m_connectionLock);
    if (m_connection)
        return;
    m_connection = new net::KxServiceConnection;
    m_connection->setTiming(m_context->settings.netTiming);
    m_connection->setManager(this);
    m_connection->start(QThread::currentThread());
    connect(m_connection, &net::KxTcpConnection::sigConnectionEstablish, this,
            &KxUpdateClient2::slotConnectionEstablish);
    connect(m_connection, &net::KxTcpConnection::sigConnectionClose, this,
            &KxUpdateClient2::slotConnectionClose);
    connect(m_connection, &net::KxTcpConnection::sigHappenError, this, &KxUpdateClient2::slotHappenError);
    // Marks an attempt whose loss has not been counted yet; connectionLost clears it.
    m_attemptOpen = true;
    m_connection->connect(host, port);
}

void KxUpdateClient2::closeConnection()
{
    QMutexLocker locker(&m_connectionLock);
    if (m_connection)
        m_connection->stop();
}

bool KxUpdateClient2::isConnected() const
{
    QMutexLocker locker(&m_stateLock);
    return m_connected;
}

// Nothing is done on these two notices; the exchange is driven by the frames given to
// onPackageReceived.
void KxUpdateClient2::handleWrite(qint64) { }

void KxUpdateClient2::handleRead(int) { }

// Returns before the frame is handled: the signal is queued, and handleData works on a copy later.
void KxUpdateClient2::onPackageReceived(std::vector<unsigned char> &frame)
{
    emit sigPackageReceived(frame);
}

void KxUpdateClient2::slotConnectionEstablish()
{
    if (m_stage == Stage::Installing || m_stage == Stage::Finished)
        return;
    if (m_connection)
        m_connection->keepAlive(true);
    logInfo(m_logger, "Connect server success.");
    handleConnectionSucceeded();
}

void KxUpdateClient2::handleConnectionSucceeded()
{
    m_serverIndex = 0;
    // Counts from an earlier connection must not leak into this one; the real list is set when the
    // server's answer arrives.
    m_session.start({});
    m_connectTime = QTime::currentTime();
    {
        QMutexLocker locker(&m_stateLock);
        m_connected = true;
    }
    // Set before the version goes out, because handleData ignores the answer in any other stage.
    m_stage = Stage::Exchanging;
    sendVersion();
    emit sigFileInfo(QStringLiteral("成功连接到升级服务器."), 2);
}

// Opens an exchange; the file list in reply drives everything after it. It is called after each
// connect, and again on the same connection when downloaded files fail their check.
void KxUpdateClient2::sendVersion()
{
    emit sigFileInfo(tr("向服务器发送版本信息."), 2);
    sendMessage(kVersionRequest, encodeString(utils::toGbkString(m_clientVersion)));
    logInfo(m_logger, boost::format("send client version<%1%>") % m_clientVersion.toStdString());
}

// The frame is built before the lock is taken, which keeps the locked part to the write. Without a
// connection the message is dropped silently.
void KxUpdateClient2::sendMessage(std::uint16_t type, const Bytes &message)
{
    const Bytes frame = buildFrame(type, message);
    QMutexLocker locker(&m_connectionLock);
    if (m_connection)
        m_connection->write(reinterpret_cast<const char *>(frame.data()), qint64(frame.size()));
}

void KxUpdateClient2::slotConnectionClose()
{
    closeConnection();
    // A connection the server closed, or the keep-alive dropped, is as lost
    // as one that failed.
    connectionLost(QAbstractSocket::RemoteHostClosedError);
}

void KxUpdateClient2::slotHappenError(QAbstractSocket::SocketError error)
{
    if (m_stage == Stage::Installing || m_stage == Stage::Finished)
        return;
    logInfo(m_logger, "client disconnected.");
    connectionLost(error);
}

// One failed attempt can be reported both as an error and as a close. m_attemptOpen lets only the
// first report count, so a single loss neither uses up two attempts nor skips a server.
void KxUpdateClient2::connectionLost(QAbstractSocket::SocketError error)
{
    if (m_stage == Stage::Installing || m_stage == Stage::Finished || !m_attemptOpen)
        return;
    m_attemptOpen = false;
    handleConnectionFailed(error);
    ++m_failedAttempts;
    // With 3 rounds and 2 servers, the sixth loss in a row gives up. Each stored piece sets the
    // count back to zero. With no servers the limit is 0 and the first loss ends the update.
    const int allowed = m_context->settings.connectRounds * int(m_endpoints.size());
    if (m_failedAttempts >= allowed) {
        // Finished is set before the connection is stopped, so the signals this may cause are
        // ignored by the slots.
        m_stage = Stage::Finished;
        emit sigFileInfo(QStringLiteral("连接升级服务器失败,请稍后再试."), 2);
        closeConnection();
        giveUpConnecting(m_logger, m_showFlag, *m_context);
        return;
    }
    QTimer::singleShot(m_context->settings.reconnectDelayMs, this, &KxUpdateClient2::reconnect);
}

void KxUpdateClient2::handleConnectionFailed(QAbstractSocket::SocketError)
{
    emit sigFileInfo(QStringLiteral("无法连接到升级服务器..."), 2);
    {
        QMutexLocker locker(&m_stateLock);
        m_connected = false;
    }
    // The counters and the store's writing state are reset together; the list received on the next
    // connection starts both afresh.
    m_session.resetTransfer();
    m_store.resetWriting();
    // Idle makes handleData drop frames still queued from the lost connection, and it is the stage
    // reconnect requires.
    m_stage = Stage::Idle;
    logInfo(m_logger, "Disconnect to server.Retry.");
    if (m_endpoints.empty())
        return;
    // Moves to the next server and wraps around: with three servers, index 0 goes to 1, then 2,
    // then 0.
    ++m_serverIndex;
    if (m_serverIndex >= int(m_endpoints.size()))
        m_serverIndex = 0;
}

void KxUpdateClient2::reconnect()
{
    // The timer may fire after the state has moved on, so a new attempt starts only when none is
    // open and nothing else has begun.
    if (m_stage != Stage::Idle || m_attemptOpen || m_endpoints.empty())
        return;
    const KxEndpoint &endpoint = m_endpoints[std::size_t(m_serverIndex)];
    QMutexLocker locker(&m_connectionLock);
    if (!m_connection)
        return;
    m_attemptOpen = true;
    m_connection->connect(endpoint.ip, quint16(endpoint.port));
}

void KxUpdateClient2::slotPackageReceived(std::vector<unsigned char> frame)
{
    handleData(frame);
}

// Checks a frame in layers, first header and compression, then the message by its type. A frame
// that fails is logged and dropped, and the exchange goes on waiting.
void KxUpdateClient2::handleData(const std::vector<unsigned char> &frame)
{
    if (m_stage != Stage::Exchanging)
        return;
    std::uint16_t type = 0;
    Bytes message;
    switch (openFrame(frame, type, message)) {
    case FrameStatus::Short:
        logError(m_logger,
                 boost::format("Frame of %1% bytes is shorter than its header, dropped.") % frame.size());
        return;
    case FrameStatus::BadCompression:
        logError(m_logger, boost::format("Payload of command id<%1%> does not inflate, dropped.") % type);
        return;
    case FrameStatus::Ok:
        break;
    }

    if (type == kFileList) {
        std::vector<FileInfo> list;
        std::int32_t value = 0;
        if (!decodeFileList(message, list, value)) {
            logError(m_logger, "File list does not decode, dropped.");
            return;
        }
        onReceiveFileList(list, value);
    } else if (type == kFilePiece) {
        FileContent piece;
        if (!decodeFileContent(message, piece)) {
            logError(m_logger, "File piece does not decode, dropped.");
            return;
        }
        if (piece.data.empty()) {
            logInfo(m_logger, "server error,empety filecontent.");
            return;
        }
        OnReceiveFile(piece);
    } else {
        logInfo(m_logger, boost::format("Invalid command id<%1%>.") % type);
    }
}

// A single bad entry refuses the whole list, so no part of it is downloaded or installed.
bool KxUpdateClient2::acceptList(const std::vector<FileInfo> &list)
{
    std::set<std::string> paths;
    for (const FileInfo &info : list) {
        // A file named twice would wait for pieces the server sends once.
        if (!isSafeListPath(info.path) || info.size < 0 || !paths.insert(info.path).second) {
            logError(m_logger,
                     boost::format("Refused file list: entry <%1%> of size %2% cannot be installed.")
                         % utils::gbkToUtf8(info.path) % info.size);
            return false;
        }
    }
    return true;
}

// Splits the server's list into files to download and files that are already complete in m_ready.
// A list that is empty, refused or cannot be compared ends the update with a server error.
void KxUpdateClient2::onReceiveFileList(std::vector<FileInfo> &list, std::int32_t)
{
    emit sigFileInfo(QStringLiteral("成功获取升级列表..."), 2);
    if (list.empty()) {
        logError(m_logger, "Receive empty file list.");
        giveUpOnServer(unusableListText());
        return;
    }
    std::vector<FileInfo> needed;
    if (!acceptList(list)
        || m_store.pickupOutdateFiles(list, needed, m_ready) != TempFileStore::PickResult::Ok) {
        giveUpOnServer(unusableListText());
        return;
    }
    m_session.start(std::move(needed));
    // Nothing is left to download, but m_ready may still hold files to install, so this also goes
    // through FinishUpdate.
    if (m_session.filesNeeded() == 0) {
        logInfo(m_logger, "所有文件已经下载到本地。");
        emit sigHideDlg();
        FinishUpdate();
        return;
    }
    logInfo(m_logger,
            boost::format("file count = %1%,total size = %2%KB") % m_session.filesNeeded()
                % (m_session.totalExpected() / 1024));
    // The entries carry their held counts, so the request tells the server how much of each file
    // is already here.
    sendMessage(kDifferRequest, encodeFileInfoList(m_session.needed()));
    logInfo(m_logger, "Send differ file array.");
}

// Stores a piece, then counts it, and once all files are done checks them and installs or asks
// again.
void KxUpdateClient2::OnReceiveFile(const FileContent &piece)
{
    const FileInfo *entry = m_session.findNeeded(piece.path);
    if (!entry) {
        logError(m_logger,
                 boost::format("Piece of <%1%> which was not asked for, dropped.")
                     % utils::gbkToUtf8(piece.path));
        return;
    }
    // held is still the amount before this piece; countPiece raises it afterwards, so saving has
    // to come first.
    if (m_store.saveFile(piece, entry->held) != TempFileStore::SaveResult::Stored) {
        // A disk that refuses one piece will refuse the next exchange as well.
        endUpdate(kExitInstallFailed);
        return;
    }
    // Data flows: losses before this one no longer count against the server.
    m_failedAttempts = 0;
    if (m_session.countPiece(piece) == DownloadSession::PieceResult::FileFinished) {
        m_store.finishFile();
        // entry points into the session's list, so held already includes this piece. A wrong size
        // is only logged here; the check of all files below decides whether they are accepted.
        if (entry->size != entry->held)
            logError(m_logger,
                     boost::format("%1%大小无效,filesize = %2%,gettedsize = %3%")
                         % utils::gbkToUtf8(piece.path) % entry->size % entry->held);
        logInfo(m_logger, boost::format("<%1%> finished.") % utils::gbkToUtf8(piece.path));
    }
    emit sigUpdateTips(m_session.filesNeeded(), m_session.totalExpected(), m_session.totalReceived(),
                       utils::fromGbkString(piece.path), m_session.currentExpected(),
                       m_session.currentReceived());
    if (!m_session.allFilesDone())
        return;
    if (m_store.IsAllFileOK(m_session.needed())) {
        logInfo(m_logger, "all file ok.");
        FinishUpdate();
        return;
    }
    // With digestRetries at 2, the first two failures ask again and the third gives up.
    if (++m_digestFailures > m_context->settings.digestRetries) {
        logError(m_logger,
                 boost::format("Downloaded files failed their check %1% times, update given up.")
                     % m_digestFailures);
        giveUpOnServer(failedDigestsText());
        return;
    }
    logError(m_logger, "some file failed,retry.");
    // The connection is still open, so sending the version is enough to get a new list, which
    // restarts the session's counts.
    sendVersion();
}

void KxUpdateClient2::FinishUpdate()
{
    // Set before closing, so that the close is not taken for a lost server and late frames are
    // ignored.
    m_stage = Stage::Installing;
    closeConnection();
    m_installer->removeOldUpdater();
    logInfo(m_logger, "准备完成升级。");
    // The install covers the files fetched in this exchange and those that were already complete
    // before it.
    std::vector<FileInfo> list = m_session.needed();
    list.insert(list.end(), m_ready.begin(), m_ready.end());
    if (list.empty()) {
        logInfo(m_logger, "没有需要更新的文件。");
        if (m_showFlag == QLatin1String("true"))
            m_context->prompter->inform(QStringLiteral("已经是最新版本，无需升级。"));
        endUpdate(kExitOk);
        return;
    }
    emit sigHideDlg();
    // install runs to its end here, and its result becomes the exit code.
    endUpdate(m_installer->install(list));
}

// The user is told only when the update was started with the flag "true"; the exit code is the
// same either way.
void KxUpdateClient2::giveUpOnServer(const QString &text)
{
    if (m_stage == Stage::Finished)
        return;
    if (m_showFlag == QLatin1String("true") && m_context->prompter)
        m_context->prompter->inform(text);
    endUpdate(kExitServerError);
}

// The first call decides the exit code. Later calls return at once, so finish runs at most once
// from here, and it may be left unset.
void KxUpdateClient2::endUpdate(int exitCode)
{
    if (m_stage == Stage::Finished)
        return;
    m_stage = Stage::Finished;
    closeConnection();
    if (m_context->finish)
        m_context->finish(exitCode);
}

} // namespace update
} // namespace client2
