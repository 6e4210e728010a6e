#pragma once

#include <string>

#include "kxlib/MonitorMsg.h"

namespace client2 {
namespace control {
namespace quote {

// The two monitor messages of the user's configuration files: the request
// the commander sends after login (command 30) and the server's answer with
// the files (command 31), whose names and contents are lists of Base64
// items separated by "!".

// Command 30 for the account, with an empty file list.
monitor::MonitorMsg userConfigRequest(const std::string &account);
bool isUserConfigAnswer(const monitor::MonitorMsg &msg);
// Whether the files belong to the account (key 13), compared as GBK text
// without regard to case.
bool isForAccount(const monitor::MonitorMsg &msg, const std::string &account);
// True, with the file's bytes, when the answer carries "datadef.xml" (the
// name before any ":" compared in lower case) together with its content; a
// name without content is logged and passed over.
bool findDataDefinitions(const monitor::MonitorMsg &msg, std::string &xmlText);

} // namespace quote
} // namespace control
} // namespace client2
