/*
 * Paints the bar's lines over the base canvas and manages its buttons: setActions rebuilds the row
 * from a store kept per action, and layout uses it to install the default row.
 */
#include "canvas/BarCanvas.h"

#include <QPainter>

#include "canvas/skin/ImageManager.h"

namespace canvas {

namespace {

constexpr int kSettingsImage = 230;

} // namespace

BarCanvas::BarCanvas()
{
    setMovable(false);
    setFontId(kBarFontId);
    m_actionImages[Help] = {165, 166, 166};
    m_actionImages[Settings] = {230, 230, 230};
    m_actionImages[Close] = {152, 152, 152};
}

button::ButtonPtr BarCanvas::buttonOf(int action) const
{
    // Also finds a button whose action has since left the row: setActions does not erase from the
    // map.
    const auto found = m_buttonByAction.find(action);
    return found != m_buttonByAction.end() ? found->second : button::ButtonPtr();
}

void BarCanvas::setActions(const std::vector<int> &actions)
{
    m_actionList = actions;
    clearButtons();
    const QSize base = manager::ImageManager::instance().size(kSettingsImage);
    for (int action : actions) {
        button::ButtonPtr &button = m_buttonByAction[action];
        if (!button)
            button = std::make_shared<button::Button>(0);
        addButton(button, base, 1, action);
        setButtonImages(button, action);
    }
}

void BarCanvas::setState(int state)
{
    m_state = state;
    updateButtons();
}

void BarCanvas::paint()
{
    SimpleCanvas::paint();
    if (!geometry().isValid())
        return;
    QPixmap *device = paintDevice();
    if (!device || device->isNull())
        return;
    QPainter painter(device);
    // Only the left and top edges move in: a 100 by 20 bar at 0,0 gives 97 by 17 at 3,3.
    drawLines(painter, geometry().adjusted(3, 3, 0, 0), false);
}

void BarCanvas::layout()
{
    // Replaces the row set before, so other actions must be set after layout.
    setActions({Settings});
    updateButtons();
}

BarCanvasPtr createBarCanvas()
{
    auto bar = std::make_shared<BarCanvas>();
    bar->layout();
    return bar;
}

} // namespace canvas
