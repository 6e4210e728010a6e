#pragma once

#include <vector>

#include "canvas/Layout.h"
#include "canvas/SimpleCanvas.h"

namespace canvas {

// A container that places its children by layout items whenever its own
// geometry changes: the base of the main panel, the page panels and the
// content of the pop-ups.
class PanelCanvas : public SimpleCanvas
{
    Q_OBJECT

public:
    PanelCanvas() = default;

    // Adds the item's canvas as a child (once) and replaces an earlier item
    // of the same canvas; nothing is placed until the next setGeometry.
    virtual void addItem(const LayoutItem &item);
    // Removes the child and its item (every item, last first, for a null
    // child). dispose hides and deactivates it: pass false only when the
    // canvas is added elsewhere at once. Removed canvases are parked until
    // the current event is over.
    virtual void removeItem(const CanvasPtr &child, bool dispose);

    void setGeometry(const QRect &rect) override;
    void layout() override;

    const std::vector<LayoutItem> &items() const { return m_items; }

private:
    std::vector<LayoutItem> m_items;
};

} // namespace canvas
