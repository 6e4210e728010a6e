/*
 * Holds one process-wide name in a function-local static, which is built on first use and keeps
 * its default until set.
 */
#include "update/ClientExeName.h"

namespace client2 {
namespace update {

namespace {

std::string &storedName()
{
    static std::string name = "kx50v2.exe";
    return name;
}

} // namespace

void setClientExeName(const std::string &name)
{
    storedName() = name;
}

const std::string &clientExeName()
{
    return storedName();
}

} // namespace update
} // namespace client2
