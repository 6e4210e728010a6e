#pragma once

#include <csignal>
#include <utility>
#include <vector>

#include <QObject>

class QSocketNotifier;

namespace platform {

// POSIX signals (SIGTERM, SIGINT, ...) brought into the event loop of the
// thread that made the object. The handler does nothing but write the
// signal's number to one end of a socket pair; the event loop reads the other
// end and announces each signal in order, so any work can follow. One object
// at a time holds the handlers; its end puts back the actions it replaced. A
// signal ignored when the object is made stays ignored and is never
// announced, as a shell leaves the traps of such signals alone.
class UnixSignalNotifier : public QObject
{
    Q_OBJECT

public:
    explicit UnixSignalNotifier(const std::vector<int> &signalNumbers, QObject *parent = nullptr);
    ~UnixSignalNotifier() override;

    // False when the signals are not watched: another object holds the
    // handlers, or the socket pair or a handler could not be had. True also
    // when every signal named was ignored and so left alone.
    bool isActive() const { return m_notifier != nullptr; }

signals:
    // Once per signal received, in order; signals that find the socket's
    // buffer full (thousands unread) are dropped.
    void activated(int signalNumber);

private slots:
    void readPending();

private:
    void restoreActions();

    int m_sockets[2] = {-1, -1};
    QSocketNotifier *m_notifier = nullptr;
    std::vector<std::pair<int, struct sigaction>> m_previous;
};

} // namespace platform
