#pragma once

#include <memory>
#include <string>
#include <vector>

#include "canvas/grid/SplitCanvas.h"
#include "canvas/index/IndexCanvas.h"

namespace canvas {
namespace button {
class Button;
}
namespace index {

class TimeBar;

// The chart window: a main pane, an optional second ("vol") pane and a time
// bar stacked in a splitter, all on one view range. A small button shows or
// hides the second pane; the choice is kept per page.
class IndexMain : public grid::SplitCanvas
{
    Q_OBJECT

public:
    IndexMain();
    ~IndexMain() override;

    // "menu_id_" followed by n.
    static std::string menuKey(int n);

    // choices[0] and choices[1] give the two panes' indicator keys.
    void setup(const IndexCanvas::Choices &choices, const IndexCanvas::Choices &overlayChoices);
    void setVolumeVisible(bool show);

    IndexCanvasPtr getMainCanvas() const { return m_panes.at(0); }
    DrawerPtr getMainDrawer() const;
    ViewRangePtr getViewRange() const;
    void setViewRange(const ViewRangePtr &range);
    void recalcPanes(Index *except);
    void clearPaneResults();
    void addMainPane(const IndexCanvasPtr &pane);
    void addSecondPane(const IndexCanvasPtr &pane);

    const std::vector<IndexCanvasPtr> &panes() const { return m_panes; }
    std::shared_ptr<button::Button> toggleButton() const { return m_toggleButton; }
    std::shared_ptr<TimeBar> timeBar() const { return m_timeBar; }

    void setVisible(bool visible) override;
    bool refreshRequests() override;
    void setGeometry(const QRect &rect) override;
    void eraseBackground(const QRect &rect) override;

signals:
    void sigTradeListChange(canvas::index::Index *index);

public slots:
    void slotClicked(int);

protected:
    bool drawOverlayContent(QPixmap &overlay) override;

private:
    IndexCanvasPtr createPane(const std::string &key, const std::string &name, int id);

    std::shared_ptr<button::Button> m_toggleButton;
    std::shared_ptr<TimeBar> m_timeBar;
    std::vector<IndexCanvasPtr> m_panes;
};

using IndexMainPtr = std::shared_ptr<IndexMain>;

} // namespace index
} // namespace canvas
