/*
 * Checks which calls KxLogger lets through to log4cxx and what reaches it, and that a KxException
 * survives copying. Each logging test creates a LogCapture, makes its calls, and then inspects the
 * captured events for count, logger name, level and text. Calls that must be dropped are mostly
 * made beside one that must pass, so a count of one proves both.
 */
#include "kxlib/KxLogger.h"

#include <string>

#include <gtest/gtest.h>

#include "kxlib/KxException.h"
#include "support/CapturingAppender.h"

using client2::kxlib::KxLogger;
using client2::kxlib::tagKxELogLevel;

namespace {

// A formatted message of 1023 characters is logged whole; one of 1024 is dropped, not cut short.
TEST(KxLoggerTest, LengthBoundaryIsOneThousandTwentyFourCharacters)
{
    kxtest::LogCapture capture;
    const std::string fits(1023, 'a');
    const std::string tooLong(1024, 'b');

    KxLogger::logStandardFile(client2::kxlib::LOG_INFO, "%s", fits.c_str());
    KxLogger::logStandardFile(client2::kxlib::LOG_INFO, "%s", tooLong.c_str());
    // The limit applies to the formatted result, not to a single argument: 1023 + 1 = 1024, so
    // this is dropped too.
    KxLogger::logStandardFile(client2::kxlib::LOG_INFO, "%s%s", fits.c_str(), "x");

    const auto events = capture.events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].message, fits);
    EXPECT_EQ(events[0].logger, "KxStdFile");
}

TEST(KxLoggerTest, ConsoleLogsOnlyForUpperCaseY)
{
    kxtest::LogCapture capture;
    KxLogger::logConsoleDebug('Y', "console %d", 1);
    KxLogger::logConsoleDebug('y', "console %d", 2);
    // The key is the character 'Y', so a zero value is as good as any other wrong letter.
    KxLogger::logConsoleDebug(0, "console %d", 3);

    const auto events = capture.events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].logger, "KxConsole");
    EXPECT_EQ(events[0].message, "console 1");
    EXPECT_EQ(events[0].level, log4cxx::Level::DEBUG_INT);
}

TEST(KxLoggerTest, DebugFileLogsOnlyForKeyZero)
{
    kxtest::LogCapture capture;
    KxLogger::logDebugFile(0, "debug %s", "zero");
    KxLogger::logDebugFile(1, "debug %s", "one");

    const auto events = capture.events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].logger, "KxDbgFile");
    EXPECT_EQ(events[0].message, "debug zero");
}

TEST(KxLoggerTest, LevelsMapToLog4cxxLevelsAndOutOfRangeIsIgnored)
{
    struct Case
    {
        int level;
        int expected;
    };
    const Case cases[] = {
        {0, log4cxx::Level::TRACE_INT}, {1, log4cxx::Level::DEBUG_INT}, {2, log4cxx::Level::INFO_INT},
        {3, log4cxx::Level::WARN_INT},  {4, log4cxx::Level::ERROR_INT}, {5, log4cxx::Level::FATAL_INT},
    };
    kxtest::LogCapture capture;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.level);
        // Cleared for each level, so that the count of one below belongs to this case alone.
        capture.clear();
        KxLogger::logStandardFile(static_cast<tagKxELogLevel>(c.level), "level");
        const auto events = capture.events();
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].level, c.expected);
    }

    capture.clear();
    // The levels run from 0 to 5; 6 and -1 are the nearest values outside each end, and neither
    // may produce an event.
    KxLogger::logStandardFile(static_cast<tagKxELogLevel>(6), "past the table");
    KxLogger::logStandardFile(static_cast<tagKxELogLevel>(-1), "before the table");
    EXPECT_TRUE(capture.events().empty());
}

TEST(KxExceptionTest, CopyKeepsFileLineAndMessage)
{
    try {
        KX_THROW("无法找到metaId: 7");
    } catch (const kxexception::KxException &thrown) {
        // The copy is compared with the caught object, and its file and line must still name the
        // place of the throw.
        const kxexception::KxException copy(thrown);
        EXPECT_EQ(copy.file, thrown.file);
        EXPECT_NE(copy.file.find("KxLoggerTest.cpp"), std::string::npos);
        EXPECT_EQ(copy.line, thrown.line);
        EXPECT_GT(copy.line, 0);
        EXPECT_EQ(copy.message, "无法找到metaId: 7");
        EXPECT_EQ(copy.describe(), copy.file + "-" + std::to_string(copy.line) + "-" + copy.message);
        // Leaving from the handler is the passing path; if nothing is thrown, control falls
        // through to FAIL.
        return;
    }
    FAIL() << "nothing thrown";
}

} // namespace
