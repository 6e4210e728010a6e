#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Pinyin initials of names held as GBK bytes, so a stock is found by typing
// the first letters of its name's readings (平安银行 by PAYH). GUI thread
// only; the character table is filled on first use.
namespace canvas {
namespace manager {

// A name full of characters with several readings would multiply its
// strings (eight three-letter characters give 6,561): no name gets more.
inline constexpr std::size_t kMaxInitialsStrings = 64;

// Every initials string of a GBK name, one per combination of the readings
// of its characters (at most kMaxInitialsStrings, in combination order);
// empty when no byte gives a letter.
std::vector<std::string> pinyinInitials(const std::string &name);

// The initials of one double-byte character, by its UTF-16 code unit and
// its GBK code (first byte * 256 + second).
std::string initialsOfCharacter(char16_t codeUnit, unsigned gbkCode);

// The position of the text in the first key that contains it, or -1. Keys
// and text are GBK: a match starts at a character, never on the second byte
// of a double-byte character.
int findInKeys(const std::vector<std::string> &keys, const std::string &text);

} // namespace manager
} // namespace canvas
