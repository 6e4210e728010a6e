/*
 * Adds up bytes and calls per named channel and lets a timer write the sums as text lines. Callers
 * in other threads count through watch, while the timer and its slots run in the thread given to
 * the constructor, so start, stop and release travel there as signals. The channel map, the period
 * and the clock are shared under one mutex. Each report clears the counts since the last one and
 * keeps the totals.
 */
#include "net/KxTrafficWatch.h"

#include <cstdio>
#include <ctime>

#include <QMutexLocker>
#include <QThread>
#include <QTimer>

#include "kxlib/LogWriter.h"

namespace client2 {
namespace net {

KxTrafficWatch::KxTrafficWatch(QThread *thread, log4cxx::LoggerPtr logger, int seconds)
    : QObject(nullptr)
    , m_periodMs(seconds * 1000)
    , m_logger(std::move(logger))
    , m_timer(new QTimer(this))
{
    m_timer->setSingleShot(false);
    // The timer is a child of this object, so it moves along. Qt moves only objects without a
    // parent.
    moveToThread(thread);
    QObject::connect(m_timer, &QTimer::timeout, this, &KxTrafficWatch::doReport);
    QObject::connect(this, &KxTrafficWatch::sigStartTimer, this, &KxTrafficWatch::doStartTimer);
    QObject::connect(this, &KxTrafficWatch::sigStopTimer, this, &KxTrafficWatch::doStopTimer);
    QObject::connect(this, &KxTrafficWatch::sigReleaseTimer, this, &KxTrafficWatch::doReleaseTimer);
    // Queued when the creating thread is another one, because a QTimer must be started in its own
    // thread.
    emit sigStartTimer();
}

KxTrafficWatch::~KxTrafficWatch()
{
    emit sigReleaseTimer();
}

void KxTrafficWatch::watch(const std::string &channel, double bytes)
{
    QMutexLocker locker(&m_lock);
    auto found = m_channels.find(channel);
    if (found == m_channels.end()) {
        Channel fresh;
        // The first rate of a channel is measured from its first call, not from the start of the
        // watch.
        fresh.lastReportTime = now();
        fresh.bytesSinceReport = bytes;
        fresh.bytesTotal = bytes;
        fresh.callsSinceReport = 1;
        fresh.callsTotal = 1;
        m_channels.emplace(channel, fresh);
        return;
    }
    Channel &record = found->second;
    record.bytesSinceReport += bytes;
    record.bytesTotal += bytes;
    record.callsSinceReport += 1;
    record.callsTotal += 1;
}

void KxTrafficWatch::cancel(const std::string &channel)
{
    QMutexLocker locker(&m_lock);
    // The totals go too: a later watch of the same name starts again from zero.
    m_channels.erase(channel);
}

void KxTrafficWatch::setTimeInterval(int seconds)
{
    setTimeIntervalMs(seconds * 1000);
}

void KxTrafficWatch::setTimeIntervalMs(int milliseconds)
{
    {
        // The owner sets the period from its own thread while the watch's
        // thread may be starting the timer with the one before.
        QMutexLocker locker(&m_lock);
        m_periodMs = milliseconds;
    }
    // Starting a running QTimer restarts it, so the time already waited is lost.
    emit sigStartTimer();
}

void KxTrafficWatch::setClock(Clock clock)
{
    QMutexLocker locker(&m_lock);
    m_clock = std::move(clock);
}

// Callers hold m_lock, which also guards m_clock.
qint64 KxTrafficWatch::now() const
{
    return m_clock ? m_clock() : qint64(std::time(nullptr));
}

void KxTrafficWatch::doStartTimer()
{
    int period = 0;
    {
        QMutexLocker locker(&m_lock);
        period = m_periodMs;
    }
    if (m_timer)
        m_timer->start(period);
}

void KxTrafficWatch::doStopTimer()
{
    if (m_timer)
        m_timer->stop();
}

void KxTrafficWatch::doReleaseTimer()
{
    if (!m_timer)
        return;
    m_timer->stop();
    m_timer->deleteLater();
    // Null makes a start or stop that arrives later do nothing.
    m_timer = nullptr;
}

std::string KxTrafficWatch::reportLine(const std::string &name, double rate, double megabytes,
                                       double callRate, double megacalls, double average)
{
    // The name is printed through the format like the numbers, so the line is
    // built in a buffer sized for it.
    const char *format = "%s: %.2fK/s[%.2fM], %.2fpkg/s[%.2fMpkg], %.2fB/pkg";
    // This call only measures; the extra byte below takes the terminating zero, which resize cuts
    // off again.
    const int length
        = std::snprintf(nullptr, 0, format, name.c_str(), rate, megabytes, callRate, megacalls, average);
    if (length <= 0)
        return std::string();
    std::string line(std::size_t(length) + 1, '\0');
    std::snprintf(&line[0], line.size(), format, name.c_str(), rate, megabytes, callRate, megacalls, average);
    line.resize(std::size_t(length));
    return line;
}

void KxTrafficWatch::doReport()
{
    doPrint("--------------- traffic report ---------------");
    QMutexLocker locker(&m_lock);
    for (auto &entry : m_channels) {
        Channel &record = entry.second;
        const qint64 current = now();
        const double dt = double(current - record.lastReportTime);
        double rate = 0;
        double callRate = 0;
        // With 20480 bytes and 5 calls in 10 seconds the rates are 2.00K/s and 0.50pkg/s. A dt of
        // zero or below leaves both at 0.
        if (dt > 0.00001) {
            rate = record.bytesSinceReport / dt / 1024;
            callRate = record.callsSinceReport / dt;
        }
        record.lastReportTime = current;
        record.bytesSinceReport = 0;
        record.callsSinceReport = 0;
        // An entry exists only after a first call, so callsTotal is at least 1.
        const double average = record.bytesTotal / record.callsTotal;
        doPrint(reportLine(entry.first, rate, record.bytesTotal / 1048576, callRate,
                           record.callsTotal / 1048576, average));
    }
    doPrint(std::string());
}

void KxTrafficWatch::doPrint(std::string text)
{
    if (!m_logger)
        return;
    // The text is passed as an argument, so a percent sign in a channel name is not read as a
    // directive.
    kxlib::kStdFileLog.info(boost::format("%1%") % text);
}

} // namespace net
} // namespace client2
