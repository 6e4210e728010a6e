#pragma once

#include "canvas/index/BaseBar.h"

namespace canvas {
namespace index {

// The period picker of a chart page; the mode picks one of four fixed lists
// (seconds, days of intraday history, day-bar and minute-bar periods). A
// period is hit on its marker, not its text.
class PeriodSelection : public BaseBar
{
    Q_OBJECT

public:
    explicit PeriodSelection(int mode);
    ~PeriodSelection() override;

    int mode() const { return m_mode; }
    void layout() override;

protected:
    void layoutItems(int &hiddenCount) override;

private:
    int m_mode;
};

} // namespace index
} // namespace canvas
