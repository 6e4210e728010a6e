#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <QPointer>

#include "canvas/grid/GridCanvas.h"
#include "canvas/index/Index.h"
#include "canvas/index/IndexCanvas.h"
#include "canvas/index/ViewRange.h"
#include "canvas/popview/IndicatorsMgr.h"

namespace canvas {
namespace button {
class Button;
}
namespace manager {
class UserPage;
}
namespace index {

class ImageBar;

// The user's indicator groups under the main chart: one small chart pane per
// entry of the chosen group, stacked in equal rows above a tab bar of the
// groups with an add and a "more" button. Every change of groups and entries
// goes to the page's user configuration at once; the trade panes an index
// asks for are shown but never stored.
class IndicatorsView : public grid::GridCanvas
{
    Q_OBJECT

public:
    // The bar's fixed row, in pixels.
    static constexpr double kBarHeight = 30.0;
    // Below this many pixels per cell the add pop-up does not open.
    static constexpr int kMinCellHeight = 37;
    static constexpr int kAddButtonImage = 222;
    static constexpr int kMoreButtonImage = 221;
    static constexpr int kPopupWidth = 286;
    static constexpr int kPopupHeight = 592;

    IndicatorsView();
    ~IndicatorsView() override;

    void setMainCanvas(const IndexCanvasPtr &canvas) { m_mainCanvas = canvas; }
    void selectInCanvases(const ViewRangePtr &range);
    void clearCanvasResults();
    void recalcCanvases(Index *index);
    void newGroup(const std::string &name);

    void setGeometry(const QRect &rect) override;
    bool execCommand(int kind, const std::string &first, const std::string &second) override;
    void notifyChildren(const std::string &key, int value) override;
    void layout() override;
    void setVisible(bool visible) override;

    std::shared_ptr<ImageBar> groupBar() const { return m_groupBar; }
    std::shared_ptr<button::Button> addButton() const { return m_addButton; }
    std::shared_ptr<button::Button> moreButton() const { return m_moreButton; }
    // Null while the group has panes.
    std::shared_ptr<button::Button> placeholder() const { return m_placeholder; }
    // The chart panes in display order.
    std::vector<IndexCanvasPtr> panes() const;
    popview::IndicatorsMgr *indicatorsMgr() const { return m_indicatorsMgr.data(); }
    ViewRangePtr viewRange() const { return m_viewRange; }

public slots:
    void slotSelect(int position, int id);
    void slotEditName(int id, std::string name);
    void slotRepos(std::vector<int> ids);
    void slotDeleteGroup(int id, int newId);
    void slotAddIndicators(std::string id);
    void slotShowTrade(bool show, canvas::index::IndexWeakPtr index);
    void slotAddIndicatorsNotRepeat(std::string id);
    void slotAddIndex(int);
    void slotMoreIndex(int);
    void slotDelete(canvas::CanvasWeakPtr canvas);

private:
    manager::UserPage &userPage() const;
    void initDefaultGroups();
    void addCanvas(const CanvasPtr &canvas);
    void addPlaceholder();
    void relayout(const CanvasPtr &canvas = CanvasPtr());
    // All panes when canvas is null.
    void removeCanvas(const CanvasPtr &canvas);
    void removeIndexCanvas(const CanvasPtr &canvas, bool save);
    void releaseCell(const CanvasPtr &cell);
    void updateTitleActions();

    std::shared_ptr<ImageBar> m_groupBar;
    ViewRangePtr m_viewRange;
    // Parented to the host widget, which deletes it; never deleted here.
    QPointer<popview::IndicatorsMgr> m_indicatorsMgr;
    IndexCanvasPtr m_mainCanvas;
    std::shared_ptr<button::Button> m_addButton;
    std::shared_ptr<button::Button> m_moreButton;
    std::shared_ptr<button::Button> m_placeholder;
    // Trade panes and the index whose marks they follow; only some index
    // kinds keep the trade parameter themselves.
    std::vector<std::pair<std::weak_ptr<IndexCanvas>, IndexWeakPtr>> m_tradePanes;
    bool m_clearing = false;
};

using IndicatorsViewPtr = std::shared_ptr<IndicatorsView>;

} // namespace index
} // namespace canvas
