#pragma once

#include "canvas/panel/BasePanel.h"

namespace canvas {
namespace panel {

// Page 100: the intraday chart of one stock over one to seven days, with
// the order queue and the time and sales beside it.
class RtStockPanel : public BasePanel
{
    Q_OBJECT

public:
    RtStockPanel(int pageId, manager::PageDefinition definition, int stockChannel);
    ~RtStockPanel() override;

    bool keyPress(int key, const QString &text, quint32 nativeScanCode, quint32 nativeModifiers,
                  const QPoint &cursorPos, bool autoRepeat) override;
    void layout() override;
    std::shared_ptr<browse::BrowseList> createBrowseList() override;
    std::shared_ptr<Canvas> createSidePanel() override;
    std::shared_ptr<index::BaseBar> createPeriodBar() override;
    void onBarSelect(int position, int id) override;
    virtual void setDefaultStock();
};

} // namespace panel
} // namespace canvas
