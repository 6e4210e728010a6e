/*
 * Checks how stock names in GBK become strings of pinyin initials and how typed text is found in
 * such keys. A name is taken apart into characters, each character gives one or more letters, and
 * the letters are combined into all possible strings up to a cap. The letters are tested at three
 * levels: the code ranges, the single character and the whole name. A last test compares the
 * letters with the Unihan readings installed on the system, so it needs bzip2 and that data file.
 */
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QProcess>
#include <QString>
#include <QTextCodec>

#include "canvas/manager/PinyinInitials.h"
#include "canvas/manager/PinyinRanges.h"
#include "canvas/manager/PinyinTableData.h"
#include "kxlib/GbkCodec.h"
#include "support/SignalWaiter.h"

using canvas::manager::findInKeys;
using canvas::manager::initialsOfCharacter;
using canvas::manager::kMaxInitialsStrings;
using canvas::manager::pinyinInitials;
using canvas::manager::pinyinRangeLetter;

namespace {

using Strings = std::vector<std::string>;

std::string gbk(const char *utf8)
{
    return utils::utf8ToGbk(utf8);
}

// Joins lead and trail byte to one number, so the bytes B0 A1 give 0xB0A1. The casts matter where
// char is signed, as a lead byte would otherwise count as negative. Expects a two-byte character.
unsigned gbkCode(const std::string &bytes)
{
    return static_cast<unsigned char>(bytes[0]) * 256u + static_cast<unsigned char>(bytes[1]);
}

// Passes the same character in both forms the function asks for, as a UTF-16 unit and as a GBK
// code. Only the first unit of the text is read, so it must be one character of the basic plane.
std::string initialsOf(const char *utf8)
{
    const QString text = QString::fromUtf8(utf8);
    return initialsOfCharacter(char16_t(text.at(0).unicode()), gbkCode(gbk(utf8)));
}

TEST(PinyinInitialsTest, NamesGiveEveryCombinationOfTheirReadings)
{
    struct Case
    {
        const char *name;
        Strings expected;
    };
    // The expected order counts too: the letters of a character keep the order of its row, so 长
    // gives Z before C. Spaces, brackets, hyphens and underscores vanish, a leading star stays,
    // and small letters become capitals. The full-width small z gives nothing, unlike the other
    // full-width letters.
    const Case cases[] = {
        {"平安银行", {"PAYX", "PAYH"}},
        {"长城", {"ZC", "CC"}},
        {"单晶硅", {"SJG", "DJG", "CJG"}},
        {"*ST长油", {"*STZY", "*STCY"}},
        {"乐视网", {"YSW", "LSW"}},
        {"pf-a (1)", {"PFA1"}},
        {"A_b c", {"ABC"}},
        {"ＳＴ银行", {"STYX", "STYH"}},
        {"ｚ", {}},
        {"盤", {"P"}},
        {"", {}},
        // Punctuation takes no letter with it.
        {"S&P500", {"SP500"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(pinyinInitials(gbk(c.name)), c.expected) << c.name;
}

// The literal below is split into pieces because a hex escape swallows every hex digit after it:
// "\x80A" would be read as one escape instead of a byte and the letter A.
TEST(PinyinInitialsTest, BytesThatAreNoCharacterGiveNothing)
{
    // A lead byte the name ends on is dropped, the rest still combine.
    EXPECT_EQ(pinyinInitials(gbk("平安") + "\xB0"), (Strings {"PA"}));
    EXPECT_EQ(pinyinInitials("\xB0"), Strings {});
    // 0x80 and 0xFF lead nothing.
    EXPECT_EQ(pinyinInitials("\x80"
                             "A\xFF"
                             "B"),
              (Strings {"AB"}));
}

TEST(PinyinInitialsTest, OurRowsHoldOverTheGeneratedOnes)
{
    // The order of letters within a row is checked as well, since it decides the order of the
    // combined strings.
    const std::map<std::string, std::string> rows = {
        {"孚", "F"},  {"钛", "T"},  {"乐", "YL"}, {"单", "SDC"}, {"伽", "QJG"}, {"秘", "MLB"},
        {"行", "XH"}, {"万", "WM"}, {"重", "ZC"}, {"长", "ZC"},  {"索", "S"},
    };
    for (const auto &[character, letters] : rows)
        EXPECT_EQ(initialsOf(character.c_str()), letters) << character;
}

TEST(PinyinInitialsTest, FullWidthDigitsAndLettersReadAsAscii)
{
    // Full-width forms lie at a fixed distance from ASCII: 0xFF41 is 0x31 above 0xFF10, which
    // gives 0x61, the letter a, and then A. The loop also covers the signs between digits and
    // letters, and stops at 0xFF59, the full-width y.
    for (char16_t unit = 0xFF10; unit <= 0xFF59; ++unit) {
        char expected = char(0x30 + (unit - 0xFF10));
        if (expected >= 'a' && expected <= 'z')
            expected = char(expected - 'a' + 'A');
        EXPECT_EQ(initialsOfCharacter(unit, 0), std::string(1, expected)) << unsigned(unit);
    }
    // One unit further, the full-width z yields no letter even with its GBK code given.
    EXPECT_EQ(initialsOfCharacter(0xFF5A, 0xA3FA), "");
}

TEST(PinyinInitialsTest, RangesCoverGb2312CodesOnly)
{
    // The first and the last code that still have a letter.
    EXPECT_EQ(pinyinRangeLetter(0xB0A1), 'A');
    EXPECT_EQ(pinyinRangeLetter(0xD7F9), 'Z');
    EXPECT_EQ(pinyinRangeLetter(0xCBF5), 0); // between S and T
    EXPECT_EQ(pinyinRangeLetter(0xD1A0), 0); // second byte below 0xA1
    // 盤 sits among the B rows by its first byte but is an extension character.
    const std::string pan = gbk("盤");
    EXPECT_LT(static_cast<unsigned char>(pan[1]), 0xA1);
    EXPECT_EQ(pinyinRangeLetter(gbkCode(pan)), 0);
}

TEST(PinyinInitialsTest, ManyPolyphonesStopAtTheCapInCombinationOrder)
{
    std::string name;
    for (int i = 0; i < 8; ++i)
        name += gbk("单");
    // The full product in combination order: old string l with option k at k * n + l.
    Strings full;
    // Each round puts all old strings with the first option before those with the second, so the
    // first character changes fastest: SS, DS, CS, SD, DD and so on. Stopping at the cap must
    // leave the front part of exactly this order.
    for (int i = 0; i < 8; ++i) {
        if (full.empty()) {
            full = {"S", "D", "C"};
            continue;
        }
        Strings next;
        for (char option : std::string("SDC")) {
            for (const std::string &old : full)
                next.push_back(old + option);
        }
        full.swap(next);
    }
    // Eight characters with three letters each make 3 to the power of 8 strings, far more than one
    // name may keep.
    ASSERT_EQ(full.size(), 6561u);
    const Strings capped = pinyinInitials(name);
    ASSERT_EQ(capped.size(), kMaxInitialsStrings);
    EXPECT_EQ(capped, Strings(full.begin(), full.begin() + kMaxInitialsStrings));
}

TEST(PinyinInitialsTest, FindInKeysMatchesWholeCharacters)
{
    // The result is a byte offset inside the matching key, not the number of the key: YH starts at
    // 2 in PAYH. In GBK each Han character takes two bytes, so 银行 starts at 4. An empty search
    // text gives 0, and -1 means no key matched.
    const Strings keys = {"PAYX", "PAYH", "SZ000001", gbk("平安银行")};
    EXPECT_EQ(findInKeys(keys, "YH"), 2);
    EXPECT_EQ(findInKeys(keys, "00"), 2);
    EXPECT_EQ(findInKeys(keys, "AB"), -1);
    EXPECT_EQ(findInKeys(keys, gbk("银行")), 4);
    EXPECT_EQ(findInKeys(keys, ""), 0);
    EXPECT_EQ(findInKeys({}, "A"), -1);
    // The second byte of 盤 is the letter P: typing P finds only a real P.
    const std::string pan = gbk("盤");
    ASSERT_EQ(pan[1], 'P');
    EXPECT_EQ(findInKeys({pan}, "P"), -1);
    EXPECT_EQ(findInKeys({pan, pan + "P"}, "P"), 2);
    EXPECT_EQ(findInKeys({"A" + gbk("盤")}, gbk("盤")), 1);
}

// Every GBK Han character with a kMandarin reading has that reading's
// initial among its letters, and none has more than three.
TEST(PinyinInitialsTest, EveryGbkHanCharacterHasItsMandarinInitial)
{
    QProcess bzip2;
    bzip2.start(QStringLiteral("bzip2"),
                {QStringLiteral("-dc"), QStringLiteral("/usr/share/unicode/Unihan_Readings.txt.bz2")});
    // Fails here if bzip2 cannot be started. If only the data file is absent, the output is empty
    // and the size check after the loop fails instead.
    ASSERT_TRUE(bzip2.waitForFinished(kxtest::kEventTimeoutMs));
    std::map<uint, char> mandarin;
    QByteArray version;
    for (const QByteArray &line : bzip2.readAllStandardOutput().split('\n')) {
        if (line.startsWith("# Unicode version:"))
            version = line.mid(18).trimmed();
        const QList<QByteArray> fields = line.split('\t');
        if (fields.size() < 3 || fields[1] != "kMandarin")
            continue;
        // Decomposing splits the tone mark from its vowel, so the first character is a plain
        // letter: ā becomes a, then A. Without it, toUpper would keep the accent and the letter
        // would not compare.
        const QString reading = QString::fromUtf8(fields[2]).normalized(QString::NormalizationForm_D);
        // The first field reads like U+4E00; mid(2) cuts the prefix so that the rest parses as
        // hex.
        mandarin[fields[0].mid(2).toUInt(nullptr, 16)] = reading.at(0).toUpper().toLatin1();
    }
    ASSERT_GT(mandarin.size(), 40000u);

    QTextCodec *codec = QTextCodec::codecForName("GBK");
    int checked = 0;
    for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
        for (unsigned trail = 0x40; trail <= 0xFE; ++trail) {
            // 0x7F is no trail byte in GBK.
            if (trail == 0x7F)
                continue;
            const char bytes[2] = {char(lead), char(trail)};
            const QString decoded = codec->toUnicode(bytes, 2);
            // Leaves out byte pairs that decode to something other than a single Han character,
            // such as signs and kana.
            if (decoded.size() != 1 || decoded.at(0).script() != QChar::Script_Han)
                continue;
            const QChar unit = decoded.at(0);
            auto found = mandarin.find(unit.unicode());
            // A compatibility ideograph may have no reading of its own, so the character it
            // canonically stands for is looked up instead.
            if (found == mandarin.end() && unit.decompositionTag() == QChar::Canonical)
                found = mandarin.find(unit.decomposition().at(0).unicode());
            if (found == mandarin.end())
                continue;
            const std::string letters = initialsOfCharacter(char16_t(unit.unicode()), lead * 256 + trail);
            EXPECT_NE(letters.find(found->second), std::string::npos)
                << std::hex << lead * 256 + trail << " " << letters;
            EXPECT_LE(letters.size(), 3u);
            ++checked;
        }
    }
    // Keeps the test from passing on an almost empty loop, for instance if decoding failed for
    // most pairs.
    EXPECT_GT(checked, 20000);
    // The table names the readings it was generated from.
    EXPECT_FALSE(version.isEmpty());
    EXPECT_EQ(version, QByteArray(canvas::manager::kPinyinUnicodeVersion));
}

} // namespace
