#pragma once

#include <functional>
#include <map>
#include <string>

#include <log4cxx/logger.h>

#include <QMutex>
#include <QObject>

#include "kxlib/KxExport.h"

class QThread;
class QTimer;

namespace client2 {
namespace net {

// Counts the bytes that flow through named channels and writes a traffic
// report to the standard log at a fixed period.
class KXNET_EXPORT KxTrafficWatch : public QObject
{
    Q_OBJECT

public:
    struct Channel
    {
        qint64 lastReportTime = 0; // seconds since 1970
        double bytesSinceReport = 0;
        double bytesTotal = 0;
        double callsSinceReport = 0;
        double callsTotal = 0;
    };

    using Clock = std::function<qint64()>;

    KxTrafficWatch(QThread *thread, log4cxx::LoggerPtr logger, int seconds);
    ~KxTrafficWatch() override;

    void watch(const std::string &channel, double bytes);
    void cancel(const std::string &channel);
    void setTimeInterval(int seconds);
    // The same in milliseconds, for owners that shorten the period.
    void setTimeIntervalMs(int milliseconds);
    // Seconds since 1970; replaced by tests that need a controlled time.
    void setClock(Clock clock);

    // The line of one channel as the report writes it.
    static std::string reportLine(const std::string &name, double rate, double megabytes, double callRate,
                                  double megacalls, double average);

signals:
    void sigStartTimer();
    void sigStopTimer();
    void sigReleaseTimer();

public slots:
    void doStartTimer();
    void doStopTimer();
    void doReleaseTimer();
    void doReport();
    void doPrint(std::string text);

private:
    qint64 now() const;

    std::map<std::string, Channel> m_channels;
    int m_periodMs;
    log4cxx::LoggerPtr m_logger;
    QTimer *m_timer;
    QMutex m_lock {QMutex::Recursive};
    Clock m_clock;
};

} // namespace net
} // namespace client2
