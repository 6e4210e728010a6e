#pragma once

namespace canvas {
namespace panel {

class BasePanel;

// A quote page's main chart: its window scaled to the period bar's choice,
// its signals relayed as the page's own, and its drawer's cache reset.
class MainChartRelay
{
public:
    explicit MainChartRelay(BasePanel &page);

    void scaleToPeriod();
    void restorePeriod(int storedId);
    void relay(bool withDrawer);
    // The main chart's drawer forgets what it cached for the shown stock.
    void resetDrawer();

private:
    BasePanel &m_page;
};

} // namespace panel
} // namespace canvas
