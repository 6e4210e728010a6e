#include "platform/LocalServerGuard.h"

#include <atomic>
#include <cstring>

#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>

#include "cipher/Sha1Digest.h"

namespace platform {

namespace {

std::atomic<int> g_waitMs {kDefaultLocalServerWaitMs};

// A directory we may put sockets in: a real directory (not a link) of this
// user that no one else can enter.
bool isPrivateDirectory(const QByteArray &path, bool repairMode)
{
    struct stat info
    {
    };
    if (lstat(path.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != geteuid())
        return false;
    if ((info.st_mode & 077) == 0)
        return true;
    return repairMode && chmod(path.constData(), 0700) == 0;
}

QByteArray hexOf(const std::string &bytes)
{
    return QByteArray(bytes.data(), static_cast<int>(bytes.size())).toHex();
}

QByteArray escapedName(const QString &name)
{
    static const char safe[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789._-";
    const QByteArray utf8 = name.toUtf8();
    QByteArray out;
    out.reserve(utf8.size());
    for (const char c : utf8) {
        if (c != '\0' && std::strchr(safe, c)) {
            out.append(c);
        } else {
            out.append('%');
            out.append(
                QByteArray::number(static_cast<unsigned char>(c), 16).rightJustified(2, '0').toUpper());
        }
    }
    return out;
}

} // namespace

void setLocalServerWaitMs(int milliseconds)
{
    g_waitMs = milliseconds;
}

int localServerWaitMs()
{
    return g_waitMs;
}

QString localServerDirectory()
{
    const QByteArray xdg = qgetenv("XDG_RUNTIME_DIR");
    if (xdg.startsWith('/') && isPrivateDirectory(xdg, false))
        return QFile::decodeName(xdg);

    const QByteArray own = QFile::encodeName(QDir::tempPath()) + "/kx-runtime-"
        + QByteArray::number(static_cast<qulonglong>(geteuid()));
    // mkdir fails harmlessly when the folder is there; whoever made it, the
    // check below decides whether it is ours.
    mkdir(own.constData(), 0700);
    if (isPrivateDirectory(own, true))
        return QFile::decodeName(own);
    return QString();
}

QString localServerPath(const QString &name)
{
    const QString directory = localServerDirectory();
    if (directory.isEmpty())
        return QString();
    const QByteArray prefix = QFile::encodeName(directory) + "/kx-";
    QByteArray path = prefix + escapedName(name);
    // sun_path holds the path and its terminating zero.
    constexpr int kMaxPath = static_cast<int>(sizeof(sockaddr_un::sun_path)) - 1;
    if (path.size() > kMaxPath) {
        const QByteArray utf8 = name.toUtf8();
        path = prefix + "sha1-" + hexOf(sha1Digest(utf8.constData(), static_cast<std::size_t>(utf8.size())));
        if (path.size() > kMaxPath)
            return QString();
    }
    return QFile::decodeName(path);
}

bool isLocalServerRunning(const QString &name)
{
    const QString path = localServerPath(name);
    if (path.isEmpty())
        return false;
    QLocalSocket socket;
    socket.connectToServer(path, QIODevice::ReadWrite);
    const bool connected = socket.waitForConnected(localServerWaitMs());
    socket.abort();
    return connected;
}

LocalServerGuard::LocalServerGuard(QObject *parent)
    : QObject(parent)
{
}

LocalServerGuard::~LocalServerGuard()
{
    close();
}

bool LocalServerGuard::listen(const QString &name)
{
    close();
    m_name = name;
    const QString path = localServerPath(name);
    if (path.isEmpty())
        return false;
    // A socket file nobody answers on was left by a process that died; a
    // live holder keeps its name.
    if (QFile::exists(path)) {
        if (isLocalServerRunning(name))
            return false;
        QLocalServer::removeServer(path);
    }
    if (!m_server) {
        m_server = new QLocalServer(this);
        connect(m_server, &QLocalServer::newConnection, this, &LocalServerGuard::dropConnections);
    }
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    return m_server->listen(path);
}

void LocalServerGuard::close()
{
    // Closing removes our socket file, so the name is free again.
    if (m_server && m_server->isListening())
        m_server->close();
    m_name.clear();
}

bool LocalServerGuard::isListening() const
{
    return m_server && m_server->isListening();
}

void LocalServerGuard::dropConnections()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        socket->abort();
        socket->deleteLater();
    }
}

bool startLocalServer(const QString &name)
{
    // Never destroyed: the name is held until the process ends.
    static LocalServerGuard *guard = new LocalServerGuard;
    return guard->listen(name);
}

} // namespace platform
