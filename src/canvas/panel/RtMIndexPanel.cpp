/*
 * Turns the stock intraday page into the index one by replacing its list, side part and default
 * stock; RtStockPanel's layout, day selection and keys stay in use.
 */
#include "canvas/panel/RtMIndexPanel.h"

#include "canvas/manager/StockSelection.h"

namespace canvas {
namespace panel {

RtMIndexPanel::RtMIndexPanel(int pageId, manager::PageDefinition definition, int stockChannel)
    : RtStockPanel(pageId, std::move(definition), stockChannel)
{
    // RtStockPanel's constructor has just set this flag to true, so it is cleared after that has
    // run.
    setPageFlag(HasSidePart, false);
}

RtMIndexPanel::~RtMIndexPanel() = default;

std::shared_ptr<browse::BrowseList> RtMIndexPanel::createBrowseList()
{
    return BasePanel::createBrowseList();
}

std::shared_ptr<Canvas> RtMIndexPanel::createSidePanel()
{
    return nullptr;
}

void RtMIndexPanel::setDefaultStock()
{
    manager::StockSelection::getInstance().setStockIfUnset(stockChannel(), "SH", "000001");
}

} // namespace panel
} // namespace canvas
