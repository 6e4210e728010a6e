#pragma once

#include <memory>

#include "canvas/PanelCanvas.h"

namespace canvas {
namespace button {
class CheckButton;
}
namespace index {

// A corner badge with two counters, a gold and a blue coin; a click on
// either is reported with its id (0 gold, 1 blue).
class CrestCorn : public PanelCanvas
{
    Q_OBJECT

public:
    CrestCorn();
    ~CrestCorn() override;

    void layout() override;
    std::shared_ptr<button::CheckButton> gold() const { return m_gold; }
    std::shared_ptr<button::CheckButton> blue() const { return m_blue; }

signals:
    void sigClicked(int id);

public slots:
    // The second amount goes to the gold coin, the first to the blue one.
    void slotCorn(double first, double second);

private:
    std::shared_ptr<button::CheckButton> m_gold;
    std::shared_ptr<button::CheckButton> m_blue;
};

} // namespace index
} // namespace canvas
