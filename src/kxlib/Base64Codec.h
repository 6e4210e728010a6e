#pragma once

#include <string>

namespace utils {

// Base64 over byte buffers and 8-bit strings with the standard alphabet and a
// pad character of the caller's choice: the login list pads with '=', the
// user configuration files exchanged with the server pad with '@'. Texts are
// written without line breaks.

// The alphabet character of a value 0..63; the fallback for anything larger.
char base64Char(unsigned value, char fallback);
// The position of the character in the alphabet; -1 for any other character.
int base64Value(char c);

// Encodes length bytes (0: the input is a zero-terminated text) into
// 4 * ceil(length / 3) characters and a closing zero byte; returns the number
// of characters. The output holds at least that many characters plus one.
int base64EncodeBuffer(const unsigned char *input, char *output, int length, char pad);
// Decodes length characters (0: up to the text's zero byte) in groups of
// four; a trailing partial group is ignored. Writes a zero byte after the
// result and returns the number of bytes; the output holds at least
// length * 3 / 4 + 1 bytes. Characters outside the alphabet count as 0.
int base64DecodeBuffer(unsigned char *output, int length, char pad, const char *input);

// Every byte of the text, zero bytes included; empty for an empty text.
std::string base64EncodeText(const std::string &text, char pad);
std::string base64DecodeText(const std::string &text, char pad);

} // namespace utils
