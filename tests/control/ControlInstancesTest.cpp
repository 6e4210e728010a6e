/*
 * Runs a helper program in processes of its own to check that a store still held when the program
 * ends is saved during exit and can be read back. One run writes into a folder, a second reads the
 * same folder, and the checksums they print are compared. Each run's output is parsed into named
 * lines, on which the value checks rest.
 */
#include "control/ControlInstances.h"

#include <algorithm>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>

#include "data/KxData.h"
#include "support/SignalWaiter.h"
#include "support/TempDir.h"

namespace {

// After a timeout exitCode keeps -1 and crashed stays false, so the exit code is what shows a
// hang.
struct ProgramRun
{
    int exitCode = -1;
    bool crashed = false;
    std::map<std::string, std::string> lines;
    QString errors;
};

// kx-store-at-exit with the arguments; freed memory is scribbled over, so
// that a use after free shows even without a sanitizer.
ProgramRun run(const QStringList &arguments)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("MALLOC_PERTURB_", "165");
    environment.insert("MALLOC_CHECK_", "3");
    process.setProcessEnvironment(environment);
    process.start(KX_STORE_AT_EXIT, arguments);
    ProgramRun out;
    if (!process.waitForFinished(kxtest::kEventTimeoutMs)) {
        process.kill();
        process.waitForFinished(kxtest::kEventTimeoutMs);
        out.errors = QString("no end within %1 s").arg(kxtest::kEventTimeoutMs / 1000);
        return out;
    }
    out.crashed = process.exitStatus() != QProcess::NormalExit;
    out.exitCode = process.exitCode();
    out.errors = QString::fromLocal8Bit(process.readAllStandardError());
    for (const QString &line : QString::fromLocal8Bit(process.readAllStandardOutput()).split('\n')) {
        // The first word is the name and the rest its value: "closes 600000:20.500000," is stored
        // under closes. Lines without a space, such as the empty piece after the last newline, are
        // dropped.
        const int space = line.indexOf(' ');
        if (space > 0)
            out.lines[line.left(space).toStdString()] = line.mid(space + 1).toStdString();
    }
    return out;
}

class StoreAtExitTest : public kxtest::TempDirTest
{
};

// A program that keeps the store to its end saves it on the way out, with or
// without an application object, and ends cleanly; a second process reads
// back what it held, with the same checksums.
TEST_F(StoreAtExitTest, StoreKeptToTheEndIsSavedOnTheWayOutAndReadsBack)
{
    for (const QString &variant : {QString(), QStringLiteral("--without-application")}) {
        SCOPED_TRACE(variant.toStdString());
        // Each variant has its own folder, so the second cannot pass on files saved by the first.
        const QString dir = filePath(variant.isEmpty() ? "with" : "without");
        QStringList arguments {"write", dir};
        if (!variant.isEmpty())
            arguments << variant;
        const ProgramRun written = run(arguments);
        EXPECT_FALSE(written.crashed) << qPrintable(written.errors);
        EXPECT_EQ(written.exitCode, 0) << qPrintable(written.errors);
        EXPECT_FALSE(written.errors.contains(QRegularExpression("Sanitizer|ERROR|free\\(\\)")))
            << qPrintable(written.errors);
        ASSERT_EQ(written.lines.count("checksum-prices"), 1u) << qPrintable(written.errors);

        ProgramRun read = run({"read", dir});
        ASSERT_EQ(read.exitCode, 0) << qPrintable(read.errors);
        const std::string prices = read.lines["prices"];
        // 240 minutes from 09:30 of 2024-03-01 at UTC+8, the first at 10.00.
        EXPECT_EQ(std::count(prices.begin(), prices.end(), ','), 240);
        EXPECT_EQ(prices.substr(0, prices.find(',')), "1709256600:10.000000");
        const std::string volumes = read.lines["volumes"];
        EXPECT_EQ(std::count(volumes.begin(), volumes.end(), ','), 240);
        // The text ends in a comma, so the search starts one character before it and finds the
        // colon of the last entry.
        EXPECT_EQ(volumes.substr(volumes.rfind(':', volumes.size() - 2)), ":24000,");
        EXPECT_EQ(read.lines["closes"], "600000:20.500000,600001:21.500000,600002:22.500000,");
        for (const char *name : {"checksum-prices", "checksum-volumes", "checksum-closes"}) {
            SCOPED_TRACE(name);
            // The length is checked as well, so that two empty checksums cannot count as a match.
            EXPECT_EQ(read.lines[name].size(), 40u);
            EXPECT_EQ(read.lines[name], written.lines.at(name));
        }
    }
}

} // namespace
