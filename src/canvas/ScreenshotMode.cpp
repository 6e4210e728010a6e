/*
 * Keeps one process-wide flag, off at start, without any locking.
 */
#include "canvas/ScreenshotMode.h"

namespace canvas {

namespace {

bool flag = false;

} // namespace

bool screenshotMode()
{
    return flag;
}

void setScreenshotMode(bool on)
{
    flag = on;
}

} // namespace canvas
