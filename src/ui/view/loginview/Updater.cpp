/*
 * Copies the updater out of the installation directory, compares the copies byte for byte and
 * launches the copied program as a separate process. startUpdater only looks up the directory;
 * startUpdaterFrom runs the steps in order and stops at the first that fails: the check for a
 * running instance, stageUpdaterFiles, then the launch. Staging has to succeed completely before
 * the launch, because the program started is the staged one. Nothing is remembered between calls.
 */
#include "ui/view/loginview/Updater.h"

#include <sys/stat.h>

#include <boost/format.hpp>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>

#include "canvas/manager/VersionText.h"
#include "canvas/popview/MessageBoxView.h"
#include "kxlib/LogWriter.h"
#include "kxlib/WholeFile.h"
#include "platform/LocalServerGuard.h"
#include "ui/manager/Manager.h"

namespace ui {
namespace view {
namespace loginview {

namespace {

const char kUpdaterName[] = "kxupdate";

// A file that cannot be opened counts as different, and unequal sizes settle the matter before any
// byte is read.
bool sameContent(const QString &a, const QString &b)
{
    QFile first(a);
    QFile second(b);
    if (!first.open(QIODevice::ReadOnly) || !second.open(QIODevice::ReadOnly)
        || first.size() != second.size())
        return false;
    // Both files advance in blocks of 65536 bytes. The sizes are equal here, so testing the end of
    // the first is enough, and two empty files match without a read.
    while (!first.atEnd()) {
        if (first.read(1 << 16) != second.read(1 << 16))
            return false;
    }
    return true;
}

// The copy keeps the source's permission bits: the staged updater is
// started from there.
bool copyFile(const QString &source, const QString &target)
{
    struct stat info
    {
    };
    QFile in(source);
    if (::stat(QFile::encodeName(source).constData(), &info) != 0 || !in.open(QIODevice::ReadOnly))
        return false;
    client2::kxlib::FileWriteError error;
    // The mask drops the file type and keeps the permission bits: a mode of 0100755 is passed on
    // as 0755.
    if (client2::kxlib::writeWholeFile(target, in, unsigned(info.st_mode & 07777), &error))
        return true;
    // A target that is in place but perhaps not on the disk still returns false, so
    // stageUpdaterFiles removes it again.
    if (error.inPlace)
        client2::kxlib::kStdFileLog.warn(
            boost::format("Updater: %1% staged, but not known to be on the disk: %2%")
            % QFile::encodeName(target).toStdString() % error.detail.toStdString());
    else
        client2::kxlib::kStdFileLog.warn(boost::format("Updater: %1% not staged: %2%")
                                         % QFile::encodeName(target).toStdString()
                                         % error.detail.toStdString());
    return false;
}

void report(QWidget *parent, bool withDialog, const QString &text)
{
    client2::kxlib::kStdFileLog.warn(boost::format("Updater: %1%") % text.toStdString());
    if (!withDialog)
        return;
    // exec runs a nested event loop. If the box is destroyed there, the QPointer turns null and
    // the delete below does nothing instead of freeing it twice.
    QPointer<canvas::popview::MessageBoxView> box = new canvas::popview::MessageBoxView(parent, text);
    box->setButtons(canvas::popview::MessageBoxView::ButtonOk | canvas::popview::MessageBoxView::BaseSkin);
    box->createUi();
    box->exec();
    delete box.data();
}

} // namespace

QStringList stagedUpdaterFiles()
{
    // Each name starts with a slash because callers append it directly to a directory that has
    // none at its end.
    return {QString("/") + kUpdaterName, "/libkxnet.so"};
}

QString singleInstanceName()
{
    return QCoreApplication::applicationFilePath().replace('\\', '/').split('/').last();
}

QStringList updaterArguments(const QString &installDir, const std::string &showDialog, int version,
                             const QString &instanceName)
{
    return {installDir, installDir, QString::fromStdString(showDialog), QString::number(version),
            instanceName};
}

bool stageUpdaterFiles(const QString &installDir, const QString &stageDir)
{
    if (!QDir().mkpath(stageDir))
        return false;
    // A failure is only noted and the loop goes on, so that old copies of the remaining files are
    // removed as well.
    bool complete = true;
    for (const QString &name : stagedUpdaterFiles()) {
        const QString source = installDir + name;
        const QString target = stageDir + name;
        // A file left from an earlier run must never be started: it goes
        // first, whatever happens to the copy.
        if (QFile::exists(target) && !QFile::remove(target)) {
            complete = false;
            continue;
        }
        if (!copyFile(source, target) || !sameContent(source, target)) {
            QFile::remove(target);
            complete = false;
        }
    }
    return complete;
}

bool startUpdater(const std::string &showDialog, QWidget *parent)
{
    return startUpdaterFrom(manager::Manager::instance()->appDir(), showDialog, parent);
}

bool startUpdaterFrom(const QString &installDir, const std::string &showDialog, QWidget *parent)
{
    // Only the exact text "true" turns the message boxes on; any other value means logging alone.
    const bool withDialog = showDialog == "true";
    const QString instanceName = singleInstanceName();
    const QString stageDir = installDir + "/update";
    if (withDialog && platform::isLocalServerRunning(instanceName)) {
        QPointer<canvas::popview::MessageBoxView> box
            = new canvas::popview::MessageBoxView(parent, QString::fromUtf8("升级程序已在运行."));
        box->setButtons(canvas::popview::MessageBoxView::ButtonOk
                        | canvas::popview::MessageBoxView::BaseSkin);
        box->createUi();
        box->exec();
        delete box.data();
        return false;
    }
    if (!stageUpdaterFiles(installDir, stageDir)) {
        report(parent, withDialog, QString::fromUtf8("升级程序准备失败."));
        return false;
    }
    // Detached: the updater replaces our files and must outlive the window
    // (and the process) that started it.
    const QStringList arguments
        = updaterArguments(installDir, showDialog, canvas::manager::versionNumber(), instanceName);
    // The stage folder is also the working directory of the new process.
    if (!QProcess::startDetached(stageDir + "/" + kUpdaterName, arguments, stageDir)) {
        report(parent, withDialog, QString::fromUtf8("升级程序启动失败."));
        return false;
    }
    return true;
}

} // namespace loginview
} // namespace view
} // namespace ui
