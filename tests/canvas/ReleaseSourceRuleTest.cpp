// The rule that frees windows, widgets and canvases only through the
// release mechanism, checked over the sources of the window rooms.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include "KxTestPaths.h"
#include "support/SourceCode.h"

namespace {

using kxtest::codeOnly;
using kxtest::Literals;

// The ways code frees something behind the release mechanism: Qt's own
// deferred delete however it is asked for (called, connected, invoked by
// name), delete-on-close, an object deleting itself however it is spelled.
// kBreachInCode is matched with literals blanked, kBreachInLiteral with
// them kept.
const QRegularExpression kBreachInCode(QStringLiteral(
    "\\bdeleteLater\\b|\\bdelete\\s+this\\b|\\bWA_DeleteOnClose\\b"
    "|\\b(unique|shared)_ptr\\s*<[^;]*>\\s*\\w*\\s*[({]\\s*this\\s*[)}]|\\breset\\s*\\(\\s*this\\s*\\)"));
const QRegularExpression kBreachInLiteral(QStringLiteral("\"deleteLater\""));

bool isBreach(const std::string &code, const std::string &withLiterals)
{
    return kBreachInCode.match(QString::fromStdString(code)).hasMatch()
        || kBreachInLiteral.match(QString::fromStdString(withLiterals)).hasMatch();
}

// Every place in the sources of the window rooms (the canvas framework, the
// program's shell and whatever builds windows on the framework) that frees
// a window, a widget or a canvas some other way than the release mechanism.
// A delete through a pointer or an owner's reset is watched as it runs
// instead: every free of a widget is.
std::vector<std::string> releasePathBreaches(const QString &sourceRoot)
{
    return kxtest::windowRoomBreaches(
        sourceRoot, {QStringLiteral("canvas/ReleasedCanvases.cpp")}, [](const QString &text) {
            const QStringList lines = QString::fromStdString(codeOnly(text.toStdString())).split(QLatin1Char('\n'));
            const QStringList withLiterals
                = QString::fromStdString(codeOnly(text.toStdString(), Literals::Kept)).split(QLatin1Char('\n'));
            std::vector<int> found;
            for (int i = 0; i < lines.size(); ++i) {
                if (isBreach(lines.at(i).toStdString(), withLiterals.value(i).toStdString()))
                    found.push_back(i);
            }
            return found;
        });
}

TEST(ReleasedCanvasesTest, WindowsAndCanvasesGoOnlyThroughTheReleaseMechanism)
{
    const std::vector<std::string> breaches = releasePathBreaches(QStringLiteral(KX_SOURCE_DIR));
    std::string listed;
    for (const std::string &breach : breaches)
        listed += "\n  " + breach;
    EXPECT_TRUE(breaches.empty()) << "freed outside the release mechanism:" << listed;
}

TEST(ReleasedCanvasesTest, TheSourceRuleSeesEverySpellingOfAFreeBehindTheMechanism)
{
    const struct
    {
        const char *source;
        bool breach;
    } cases[] = {
        {"w->deleteLater();", true},
        {"connect(box, &QDialog::finished, box, &QObject::deleteLater);", true},
        {"connect(box, SIGNAL(finished(int)), box, SLOT(deleteLater()));", true},
        {"QMetaObject::invokeMethod(w, \"deleteLater\", Qt::QueuedConnection);", true},
        {"const std::unique_ptr<Relay> done(this);", true},
        {"std::unique_ptr<Relay>(this);", true},
        {"auto owned = std::shared_ptr<Relay>{ this };", true},
        {"m_self.reset(this);", true},
        {"delete this;", true},
        {"setAttribute(Qt::WA_DeleteOnClose);", true},
        {"canvas::releaseLater(w);", false},
        {"std::unique_ptr<Relay> relay(new Relay(this));", false},
        {"m_owner.reset(new Box(this));", false},
        {"log(\"deleteLater is not used here\"); // deleteLater()", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.source);
        EXPECT_EQ(isBreach(codeOnly(c.source), codeOnly(c.source, Literals::Kept)), c.breach);
    }
}

TEST(ReleasedCanvasesTest, TheSourceRuleSeesCodeNotCommentsOrTexts)
{
    const std::string code = codeOnly(
        "a(); // deleteLater()\nb(\"delete this\"); /* WA_DeleteOnClose\n */ c('\\'');\nx->deleteLater();");
    EXPECT_EQ(std::count(code.begin(), code.end(), '\n'), 3);
    EXPECT_EQ(code.find("delete this"), std::string::npos);
    EXPECT_EQ(code.find("WA_DeleteOnClose"), std::string::npos);
    EXPECT_EQ(code.find("deleteLater"), code.rfind("deleteLater"));
    EXPECT_NE(code.find("x->deleteLater();"), std::string::npos);
}

} // namespace
