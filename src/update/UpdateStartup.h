#pragma once

#include <log4cxx/logger.h>

#include <QString>

namespace client2 {
namespace update {

// Reads the command line the client program wrote: the updater's path, then
// exactly five arguments (client directory ending with "/", install
// directory, "true" or "false" for the dialog, client version, client
// program file name). Makes the client directory current, sets up logging
// from its "config/client.log4cxx" and stores the client program name. A
// command line it cannot use ends the process with kExitBadCommandLine,
// after the usage and the reason on standard error.
void analyticParameter(const int argc, char **argv, QString &updaterPath, QString &clientDirectory,
                       QString &installDirectory, QString &showFlag, QString &clientVersion,
                       log4cxx::LoggerPtr &logger);

} // namespace update
} // namespace client2
