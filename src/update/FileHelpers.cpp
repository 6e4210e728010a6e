/*
 * Gives the updater its path, reading and digest helpers; absolutePath resolves against a
 * directory remembered from its first call.
 */
#include "update/FileHelpers.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <mutex>

#include <unistd.h>

#include "cipher/Sha1Digest.h"

namespace client2 {
namespace update {

namespace {

std::string currentDirectory()
{
    std::string buffer(4096, '\0');
    // The buffer doubles from 4096 bytes after each failure. The last try is made with 2 MiB,
    // after which an empty string is returned.
    while (!getcwd(&buffer[0], buffer.size())) {
        if (buffer.size() > (1u << 20))
            return std::string();
        buffer.resize(buffer.size() * 2);
    }
    buffer.resize(buffer.find('\0'));
    return buffer;
}

} // namespace

std::string absolutePath(const std::string &path)
{
    static std::once_flag once;
    static std::string base;
    // call_once makes the capture happen a single time even when several threads make the first
    // call together.
    std::call_once(once, [] { base = currentDirectory(); });
    if (path.empty() || path[0] == '/')
        return path;
    // A base of "/" already ends in the separator, so "a" becomes "/a" and not "//a".
    if (!base.empty() && base.back() == '/')
        return base + path;
    return base + '/' + path;
}

bool readWholeFile(const std::string &path, std::string &out)
{
    std::ifstream file(path, std::ios::in | std::ios::binary);
    if (!file) {
        std::printf("load data fail %s\n", path.c_str());
        std::fflush(stdout);
        out.clear();
        return false;
    }
    out.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return true;
}

std::string fileDigest(const std::string &path)
{
    return sha1FileString(path);
}

} // namespace update
} // namespace client2
