/*
 * Masks text for logging while keeping its length: the ten characters "6222001234" come out as
 * "******1234".
 */
#include "net/broker/SecretMask.h"

namespace client2 {
namespace net {

std::string maskSecret(const std::string &secret)
{
    constexpr std::size_t kShown = 4;
    if (secret.size() <= kShown)
        return std::string(secret.size(), '*');
    return std::string(secret.size() - kShown, '*') + secret.substr(secret.size() - kShown);
}

} // namespace net
} // namespace client2
