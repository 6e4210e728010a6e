#!/bin/sh
# Runs a program on two screens side by side of the X server in DISPLAY (an
# Xvfb of 5760x2160 started with -noreset): 1920x1080 at ratio 1 on the left,
# 3840x2160 at ratio 2 on its right, as Qt sees a laptop's screen beside a 4K
# one. The server's whole screen is split into two monitors, which Qt takes
# from the Xinerama answers when it does not ask RandR itself.
set -e
xrandr --setmonitor kx-left 1920/508x1080/286+0+0 screen >/dev/null
xrandr --setmonitor kx-right 3840/1016x2160/572+1920+0 none >/dev/null
export QT_XCB_NO_XRANDR=1
export QT_SCREEN_SCALE_FACTORS="1;2"
exec "$@"
