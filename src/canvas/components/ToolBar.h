#pragma once

#include <memory>
#include <vector>

#include "canvas/SimpleCanvas.h"

namespace canvas {
namespace components {

// A row of buttons right-aligned in its rectangle, the first at the right
// end, each next one 2 pixels left of the one before. Owners connect their
// buttons directly; the bar itself never emits sigClicked.
class ToolBar : public SimpleCanvas
{
    Q_OBJECT

public:
    ToolBar() = default;
    ~ToolBar() override;

    // The only way to add a child, so that the widths stay parallel to the
    // children.
    void addButton(const CanvasPtr &child, int width);
    const std::vector<int> &widths() const { return m_widths; }

    void setGeometry(const QRect &rect) override;

signals:
    void sigClicked(int id);

public slots:
    void slotClicked(int id);

private:
    std::vector<int> m_widths;
};

} // namespace components
} // namespace canvas
