#pragma once

// The first-level characters of GB2312 are ordered by reading, so one
// initial covers each run of codes. Shared by the initials table and the
// program that generates its exceptions from the Unihan readings.
namespace canvas {
namespace manager {

struct PinyinRange
{
    char letter;
    unsigned from;
    unsigned to;
};

inline constexpr PinyinRange kPinyinRanges[] = {
    {'A', 0xB0A1, 0xB0C4}, {'B', 0xB0C5, 0xB2C0}, {'C', 0xB2C1, 0xB4ED}, {'D', 0xB4EE, 0xB6E9},
    {'E', 0xB6EA, 0xB7A1}, {'F', 0xB7A2, 0xB8C0}, {'G', 0xB8C1, 0xB9FD}, {'H', 0xB9FE, 0xBBF6},
    {'J', 0xBBF7, 0xBFA5}, {'K', 0xBFA6, 0xC0AB}, {'L', 0xC0AC, 0xC2E7}, {'M', 0xC2E8, 0xC4C2},
    {'N', 0xC4C3, 0xC5B5}, {'O', 0xC5B6, 0xC5BD}, {'P', 0xC5BE, 0xC6D9}, {'Q', 0xC6DA, 0xC8BA},
    {'R', 0xC8BB, 0xC8F5}, {'S', 0xC8F6, 0xCBF0}, {'T', 0xCBFA, 0xCDD9}, {'W', 0xCDDA, 0xCEF3},
    {'X', 0xCEF4, 0xD188}, {'Y', 0xD1B9, 0xD4D0}, {'Z', 0xD4D1, 0xD7F9},
};

// The letter the ranges give a GBK code (first byte * 256 + second), or 0.
// Only GB2312 codes count: the GBK extension shares first bytes with the
// ranges but its second bytes below 0xA1 are in no reading order.
inline char pinyinRangeLetter(unsigned gbkCode)
{
    const unsigned second = gbkCode & 0xFF;
    if (second < 0xA1 || second > 0xFE)
        return 0;
    for (const PinyinRange &range : kPinyinRanges) {
        if (gbkCode >= range.from && gbkCode <= range.to)
            return range.letter;
    }
    return 0;
}

} // namespace manager
} // namespace canvas
