#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

namespace platform {

// Longest wait for a connection when asking whether a name is held.
constexpr int kDefaultLocalServerWaitMs = 1000;

// The wait used by isLocalServerRunning and by the leftover check of a
// listen; process-wide, for tests that must not wait a second.
void setLocalServerWaitMs(int milliseconds);
int localServerWaitMs();

// The user's private runtime directory: $XDG_RUNTIME_DIR when it is a
// directory of this user that nobody else may enter, otherwise a 0700 folder
// of our own under the temporary directory. Empty when neither can be had
// (for instance when someone else owns our folder's name).
QString localServerDirectory();

// The socket file a name stands for: the runtime directory, "/kx-" and the
// name with every byte outside [A-Za-z0-9._-] written as %XX, so that two
// names never meet and no name leaves the directory. Names too long for a
// socket address are replaced by their SHA-1. Empty when there is no runtime
// directory.
QString localServerPath(const QString &name);

// True when a process listens under the name: a connection is made within
// the wait. Nothing is sent; the socket is dropped at once.
bool isLocalServerRunning(const QString &name);

// One listener under one name at a time. Connections made to it are the
// whole message: they are closed as soon as they are accepted.
class LocalServerGuard : public QObject
{
    Q_OBJECT

public:
    explicit LocalServerGuard(QObject *parent = nullptr);
    ~LocalServerGuard() override;

    // Stops listening under the old name (which becomes free), then listens
    // under the new one. A socket file left by a process that died is removed
    // first; one that a live process answers on is left alone and the listen
    // fails. True when listening.
    bool listen(const QString &name);
    void close();
    bool isListening() const;
    QString name() const { return m_name; }

private slots:
    void dropConnections();

private:
    QLocalServer *m_server = nullptr;
    QString m_name;
};

// The process's own guard, created on first use and kept until the process
// ends. The result may be ignored: a name that cannot be taken only means
// that others will not see this process.
bool startLocalServer(const QString &name);

} // namespace platform
