#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// The damage a crash of the machine or a power loss can leave in a store
// file written without synchronous writes, made in place (the same file, so
// a connection open on it meets the damage too).
namespace storetest {

enum class Damage
{
    // Every page after the first (the schema's) overwritten: the file opens,
    // its tables' pages are malformed.
    PagesOverwritten,
    // Bytes that are no database, as long as the file was.
    NotADatabase,
    // The second half of the file gone.
    CutToHalf,
};

struct DamageCase
{
    const char *name;
    Damage damage;
};

inline const DamageCase kDamages[] = {
    {"pages overwritten", Damage::PagesOverwritten},
    {"no database", Damage::NotADatabase},
    {"cut to half", Damage::CutToHalf},
};

// The file's bytes; empty when it cannot be read.
inline std::vector<char> fileBytes(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// False when the file is too small to be damaged that way (a store of one
// page) or cannot be written.
inline bool damageStore(const std::string &path, Damage damage)
{
    std::vector<char> bytes = fileBytes(path);
    if (bytes.size() < 100)
        return false;
    const std::size_t pageSize
        = (std::size_t(std::uint8_t(bytes[16])) << 8 | std::uint8_t(bytes[17])) == 1
        ? 65536
        : (std::size_t(std::uint8_t(bytes[16])) << 8 | std::uint8_t(bytes[17]));
    if (pageSize == 0 || bytes.size() < 2 * pageSize)
        return false;
    switch (damage) {
    case Damage::PagesOverwritten:
        for (std::size_t i = pageSize; i < bytes.size(); ++i)
            bytes[i] = char(0xA5);
        break;
    case Damage::NotADatabase: {
        const std::string text = "no database here; ";
        for (std::size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = text[i % text.size()];
        break;
    }
    case Damage::CutToHalf:
        bytes.resize(bytes.size() / 2);
        break;
    }
    if (damage != Damage::NotADatabase) {
        // A new change counter (and the valid-for number beside it), so a
        // connection open on the file drops the pages it holds.
        for (const std::size_t at : {std::size_t(24), std::size_t(92)})
            bytes[at + 3] = char(std::uint8_t(bytes[at + 3]) + 1);
    }
    {
        std::fstream out(path, std::ios::binary | std::ios::in | std::ios::out);
        if (!out.write(bytes.data(), std::streamsize(bytes.size())))
            return false;
    }
    if (damage == Damage::CutToHalf) {
        std::error_code error;
        std::filesystem::resize_file(path, bytes.size(), error);
        if (error)
            return false;
    }
    return true;
}

} // namespace storetest
