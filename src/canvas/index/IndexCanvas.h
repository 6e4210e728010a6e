#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <QPixmap>
#include <QTimer>

#include "canvas/BarCanvas.h"
#include "canvas/BufferCanvas.h"
#include "canvas/index/DrawSpace.h"
#include "canvas/index/IDrawer.h"
#include "canvas/index/IIndexPane.h"
#include "canvas/index/Index.h"
#include "canvas/index/Shape.h"

namespace canvas {
namespace manager {
struct IndexDesc;
struct UserIndex;
} // namespace manager
namespace popview {
class MenuView;
class PopView;
} // namespace popview
namespace index {

class IndexCanvasMenu;
class IndexCanvasParams;
class Label;
class RefIndex;

// One chart pane: a buffered canvas and a draw space at once, holding its
// indices (the first is the main one), the indices of other panes shown over
// it, one drawer, a title bar and the configuration entry its indices were
// built from.
class IndexCanvas : public BufferCanvas, public DrawSpace, public IIndexPane
{
    Q_OBJECT

public:
    using Choices = std::vector<std::pair<QString, std::string>>;
    // Runs a modal pop-up and gives its result; tests replace it.
    using DialogRunner = std::function<int(popview::PopView *dialog)>;
    // Action and menu ids handled by the pane itself.
    enum Action : int { ActionClose = 3, ActionSettings = 5 };
    // How long a parameter change waits for a newer one.
    static constexpr int kParamDelayMs = 25;

    IndexCanvas();
    ~IndexCanvas() override;

    static void setDialogRunner(DialogRunner runner);
    static int runDialog(popview::PopView *dialog);

    // Canvas slots.
    void setGeometry(const QRect &rect) override;
    bool mouseMove(Qt::MouseButtons buttons, const QPoint &pos) override;
    bool leftPress(Qt::MouseButtons buttons, const QPoint &pos) override;
    bool rightPress(Qt::MouseButtons buttons, const QPoint &pos) override;
    bool leftRelease(Qt::MouseButtons buttons, const QPoint &pos) override;
    bool leave() override;
    // Over a title line shown elided: the whole line in a tool tip.
    bool mouseHover(const QPoint &pos) override;
    void applyScale() override;
    void layout() override;
    void clearData() override;
    void activate() override;
    void deactivate() override;
    bool refreshRequests() override;
    void setVisible(bool visible) override;
    void recalc() override;
    void notifyData(const std::vector<int> &oldValues, const std::vector<int> &newValues) override;
    bool hoverTest(const QPoint &pos) override;
    void pageChanged() override;
    void paintContent() override;
    void drawOverlay(const QPoint &cursorPos) override;

    virtual void setDrawer(const DrawerPtr &drawer);
    virtual void setViewRange(const ViewRangePtr &range);
    virtual bool calcRange();
    virtual void paintIndexes(QPainter *painter, const QRect &plot);
    virtual void paintTitle(QPainter *painter, QPoint at);
    virtual void paintExtra(QPainter *painter);
    virtual void clearResults();
    virtual void notifyRefDrawer();
    virtual void notifyDateAtCursor();
    virtual void closeIndexes();
    virtual void notifyTradeListChange();
    virtual bool hasReferences() const;

    // Set-up.
    void loadUserIndexGroup(int pageId, int groupId, int entryId);
    void setIndexGroup(const std::shared_ptr<manager::UserIndex> &entry);
    bool addIndexes(const manager::UserIndex &entry);
    void addIndexDesc(const manager::IndexDesc &desc);
    void setMenuChoices(const Choices &mainChoices, const Choices &overlayChoices);
    void addIndex(const IndexPtr &index);
    void bindIndex(const IndexPtr &index);
    void removeIndex(const IndexPtr &index);
    void removeIndexAt(int position);
    void toggleIndexKey(const std::string &key, bool add);
    IndexPtr getMainIndex() const;
    // The signal index of the main index's back-test; nothing, and empty,
    // without a main index.
    void setMainTradeParam(const IndexWeakPtr &index);
    IndexWeakPtr mainTradeParam() const;
    // Whether the main index's definition offers settings; false without one.
    bool mainIndexHasSettings() const;
    DrawerPtr getDrawer() const { return m_drawer; }
    std::shared_ptr<manager::UserIndex> getIndexEntry() const { return m_indexEntry; }
    const std::vector<IndexPtr> &indexes() const { return m_indexes; }
    const std::vector<std::shared_ptr<RefIndex>> &references() const { return m_references; }
    const Choices &mainChoices() const { return m_mainChoices; }
    const Choices &overlayChoices() const { return m_overlayChoices; }
    void recalcIndexes(Index *except);
    void storeIndexProperties(const IndexWeakPtr &index,
                              const std::map<std::string, std::string> &properties);
    // The fill of the area line style above (or below) its line; cached
    // until the next geometry change.
    QPixmap *gradientPixmap(bool upper, const std::vector<int> &colourIds);

    // The chart menu of the page with the pane's choices (not modal).
    popview::MenuView *openContextMenu();

    void addReference(const IndexWeakPtr &index, const std::vector<int> &colourIds);
    void removeReference(const IndexWeakPtr &index);

    bool minSpan() const { return m_minSpan; }
    void setMinSpan(bool on) { m_minSpan = on; }
    bool sharedScale() const { return m_sharedScale; }
    void setSharedScale(bool on) { m_sharedScale = on; }
    ShapePtr rubberBand() const { return m_rubberBand; }
    BarCanvasPtr titleBar() const { return m_titleBar; }
    QRect titleRect() const { return m_titleRect; }
    QTimer &paramTimer();
    const std::string &pendingParamKey() const;

    // IIndexPane.
    void saveIndexProperties(const IndexWeakPtr &index,
                             const std::map<std::string, std::string> &properties) override;
    QPixmap fillPicture(bool above) const override;

signals:
    void sigDelete(canvas::CanvasWeakPtr canvas);
    void sigVolVisual(int on);
    void sigMainProcess(int id);
    void sigTradeListChange(canvas::index::Index *index);
    void sigCloseChild(int state);
    void sigRefDrawer(canvas::index::DrawerPtr drawer);
    void sigDateChange(int date);
    void sigMenuSelect(int id, bool checked);

public slots:
    void slotClicked(int action);
    void slotParamChange(std::string key, std::vector<double> values);
    void slotMenuSelect(int id, bool checked);
    void slotOver(bool on, canvas::index::IndexWeakPtr index);
    void slotRedraw();
    void slotCheckChange(std::string key, std::vector<double> values);
    void slotTestParam();
    void slotSelectSector(std::string code);

private:
    void openSettingsOrMenu();

    BarCanvasPtr m_titleBar;
    DrawerPtr m_drawer;
    std::vector<IndexPtr> m_indexes;
    std::vector<std::shared_ptr<RefIndex>> m_references;
    QRect m_titleRect;
    QPixmap *m_gradient[2] = {nullptr, nullptr};
    std::shared_ptr<manager::UserIndex> m_indexEntry;
    Choices m_mainChoices;
    Choices m_overlayChoices;
    bool m_minSpan = false;
    bool m_sharedScale = false;
    ShapePtr m_rubberBand;
    std::unique_ptr<IndexCanvasParams> m_params;
    std::unique_ptr<IndexCanvasMenu> m_menu;
};

using IndexCanvasPtr = std::shared_ptr<IndexCanvas>;

IndexCanvasPtr createIndexCanvas();

} // namespace index
} // namespace canvas
