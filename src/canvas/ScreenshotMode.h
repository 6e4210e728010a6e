#pragma once

namespace canvas {

// Set while a screenshot is being taken (by the application's key filter and
// a pop-up's lock, cleared by Esc and by the overlay): buffered canvases then
// draw no cursor overlay. One flag for the process, GUI thread only.
bool screenshotMode();
void setScreenshotMode(bool on);

} // namespace canvas
