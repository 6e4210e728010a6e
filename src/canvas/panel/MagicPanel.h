#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <QDate>
#include <QPointer>

#include "canvas/Layout.h"
#include "canvas/PanelCanvas.h"
#include "canvas/grid/GridCtrl.h"
#include "canvas/index/IInParentRect.h"
#include "ui/manager/quote/IDailyReceiver.h"

class QCalendarWidget;

namespace canvas {
namespace browse {
class PowerStockList;
}
namespace button {
class Button;
}
namespace command {
class IGetPage;
}
namespace components {
class BeamView;
class CakeView;
} // namespace components
namespace data {
class DailyRequest;
}
namespace index {
class BeamLineIndex;
class ImageBar;
class TimeBar;
} // namespace index
namespace manager {
class IndexDesc;
}
namespace popview {
class SliderBar;
}

namespace panel {

// The money-flow window of the quote pages: for one of three sector
// classes, each sector's money-flow line (upper chart) and the class's
// aggregate (lower chart, or a summary index), the gains between the beam
// and the slider ranked into an inflow and an outflow list and pie, and the
// stocks of the picked sector. One per process; GUI thread only.
class MagicPanel : public PanelCanvas, public ui::manager::IDailyReceiver, public index::IInParentRect
{
    Q_OBJECT

public:
    static constexpr int kPageId = 1000;
    // Store channel of the first child sector; the summary index uses
    // kFirstChannel + 1000.
    static constexpr int kFirstChannel = 0xFFFFFF;
    static constexpr int kSummaryChannel = kFirstChannel + 1000;

    MagicPanel();
    ~MagicPanel() override;

    void layout() override;
    void setGeometry(const QRect &rect) override;
    void collectRects(std::vector<QRect> &rects) override;
    void collectText(const QRect &globalRect, QString &text) override;
    void setHostWidget(QWidget *host) override;

    void onDailyData(int id, int backType, const ui::manager::DailyRows &rows) override;
    bool inParentRect(const QPoint &point) const override;

    static std::string menuKey(int n);
    static const std::vector<std::pair<std::string, std::string>> &summaryIndexes();

    // Parts, for the window's hosts and tests.
    std::shared_ptr<grid::GridCtrl> cashList(int i) const { return m_cashList[i]; }
    std::shared_ptr<components::CakeView> pie(int i) const { return m_pie[i]; }
    std::shared_ptr<components::BeamView> beam(int i) const { return m_beam[i]; }
    std::shared_ptr<browse::PowerStockList> stockList() const { return m_stockList; }
    std::shared_ptr<button::Button> sectorButton() const { return m_sectorButton; }
    std::shared_ptr<index::ImageBar> sectorBar() const { return m_sectorBar; }
    std::shared_ptr<index::ImageBar> summaryBar() const { return m_summaryBar; }
    std::shared_ptr<index::BeamLineIndex> aggregate() const { return m_aggregate; }
    popview::SliderBar *slider() const { return m_slider; }
    int summaryIndex() const { return m_summaryIndex; }
    grid::RowKey selectedKey() const;

signals:
    void sigPieSelect(int position);
    void sigClear();

public slots:
    void slotSectorChange(int, int id);
    void slotSelectChange(int origin, canvas::grid::RowKey key);
    void slotBeamPos(int);
    void slotProcess(int);
    void slotPieSelect(int position);
    void slotMainProcess(int n);
    void slotDateClicked(const QDate &date);
    void slotBeamSelect(int position);
    void slotSummary(int, int id);
    void slotSelectStock(int, canvas::grid::RowKey key);
    void slotSliderChange(int dx);
    void slotCashHeader(int id);

private:
    std::shared_ptr<grid::GridCtrl> createCashList();
    manager::IndexDesc magicIndexDesc() const;
    void setupBeamView(const std::shared_ptr<components::BeamView> &chart, const manager::IndexDesc &desc,
                       int n);
    void showSector(const std::string &code);
    void placeSlider();
    void requestSoon();
    // Applies a date chosen by the navigation; a forced one refreshes even
    // when it equals the current date.
    void applyDate(int date, bool force, bool reactivate);

    std::shared_ptr<command::IGetPage> m_page;
    std::shared_ptr<grid::GridCtrl> m_cashList[2];
    std::shared_ptr<button::Button> m_cashHeader[2];
    std::shared_ptr<browse::PowerStockList> m_stockList;
    std::shared_ptr<components::BeamView> m_beam[3];
    std::shared_ptr<index::TimeBar> m_timeBar;
    std::shared_ptr<components::CakeView> m_pie[2];
    std::shared_ptr<button::Button> m_sectorButton;
    std::shared_ptr<button::Button> m_settingsBox;
    std::shared_ptr<index::ImageBar> m_summaryBar;
    std::shared_ptr<index::ImageBar> m_sectorBar;
    std::shared_ptr<index::BeamLineIndex> m_aggregate;
    // The last date picker; it deletes itself when closed.
    QPointer<QCalendarWidget> m_calendar;
    int m_summaryIndex = 0;
    LayoutSpec m_lowerChartSpec;
    popview::SliderBar *m_slider = nullptr;
    std::shared_ptr<data::DailyRequest> m_sectorRequest;
};

} // namespace panel
} // namespace canvas
