/*
 * Builds a chart context menu without showing it, and finds the sector entry in a built menu by
 * its type rather than its text.
 */
#include "ChartMenuFixture.h"

#include "canvas/PanelCanvas.h"
#include "canvas/SelectHelper.h"
#include "canvas/manager/NameIdMap.h"
#include "canvas/panel/SectorIndicators2.h"
#include "canvas/popview/SelectView.h"

namespace kxtest {

QPointer<canvas::popview::MenuView> newChartMenu(QWidget *parent, int page,
                                                 const canvas::popview::MenuView::IndexChoices &main,
                                                 const std::shared_ptr<canvas::manager::NameIdMap> &names,
                                                 const std::shared_ptr<canvas::SelectHelper> &helper)
{
    QPointer<canvas::popview::MenuView> menu = new canvas::popview::MenuView(parent);
    // The map and the target go in before addChartItems, because the named entries it creates
    // register their ids in that map.
    menu->setIdRegistry(names);
    menu->setNotifyTarget(helper);
    menu->addChartItems(parent, page, main, {});
    return menu;
}

std::shared_ptr<canvas::indicators::SectorIndicators2>
sectorChooserEntry(const canvas::popview::MenuView &menu)
{
    std::shared_ptr<canvas::indicators::SectorIndicators2> entry;
    for (const auto &child : menu.itemPanel()->children()) {
        // The cast gives null for a child of another type; with several sector entries the last
        // one wins.
        if (auto sectors = std::dynamic_pointer_cast<canvas::indicators::SectorIndicators2>(child))
            entry = sectors;
    }
    return entry;
}

} // namespace kxtest
