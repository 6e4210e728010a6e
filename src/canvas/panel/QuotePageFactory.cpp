/*
 * Picks the panel class for a page id and builds it with the id, definition and channel as given;
 * an id without a case gets a plain BasePanel, so the result is never null.
 */
#include "canvas/panel/QuotePageFactory.h"

#include "canvas/panel/AfStockPanel.h"
#include "canvas/panel/MkIndexPanel.h"
#include "canvas/panel/RtIndexPanel.h"
#include "canvas/panel/RtMIndexPanel.h"
#include "canvas/panel/RtStockPanel.h"

namespace canvas {
namespace panel {

std::shared_ptr<BasePanel> makeQuotePage(int pageId, const manager::PageDefinition &definition, int channel)
{
    switch (pageId) {
    case 100:
        return std::make_shared<RtStockPanel>(pageId, definition, channel);
    case 201:
        return std::make_shared<RtMIndexPanel>(pageId, definition, channel);
    // The two ids share one class and are told apart by the pageId passed on.
    case 101:
    case 202:
        return std::make_shared<AfStockPanel>(pageId, definition, channel);
    case 102:
    case 203:
        return std::make_shared<MkIndexPanel>(pageId, definition, channel);
    case 200:
        return std::make_shared<RtIndexPanel>(pageId, definition, channel);
    default:
        return std::make_shared<BasePanel>(pageId, definition, channel);
    }
}

} // namespace panel
} // namespace canvas
