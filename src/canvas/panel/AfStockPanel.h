#pragma once

#include "canvas/panel/BasePanel.h"

namespace canvas {
namespace panel {

// Pages 101 and 202: day bars and longer periods, with the cost chart
// beside the main chart; its side part can be resized with the splitter.
class AfStockPanel : public BasePanel
{
    Q_OBJECT

public:
    AfStockPanel(int pageId, manager::PageDefinition definition, int stockChannel);
    ~AfStockPanel() override;

    bool keyPress(int key, const QString &text, quint32 nativeScanCode, quint32 nativeModifiers,
                  const QPoint &cursorPos, bool autoRepeat) override;
    void layout() override;
    std::shared_ptr<browse::BrowseList> createBrowseList() override;
    std::shared_ptr<Canvas> createSidePanel() override;
    std::shared_ptr<index::BaseBar> createPeriodBar() override;
    void onBarSelect(int position, int id) override;
};

} // namespace panel
} // namespace canvas
