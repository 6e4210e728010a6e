#pragma once

#include <vector>

#include "canvas/manager/SectorManager.h"
#include "ui/manager/quote/QuoteDataTypes.h"

namespace canvas {
namespace manager {

// The sector request's answer (meta 10006, fields 1 to 4: name, child
// sectors, stocks, level) as the rows the sector tree loads.
std::vector<SectorRow> sectorRowsOf(const ui::manager::DailyRows &rows);

} // namespace manager
} // namespace canvas
