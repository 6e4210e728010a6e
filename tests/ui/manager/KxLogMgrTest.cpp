#include "ui/manager/KxLogMgr.h"

#include <gtest/gtest.h>

#include <QDir>

#include "support/TempDir.h"

namespace {

class KxLogMgrTest : public kxtest::TempDirTest
{
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        m_previous = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(dirPath()));
    }
    void TearDown() override { QDir::setCurrent(m_previous); }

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

TEST_F(KxLogMgrTest, AMissingConfigurationStillStarts)
{
    ui::manager::KxLogMgr logMgr;
    EXPECT_TRUE(logMgr.init());
}

} // namespace
