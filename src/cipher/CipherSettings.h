#pragma once

#include <string>

#include <QString>

namespace net {
namespace tool {

// The pass phrase from which every deliverable and the quote server derive the package key. It is
// the default of the setting below, so an installation without the setting still speaks to the peer.
extern const char kDefaultPackagePassphrase[];

// Reads "packagePassphrase" of the [cipher] section of client.ini in configDir (the program's
// "config" folder). Call it once at start-up, before the package cipher is first used: the key is
// derived when the cipher is created. A missing file, section or key, or an empty value, keeps the
// default. True when the file supplied the value.
bool loadCipherSettings(const QString &configDir);

// Sets the pass phrase directly (tests, programs that hold the value elsewhere); empty restores
// the default.
void setPackagePassphrase(const std::string &passphrase);

// The pass phrase in force: the default unless a setting was loaded or set.
std::string packagePassphrase();

} // namespace tool
} // namespace net
