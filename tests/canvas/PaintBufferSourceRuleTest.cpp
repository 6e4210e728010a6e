// The rule that keeps a canvas from painting into a buffer of device-pixel
// ratio 1 on a scaled screen, checked over the sources of the window rooms:
// a pixmap or image made at a size is made at a ratio (the buffer factory,
// which asks for one, or a ratio set at once).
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

// A pixmap or image made: constructed, made with make_unique or new.
const QRegularExpression kMade(QStringLiteral("(?:\\b(?:QPixmap|QImage)\\s*(?:\\w+\\s*)?[({]|make_(?:unique|"
                                              "shared)\\s*<\\s*(?:QPixmap|QImage)\\s*>\\s*\\("
                                              "|\\bnew\\s+(?:QPixmap|QImage)\\s*[({])(.*)$"));
// Its arguments give a size (a file's name or another pixmap do not).
const QRegularExpression kSized(
    QStringLiteral("\\b(?:size|width|height)\\b|[a-z]Size\\b|\\bQSize\\b|\\bFormat_|^\\s*\\d+\\s*,\\s*\\d+"));
const QRegularExpression
    kAtARatio(QStringLiteral("\\bnew(?:Device)?BufferPixmap\\s*\\(|\\bsetDevicePixelRatio\\s*\\("));
// A ratio set on what was made, within the lines that follow.
constexpr int kRatioWithin = 3;

// The line numbers (from 0) of the code that makes a buffer at a size
// without a ratio.
std::vector<int> buffersWithoutRatio(const QStringList &lines)
{
    std::vector<int> found;
    for (int i = 0; i < lines.size(); ++i) {
        const QRegularExpressionMatch made = kMade.match(lines.at(i));
        if (!made.hasMatch() || !kSized.match(made.captured(1)).hasMatch())
            continue;
        bool ratio = false;
        for (int j = i; j < std::min(int(lines.size()), i + 1 + kRatioWithin) && !ratio; ++j)
            ratio = kAtARatio.match(lines.at(j)).hasMatch();
        if (!ratio)
            found.push_back(i);
    }
    return found;
}

std::vector<int> buffersWithoutRatio(const std::string &source)
{
    return buffersWithoutRatio(QString::fromStdString(codeOnly(source)).split(QLatin1Char('\n')));
}

// The window rooms; apart, the factory where buffers are made and the skin
// generator, which draws the skin's files pixel for pixel.
std::vector<std::string> breachesIn(const QString &sourceRoot)
{
    return kxtest::windowRoomBreaches(sourceRoot,
                                      {QStringLiteral("canvas/BufferPixmap.cpp"),
                                       QStringLiteral("canvas/skin/generator/")},
                                      [](const QString &text) { return buffersWithoutRatio(text.toStdString()); });
}

TEST(PaintBufferRule, EveryBufferOfTheWindowRoomsIsMadeAtARatio)
{
    std::string listed;
    for (const std::string &breach : breachesIn(QStringLiteral(KX_SOURCE_DIR)))
        listed += "\n  " + breach;
    EXPECT_TRUE(listed.empty()) << "made at ratio 1 whatever the screen:" << listed;
}

TEST(PaintBufferRule, TheRuleSeesEveryWayOfMakingABufferAtASize)
{
    const struct
    {
        const char *source;
        bool breach;
    } cases[] = {
        {"m_back = QPixmap(size());", true},
        {"QPixmap body(width(), height() - title);", true},
        {"auto strip = std::make_unique<QPixmap>(10, 2);", true},
        {"cached = new QPixmap(size);", true},
        {"cached = new QPixmap(rect.size());", true},
        {"QImage buffer(rect.size(), QImage::Format_ARGB32_Premultiplied);", true},
        {"m_sample = QPixmap(sampleSize());", true},
        {"QPixmap result{QSize(4, 4)};", true},
        {"m_back = newBufferPixmap(size(), true, paintRatio(this));", false},
        {"auto overlay = std::make_unique<QPixmap>(newBufferPixmap(rect.size(), true, ratio));", false},
        {"QImage image(size * 2, QImage::Format_ARGB32);\nimage.setDevicePixelRatio(2);", false},
        {"const QPixmap picture(PathManager::getInstance().newImagePath(0));", false},
        {"auto picture = std::make_unique<QPixmap>(m_imageDirectory + name);", false},
        {"return found ? QPixmap(*found) : QPixmap();", false},
        {"// QPixmap(size()) was ratio 1\nlog(\"QPixmap(size())\");", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.source);
        EXPECT_EQ(!buffersWithoutRatio(c.source).empty(), c.breach);
    }
}

} // namespace
