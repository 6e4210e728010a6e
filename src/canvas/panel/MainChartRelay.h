#pragma once

namespace canvas {
namespace panel {

class BasePanel;

// A quote page's main chart: its window scaled to the period bar's choice,
// and its signals relayed as the page's own.
class MainChartRelay
{
public:
    explicit MainChartRelay(BasePanel &page);

    void scaleToPeriod();
    void restorePeriod(int storedId);
    void relay(bool withDrawer);

private:
    BasePanel &m_page;
};

} // namespace panel
} // namespace canvas
