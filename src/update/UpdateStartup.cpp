/*
 * Takes the updater's command line apart and sets up what the rest of the program starts from: the
 * current directory, the logger and the client program's name. The order matters: the argument
 * count is checked before an argument is read, the client directory becomes current before the log
 * configuration is looked up in it, and the logger exists before a wrong show flag is reported. A
 * refusal exits the process, so the caller sees only completed results.
 */
#include "update/UpdateStartup.h"

#include <cstdio>
#include <cstdlib>

#include <QDir>
#include <QFile>

#include "kxlib/GuardedAppender.h"
#include "update/ClientExeName.h"
#include "update/UpdateContext.h"
#include "update/UpdateLog.h"

namespace client2 {
namespace update {

namespace {

// A person who starts the updater by hand learns what it takes; the client
// program always passes all five.
[[noreturn]] void refuseCommandLine(const char *program, const char *reason)
{
    std::fprintf(stderr,
                 "kxupdate: %s\n"
                 "usage: %s CLIENT_DIR/ INSTALL_DIR true|false CLIENT_VERSION CLIENT_PROGRAM\n"
                 "  CLIENT_DIR/      the client program's folder, ending with \"/\"\n"
                 "  INSTALL_DIR      the folder the new version is installed into\n"
                 "  true|false       show the progress window or not\n"
                 "  CLIENT_VERSION   the client program's version number\n"
                 "  CLIENT_PROGRAM   the client program's file name, started again afterwards\n",
                 reason, program != nullptr && *program != '\0' ? program : "kxupdate");
    std::exit(kExitBadCommandLine);
}

} // namespace

void analyticParameter(const int argc, char **argv, QString &updaterPath, QString &clientDirectory,
                       QString &installDirectory, QString &showFlag, QString &clientVersion,
                       log4cxx::LoggerPtr &logger)
{
    // The count includes the program itself: argc 6 means five arguments, and argc 4 is reported
    // as 3 given. With argc 0 there is no program name to pass on, hence the null pointer.
    if (argc != 6) {
        char reason[64];
        std::snprintf(reason, sizeof reason, "five arguments expected, %d given", argc > 0 ? argc - 1 : 0);
        refuseCommandLine(argc > 0 ? argv[0] : nullptr, reason);
    }
    updaterPath = QDir::cleanPath(QDir::fromNativeSeparators(QString::fromLocal8Bit(argv[0])));
    clientDirectory = QDir::fromNativeSeparators(QString::fromLocal8Bit(argv[1]));
    QDir::setCurrent(clientDirectory);

    const QString configuration
        = QDir::current().absoluteFilePath(QDir::cleanPath(QStringLiteral("config/client.log4cxx")));
    // A log on a full disk loses lines; it must not end the update.
    kxlib::GuardedAppender::configure(QFile::encodeName(configuration).toStdString());
    logger = log4cxx::Logger::getLogger(kUpdateLoggerName);
    logInfo(logger, "kxupdate started");

    installDirectory = QDir::fromNativeSeparators(QString::fromLocal8Bit(argv[2]));
    showFlag = QString::fromLocal8Bit(argv[3]);
    if (showFlag != QLatin1String("true") && showFlag != QLatin1String("false")) {
        logError(logger, "进度对话框显示标志错误。");
        // Kept in a named variable so the bytes behind constData() live through the call. The
        // argument is quoted as received, without decoding.
        const QByteArray reason
            = "the third argument must be \"true\" or \"false\", not \"" + QByteArray(argv[3]) + "\"";
        refuseCommandLine(argv[0], reason.constData());
    }
    clientVersion = QString::fromLocal8Bit(argv[4]);
    // main reads this name back to tell whether another updater already serves the same client
    // program, so it must be stored by then.
    setClientExeName(QFile::encodeName(QString::fromLocal8Bit(argv[5])).toStdString());
}

} // namespace update
} // namespace client2
