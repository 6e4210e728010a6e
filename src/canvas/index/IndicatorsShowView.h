#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <QString>

#include "canvas/grid/SplitCanvas.h"
#include "canvas/index/IndexCanvas.h"

namespace canvas {
namespace button {
class Button;
}
namespace index {

class Index;
class IndexMain;
class IndicatorsView;

// The chart area of a quote page: the chart window over the indicator list
// in a splitter, both on the chart window's view range, framed by pictures
// drawn into the grid's overlay. The button under the chart window folds the
// list away and brings it back where the user left the boundary.
class IndicatorsShowView : public grid::SplitCanvas
{
    Q_OBJECT

public:
    static constexpr double kChartShare = 0.618;
    static constexpr int kChartFrameImage = 199;
    static constexpr int kListFrameImage = 150;
    static constexpr int kHandleImage = 148;
    static constexpr int kHideButtonImage = 149;

    IndicatorsShowView(const IndexCanvas::Choices &choices, const IndexCanvas::Choices &overlayChoices);
    ~IndicatorsShowView() override;

    void setGeometry(const QRect &rect) override;
    void collectRects(std::vector<QRect> &rects) override;
    void layout() override;
    void setVisible(bool visible) override;

    std::shared_ptr<IndexMain> chartWindow() const { return m_chartWindow; }
    std::shared_ptr<IndicatorsView> indicatorList() const { return m_indicatorList; }
    std::shared_ptr<button::Button> hideButton() const { return m_hideButton; }
    bool isListFolded() const { return m_folded; }
    // Where the decorations of the last geometry went, in host coordinates.
    QRect handleRect() const { return m_handleRect; }

public slots:
    void slotTradeListChange(canvas::index::Index *index);
    // Folds the list away or brings it back.
    void slotHideClicked(int);

protected:
    bool drawOverlayContent(QPixmap &overlay) override;

private:
    std::shared_ptr<IndexMain> m_chartWindow;
    std::shared_ptr<IndicatorsView> m_indicatorList;
    std::shared_ptr<button::Button> m_hideButton;
    IndexCanvas::Choices m_choices;
    IndexCanvas::Choices m_overlayChoices;
    bool m_folded = false;
    // The split as the user left it, while the list is folded.
    grid::EdgeList m_unfoldedRows;
    QRect m_handleRect;
};

using IndicatorsShowViewPtr = std::shared_ptr<IndicatorsShowView>;

} // namespace index
} // namespace canvas
