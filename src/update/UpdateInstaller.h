#pragma once

#include <functional>
#include <string>
#include <vector>

#include <log4cxx/logger.h>

#include <QString>

#include "update/InstallJournal.h"
#include "update/UpdateContext.h"
#include "update/UpdateProtocol.h"

namespace client2 {
namespace update {

// The last stage of an update: end the client program, back up the files
// about to change, put the new ones in place, start the client again, and
// put the backup back when anything fails. An install is all or nothing: a
// journal in the backup directory says what is being changed, so that a
// failure, or a crash found at the next start, restores the old files and
// removes the new ones.
class UpdateInstaller
{
public:
    UpdateInstaller(log4cxx::LoggerPtr logger, const UpdateContext &context, const QString &installDirectory,
                    const QString &temporaryDirectory, const QString &backupDirectory,
                    const std::string &clientExeName, const QString &showFlag);

    // The whole stage for the install list; the exit code of the update.
    // Called with the dialog already hidden.
    int install(const std::vector<FileInfo> &list);

    // 1 when the client program of the install directory runs, 0 when not,
    // -1 when the process list cannot be read.
    int isClientRunning() const;
    // Asks, ends the client program; false with the exit code in refusalCode
    // when the install must not go on.
    bool readyForUpdate();
    int refusalCode() const { return m_refusalCode; }

    // An install that did not finish (its journal is still there) is undone.
    // False when the backup could not be put back; it is kept for the next try.
    bool recoverInterrupted();
    // Puts the backup named by the journal back and removes what the install
    // added; removes journal and backup when that succeeded.
    bool recoverInstall();
    // Deletes the leftover of an older updater.
    void removeOldUpdater();

    // For tests: called before each file step ("backup", "replace",
    // "restore") with the file's relative path; false makes the step fail.
    using FaultHook = std::function<bool(const QString &step, const QString &relativePath)>;
    void setFaultHook(FaultHook hook) { m_faultHook = std::move(hook); }

    QString journalPath() const { return m_backupDirectory + QStringLiteral("/journal"); }

private:
    struct PlannedFile
    {
        QString relative;
        QString source;
        QString target;
        bool exists = false;
    };

    bool plan(const std::vector<FileInfo> &list, std::vector<PlannedFile> &files, QString &error) const;
    bool backupInstall(const std::vector<PlannedFile> &files, QString &error);
    bool updateInstall(const std::vector<PlannedFile> &files, QString &error);
    int checkUpdate();
    bool startClient(qint64 *pid);
    void restartOldClient();
    bool fault(const char *step, const QString &relative) const;
    bool restoreFromJournal(const InstallJournal &journal, QString &error);
    QString clientProgramPath() const;
    unsigned newFileMode() const;

    log4cxx::LoggerPtr m_logger;
    const UpdateContext &m_context;
    QString m_installDirectory;
    QString m_tempDirectory;
    QString m_backupDirectory;
    QString m_clientExeName;
    QString m_showFlag;
    FaultHook m_faultHook;
    int m_refusalCode = kExitOk;
};

} // namespace update
} // namespace client2
