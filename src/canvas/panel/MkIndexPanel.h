#pragma once

#include <memory>

#include "canvas/command/IStocklyNotify.h"
#include "canvas/panel/BasePanel.h"

namespace canvas {
namespace data {
class StocklyRequest;
}
namespace panel {

// Pages 102 and 203: minute bars over many days. The page asks for the
// security's day records itself and builds from them the trade days, the
// minute axis and the ex-rights factors of its charts.
class MkIndexPanel : public BasePanel, public command::IStocklyNotify
{
    Q_OBJECT

public:
    MkIndexPanel(int pageId, manager::PageDefinition definition, int stockChannel);
    ~MkIndexPanel() override;

    // The minute stamps of a day: 09:30-11:29 and 13:00-14:59.
    static std::vector<int> minuteStamps(const std::vector<int> &days);

    bool keyPress(int key, const QString &text, quint32 nativeScanCode, quint32 nativeModifiers,
                  const QPoint &cursorPos, bool autoRepeat) override;
    void layout() override;
    std::shared_ptr<browse::BrowseList> createBrowseList() override;
    std::shared_ptr<index::BaseBar> createPeriodBar() override;
    void onBarSelect(int position, int id) override;

    // The page's day records arrived; force: a full answer, rebuilt even at
    // an unchanged row count (a new stock).
    void onStocklyNotify(int id, const ui::manager::StocklySeries &merged,
                         const ui::manager::StocklySeries &received, bool force) override;
    std::shared_ptr<data::StocklyRequest> dayRequest() const { return m_request; }
    int lastCount() const { return m_lastCount; }
    int rebuilds() const { return m_rebuilds; }

private:
    std::shared_ptr<data::StocklyRequest> m_request;
    int m_lastCount = 0;
    int m_lastFilled = 0;
    int m_rebuilds = 0;
};

} // namespace panel
} // namespace canvas
