#pragma once

#include <functional>
#include <memory>

#include "canvas/PanelCanvas.h"
#include "canvas/WidgetCanvas.h"
#include "support/ScreenShooter.h"

namespace kxtest {

// A page of the client for the pop-ups of a screenshot program to stand on:
// the skin's page background in a host window at (40, 40), 760 x 620.
struct PopupPage
{
    explicit PopupPage(ScreenShooter &shooter);

    // What the screen shows of the page's area, pop-ups included.
    bool shoot(const char *file) { return shooter.shoot(host.geometry(), QString::fromUtf8(file), &host); }

    ScreenShooter &shooter;
    canvas::WidgetCanvas host;
    std::shared_ptr<canvas::PanelCanvas> panel = std::make_shared<canvas::PanelCanvas>();
};

// A logged-in user whose in-memory folder holds the shipped indicator
// definitions, which the chart menu and the pick lists read.
bool logInWithShippedDefinitions();

// The main of a screenshot program whose pop-ups stand on a PopupPage:
// the output folder is the only argument, the runtime is the build's and
// the user is logged in with the shipped definitions; prepare runs before
// the page shows, shots on the page. The program's exit code.
int runPopupScreenshots(int argc, char **argv, const char *program,
                        const std::function<void(PopupPage &)> &shots,
                        const std::function<void()> &prepare = {});

} // namespace kxtest
