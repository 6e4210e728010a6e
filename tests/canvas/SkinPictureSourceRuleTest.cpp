// The rule that keeps a skin picture from being drawn at another ratio than
// what it is drawn into, checked over the sources of the window rooms: a
// picture is taken from the image catalogue at a ratio (pixmap or image with
// a second argument); sizes come from its size(), the same at every ratio.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>

#include "KxTestPaths.h"
#include "support/SourceCode.h"

namespace {

using kxtest::codeOnly;

// The arguments of the call whose "(" is at open, split at its own commas;
// empty when it does not close.
QStringList callArguments(const QString &code, int open)
{
    QStringList arguments;
    int depth = 0;
    int start = open + 1;
    for (int i = open; i < code.size(); ++i) {
        const QChar c = code.at(i);
        if (c == QLatin1Char('(') || c == QLatin1Char('[') || c == QLatin1Char('{')) {
            ++depth;
        } else if (c == QLatin1Char(')') || c == QLatin1Char(']') || c == QLatin1Char('}')) {
            if (--depth == 0) {
                arguments << code.mid(start, i - start);
                return arguments;
            }
        } else if (c == QLatin1Char(',') && depth == 1) {
            arguments << code.mid(start, i - start);
            start = i + 1;
        }
    }
    return {};
}

// The line numbers (from 0) of the pictures taken from the catalogue
// without a ratio.
std::vector<int> picturesWithoutRatio(const std::string &source)
{
    const QString code = QString::fromStdString(codeOnly(source));
    // The names the file gives the catalogue.
    static const QRegularExpression kBound(
        QStringLiteral("\\bImageManager\\s*&\\s*(\\w+)\\s*=|\\bauto\\s*&\\s*(\\w+)\\s*=\\s*(?:\\w+::)*"
                       "ImageManager::instance\\(\\)"));
    QStringList receivers {QStringLiteral("\\bImageManager::instance\\(\\)")};
    QSet<QString> names;
    for (auto bound = kBound.globalMatch(code); bound.hasNext();) {
        const QRegularExpressionMatch match = bound.next();
        names.insert(match.captured(1).isEmpty() ? match.captured(2) : match.captured(1));
    }
    for (const QString &name : names)
        receivers << QStringLiteral("\\b%1\\b").arg(name);
    const QRegularExpression taken(
        QStringLiteral("(?:%1)\\s*\\.\\s*(?:pixmap|image)\\s*\\(").arg(receivers.join(QLatin1Char('|'))));
    std::vector<int> found;
    for (auto call = taken.globalMatch(code); call.hasNext();) {
        const QRegularExpressionMatch match = call.next();
        if (callArguments(code, match.capturedEnd() - 1).size() == 1)
            found.push_back(code.left(match.capturedStart()).count(QLatin1Char('\n')));
    }
    return found;
}

// The window rooms; apart, the catalogue itself and the skin generator,
// which draws the files.
std::vector<std::string> breachesIn(const QString &sourceRoot)
{
    return kxtest::windowRoomBreaches(sourceRoot,
                                      {QStringLiteral("canvas/skin/ImageManager."),
                                       QStringLiteral("canvas/skin/generator/")},
                                      [](const QString &text) { return picturesWithoutRatio(text.toStdString()); });
}

TEST(SkinPictureRule, EveryPictureTheWindowRoomsTakeIsTakenAtARatio)
{
    std::string listed;
    for (const std::string &breach : breachesIn(QStringLiteral(KX_SOURCE_DIR)))
        listed += "\n  " + breach;
    EXPECT_TRUE(listed.empty()) << "taken at 1 whatever it is drawn into:" << listed;
}

TEST(SkinPictureRule, TheRuleSeesEveryWayOfTakingAPicture)
{
    const struct
    {
        const char *source;
        bool breach;
    } cases[] = {
        {"setWindowIcon(QIcon(*ImageManager::instance().pixmap(183)));", true},
        {"paint(&back, manager::ImageManager::instance().image(m_skinImage), rect());", true},
        {"ImageManager &images = ImageManager::instance();\nconst QPixmap *p = images.pixmap(id);", true},
        {"auto &images = manager::ImageManager::instance();\nconst QImage i = images.image(\n"
         "    selected ? item.selected() : item.normal());",
         true},
        {"manager::ImageManager &skin = manager::ImageManager::instance();\nskin.pixmap(f(a, b));", true},
        {"const QPixmap *p = ImageManager::instance().pixmap(id, ratio);", false},
        {"auto &images = ImageManager::instance();\nimages.image(cardImage(30), paintRatio(host));", false},
        {"const QSize size = ImageManager::instance().size(id);", false},
        {"const QPixmap small = icon.pixmap(16);", false},
        {"// ImageManager::instance().pixmap(1) was at 1\nlog(\"ImageManager::instance().pixmap(1)\");",
         false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.source);
        EXPECT_EQ(!picturesWithoutRatio(c.source).empty(), c.breach);
    }
}

} // namespace
