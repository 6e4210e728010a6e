/*
 * Checks that LogWriter hands its formatted text to the log4cxx logger it is named after, at the
 * matching level, and that the logger's own level decides what gets through. Each test opens a
 * LogCapture on the loggers it uses before anything is written, then reads the events back in the
 * order of writing.
 */
#include "kxlib/LogWriter.h"

#include <gtest/gtest.h>

#include "support/CapturingAppender.h"

namespace {

using client2::kxlib::LogWriter;

TEST(LogWriterTest, WritesEachLevelToItsNamedLogger)
{
    kxtest::LogCapture capture({"KxStdFile", "KxOther"});
    client2::kxlib::kStdFileLog.debug(boost::format("debug %1%") % 1);
    client2::kxlib::kStdFileLog.info(boost::format("info %1%") % 2);
    const LogWriter other("KxOther");
    other.warn(boost::format("warn %1%") % 3);

    const auto events = capture.events();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].logger, "KxStdFile");
    EXPECT_EQ(events[0].level, log4cxx::Level::DEBUG_INT);
    EXPECT_EQ(events[0].message, "debug 1");
    EXPECT_EQ(events[1].level, log4cxx::Level::INFO_INT);
    EXPECT_EQ(events[1].message, "info 2");
    EXPECT_EQ(events[2].logger, "KxOther");
    EXPECT_EQ(events[2].level, log4cxx::Level::WARN_INT);
    EXPECT_EQ(events[2].message, "warn 3");
}

// The level is checked before the text is formatted into the event.
TEST(LogWriterTest, LevelsBelowTheLoggersAreDropped)
{
    kxtest::LogCapture capture({"KxStdFile"});
    const log4cxx::LoggerPtr logger = log4cxx::Logger::getLogger("KxStdFile");
    const log4cxx::LevelPtr before = logger->getLevel();
    logger->setLevel(log4cxx::Level::getInfo());
    client2::kxlib::kStdFileLog.debug(boost::format("hidden"));
    client2::kxlib::kStdFileLog.info(boost::format("shown"));
    // The logger is shared by the whole process, so its level is put back before the checks, where
    // a failing ASSERT would leave the test early.
    logger->setLevel(before);

    const auto events = capture.events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].message, "shown");
}

} // namespace
