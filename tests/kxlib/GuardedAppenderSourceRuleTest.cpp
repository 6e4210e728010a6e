// The rule that every program sets up its log through GuardedAppender, so
// that no log of theirs can end them on a full disk, checked over every
// source of src/.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QString>

#include "KxTestPaths.h"
#include "support/SourceCode.h"

namespace {

// log4cxx's ways to make appenders from a configuration, or by hand.
const QRegularExpression kUnguarded(QStringLiteral(
    "\\b(PropertyConfigurator|DOMConfigurator|BasicConfigurator|DefaultConfigurator)\\s*::"
    "|\\baddAppender\\s*\\(|\\b(File|RollingFile|DailyRollingFile|Console|Writer)Appender\\b"));

// Gives one "path:line" entry for each line that matches, so two matches on the same line count
// once.
std::vector<std::string> breachesIn(const QString &relative, const std::string &source)
{
    std::vector<std::string> breaches;
    // Comments and string literals are taken out before matching, so a mere mention of a
    // configurator is no breach. The reported line numbers hold only as long as codeOnly keeps the
    // line breaks.
    const QStringList lines = QString::fromStdString(kxtest::codeOnly(source)).split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        if (kUnguarded.match(lines.at(i)).hasMatch())
            breaches.push_back(QStringLiteral("%1:%2").arg(relative).arg(i + 1).toStdString());
    }
    return breaches;
}

TEST(GuardedAppenderSourceRule, EveryLogIsSetUpThroughTheGuard)
{
    const QDir root(QStringLiteral(KX_SOURCE_DIR));
    // Breaches are gathered over the whole tree, so that one failure names all of them.
    std::string listed;
    QDirIterator files(root.path(), {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        // The exemption below compares against the path from the source root. Its prefix ends in a
        // dot, so it covers the guard's header and source but no other file whose name merely
        // starts the same way.
        const QString relative = root.relativeFilePath(path);
        // The guard itself, which wraps what it finds.
        if (relative.startsWith(QLatin1String("kxlib/GuardedAppender.")))
            continue;
        QFile file(path);
        // An unreadable source ends the test, since skipping it could hide a breach.
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << relative.toStdString();
        for (const std::string &breach : breachesIn(relative, file.readAll().toStdString()))
            listed += "\n  " + breach;
    }
    EXPECT_TRUE(listed.empty()) << "a log set up without the guard:" << listed;
}

// Guards the rule itself: if the pattern stopped matching, the test over the tree would pass
// without checking anything.
TEST(GuardedAppenderSourceRule, SeesEachWayToMakeAnAppender)
{
    const struct
    {
        const char *source;
        bool breach;
    } cases[] = {
        {"log4cxx::PropertyConfigurator::configure(log4cxx::File(path));", true},
        {"log4cxx::xml::DOMConfigurator::configure(\"log.xml\");", true},
        {"log4cxx::BasicConfigurator::configure();", true},
        {"logger->addAppender(appender);", true},
        {"auto file = std::make_shared<log4cxx::FileAppender>(layout, name);", true},
        {"log4cxx::AppenderPtr console(new log4cxx::ConsoleAppender(layout));", true},
        {"client2::kxlib::GuardedAppender::configure(path);", false},
        {"// PropertyConfigurator::configure(...) is not called here", false},
        {"log(\"addAppender(x)\");", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.source);
        // Each case is a single line, so it can yield one entry at most.
        EXPECT_EQ(breachesIn(QStringLiteral("x.cpp"), c.source).size(), c.breach ? 1u : 0u);
    }
}

} // namespace
