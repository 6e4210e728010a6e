/*
 * Keeps the place and message of a throw as its own strings, so they do not depend on the pointers
 * passed in; null text becomes an empty string.
 */
#include "kxlib/KxException.h"

namespace kxexception {

KxException::KxException(const char *file, int line, const char *message)
    : file(file ? file : "")
    , line(line)
    , message(message ? message : "")
{
}

KxException::KxException(const KxException &other)
    : std::exception()
    , file(other.file)
    , line(other.line)
    , message(other.message)
{
}

KxException::~KxException() = default;

std::string KxException::describe() const
{
    return file + "-" + std::to_string(line) + "-" + message;
}

} // namespace kxexception
