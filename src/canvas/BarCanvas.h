#pragma once

#include <map>
#include <memory>
#include <vector>

#include "canvas/TitleCanvas.h"

namespace canvas {

// The bar of pop-up views and chart panes: not draggable unless asked, its
// lines left-aligned, and a configurable row of action buttons (help,
// settings, close), each made once and reused.
class BarCanvas : public TitleCanvas
{
    Q_OBJECT

public:
    static constexpr int kBarFontId = 9;

    BarCanvas();

    // Replaces the buttons by those of the actions, in that order.
    void setActions(const std::vector<int> &actions);
    const std::vector<int> &actions() const { return m_actionList; }
    button::ButtonPtr buttonOf(int action) const;

    // Every state is kept, 0 included.
    void setState(int state) override;
    void paint() override;
    // A settings button.
    void layout() override;

private:
    std::map<int, button::ButtonPtr> m_buttonByAction;
    std::vector<int> m_actionList;
};

using BarCanvasPtr = std::shared_ptr<BarCanvas>;

// A bar already laid out.
BarCanvasPtr createBarCanvas();

} // namespace canvas
