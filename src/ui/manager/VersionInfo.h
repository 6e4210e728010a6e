#pragma once

#include <cstdint>

#include <QString>

// The GUI program's identity: the version it reports to the quote server and
// the updater, and the names its windows show.
namespace utils {

// The client's version text, three decimal parts joined by ".".
QString getClientVersion();
// The version packed one byte per part, the first part highest: "0.7.0" is
// 1792.
int32_t getClientVersionNumber();
// The same packing for any version text: parts split at "." (empty ones
// kept), each a decimal number or 0.
int32_t packVersionNumber(const QString &version);
// The product's name and year, for window titles.
QString getProductTitle();
// "Veloce".
QString getEditionName();

} // namespace utils
