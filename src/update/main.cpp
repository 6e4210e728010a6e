// kxupdate: started by the client program to fetch and install a newer
// version, then start the client again.
#include <locale>
#include <stdexcept>

#include <QApplication>
#include <QFile>
#include <QScreen>

#include "platform/LocalServerGuard.h"
#include "update/ClientExeName.h"
#include "update/FileHelpers.h"
#include "update/GuiPrompter.h"
#include "update/KxUpdateClientDlg.h"
#include "update/UnattendedPrompter.h"
#include "update/UpdateContext.h"
#include "update/UpdateInstaller.h"
#include "update/UpdatePaths.h"
#include "update/UpdateLog.h"
#include "update/UpdateStartup.h"

using namespace client2::update;

int main(int argc, char **argv)
{
    // The locale's codec (UTF-8 here) already decodes arguments and file
    // names; the standard library follows the user's locale as well.
    try {
        std::locale::global(std::locale(""));
    } catch (const std::runtime_error &) {
    }

    QString updaterPath;
    QString clientDirectory;
    QString installDirectory;
    QString showFlag;
    QString clientVersion;
    log4cxx::LoggerPtr logger;
    analyticParameter(argc, argv, updaterPath, clientDirectory, installDirectory, showFlag, clientVersion,
                      logger);

    QApplication app(argc, argv);
    // Boxes come and go while the dialog is hidden; only the end of the update,
    // or the user closing the dialog, ends the program.
    app.setQuitOnLastWindowClosed(false);

    const QString instance = QFile::decodeName(QByteArray::fromStdString(clientExeName()));
    if (platform::isLocalServerRunning(instance)) {
        logInfo(logger, "Another updater serves this client program.");
        return kExitOk;
    }
    platform::startLocalServer(instance);

    auto context = std::make_shared<UpdateContext>();
    context->settings = UpdateSettings::fromEnvironment();
    if (context->settings.restartAnswer == RestartAnswer::Ask)
        context->prompter = std::make_shared<GuiPrompter>();
    else
        context->prompter = std::make_shared<UnattendedPrompter>(
            logger, context->settings.restartAnswer == RestartAnswer::Yes);
    context->finish = finishThroughEventLoop;

    // An install that a crash cut short is undone before anything else.
    const QString install = QFile::decodeName(
        QByteArray::fromStdString(absolutePath(QFile::encodeName(installDirectory).toStdString())));
    UpdateInstaller recovery(
        logger, *context, install, install + QLatin1Char('/') + QLatin1String(kTempFolder),
        install + QLatin1Char('/') + QLatin1String(kBackupFolder), clientExeName(), showFlag);
    if (!recovery.recoverInterrupted())
        return kExitRecoveryFailed;

    KxUpdateClientDlg dialog(logger, nullptr, updaterPath, clientVersion, showFlag, clientDirectory,
                             installDirectory, context);
    QObject::connect(&dialog, &QDialog::finished, [logger] {
        logInfo(logger, "Update cancelled: the progress dialog was closed.");
        QCoreApplication::exit(kExitCancelled);
    });
    if (showFlag == QLatin1String("true")) {
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        dialog.setGeometry(KxUpdateClientDlg::placement(available));
        dialog.show();
    }
    return app.exec();
}
