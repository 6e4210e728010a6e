#pragma once

namespace app {

// The whole life of kxterminal: services, login dialog, main window, event
// loop and the orderly end. 0 when the login is not accepted, else the
// event loop's result.
int runKxterminal(int &argc, char **argv);

} // namespace app
