#pragma once

// One calendar for kx-quote-server and kxterminal, moved by a test as the
// days pass for a user who leaves the client running: both run with
// libfaketime preloaded, which adds to the real time of day an offset read
// from one file; the test rewrites it. The monotonic clock stays real, so
// timers, time-outs and the suite's bounds run as ever.
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QString>
#include <QTime>

#include "KxFaketimePath.h"

namespace kxtest {

class MovedCalendar
{
public:
    // The file lives where the test keeps its data; the calendar starts at
    // the real time.
    explicit MovedCalendar(const QString &file)
        : m_file(file)
    {
        m_valid = QFileInfo::exists(QString::fromUtf8(KX_FAKETIME_LIBRARY)) && writeOffset(0);
    }

    // libfaketime is there and the file written.
    bool isValid() const { return m_valid; }

    // The calendar at that moment of the quote time zone (UTC+8), going on
    // from there; false when the file could not be written.
    bool moveTo(const QDate &date, const QTime &time)
    {
        const QDateTime target(date, time, Qt::OffsetFromUTC, 8 * 3600);
        return writeOffset(target.toSecsSinceEpoch() - QDateTime::currentSecsSinceEpoch());
    }

    // The variables a program needs to live in this calendar, added to those
    // of this process.
    std::vector<std::pair<std::string, std::string>> variables() const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        addTo(environment);
        std::vector<std::pair<std::string, std::string>> out;
        for (const char *name : {"LD_PRELOAD", "FAKETIME_TIMESTAMP_FILE", "FAKETIME_NO_CACHE",
                                 "FAKETIME_DONT_FAKE_MONOTONIC", "FAKETIME_FORCE_MONOTONIC_FIX", "ASAN_OPTIONS"})
            if (environment.contains(QLatin1String(name)))
                out.emplace_back(name, environment.value(QLatin1String(name)).toStdString());
        return out;
    }

    // The same added to an environment; a library preloaded there already
    // stays preloaded, and the sanitizer's options stay.
    void addTo(QProcessEnvironment &environment) const
    {
        const auto joined = [&](const char *name, const QString &value, QChar separator) {
            const QString before = environment.value(QLatin1String(name));
            environment.insert(QLatin1String(name), before.isEmpty() ? value : before + separator + value);
        };
        joined("LD_PRELOAD", QStringLiteral(KX_FAKETIME_LIBRARY), QLatin1Char(':'));
        environment.insert(QStringLiteral("FAKETIME_TIMESTAMP_FILE"), m_file);
        // Read at every look at the clock: a move counts at once.
        environment.insert(QStringLiteral("FAKETIME_NO_CACHE"), QStringLiteral("1"));
        environment.insert(QStringLiteral("FAKETIME_DONT_FAKE_MONOTONIC"), QStringLiteral("1"));
        // Its workaround for older C libraries shifts timed waits on the
        // monotonic clock: a wait for a thread's end at exit would return at
        // once, and Qt leaves such a thread behind. This one needs none.
        environment.insert(QStringLiteral("FAKETIME_FORCE_MONOTONIC_FIX"), QStringLiteral("0"));
        // The library finds the real clock on its first call, allocating; the
        // instrumented builds' allocator would ask the clock under its own
        // lock, to time its returns of memory to the system, and wait for
        // ever on itself. Those returns are left off there.
        joined("ASAN_OPTIONS", QStringLiteral("allocator_release_to_os_interval_ms=-1"), QLatin1Char(':'));
    }

private:
    // Written whole: a program reading it meanwhile sees the offset before
    // or the new one.
    bool writeOffset(qint64 seconds)
    {
        const QString temporary = m_file + ".new";
        QFile file(temporary);
        const QByteArray text = (seconds < 0 ? "" : "+") + QByteArray::number(seconds) + "\n";
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size())
            return false;
        file.close();
        // Replaced in one step: there is never a moment without the file,
        // which would be the real time.
        return std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(m_file).constData())
            == 0;
    }

    QString m_file;
    bool m_valid = false;
};

} // namespace kxtest
