#pragma once

#include <cstddef>

// The character table's pairs: a UTF-16 code unit and its initials, one to
// three upper-case letters, one per reading.
namespace canvas {
namespace manager {

struct PinyinPair
{
    unsigned short codeUnit;
    const char *letters;
};

// Written by the build from the Unihan readings (kx-pinyin-generator): every
// GBK Han character whose initials the GB2312 ranges do not give exactly.
extern const PinyinPair kGeneratedPinyinPairs[];
extern const std::size_t kGeneratedPinyinPairCount;
// The Unicode version of the readings the pairs were generated from.
extern const char *const kPinyinUnicodeVersion;

} // namespace manager
} // namespace canvas
