/*
 * Table-driven DES on 8-byte blocks, with unpadded and padded calls on top. desSetKey turns a key
 * into 32 schedule words ordered for one direction, and desCryptBlocks then runs the same rounds
 * for either direction. Nothing is kept between calls: the entry points that take a key refill the
 * caller's schedule each time, so threads must not share one while making such calls. Round keys,
 * merged tables and data halves follow one rotated bit layout, so none of them can be changed
 * alone.
 */
#include "cipher/DesCipher.h"

#include <array>
#include <cstring>

namespace {

constexpr int kBlock = 8;
constexpr std::size_t kKeyBytes = 8;

// Tables of the standard, bit 1 being the most significant.
constexpr unsigned char kPc1[56]
    = {57, 49, 41, 33, 25, 17, 9,  1,  58, 50, 42, 34, 26, 18, 10, 2,  59, 51, 43,
       35, 27, 19, 11, 3,  60, 52, 44, 36, 63, 55, 47, 39, 31, 23, 15, 7,  62, 54,
       46, 38, 30, 22, 14, 6,  61, 53, 45, 37, 29, 21, 13, 5,  28, 20, 12, 4};

// Picks 48 of the 56 bits of C and D: the first 24 entries draw on C (bits 1 to 28), the rest on D
// (29 to 56).
constexpr unsigned char kPc2[48]
    = {14, 17, 11, 24, 1,  5,  3,  28, 15, 6,  21, 10, 23, 19, 12, 4,  26, 8,  16, 7,  27, 20, 13, 2,
       41, 52, 31, 37, 47, 55, 30, 40, 51, 45, 33, 48, 44, 49, 39, 56, 34, 53, 46, 42, 50, 36, 29, 32};

// The shifts add up to 28, so both 28-bit registers are back at their starting value after round
// 16.
constexpr unsigned char kShifts[16] = {1, 1, 2, 2, 2, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 1};

constexpr unsigned char kP[32] = {16, 7, 20, 21, 29, 12, 28, 17, 1,  15, 23, 26, 5,  18, 31, 10,
                                  2,  8, 24, 14, 32, 27, 3,  9,  19, 13, 30, 6,  22, 11, 4,  25};

// Each box is 4 rows of 16 values, stored row after row.
constexpr unsigned char kSBoxes[8][64]
    = {{14, 4,  13, 1, 2,  15, 11, 8, 3, 10, 6, 12, 5,  9,  0,  7,  0,  15, 7,  4,  14, 2,
        13, 1,  10, 6, 12, 11, 9,  5, 3, 8,  4, 1,  14, 8,  13, 6,  2,  11, 15, 12, 9,  7,
        3,  10, 5,  0, 15, 12, 8,  2, 4, 9,  1, 7,  5,  11, 3,  14, 10, 0,  6,  13},
       {15, 1,  8,  14, 6,  11, 3,  4, 9,  7,  2, 13, 12, 0,  5,  10, 3,  13, 4,  7, 15, 2,
        8,  14, 12, 0,  1,  10, 6,  9, 11, 5,  0, 14, 7,  11, 10, 4,  13, 1,  5,  8, 12, 6,
        9,  3,  2,  15, 13, 8,  10, 1, 3,  15, 4, 2,  11, 6,  7,  12, 0,  5,  14, 9},
       {10, 0,  9,  14, 6, 3,  15, 5,  1,  13, 12, 7, 11, 4,  2,  8,  13, 7, 0,  9, 3, 4,
        6,  10, 2,  8,  5, 14, 12, 11, 15, 1,  13, 6, 4,  9,  8,  15, 3,  0, 11, 1, 2, 12,
        5,  10, 14, 7,  1, 10, 13, 0,  6,  9,  8,  7, 4,  15, 14, 3,  11, 5, 2,  12},
       {7, 13, 14, 3, 0, 6,  9, 10, 1,  2, 8,  5, 11, 12, 4,  15, 13, 8,  11, 5, 6, 15,
        0, 3,  4,  7, 2, 12, 1, 10, 14, 9, 10, 6, 9,  0,  12, 11, 7,  13, 15, 1, 3, 14,
        5, 2,  8,  4, 3, 15, 0, 6,  10, 1, 13, 8, 9,  4,  5,  11, 12, 7,  2,  14},
       {2,  12, 4, 1,  7,  10, 11, 6, 8, 5,  3, 15, 13, 0,  14, 9,  14, 11, 2,  12, 4,  7,
        13, 1,  5, 0,  15, 10, 3,  9, 8, 6,  4, 2,  1,  11, 10, 13, 7,  8,  15, 9,  12, 5,
        6,  3,  0, 14, 11, 8,  12, 7, 1, 14, 2, 13, 6,  15, 0,  9,  10, 4,  5,  3},
       {12, 1,  10, 15, 9,  2,  6, 8,  0, 13, 3,  4,  14, 7,  5, 11, 10, 15, 4, 2, 7, 12,
        9,  5,  6,  1,  13, 14, 0, 11, 3, 8,  9,  14, 15, 5,  2, 8,  12, 3,  7, 0, 4, 10,
        1,  13, 11, 6,  4,  3,  2, 12, 9, 5,  15, 10, 11, 14, 1, 7,  6,  0,  8, 13},
       {4, 11, 2,  14, 15, 0,  8,  13, 3, 12, 9,  7, 5,  10, 6,  1,  13, 0,  11, 7,  4, 9,
        1, 10, 14, 3,  5,  12, 2,  15, 8, 6,  1,  4, 11, 13, 12, 3,  7,  14, 10, 15, 6, 8,
        0, 5,  9,  2,  6,  11, 13, 8,  1, 4,  10, 7, 9,  5,  0,  15, 14, 2,  3,  12},
       {13, 2, 8,  4, 6, 15, 11, 1,  10, 9,  3, 14, 5,  0,  12, 7,  1,  15, 13, 8, 10, 3,
        7,  4, 12, 5, 6, 11, 0,  14, 9,  2,  7, 11, 4,  1,  9,  12, 14, 2,  0,  6, 10, 13,
        15, 3, 5,  8, 2, 1,  14, 7,  4,  10, 8, 13, 15, 12, 9,  0,  3,  5,  6,  11}};

using SpTables = std::array<std::array<std::uint32_t, 64>, 8>;

// The S-boxes merged with the permutation P, for a 6-bit input in expansion order and a result
// rotated left by one bit, the layout the rounds keep both halves in.
constexpr SpTables makeSpTables()
{
    SpTables tables {};
    for (int box = 0; box < 8; ++box) {
        for (int x = 0; x < 64; ++x) {
            // The outer two bits of x choose the row, the middle four the column. For x = 27
            // (011011) that is row 1, column 13, which in the first box holds 5.
            const int row = ((x >> 4) & 2) | (x & 1);
            const int column = (x >> 1) & 15;
            // Box 0 fills the top four bits, box 7 the lowest: the 5 of the first box becomes
            // 0x50000000.
            const std::uint32_t placed = std::uint32_t(kSBoxes[box][row * 16 + column]) << (28 - 4 * box);
            std::uint32_t permuted = 0;
            for (int j = 0; j < 32; ++j) {
                // Result bit j + 1 is taken from bit kP[j], counted from the top. 0x50000000 has
                // bits 2 and 4 set, which move to bits 17 and 31, giving 0x00008002.
                if ((placed >> (32 - kP[j])) & 1u)
                    permuted |= 1u << (31 - j);
            }
            // The rotation matches the halves, which stay rotated during the rounds; 0x00008002 is
            // stored as 0x00010004.
            tables[box][x] = (permuted << 1) | (permuted >> 31);
        }
    }
    return tables;
}

constexpr SpTables kSp = makeSpTables();

inline std::uint32_t loadWord(const unsigned char *p)
{
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8)
        | std::uint32_t(p[3]);
}

inline void storeWord(unsigned char *p, std::uint32_t value)
{
    p[0] = static_cast<unsigned char>(value >> 24);
    p[1] = static_cast<unsigned char>(value >> 16);
    p[2] = static_cast<unsigned char>(value >> 8);
    p[3] = static_cast<unsigned char>(value);
}

inline std::uint32_t rotl(std::uint32_t value, int bits)
{
    return (value << bits) | (value >> (32 - bits));
}

// Sixteen rounds on the two halves, with the initial and final permutations done as masked swaps.
void desProcessBlock(std::uint32_t &left, std::uint32_t &right, const DesKeySchedule &schedule)
{
    std::uint32_t l = left;
    std::uint32_t r = right;
    // Each group of three lines swaps the masked bits of one half with the shifted bits of the
    // other. The order of the groups matters, since together they form the initial permutation.
    std::uint32_t work = ((l >> 4) ^ r) & 0x0F0F0F0Fu;
    r ^= work;
    l ^= work << 4;
    work = ((l >> 16) ^ r) & 0x0000FFFFu;
    r ^= work;
    l ^= work << 16;
    work = ((r >> 2) ^ l) & 0x33333333u;
    l ^= work;
    r ^= work << 2;
    work = ((r >> 8) ^ l) & 0x00FF00FFu;
    l ^= work;
    r ^= work << 8;
    // From here both halves are rotated left by one, which brings bit 1 next to bit 32. The six
    // expanded bits for each S-box are then adjacent, and no separate expansion step is needed.
    r = rotl(r, 1);
    work = (l ^ r) & 0xAAAAAAAAu;
    l ^= work;
    r ^= work;
    l = rotl(l, 1);

    const std::uint32_t *keys = schedule.words;
    auto feistel = [&keys](std::uint32_t half) {
        // Turning the half right by 4 puts the inputs of boxes 0, 2, 4 and 6 into the low six bits
        // of each byte. keys is captured by reference and moves on two words per call, so 16 calls
        // use up the 32 words.
        std::uint32_t w = rotl(half, 28) ^ *keys++;
        std::uint32_t f = kSp[6][w & 0x3F] | kSp[4][(w >> 8) & 0x3F] | kSp[2][(w >> 16) & 0x3F]
            | kSp[0][(w >> 24) & 0x3F];
        // The unturned half already has the inputs of boxes 1, 3, 5 and 7 in place. After P the
        // boxes set disjoint bits, so OR can join their results.
        w = half ^ *keys++;
        f |= kSp[7][w & 0x3F] | kSp[5][(w >> 8) & 0x3F] | kSp[3][(w >> 16) & 0x3F] | kSp[1][(w >> 24) & 0x3F];
        return f;
    };
    // Two rounds per pass with the halves changing roles, which saves the swap after each round.
    for (int round = 0; round < 8; ++round) {
        l ^= feistel(r);
        r ^= feistel(l);
    }

    // Undoes the initial steps in reverse order with r as the left half, because DES swaps the
    // halves once more after the last round.
    r = rotl(r, 31);
    work = (l ^ r) & 0xAAAAAAAAu;
    l ^= work;
    r ^= work;
    l = rotl(l, 31);
    work = ((l >> 8) ^ r) & 0x00FF00FFu;
    r ^= work;
    l ^= work << 8;
    work = ((l >> 2) ^ r) & 0x33333333u;
    r ^= work;
    l ^= work << 2;
    work = ((r >> 16) ^ l) & 0x0000FFFFu;
    l ^= work;
    r ^= work << 16;
    work = ((r >> 4) ^ l) & 0x0F0F0F0Fu;
    l ^= work;
    r ^= work << 4;
    left = r;
    right = l;
}

// Reads the whole block into two words before writing any of it, which is what lets in and out be
// the same buffer.
void desCryptBlock(unsigned char *out, const unsigned char *in, const DesKeySchedule &schedule)
{
    std::uint32_t left = loadWord(in);
    std::uint32_t right = loadWord(in + 4);
    desProcessBlock(left, right, schedule);
    storeWord(out, left);
    storeWord(out + 4, right);
}

} // namespace

void desSetKey(const unsigned char *key, DesKeySchedule &schedule, int direction)
{
    // Bit positions count from 1 at the top of the first byte: position 57 is the top bit of byte
    // 7.
    auto keyBit = [key](int position) { return (key[(position - 1) / 8] >> (7 - (position - 1) % 8)) & 1u; };
    std::uint32_t c = 0;
    std::uint32_t d = 0;
    for (int i = 0; i < 28; ++i) {
        c = (c << 1) | keyBit(kPc1[i]);
        d = (d << 1) | keyBit(kPc1[28 + i]);
    }
    for (int round = 0; round < 16; ++round) {
        const int shift = kShifts[round];
        // A rotation within 28 bits; the mask drops what the left shift pushes above them.
        c = ((c << shift) | (c >> (28 - shift))) & 0x0FFFFFFFu;
        d = ((d << shift) | (d >> (28 - shift))) & 0x0FFFFFFFu;
        const std::uint64_t cd = (std::uint64_t(c) << 28) | d;
        std::uint32_t groups[8] = {};
        // Bit 1 of the joined value sits at shift 55 and bit 56 at shift 0. Six picks in a row
        // fill one group, the input of one S-box.
        for (int i = 0; i < 48; ++i)
            groups[i / 6] = (groups[i / 6] << 1) | static_cast<std::uint32_t>((cd >> (56 - kPc2[i])) & 1u);
        // Odd S-boxes' groups in one word, even ones' in the other, lined up with the tables.
        const int slot = direction == kDesDecrypt ? 15 - round : round;
        schedule.words[2 * slot] = (groups[0] << 24) | (groups[2] << 16) | (groups[4] << 8) | groups[6];
        schedule.words[2 * slot + 1] = (groups[1] << 24) | (groups[3] << 16) | (groups[5] << 8) | groups[7];
    }
}

void desCryptBlocks(int count, unsigned char *out, const unsigned char *in, const DesKeySchedule &schedule)
{
    for (int i = 0; i < count; ++i)
        desCryptBlock(out + i * kBlock, in + i * kBlock, schedule);
}

int desEncryptBlocks(const unsigned char *key, int count, DesKeySchedule &schedule, const unsigned char *in,
                     unsigned char *out)
{
    // Refused before the schedule or out is touched.
    if (!key || !in || !out || count < 1)
        return 0;
    desSetKey(key, schedule, kDesEncrypt);
    desCryptBlocks(count, out, in, schedule);
    return 1;
}

int desDecryptBlocks(const unsigned char *key, int count, DesKeySchedule &schedule, const unsigned char *in,
                     unsigned char *out)
{
    if (!key || !in || !out || count < 1)
        return 0;
    desSetKey(key, schedule, kDesDecrypt);
    desCryptBlocks(count, out, in, schedule);
    return 1;
}

int desEncryptPadded(std::vector<unsigned char> &out, DesKeySchedule &schedule,
                     const std::vector<unsigned char> &key, const std::vector<unsigned char> &in)
{
    const std::size_t n = in.size();
    if (n == 0 || key.size() < kKeyBytes)
        return 0;
    // Taken before out changes, as out may be the same vector as in. A last byte of 0x43 gives pad
    // bytes of 0xBC.
    const unsigned char pad = static_cast<unsigned char>(~in[n - 1]);
    // Always at least one pad byte: 5 bytes become one block with 3 of pad, 8 bytes become two
    // blocks with 8 of pad.
    const std::size_t blocks = n / kBlock + 1;
    if (&out != &in)
        out.assign(in.begin(), in.end());
    out.resize(blocks * kBlock, pad);
    desSetKey(key.data(), schedule, kDesEncrypt);
    desCryptBlocks(static_cast<int>(blocks), out.data(), out.data(), schedule);
    return 1;
}

int desDecryptPadded(const std::vector<unsigned char> &in, std::vector<unsigned char> &out,
                     DesKeySchedule &schedule, const std::vector<unsigned char> &key)
{
    const std::size_t n = in.size();
    if (n == 0 || n % kBlock != 0 || key.size() < kKeyBytes)
        return 0;
    if (&out != &in)
        out.resize(n);
    desSetKey(key.data(), schedule, kDesDecrypt);
    desCryptBlocks(static_cast<int>(n / kBlock), out.data(), in.data(), schedule);

    // Walks back over the run of equal bytes at the end. A byte never equals its complement, so a
    // proper pad stops right at the last data byte: 41 42 43 BC BC BC BC BC stops at 43, and 3
    // bytes remain.
    const unsigned char c = out[n - 1];
    std::size_t i = n - 1;
    while (i > 0 && out[i] == c)
        --i;
    // The cut comes before the check, so a 0 returned here leaves out overwritten and shortened. A
    // buffer of one repeated value ends at index 0 and fails the check.
    out.resize(i + 1);
    return out[i] == static_cast<unsigned char>(~c) ? 1 : 0;
}
