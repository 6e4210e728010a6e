// The updater's own files on a full disk: the version list, the install
// journal and a file put back from the backup. The old file stays byte for
// byte, false comes back and the reason is told.
#include <cerrno>
#include <cstring>
#include <functional>

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>

#include "support/CapturingAppender.h"
#include "support/FileSizeLimit.h"
#include "support/TempDir.h"
#include "update/InstallJournal.h"
#include "update/TempFileStore.h"
#include "update/UpdateInstaller.h"
#include "update/UpdateLog.h"
#include "UpdateTestSupport.h"

namespace {

using namespace client2::update;

// A list entry whose path makes it some 200 bytes long on the disk.
FileInfo longEntry(int n)
{
    FileInfo info;
    info.path = "/" + std::string(200, 'a') + std::to_string(n);
    info.digest = std::string(20, 'd');
    info.size = n;
    return info;
}

class UpdateFilesFullDiskTest : public kxtest::TempDirTest
{
protected:
    QString install() const { return dirPath() + "/install"; }
    QString temp() const { return install() + "/update_temp"; }
    QString backup() const { return install() + "/install_backup"; }

    // Every name under the install folder, so a half-written file shows.
    QStringList everyName() const
    {
        QStringList names;
        QDirIterator it(install(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            names << it.next();
        names.sort();
        return names;
    }

    kxtest::LogCapture m_log {{kUpdateLoggerName}};
    kxtest::TestUpdateContext m_test;
};

TEST_F(UpdateFilesFullDiskTest, AFullDiskLeavesEveryFileAsItWasAndSaysWhy)
{
    TempFileStore store(log4cxx::Logger::getLogger(kUpdateLoggerName), install(), temp());
    UpdateInstaller installer(log4cxx::Logger::getLogger(kUpdateLoggerName), *m_test.context, install(),
                              temp(), backup(), "kxterminal", "true");
    const struct
    {
        const char *name;
        // Makes the old file, and what a new one of about size bytes needs,
        // and returns the old file's path.
        std::function<QString(int size)> prepare;
        // Writes a new one of about size bytes; why, when the writer tells.
        std::function<bool(int size, QString &why)> write;
    } writers[] = {
        {"the version list",
         [&](int) {
             store.saveVersionInfo({longEntry(0)});
             return store.versionFilePath();
         },
         [&](int size, QString &) {
             std::vector<FileInfo> list;
             for (int n = 0; n < size / 200 + 1; ++n)
                 list.push_back(longEntry(n));
             return store.saveVersionInfo(list);
         }},
        {"the install journal",
         [&](int) {
             InstallJournal journal;
             journal.replaced << "bin/a.dll";
             journal.write(installer.journalPath());
             return installer.journalPath();
         },
         [&](int size, QString &why) {
             InstallJournal journal;
             for (int n = 0; n < size / 200 + 1; ++n)
                 journal.created << QString(100, 'c') + QString::number(n);
             return journal.write(installer.journalPath(), &why);
         }},
        {"a file put back from the backup",
         [&](int size) {
             InstallJournal journal;
             journal.replaced << "bin/a.dll";
             journal.write(installer.journalPath());
             kxtest::writeFile(backup() + "/bin/a.dll", QByteArray(size, 'b'));
             kxtest::writeFile(install() + "/bin/a.dll", "the installed library");
             return install() + "/bin/a.dll";
         },
         [&](int, QString &) { return installer.recoverInstall(); }},
    };
    const struct
    {
        const char *name;
        int size;
    } sizes[] = {{"held in a buffer", 3000}, {"written through", 200000}};
    const QString reason = QString::fromLocal8Bit(std::strerror(EFBIG));
    for (const auto &writer : writers) {
        for (const auto &size : sizes) {
            SCOPED_TRACE(std::string(writer.name) + ", " + size.name);
            ASSERT_TRUE(QDir(install()).removeRecursively());
            ASSERT_TRUE(QDir().mkpath(backup()));
            const QString path = writer.prepare(size.size);
            const QByteArray old = kxtest::readFile(path);
            ASSERT_FALSE(old.isEmpty());
            const QStringList names = everyName();
            m_log.clear();
            QString why;
            bool written = true;
            {
                kxtest::FileSizeLimit limit(1024);
                ASSERT_TRUE(limit.applied());
                written = writer.write(size.size, why);
            }
            EXPECT_FALSE(written);
            EXPECT_EQ(kxtest::readFile(path), old);
            EXPECT_EQ(everyName(), names);
            EXPECT_TRUE(why.contains(reason) || m_log.contains(reason.toStdString()))
                << why.toStdString() << " (the reason untold)";
        }
    }
}

} // namespace
