#pragma once

namespace app {

// The whole life of kxterminal: services, login dialog, main window, event
// loop and the orderly end. 0 when the login is not accepted, else the
// event loop's result.
int runKxterminal(int &argc, char **argv);

// Before the application object: the windows follow the desktop's scale
// (the screen's density, or Qt's scale variables) as Qt's own widgets do,
// a fractional factor kept as it is.
void followDesktopScale();

} // namespace app
