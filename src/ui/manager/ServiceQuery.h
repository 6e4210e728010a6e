#pragma once

#include <QString>

// The query texts of the service host's and the micro-blog host's requests.
namespace utils {

// url + "&key=value" with the value percent-encoded as UTF-8 (all but the
// unreserved characters of RFC 3986), so that an account holding "&", "="
// or "#" stays one value. The key is the caller's constant.
QString appendQueryParam(const QString &url, const QString &key, const QString &value);

// The signature of a request: 40 upper-case hexadecimal digits of the SHA-1
// of the UTF-8 text followed by the salt.
QString serviceDigest(const QString &text, const QString &salt);

} // namespace utils
