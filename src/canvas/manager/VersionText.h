#pragma once

#include <QString>

// The client's version as the windows show it and as the updater receives
// it.
namespace canvas {
namespace manager {

// "Veloce版V0.7 2012/10/22": the version without its last part and the
// build date.
QString versionText();
// The version, one byte per part, the first part highest: 0.7.0 is 1792.
int versionNumber();

// The same for a given build date ("Oct 22 2012", as the compiler writes
// it) and version text.
QString versionTextFor(const QString &buildDate, const QString &version);
// Parts split at "." (empty ones kept), each a decimal number or 0.
int versionNumberOf(const QString &version);

} // namespace manager
} // namespace canvas
