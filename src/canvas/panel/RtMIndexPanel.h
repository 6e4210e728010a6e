#pragma once

#include "canvas/panel/RtStockPanel.h"

namespace canvas {
namespace panel {

// Page 201: the intraday chart of an index, without a side part.
class RtMIndexPanel : public RtStockPanel
{
    Q_OBJECT

public:
    RtMIndexPanel(int pageId, manager::PageDefinition definition, int stockChannel);
    ~RtMIndexPanel() override;

    std::shared_ptr<browse::BrowseList> createBrowseList() override;
    std::shared_ptr<Canvas> createSidePanel() override;
    void setDefaultStock() override;
};

} // namespace panel
} // namespace canvas
