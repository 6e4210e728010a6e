/*
 * Runs the log manager against real files: a test writes a log4cxx configuration, calls init and
 * compares what reached the log. Configuration and log are named by paths relative to the working
 * directory, so the fixture moves the process into a temporary directory and moves it back
 * afterwards.
 */
#include "ui/manager/KxLogMgr.h"

#include <gtest/gtest.h>

#include <log4cxx/logger.h>

#include <QDir>

#include "kxlib/KxLogger.h"
#include "support/FileSizeLimit.h"
#include "support/TempDir.h"

namespace {

class KxLogMgrTest : public kxtest::TempDirTest
{
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        m_previous = QDir::currentPath();
        // init takes no path, so the switch must come before it; the old directory is noted first,
        // as it cannot be asked for afterwards.
        ASSERT_TRUE(QDir::setCurrent(dirPath()));
    }
    void TearDown() override { QDir::setCurrent(m_previous); }

    // With "WARN" the first line becomes "log4j.logger.KxStdFile=WARN, f". Additivity is off, so
    // lines do not also go to the root logger's appenders, and %m%n adds only a line break, which
    // lets tests compare whole files.
    static QByteArray config(const char *level)
    {
        return QByteArray("log4j.logger.KxStdFile=") + level
            + ", f\nlog4j.additivity.KxStdFile=false\n"
              "log4j.appender.f=org.apache.log4j.FileAppender\n"
              "log4j.appender.f.File=log/banner.log\n"
              "log4j.appender.f.layout=org.apache.log4j.PatternLayout\n"
              "log4j.appender.f.layout.ConversionPattern=%m%n\n";
    }

private:
    QString m_previous;
};

TEST_F(KxLogMgrTest, ConfiguresFromTheCurrentDirectoryAndWritesTheBanner)
{
    ASSERT_TRUE(kxtest::writeFile(filePath("config/client.log4cxx"), config("INFO")));
    ui::manager::KxLogMgr logMgr;
    EXPECT_TRUE(logMgr.init());
    EXPECT_EQ(kxtest::readFile(filePath("log/banner.log")),
              QByteArray("\n***********************************\n******* KX50 client started *******\n"
                         "***********************************\n\n"));
}

TEST_F(KxLogMgrTest, ABannerBelowTheLevelIsNotWritten)
{
    ASSERT_TRUE(kxtest::writeFile(filePath("config/client.log4cxx"), config("WARN")));
    ui::manager::KxLogMgr logMgr;
    EXPECT_TRUE(logMgr.init());
    EXPECT_TRUE(kxtest::readFile(filePath("log/banner.log")).isEmpty());
}

// A log that cannot be written (a full disk, a limit on the size of files)
// loses its lines, by whichever way they come, and never throws through the
// code that logged them, which would end the program; once there is room,
// the lines are written again.
TEST_F(KxLogMgrTest, ALogThatCannotBeWrittenLosesLinesAndNeverThrows)
{
    ASSERT_TRUE(kxtest::writeFile(filePath("config/client.log4cxx"), config("INFO")));
    ui::manager::KxLogMgr logMgr;
    ASSERT_TRUE(logMgr.init());
    const QByteArray before = kxtest::readFile(filePath("log/banner.log"));
    ASSERT_FALSE(before.isEmpty());
    {
        // The limit equals the file's present size, so not one more byte fits; it ends with this
        // block, before the later write.
        kxtest::FileSizeLimit full(static_cast<rlim_t>(before.size()));
        ASSERT_TRUE(full.applied());
        EXPECT_NO_THROW(client2::kxlib::KxLogger::logStandardFile(client2::kxlib::LOG_ERROR, "lost"));
        EXPECT_NO_THROW(LOG4CXX_ERROR(log4cxx::Logger::getLogger("KxStdFile"), "lost too"));
    }
    EXPECT_EQ(kxtest::readFile(filePath("log/banner.log")), before);
    client2::kxlib::KxLogger::logStandardFile(client2::kxlib::LOG_ERROR, "written again");
    EXPECT_EQ(kxtest::readFile(filePath("log/banner.log")), before + "written again\n");
}

TEST_F(KxLogMgrTest, AMissingConfigurationStillStarts)
{
    // No configuration file was written into the temporary directory, yet init must return true.
    ui::manager::KxLogMgr logMgr;
    EXPECT_TRUE(logMgr.init());
}

} // namespace
