/*
 * Builds the shared windows on demand and keeps them in process-wide slots. While a slot has its
 * placeholder, build returns at once; otherwise it makes placeholder, window and panel, puts the
 * panel in the window and the window in the placeholder. When the window is destroyed the slot
 * empties itself, so that the next build starts afresh.
 */
#include "canvas/panel/SharedPageWindows.h"

#include "canvas/GlobalCanvasView.h"
#include "canvas/SimpleCanvas.h"
#include "canvas/WidgetCanvas.h"
#include "canvas/panel/BrowsePanel.h"
#include "canvas/panel/GlobalPanel.h"
#include "canvas/panel/MagicPanel.h"

namespace canvas {
namespace panel {

namespace {

// The money-flow window's panel, laid out.
std::shared_ptr<PanelCanvas> createMagicPanel()
{
    auto panel = std::make_shared<MagicPanel>();
    panel->layout();
    return panel;
}

} // namespace

SharedPageWindows::Window &SharedPageWindows::magic()
{
    // Allocated once and not deleted, so the reference that build's destroyed handler captures
    // stays valid until the process ends.
    static auto *window = new Window;
    return *window;
}

SharedPageWindows::Window &SharedPageWindows::browse()
{
    static auto *window = new Window;
    return *window;
}

void SharedPageWindows::build(bool magic)
{
    Window &shared = magic ? SharedPageWindows::magic() : SharedPageWindows::browse();
    if (shared.placeholder)
        return;
    shared.placeholder = std::make_shared<SimpleCanvasEx>();
    shared.window = new WidgetCanvas;
    // Made again by the next page that needs it once its host is gone.
    QObject::connect(shared.window.data(), &QObject::destroyed, [&shared] {
        // The placeholder is shared and can outlive the slot's reference, so it must drop its
        // pointer to the dying window first.
        if (shared.placeholder)
            shared.placeholder->setSubWidget(nullptr, QSize(0, 0));
        shared.placeholder.reset();
        shared.panel.reset();
    });
    shared.window->setWindowFlags(Qt::FramelessWindowHint);
    if (magic)
        shared.window->setBackgroundImage(199, QRect(14, 14, 1, 1));
    else
        shared.window->setBackgroundImage(132, QRect(10, 10, 1, 1));
    if (!magic) {
        if (GlobalPanel *panel = GlobalPanel::instance())
            QObject::connect(shared.window.data(), &WidgetCanvas::sigKeyPress, panel,
                             &GlobalPanel::slotKeyPress);
    }
    // The browse panel is one for the process and laid out once.
    shared.panel = magic ? createMagicPanel() : std::static_pointer_cast<PanelCanvas>(BrowsePanel::shared());
    shared.window->canvas()->setContent(shared.panel);
    // Embedded at zero size; the placeholder takes no room until it is given a size.
    shared.placeholder->setSubWidget(shared.window.data(), QSize(0, 0));
}

} // namespace panel
} // namespace canvas
