#include "canvas/manager/PinyinInitials.h"

#include <unordered_map>

#include <QTextCodec>

#include "canvas/manager/PinyinRanges.h"
#include "canvas/manager/PinyinTableData.h"
#include "kxlib/GbkCodec.h"
#include "kxlib/KxLogger.h"

namespace canvas {
namespace manager {

namespace {

// Our own rows, after the generated ones, so they hold: the readings of the
// common polyphones in the order names use them most.
const PinyinPair kOwnPairs[] = {
    {23386, "F"}, // 孚
    {38043, "T"}, // 钛
    {20048, "YL"}, // 乐
    {21333, "SDC"}, // 单
    {20285, "QJG"}, // 伽
    {31192, "MLB"}, // 秘
    {34892, "XH"}, // 行
    {19975, "WM"}, // 万
    {37325, "ZC"}, // 重
    {38271, "CZ"}, // 长
    {38271, "ZC"}, // 长
    {32034, "S"}, // 索
    {32034, "S"}, // 索
    {32034, "S"}, // 索
};

// Full-width 0 to y read as their ASCII forms, letters upper-cased.
constexpr char16_t kFullWidthFirst = 0xFF10;
constexpr int kFullWidthCount = 74;

using CharacterTable = std::unordered_map<char16_t, std::string>;

const CharacterTable &characterTable()
{
    static const CharacterTable table = [] {
        CharacterTable filled;
        filled.reserve(kGeneratedPinyinPairCount + kFullWidthCount + 16);
        for (std::size_t i = 0; i < kGeneratedPinyinPairCount; ++i)
            filled[kGeneratedPinyinPairs[i].codeUnit] = kGeneratedPinyinPairs[i].letters;
        for (const PinyinPair &pair : kOwnPairs)
            filled[pair.codeUnit] = pair.letters;
        for (int i = 0; i < kFullWidthCount; ++i) {
            char c = char(0x30 + i);
            if (c >= 'a' && c <= 'z')
                c = char(c - 'a' + 'A');
            filled[char16_t(kFullWidthFirst + i)] = std::string(1, c);
        }
        return filled;
    }();
    return table;
}

bool isLeadByte(unsigned char byte)
{
    return byte >= 0x81 && byte <= 0xFE;
}

char16_t decodeCharacter(unsigned char lead, unsigned char trail)
{
    static QTextCodec *const gbk = QTextCodec::codecForName("GBK");
    const char bytes[2] = {char(lead), char(trail)};
    const QString decoded = gbk->toUnicode(bytes, 2);
    return decoded.size() == 1 ? char16_t(decoded.at(0).unicode()) : char16_t(0);
}

// Combines the options of one character with the strings so far: all old
// strings with the first option, then all with the second, and so on; the
// first kMaxInitialsStrings of that order are kept.
void combine(std::vector<std::string> &result, const std::string &options, bool &capped)
{
    if (result.empty()) {
        for (char option : options)
            result.emplace_back(1, option);
        return;
    }
    const std::size_t count = result.size();
    std::vector<std::string> combined;
    combined.reserve(std::min(count * options.size(), kMaxInitialsStrings));
    for (char option : options) {
        for (std::size_t l = 0; l < count; ++l) {
            if (combined.size() == kMaxInitialsStrings) {
                capped = true;
                result.swap(combined);
                return;
            }
            combined.push_back(result[l] + option);
        }
    }
    result.swap(combined);
}

} // namespace

std::string initialsOfCharacter(char16_t codeUnit, unsigned gbkCode)
{
    const CharacterTable &table = characterTable();
    const auto found = table.find(codeUnit);
    if (found != table.end())
        return found->second;
    const char letter = pinyinRangeLetter(gbkCode);
    return letter != 0 ? std::string(1, letter) : std::string();
}

std::vector<std::string> pinyinInitials(const std::string &name)
{
    std::vector<std::string> result;
    bool capped = false;
    const std::size_t size = name.size();
    for (std::size_t i = 0; i < size; ++i) {
        const unsigned char byte = static_cast<unsigned char>(name[i]);
        std::string options;
        if ((byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') || byte == '*') {
            options = std::string(1, char(byte));
        } else if (byte >= 'a' && byte <= 'z') {
            options = std::string(1, char(byte - 'a' + 'A'));
        } else if (isLeadByte(byte)) {
            // A lead byte the name ends on is dropped, never read past.
            if (i + 1 >= size)
                break;
            const unsigned char trail = static_cast<unsigned char>(name[++i]);
            options = initialsOfCharacter(decodeCharacter(byte, trail), byte * 256u + trail);
        }
        // Other single bytes (blank, "_", "-", parentheses, other ASCII
        // punctuation) give nothing and take no byte with them.
        if (!options.empty())
            combine(result, options, capped);
    }
    if (capped) {
        client2::kxlib::KxLogger::logStandardFile(
            client2::kxlib::LOG_WARN, "Pinyin initials of \"%.200s\": only the first %zu strings kept",
            utils::gbkToUtf8(name).c_str(), kMaxInitialsStrings);
    }
    return result;
}

int findInKeys(const std::vector<std::string> &keys, const std::string &text)
{
    for (const std::string &key : keys) {
        std::size_t boundary = 0;
        for (std::size_t pos = key.find(text); pos != std::string::npos; pos = key.find(text, pos + 1)) {
            // Walk the characters up to the match: it counts only where one starts.
            while (boundary < pos)
                boundary += isLeadByte(static_cast<unsigned char>(key[boundary])) ? 2 : 1;
            if (boundary == pos)
                return int(pos);
        }
    }
    return -1;
}

} // namespace manager
} // namespace canvas
