#pragma once

#include <memory>

#include "canvas/manager/PageTable.h"

namespace canvas {
namespace panel {

class BasePanel;

// The quote page of a page id: 100 real-time stock, 201 index intraday,
// 101 / 202 day bars, 102 / 203 minute bars, 200 index seconds.
std::shared_ptr<BasePanel> makeQuotePage(int pageId, const manager::PageDefinition &definition, int channel);

} // namespace panel
} // namespace canvas
