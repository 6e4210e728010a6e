/*
 * Builds a host widget whose panel holds a chart window on the left and a cost chart on the right,
 * all under one page id. The constructor shows the host and lets pending events run before it
 * reads the price pane's rectangles, then lines up the cost chart and connects the signals that
 * drive it. activate() shows and starts both and aligns again; deactivate() stops both without
 * hiding them itself.
 */
#include "CostChartPage.h"

#include <QApplication>

#include "canvas/command/IGetPage.h"
#include "canvas/manager/UserIndex.h"
#include "ui/manager/WindowUtils.h"

namespace kxtest {

namespace {

class Page : public canvas::command::IGetPage
{
public:
    explicit Page(int id)
        : m_id(id)
    {
    }
    int pageId() const override { return m_id; }

private:
    int m_id;
};

} // namespace

CostChartPage::CostChartPage(const QSize &size, int costWidth)
    : host(std::make_unique<canvas::WidgetCanvas>())
    , panel(std::make_shared<canvas::PanelCanvas>())
{
    panel->setPage(std::make_shared<Page>(kPage));
    // A plain background: the panes' overlays erase their titles with it.
    panel->setBackgroundImage(212, QRect(0, 0, 1, 1));
    host->canvas()->setContent(panel);

    window = std::make_shared<canvas::index::IndexMain>();
    window->setPage(std::make_shared<Page>(kPage));
    window->setup({{"K线", "af_main_ds_quote"}}, {});
    window->setViewRange(window->getViewRange());
    window->getViewRange()->setDayBarMode();
    // With the default sizes this is 900 - 200 = 700, which is also the cost chart's left offset
    // further down.
    const int chartWidth = size.width() - costWidth;
    panel->addItem(canvas::LayoutItem(window, 0, {chartWidth, size.height(), 0, 0, 0, 0}));

    cost = canvas::components::createCostCanvas();
    cost->setPage(std::make_shared<Page>(kPage));
    auto entry = std::make_shared<canvas::manager::UserIndex>();
    entry->indexs = {"af_main_cost_dsi", "af_main_float_dsi"};
    cost->setIndexGroup(entry);
    panel->addItem(canvas::LayoutItem(cost, 0, {costWidth, size.height(), chartWidth, 0, 0, 0}));

    host->resize(size);
    host->show();
    // Delivers the pending show and resize events, so that the pane rectangles read next belong to
    // the shown window.
    QApplication::processEvents();

    const canvas::index::IndexCanvasPtr price = pricePane();
    alignCost();

    QObject::connect(price.get(), &canvas::index::IndexCanvas::sigRefDrawer, cost.get(),
                     &canvas::components::CostCanvas::slotRefDrawer);
    QObject::connect(price.get(), &canvas::index::IndexCanvas::sigDateChange, cost.get(),
                     &canvas::components::CostCanvas::slotDateChange);
    QObject::connect(window.get(), &canvas::index::IndexMain::sigTradeListChange, cost.get(),
                     &canvas::components::CostCanvas::slotTradeListChange);
    // Comes after the connects, because a signal emitted before them would not reach the cost
    // chart.
    price->notifyRefDrawer();
}

CostChartPage::~CostChartPage() = default;

void CostChartPage::alignCost()
{
    const QRect plot = pricePane()->getPlotRect();
    const QRect pane = pricePane()->geometry();
    // Both bottoms are inclusive, so their difference is the exact gap: a pane ending at row 299
    // with its plot ending at 279 gives 20.
    const QRect margins = utils::rectFromEdges(2, plot.top() - pane.top(), 2, pane.bottom() - plot.bottom());
    cost->setBaseMargins(margins);
    // The qualified name calls DrawSpace's own version, even if a derived class overrides it.
    cost->DrawSpace::setMargins(margins);
    cost->setGeometry(QRect(cost->geometry().left(), pane.top(), cost->geometry().width(), pane.height()));
}

void CostChartPage::activate()
{
    window->setVisible(true);
    window->activate();
    cost->setVisible(true);
    cost->activate();
    alignCost();
}

void CostChartPage::deactivate()
{
    window->deactivate();
    cost->deactivate();
}

} // namespace kxtest
