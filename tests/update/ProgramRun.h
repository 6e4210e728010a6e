#pragma once

#include <cstdio>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include "support/SignalWaiter.h"
#include "support/TempDir.h"

namespace kxtest {

// kxupdate run as a child process over a client directory of its own, with
// the installation's log set-up and short intervals.
class ProgramRun
{
public:
    // The client directory is root/client/, the install directory root/install.
    explicit ProgramRun(const QString &root)
        : m_root(root)
    {
        QDir().mkpath(installDirectory());
        writeFile(clientDirectory() + "config/client.log4cxx", logConfiguration());
        m_environment = QProcessEnvironment::systemEnvironment();
        m_environment.insert("QT_QPA_PLATFORM", "offscreen");
        // A runtime folder of its own, so runs of other tests never see this
        // one's single-instance name.
        QDir().mkpath(runtimeDirectory());
        QFile::setPermissions(runtimeDirectory(),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        m_environment.insert("XDG_RUNTIME_DIR", runtimeDirectory());
        m_environment.insert("KX_UPDATE_RECONNECT_DELAY_MS", "10");
        m_environment.insert("KX_UPDATE_RESTART_ANSWER", "no");
        m_environment.insert("KX_UPDATE_SETTLE_MS", "0");
        m_environment.insert("KX_UPDATE_START_CHECK_MS", "300");
        m_environment.insert("KX_UPDATE_END_WAIT_MS", "3000");
        m_environment.insert("KX_UPDATE_KILL_WAIT_MS", QString::number(kEventTimeoutMs));
    }

    // The updater's logger as the installation sets it up, into a plain file
    // (the rolling appender of the shipped file trips the sanitizers inside
    // log4cxx at exit).
    static QByteArray logConfiguration()
    {
        return "log4j.rootLogger=OFF\n"
               "log4j.logger.KxUpdateFile=INFO, updatefile\n"
               "log4j.additivity.KxUpdateFile=false\n"
               "log4j.appender.updatefile=org.apache.log4j.FileAppender\n"
               "log4j.appender.updatefile.File=log/update.log\n"
               "log4j.appender.updatefile.layout=org.apache.log4j.PatternLayout\n"
               "log4j.appender.updatefile.layout.ConversionPattern=%-5p %m%n\n";
    }

    QString clientDirectory() const { return m_root + "/client/"; }
    QString runtimeDirectory() const { return m_root + "/runtime"; }
    QString installDirectory() const { return m_root + "/install"; }
    QProcessEnvironment &environment() { return m_environment; }

    // The five arguments after the program path.
    QStringList arguments(const QString &showFlag = "true", const QString &clientName = "kxterminal") const
    {
        return {clientDirectory(), installDirectory(), showFlag, "123", clientName};
    }

    void start(const QStringList &arguments)
    {
        m_process.setProcessEnvironment(m_environment);
        // Standard error is kept for the test and passed on after the run.
        m_process.setProcessChannelMode(QProcess::ForwardedOutputChannel);
        m_errors.clear();
        m_process.start(QStringLiteral(KX_UPDATE_PROGRAM), arguments);
    }

    // Runs to the end; the exit code, or -1 when it did not end normally.
    int run(const QStringList &arguments, int timeoutMs = kEventTimeoutMs)
    {
        start(arguments);
        return wait(timeoutMs);
    }

    int wait(int timeoutMs = kEventTimeoutMs)
    {
        const bool finished = m_process.waitForFinished(timeoutMs);
        if (!finished) {
            m_process.kill();
            m_process.waitForFinished(kEventTimeoutMs);
        }
        m_errors = m_process.readAllStandardError();
        std::fwrite(m_errors.constData(), 1, static_cast<std::size_t>(m_errors.size()), stderr);
        if (!finished)
            return -1;
        return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
    }

    // What the last run wrote to standard error.
    QString errors() const { return QString::fromUtf8(m_errors); }

    QProcess &process() { return m_process; }

    QString log() const
    {
        QFile file(clientDirectory() + "log/update.log");
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    bool hasLog() const { return QFile::exists(clientDirectory() + "log/update.log"); }

private:
    QString m_root;
    QProcessEnvironment m_environment;
    QProcess m_process;
    QByteArray m_errors;
};

} // namespace kxtest
