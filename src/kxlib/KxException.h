#pragma once

#include <exception>
#include <string>

namespace kxexception {

// The exception of the shared data code. what() keeps the standard text on
// purpose: callers read the message field.
class KxException : public std::exception
{
public:
    KxException(const char *file, int line, const char *message);
    KxException(const KxException &other);
    ~KxException() override;

    // "file-line-message"
    std::string describe() const;

    std::string file;
    int line;
    std::string message;
};

} // namespace kxexception

// Throws a KxException carrying the place of the throw.
#define KX_THROW(message) throw ::kxexception::KxException(__FILE__, __LINE__, (message))
