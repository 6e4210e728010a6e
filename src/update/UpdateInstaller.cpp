/*
 * Replaces the installed files in stages that can be undone. install() checks the whole list
 * first, then has the client ended, copies the files about to change, replaces them and starts the
 * new client. The journal ties the stages together: backupInstall writes it after the copies, and
 * from then on its presence means that files may have been replaced. recoverInstall reads it to
 * undo the work after a failed replacement, a failed start or an interrupted run.
 * recoverInterrupted has to run before install(), because a new backup clears the old one.
 */
#include "update/UpdateInstaller.h"

#include <algorithm>
#include <set>

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include "kxlib/WholeFile.h"
#include "platform/ProcessControl.h"
#include "update/UpdateLog.h"
#include "update/UpdatePaths.h"

namespace client2 {
namespace update {

namespace {

std::string text(const QString &value)
{
    return value.toStdString();
}

// Keeps the permission, set-id and sticky bits and drops the file type, so 0100755 gives 0755.
// stat follows links, so a link yields the mode of the file it points to. On failure mode is left
// as it was, which newFileMode relies on.
bool modeOf(const QString &path, mode_t &mode)
{
    struct stat info
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return false;
    mode = info.st_mode & 07777;
    return true;
}

// Puts a copy of source with the given mode in target's place: the target
// is whole, old or new, at every moment.
bool copyInto(const QString &source, const QString &target, mode_t mode, QString &error)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("cannot read %1: %2").arg(source, in.errorString());
        return false;
    }
    kxlib::FileWriteError failure;
    if (!kxlib::writeWholeFile(target, in, mode, &failure)) {
        // inPlace tells a target that already holds the new content, but may not survive a power
        // loss, from a copy that was not made. Both return false, so callers treat an unconfirmed
        // copy as a failed one.
        error = (failure.inPlace ? QStringLiteral("copied %1 to %2, but not known to be on the disk: %3")
                                 : QStringLiteral("cannot copy %1 to %2: %3"))
                    .arg(source, target, failure.detail);
        return false;
    }
    return true;
}

// Sizes are compared first, then contents in 64 KiB blocks, then modes. A file that cannot be
// opened counts as different, so a missing target is copied back during a restore.
bool sameFile(const QString &a, const QString &b)
{
    QFile first(a);
    QFile second(b);
    if (!first.open(QIODevice::ReadOnly) || !second.open(QIODevice::ReadOnly)
        || first.size() != second.size())
        return false;
    while (!first.atEnd()) {
        if (first.read(1 << 16) != second.read(1 << 16))
            return false;
    }
    mode_t modeA = 0;
    mode_t modeB = 0;
    return modeOf(a, modeA) && modeOf(b, modeB) && modeA == modeB;
}

} // namespace

// The context is held by reference and must outlive the installer. Its prompter must be set, since
// it is used here without a null test.
UpdateInstaller::UpdateInstaller(log4cxx::LoggerPtr logger, const UpdateContext &context,
                                 const QString &installDirectory, const QString &temporaryDirectory,
                                 const QString &backupDirectory, const std::string &clientExeName,
                                 const QString &showFlag)
    : m_logger(std::move(logger))
    , m_context(context)
    , m_installDirectory(installDirectory)
    , m_tempDirectory(temporaryDirectory)
    , m_backupDirectory(backupDirectory)
    , m_clientExeName(QFile::decodeName(QByteArray::fromStdString(clientExeName)))
    , m_showFlag(showFlag)
{
}

QString UpdateInstaller::clientProgramPath() const
{
    return m_installDirectory + QLatin1Char('/') + m_clientExeName;
}

// True means the step must fail. The hook's answer is inverted, and without a hook no step is made
// to fail.
bool UpdateInstaller::fault(const char *step, const QString &relative) const
{
    return m_faultHook && !m_faultHook(QString::fromLatin1(step), relative);
}

int UpdateInstaller::install(const std::vector<FileInfo> &list)
{
    std::vector<PlannedFile> files;
    QString error;
    // Planning comes before the client is ended, so a bad path or a missing download is reported
    // while the client still runs and the installation is untouched.
    if (!plan(list, files, error)) {
        logError(m_logger, boost::format("update install failed:%1%") % text(error));
        m_context.prompter->inform(QStringLiteral("更新安装文件失败,请关闭客户端后重试!"));
        return kExitInstallFailed;
    }
    if (!readyForUpdate())
        return m_refusalCode;

    // A failed backup has changed nothing in the install directory, so its copies can be dropped
    // without a restore. The client was ended by readyForUpdate and has to be started again.
    if (!backupInstall(files, error)) {
        QDir(m_backupDirectory).removeRecursively();
        m_context.prompter->inform(QStringLiteral("备份安装旧版本失败,请重试!"));
        logError(m_logger, boost::format("backup install failed:%1%") % text(error));
        restartOldClient();
        return kExitInstallFailed;
    }
    if (!updateInstall(files, error)) {
        logError(m_logger, boost::format("update install failed:%1%") % text(error));
        // Recovery comes before the restart, so that the client starts from the restored files.
        // recoverInstall shows its own box when it fails, which is why the one here depends on
        // success.
        const bool recovered = recoverInstall();
        if (recovered)
            m_context.prompter->inform(QStringLiteral("更新安装文件失败,请关闭客户端后重试!"));
        restartOldClient();
        return recovered ? kExitInstallFailed : kExitRecoveryFailed;
    }
    return checkUpdate();
}

bool UpdateInstaller::plan(const std::vector<FileInfo> &list, std::vector<PlannedFile> &files,
                           QString &error) const
{
    std::set<std::string> seen;
    for (const FileInfo &info : list) {
        // The first entry for a path wins; later ones are skipped, so a file is backed up and
        // replaced once.
        if (!seen.insert(info.path).second)
            continue;
        PlannedFile file;
        if (!isSafeListPath(info.path)) {
            error = QStringLiteral("unsafe path %1").arg(QString::fromStdString(info.path));
            return false;
        }
        file.relative = localRelativePath(info.path);
        file.target = resolveInside(m_installDirectory, file.relative);
        file.source = resolveInside(m_tempDirectory, file.relative);
        if (file.target.isEmpty() || file.source.isEmpty()) {
            error = QStringLiteral("%1 leads out of the install directory").arg(file.relative);
            return false;
        }
        if (!QFileInfo(file.source).isFile()) {
            error = QStringLiteral("downloaded file %1 is missing").arg(file.source);
            return false;
        }
        const QFileInfo target(file.target);
        // exists() is false for a link whose target is gone. Counting the link as existing makes
        // backupInstall refuse it as not a regular file, instead of recording it as a file the
        // install creates.
        file.exists = target.exists() || target.isSymLink();
        files.push_back(file);
    }
    return true;
}

int UpdateInstaller::isClientRunning() const
{
    bool ok = false;
    const std::vector<qint64> running = platform::findProcessesByExecutable(clientProgramPath(), &ok);
    if (!ok)
        return -1;
    return running.empty() ? 0 : 1;
}

// Each return of false sets m_refusalCode first, and install() passes it on as the exit code. A
// client that is not running and a user who declines both give kExitOk, since the update is only
// postponed.
bool UpdateInstaller::readyForUpdate()
{
    const int running = isClientRunning();
    if (running < 0) {
        logError(m_logger, "无法判断客户端是否正在运行。");
        m_refusalCode = kExitClientNotEnded;
        return false;
    }
    if (running == 0) {
        // Installed only while the client runs: the downloads wait in the
        // temporary directory for the next run.
        logInfo(m_logger, "客户端未运行，下次执行升级。");
        m_refusalCode = kExitOk;
        return false;
    }
    logInfo(m_logger, "询问用户是否重启客户端。");
    if (!m_context.prompter->askRestart()) {
        logInfo(m_logger, "用户选择不立即升级.");
        m_refusalCode = kExitOk;
        return false;
    }
    const UpdateSettings &settings = m_context.settings;
    // The process list is read again because it may have changed while the question was open. The
    // results of ending the processes are not used here; the check after the pause decides.
    for (qint64 pid : platform::findProcessesByExecutable(clientProgramPath())) {
        logInfo(m_logger, boost::format("End client program, process %1%.") % pid);
        platform::endProcess(pid, settings.politeEndWaitMs, settings.forcedEndWaitMs);
    }
    if (settings.settleMs > 0)
        QThread::msleep(ulong(settings.settleMs));
    // A result of -1 stops the install just as 1 does: when the list cannot be read, the client
    // has to be taken as still running.
    if (isClientRunning() != 0) {
        logError(m_logger, "重启客户端失败.");
        m_context.prompter->inform(QStringLiteral("重启客户端失败,请手动关闭后再试."));
        m_refusalCode = kExitClientNotEnded;
        return false;
    }
    return true;
}

unsigned UpdateInstaller::newFileMode() const
{
    // The mode the install folder gives its ordinary files: its own, without
    // the right to enter.
    mode_t folder = 0755;
    // If the folder cannot be examined, 0755 stays. Masking with 0666 drops the execute bits: 0755
    // gives 0644 and 0750 gives 0640.
    modeOf(m_installDirectory, folder);
    return folder & 0666;
}

bool UpdateInstaller::backupInstall(const std::vector<PlannedFile> &files, QString &error)
{
    logInfo(m_logger, "备份安装目录。");
    // Old copies must not mix with this backup. This also deletes the journal of an unfinished
    // install, which therefore must have been recovered before.
    QDir(m_backupDirectory).removeRecursively();
    if (!QDir().mkpath(m_backupDirectory)) {
        error = QStringLiteral("cannot make %1").arg(m_backupDirectory);
        return false;
    }
    InstallJournal journal;
    for (const PlannedFile &file : files) {
        if (!file.exists) {
            journal.created << file.relative;
            // Folders the install will add, parents first.
            const QStringList parts = file.relative.split(QLatin1Char('/'));
            QString folder;
            // The last part is the file name and is left out: for "a/b/c.dat" the loop builds "a"
            // and then "a/b". Only folders that do not exist yet are noted, once each, so recovery
            // does not try to remove older ones.
            for (int i = 0; i + 1 < parts.size(); ++i) {
                folder += (i ? QStringLiteral("/") : QString()) + parts[i];
                if (!QFileInfo::exists(m_installDirectory + QLatin1Char('/') + folder)
                    && !journal.directories.contains(folder))
                    journal.directories << folder;
            }
            continue;
        }
        mode_t mode = 0;
        // A folder or other non-regular file in the target's place ends the backup here, before
        // the first replacement.
        if (fault("backup", file.relative) || !QFileInfo(file.target).isFile()
            || !modeOf(file.target, mode)) {
            error = QStringLiteral("%1 cannot be backed up").arg(file.target);
            return false;
        }
        const QString copy = m_backupDirectory + QLatin1Char('/') + file.relative;
        if (!QDir().mkpath(QFileInfo(copy).absolutePath()) || !copyInto(file.target, copy, mode, error))
            return false;
        journal.replaced << file.relative;
    }
    // Written last, so that a journal found later stands for a full set of copies. If this fails,
    // install() stops before replacing a file.
    return journal.write(journalPath(), &error);
}

bool UpdateInstaller::updateInstall(const std::vector<PlannedFile> &files, QString &error)
{
    logInfo(m_logger, "更新文件。");
    bool first = true;
    for (const PlannedFile &file : files) {
        // The pause falls between files, not before the first one.
        if (!first && m_context.settings.installStepMs > 0)
            QThread::msleep(ulong(m_context.settings.installStepMs));
        first = false;
        // A replaced file keeps its mode and a new one takes the folder's. For the client program
        // each read bit then adds the matching execute bit: 0640 gives 0440 >> 2 = 0110, and so
        // 0750.
        mode_t mode = 0;
        if (!file.exists || !modeOf(file.target, mode))
            mode = newFileMode();
        // The client program must stay a program, whatever the server sent.
        if (file.relative == m_clientExeName)
            mode |= (mode & 0444) >> 2;
        if (fault("replace", file.relative)) {
            error = QStringLiteral("%1 cannot be replaced").arg(file.target);
            return false;
        }
        if (!QDir().mkpath(QFileInfo(file.target).absolutePath())) {
            error = QStringLiteral("cannot make the folder of %1").arg(file.target);
            return false;
        }
        if (!copyInto(file.source, file.target, mode, error))
            return false;
    }
    return true;
}

// Success needs both a started process and one that has not ended within startCheckMs. pid must
// not be null, as it is read back for that check.
bool UpdateInstaller::startClient(qint64 *pid)
{
    if (!platform::startDetachedProcess(clientProgramPath(), {}, m_installDirectory, pid))
        return false;
    // A program that dies at once did not start.
    return !platform::waitForProcessEnd(*pid, m_context.settings.startCheckMs);
}

int UpdateInstaller::checkUpdate()
{
    logInfo(m_logger, "检查升级是否成功。");
    const QString notes = m_installDirectory + QStringLiteral("/update.info");
    qint64 pid = 0;
    if (startClient(&pid)) {
        logInfo(m_logger, boost::format("升级成功。 New client program runs as process %1%.") % pid);
        // The install is complete: only now does the backup go.
        QFile::remove(journalPath());
        // The journal is removed before the copies. A crash in between leaves a backup without a
        // journal, which recoverInterrupted simply deletes; the reverse order could leave a
        // journal naming copies that are gone.
        QDir(m_backupDirectory).removeRecursively();
        QDir(m_tempDirectory).removeRecursively();
        removeOldUpdater();
        if (QFileInfo::exists(notes))
            m_context.prompter->showReleaseNotes(notes);
        return kExitOk;
    }
    logError(m_logger, "运行新版客户端失败，恢复备份。");
    const bool recovered = recoverInstall();
    if (recovered)
        m_context.prompter->inform(QStringLiteral("更新文件失败，已经恢复到升级前版本。"));
    restartOldClient();
    // Unlike after a failed replacement, the downloads are dropped here too, so a later run cannot
    // reuse them.
    QDir(m_tempDirectory).removeRecursively();
    removeOldUpdater();
    return recovered ? kExitInstallFailed : kExitRecoveryFailed;
}

// Only the start itself is checked, without the startCheckMs wait. A failure is logged and does
// not change the exit code.
void UpdateInstaller::restartOldClient()
{
    qint64 pid = 0;
    if (platform::startDetachedProcess(clientProgramPath(), {}, m_installDirectory, &pid))
        logInfo(m_logger, boost::format("Client program started again as process %1%.") % pid);
    else
        logError(m_logger,
                 boost::format("Client program %1% could not be started.") % text(clientProgramPath()));
}

bool UpdateInstaller::recoverInterrupted()
{
    if (QFileInfo::exists(journalPath())) {
        logInfo(m_logger, "上次安装没有完成，恢复旧版本。");
        return recoverInstall();
    }
    // A backup without its journal was never complete: nothing was replaced.
    if (QFileInfo::exists(m_backupDirectory))
        QDir(m_backupDirectory).removeRecursively();
    return true;
}

bool UpdateInstaller::recoverInstall()
{
    QString error;
    InstallJournal journal;
    bool recovered = false;
    if (!QFileInfo::exists(journalPath())) {
        // Nothing was replaced yet.
        recovered = true;
    } else if (!InstallJournal::read(journalPath(), journal)) {
        // recovered stays false, so the backup and its journal are kept for a later attempt.
        error = QStringLiteral("journal %1 cannot be read").arg(journalPath());
    } else {
        recovered = restoreFromJournal(journal, error);
    }
    if (!recovered) {
        m_context.prompter->inform(QStringLiteral("恢复旧版本备份失败,请重试!"));
        logError(m_logger, boost::format("recover install failed:%1%") % text(error));
        return false;
    }
    // The same order as after a successful install: journal first, then the copies.
    QFile::remove(journalPath());
    QDir(m_backupDirectory).removeRecursively();
    return true;
}

bool UpdateInstaller::restoreFromJournal(const InstallJournal &journal, QString &error)
{
    bool ok = true;
    // Keeps the first error only and lets the loops go on, so one bad file does not stop the
    // others from being restored.
    auto failed = [&ok, &error](const QString &what) {
        if (ok)
            error = what;
        ok = false;
    };
    for (const QString &relative : journal.replaced) {
        const QString target = resolveInside(m_installDirectory, relative);
        const QString copy = m_backupDirectory + QLatin1Char('/') + relative;
        mode_t mode = 0;
        if (target.isEmpty() || !QFileInfo(copy).isFile() || !modeOf(copy, mode)) {
            failed(QStringLiteral("no backup of %1").arg(relative));
            continue;
        }
        // Files the install had not reached yet still equal their copies and are left alone. It
        // also lets a repeated recovery skip what an earlier one already put back.
        if (sameFile(target, copy))
            continue;
        QString copyError;
        if (fault("restore", relative) || !copyInto(copy, target, mode, copyError))
            failed(copyError.isEmpty() ? QStringLiteral("%1 cannot be restored").arg(target) : copyError);
    }
    for (const QString &relative : journal.created) {
        const QString target = resolveInside(m_installDirectory, relative);
        if (target.isEmpty())
            continue;
        const QFileInfo info(target);
        // A file that is not there is no failure, because the install may have stopped before
        // creating it.
        if ((info.exists() || info.isSymLink()) && !QFile::remove(target))
            failed(QStringLiteral("%1 cannot be removed").arg(target));
    }
    // A copy that was cut off can leave a file with kNewFileSuffix beside its target. Results are
    // ignored, as usually there is none.
    for (const QStringList *paths : {&journal.replaced, &journal.created}) {
        for (const QString &relative : *paths)
            QFile::remove(m_installDirectory + QLatin1Char('/') + relative
                          + QLatin1String(kxlib::kNewFileSuffix));
    }
    // Folders the install added, deepest first; one that holds something
    // else by now stays.
    for (auto it = journal.directories.crbegin(); it != journal.directories.crend(); ++it)
        QDir(m_installDirectory).rmdir(*it);
    return ok;
}

void UpdateInstaller::removeOldUpdater()
{
    const QString leftover = m_installDirectory + QStringLiteral("/up.exe");
    if (!QFileInfo::exists(leftover))
        return;
    logInfo(m_logger, "删除旧版升级程序使用的up.exe。");
    // A failed deletion is only logged; the update's result stands.
    if (!QFile::remove(leftover))
        logError(m_logger, "删除up.exe 失败。");
}

} // namespace update
} // namespace client2
