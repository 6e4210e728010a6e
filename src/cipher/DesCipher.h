#pragma once

#include <cstdint>
#include <vector>

// DES (FIPS 46-3) in electronic-codebook mode with its own padding: the data is followed by 1 to 8
// bytes, each the complement of the data's last byte, up to the next multiple of 8 strictly above
// the data length. No length byte is stored: the pad run always ends at the last data byte.

// Round keys, two words per round in the order the rounds use them; a plain value the caller owns.
struct DesKeySchedule
{
    std::uint32_t words[32];
};

enum DesDirection { kDesEncrypt = 0, kDesDecrypt = 1 };

// Fills the schedule from the 8 key bytes (parity bits ignored).
void desSetKey(const unsigned char *key, DesKeySchedule &schedule, int direction);

// Runs the block function over count consecutive 8-byte blocks; in and out may be the same buffer.
void desCryptBlocks(int count, unsigned char *out, const unsigned char *in, const DesKeySchedule &schedule);

// Unpadded entry points: 1 on success, 0 when a buffer is missing or count is below 1.
int desEncryptBlocks(const unsigned char *key, int count, DesKeySchedule &schedule, const unsigned char *in,
                     unsigned char *out);
int desDecryptBlocks(const unsigned char *key, int count, DesKeySchedule &schedule, const unsigned char *in,
                     unsigned char *out);

// Pads and encrypts in into out with the first 8 bytes of key: 1 on success, 0 for an empty input
// or a key shorter than 8 bytes (out untouched).
int desEncryptPadded(std::vector<unsigned char> &out, DesKeySchedule &schedule,
                     const std::vector<unsigned char> &key, const std::vector<unsigned char> &in);
// Decrypts and strips the pad: 1 on success; 0 for a length that is not a positive multiple of 8,
// a key shorter than 8 bytes, or a pad that does not end at a complementing byte.
int desDecryptPadded(const std::vector<unsigned char> &in, std::vector<unsigned char> &out,
                     DesKeySchedule &schedule, const std::vector<unsigned char> &key);
