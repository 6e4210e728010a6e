#pragma once

#include "canvas/panel/BasePanel.h"

namespace canvas {
namespace panel {

// Page 200: an index by the second; the period bar picks the time scale.
class RtIndexPanel : public BasePanel
{
    Q_OBJECT

public:
    static constexpr int kStartScale = 60;

    RtIndexPanel(int pageId, manager::PageDefinition definition, int stockChannel);
    ~RtIndexPanel() override;

    bool keyPress(int key, const QString &text, quint32 nativeScanCode, quint32 nativeModifiers,
                  const QPoint &cursorPos, bool autoRepeat) override;
    void layout() override;
    std::shared_ptr<browse::BrowseList> createBrowseList() override;
};

} // namespace panel
} // namespace canvas
