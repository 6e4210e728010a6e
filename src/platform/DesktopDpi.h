#pragma once

#include <string>

namespace platform {

// The font resolution an X desktop states for its programs (the resource
// Xft.dpi its settings put on the screen, 192 for a desktop scaled 2x),
// read from the display named by DISPLAY before any toolkit connects; 0
// when there is no display or the desktop states none.
double desktopFontDpi();
// The same read from the resources' text.
double fontDpiFromResources(const std::string &resources);

} // namespace platform
