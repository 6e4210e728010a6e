// The client's own writers of settings and listings on a full disk: the old
// file stays byte for byte, false comes back and the log says why.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "support/CapturingAppender.h"
#include "support/FileSizeLimit.h"
#include "support/TempDir.h"
#include "ui/manager/Configuration.h"
#include "ui/manager/PathManager.h"
#include "ui/manager/StartupUtils.h"

namespace {

class ClientFilesFullDiskTest : public kxtest::TempDirTest
{
};

// Runs each writer at both sizes, six passes in all, each with the old file written afresh and a
// log capture of its own.
TEST_F(ClientFilesFullDiskTest, AFullDiskLeavesEveryFileAsItWasAndSaysWhy)
{
    using Write = std::function<bool(const QString &path, const QByteArray &bytes)>;
    const struct
    {
        const char *name;
        Write write;
    } writers[] = {
        {"Configuration::save",
         [](const QString &path, const QByteArray &bytes) {
             // Nothing is loaded first, so the save would replace the old text with the new key
             // alone; the old bytes can only survive if the failed save leaves the file untouched.
             utils::Configuration config(QFile::encodeName(path).toStdString());
             config.setValue("section", "key", bytes.toStdString());
             return config.save();
         }},
        {"PathManager::writeFile",
         [](const QString &path, const QByteArray &bytes) {
             return ui::manager::PathManager::writeFile(path, bytes);
         }},
        {"appendTextToFile",
         [](const QString &path, const QByteArray &bytes) {
             return utils::appendTextToFile(path, QString::fromLatin1(bytes));
         }},
    };
    // What fails is past the limit: bytes the library keeps in its buffer
    // until the close, and bytes written through at once.
    const struct
    {
        const char *name;
        // Both sizes are well past the limit of 1024 bytes set below, while the 18 old bytes fit
        // within it.
        int size;
    } sizes[] = {{"held in a buffer", 3000}, {"written through", 200000}};
    const QByteArray old = "[section]\nkey=old\n";
    // A write past a file size limit fails with EFBIG, not the ENOSPC of a disk really full, so
    // this is the text to look for in the log.
    const std::string reason = std::strerror(EFBIG);
    for (const auto &writer : writers) {
        for (const auto &size : sizes) {
            SCOPED_TRACE(std::string(writer.name) + ", " + size.name);
            const QString path = filePath("settings.ini");
            ASSERT_TRUE(kxtest::writeFile(path, old));
            kxtest::LogCapture log;
            // Starts as true so that only a writer's own false satisfies the check below.
            bool written = true;
            {
                kxtest::FileSizeLimit limit(1024);
                ASSERT_TRUE(limit.applied());
                written = writer.write(path, QByteArray(size.size, 'x'));
            }
            EXPECT_FALSE(written);
            EXPECT_EQ(kxtest::readFile(path), old);
            // Hidden files are listed too, so a temporary file left behind by a failed write would
            // show.
            EXPECT_EQ(QDir(dirPath()).entryList(QDir::Files | QDir::Hidden), QStringList {"settings.ini"});
            const auto told = log.matching(reason);
            EXPECT_TRUE(std::any_of(told.begin(), told.end(), [](const kxtest::CapturedEvent &event) {
                return event.level >= log4cxx::Level::WARN_INT;
            })) << "no warning with the reason";
        }
    }
}

} // namespace
