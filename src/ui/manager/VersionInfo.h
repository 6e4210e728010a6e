#pragma once

#include <QString>

namespace utils {

// The client's version text, three decimal parts joined by ".".
QString getClientVersion();

} // namespace utils
