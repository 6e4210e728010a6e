#pragma once

#include <memory>

#include <QPointer>

#include "canvas/PanelCanvas.h"
#include "canvas/WidgetCanvas.h"

namespace canvas {
class SimpleCanvasEx;

namespace panel {

// The money-flow and browse windows that every quote page shares: one of
// each for the process, made by the first page that opens it.
class SharedPageWindows
{
public:
    // Its placeholder in the page, the frameless window the placeholder
    // embeds and the panel shown in it.
    struct Window
    {
        std::shared_ptr<SimpleCanvasEx> placeholder;
        // Embedded into the host widget, which deletes it when it goes.
        QPointer<WidgetCanvas> window;
        std::shared_ptr<PanelCanvas> panel;
    };

    static Window &magic();
    static Window &browse();
    // Makes the window unless it is there; gone again with its host.
    static void build(bool magic);
};

} // namespace panel
} // namespace canvas
