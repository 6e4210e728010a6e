#pragma once

#include <memory>

#include <QPointer>

#include "canvas/popview/MenuView.h"

class QWidget;

namespace canvas {
class SelectHelper;
namespace indicators {
class SectorIndicators2;
}
namespace manager {
class NameIdMap;
}
} // namespace canvas

namespace kxtest {

// A day-bar chart's context menu on parent for page, with the main-chart
// choices given; its named entries register their ids in names and go to
// helper. Not shown yet.
QPointer<canvas::popview::MenuView> newChartMenu(QWidget *parent, int page,
                                                 const canvas::popview::MenuView::IndexChoices &main,
                                                 const std::shared_ptr<canvas::manager::NameIdMap> &names,
                                                 const std::shared_ptr<canvas::SelectHelper> &helper);

// The entry of a menu that opens the sector chooser; null when it has none.
std::shared_ptr<canvas::indicators::SectorIndicators2>
sectorChooserEntry(const canvas::popview::MenuView &menu);

} // namespace kxtest
