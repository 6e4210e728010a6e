/*
 * Turns the tab chosen in the group bar into a stack of chart panes and keeps the page's stored
 * groups in step with it. layout() fills the bar from the stored groups, then slotSelect() empties
 * the cells and builds a pane for each entry, or a placeholder button when none is left. Cells
 * enter through addCanvas() and relayout(), and panes leave through releaseCell(). The code shares
 * m_cells and relies on the bar being its last cell. Trade panes come and go through
 * slotShowTrade(), which m_clearing mutes while the whole list is being emptied.
 */
#include "canvas/index/IndicatorsView.h"

#include <algorithm>
#include <map>

#include <QTimer>
#include <QWidget>

#include "canvas/ReleasedCanvases.h"
#include "canvas/button/Button.h"
#include "canvas/grid/CellLayout.h"
#include "canvas/index/ImageBar.h"
#include "canvas/manager/IndexDefManager.h"
#include "canvas/manager/UserConfManager.h"
#include "canvas/manager/UserIndex.h"
#include "canvas/manager/UserPage.h"
#include "canvas/popview/IndicatorsMgr.h"
#include "canvas/popview/ReNameView.h"
#include "canvas/skin/ImageManager.h"
#include "kxlib/KxLogger.h"
#include "ui/manager/CollectionUtils.h"
#include "ui/manager/WindowUtils.h"

namespace canvas {
namespace index {

namespace {

using client2::kxlib::KxLogger;

constexpr int kPlaceholderTextFlags = 0x184;
const char kPlaceholderText[] = "请选择您要配置的指标";
const char kNewGroupPrompt[] = "请输入新建指标组名称";
const char kNewGroupPrefix[] = "新建-";

// The main index withdraws its overlay and its trade marks.
void resetMainIndexState(const IndexCanvasPtr &pane)
{
    if (const IndexPtr main = pane->getMainIndex())
        main->clearOverlayStates();
}

// A pane without a main index counts as not having the flag.
bool hasTradeFlag4(const IndexCanvasPtr &pane)
{
    const IndexPtr main = pane->getMainIndex();
    return main && main->desc().hasTradeFlag4();
}

// Anchored top right at its image's size; every distance follows the
// vertical scale, as the bar's height does.
LayoutItem barButtonItem(const button::ButtonPtr &button, const QSize &size, int right)
{
    // Distances are unscaled here. With both images 20 wide, the add button at 17 reaches to 37
    // from the right edge and the more button at 20 + 35 = 55 starts 18 beyond it.
    return LayoutItem(button, layoutmode::TopRight,
                      LayoutSpec(LayoutValue(0, 0, size.width()), LayoutValue(0, 0, size.height()),
                                 LayoutValue(0), LayoutValue(0, 0, 3), LayoutValue(0, 0, right),
                                 LayoutValue(0)));
}

} // namespace

IndicatorsView::IndicatorsView() = default;

IndicatorsView::~IndicatorsView() = default;

manager::UserPage &IndicatorsView::userPage() const
{
    return manager::UserConfManager::getInstance().page(pageId());
}

// The cells also hold the bar and perhaps the placeholder, so the cast filters them out. The
// result is a separate list, which lets callers change m_cells while they walk it.
std::vector<IndexCanvasPtr> IndicatorsView::panes() const
{
    std::vector<IndexCanvasPtr> result;
    for (const CanvasPtr &cell : m_cells) {
        if (auto pane = std::dynamic_pointer_cast<IndexCanvas>(cell))
            result.push_back(pane);
    }
    return result;
}

void IndicatorsView::selectInCanvases(const ViewRangePtr &range)
{
    // The range is stored even when there are no panes yet, because panes built later take it from
    // here. A null range is stored too, but the existing panes then keep the one they have.
    m_viewRange = range;
    if (!m_viewRange)
        return;
    for (const IndexCanvasPtr &pane : panes())
        pane->setViewRange(m_viewRange);
}

void IndicatorsView::clearCanvasResults()
{
    for (const IndexCanvasPtr &pane : panes())
        pane->clearResults();
}

void IndicatorsView::recalcCanvases(Index *index)
{
    for (const IndexCanvasPtr &pane : panes())
        pane->recalcIndexes(index);
}

// Seeds a page that has no group of its own: one group per known index, numbered from 0 in the
// order of indexOrder(). Two ids, for example, become groups 0 and 1 with one entry each. A single
// group with an id other than -1 is enough to leave the page as it is.
void IndicatorsView::initDefaultGroups()
{
    manager::UserPage &page = userPage();
    for (const manager::UserGroup &group : page.groups()) {
        if (group.id != -1)
            return;
    }
    const auto &definitions = manager::IndexDefManager::getInstance();
    int k = 0;
    for (const std::string &id : definitions.indexOrder(pageId())) {
        const std::string &name = definitions.find(id).cname;
        manager::UserIndex entry;
        entry.indexs = {id};
        entry.name = name;
        page.addIndex(k++, entry, -1, name);
    }
}

void IndicatorsView::layout()
{
    // Has to come before the tabs are added below, or a fresh page would show a bar without
    // groups.
    initDefaultGroups();

    m_groupBar = std::make_shared<ImageBar>();
    m_groupBar->layout();
    connect(m_groupBar.get(), &BaseBar::sigEditName, this, &IndicatorsView::slotEditName);
    connect(m_groupBar.get(), &BaseBar::sigRepos, this, &IndicatorsView::slotRepos);
    connect(m_groupBar.get(), &BaseBar::sigDelete, this, &IndicatorsView::slotDeleteGroup);
    connect(m_groupBar.get(), &BaseBar::sigSelect, this, &IndicatorsView::slotSelect);

    m_addButton = button::createButton(kAddButtonImage, -1, -1);
    m_addButton->setImageBorder(0, 0, 0, 0);
    m_groupBar->addItem(
        barButtonItem(m_addButton, manager::ImageManager::instance().size(kAddButtonImage), 17));
    connect(m_addButton.get(), &button::Button::sigClicked, this, &IndicatorsView::slotAddIndex);

    m_moreButton = button::createButton(kMoreButtonImage, -1, -1);
    m_moreButton->setImageBorder(0, 0, 0, 0);
    const QSize more = manager::ImageManager::instance().size(kMoreButtonImage);
    m_groupBar->addItem(barButtonItem(m_moreButton, more, more.width() + 35));
    connect(m_moreButton.get(), &button::Button::sigClicked, this, &IndicatorsView::slotMoreIndex);

    m_groupBar->clearItems();
    int first = -1;
    for (const manager::UserGroup &group : userPage().groups()) {
        // Group -1 gets no tab; initDefaultGroups(), newGroup() and execCommand() pass over it as
        // well.
        if (group.id == -1)
            continue;
        m_groupBar->addTextItem(QString::fromStdString(group.name), group.id, true);
        if (first == -1)
            first = group.id;
    }
    // Without any group the bar falls back to id 0. The direct slotSelect() call then builds the
    // first set of panes.
    m_groupBar->setCurrentId(first == -1 ? 0 : first);
    const int current = m_groupBar->currentId();
    slotSelect(m_groupBar->indexOfId(current), current);
}

// Rebuilds all panes for the group with this id. The position argument is ignored and looked up in
// the bar again, and the overflow id is no group, so it leaves the current panes alone.
void IndicatorsView::slotSelect(int, int id)
{
    if (id == BaseBar::kOverflowId || !m_groupBar)
        return;
    removeCanvas(CanvasPtr());
    manager::UserPage &settings = userPage();
    const int position = m_groupBar->indexOfId(id);
    if (position >= 0)
        settings.moveGroup(id, position);

    // A copy: entries that cannot be built leave the group on the way.
    const std::vector<std::shared_ptr<manager::UserIndex>> entries = settings.group(id).entries;
    for (const auto &entry : entries) {
        IndexCanvasPtr pane = createIndexCanvas();
        pane->setPage(page());
        pane->setIndexGroup(entry);
        // An entry counts as built only if every index it lists made it into the pane: three
        // listed and two built drops the whole entry. A null entry is dropped as well.
        if (!entry || !pane->getMainIndex() || pane->indexes().size() != entry->indexs.size()) {
            KxLogger::logStandardFile(client2::kxlib::LOG_WARN,
                                      "Indicator group %d of page %d: entry %d dropped, it cannot be built",
                                      id, pageId(), entry ? entry->id : -1);
            // The entry is erased from the stored group itself, so it is not tried again at the
            // next selection. It is matched by pointer, which works because the copied list shares
            // its entries with the group.
            for (manager::UserGroup &group : settings.groups()) {
                if (group.id != id)
                    continue;
                auto &list = group.entries;
                list.erase(std::remove(list.begin(), list.end(), entry), list.end());
                break;
            }
            continue;
        }
        if (m_viewRange)
            pane->setViewRange(m_viewRange);
        addCanvas(pane);
    }
    if (panes().empty())
        addPlaceholder();

    applyScale();
    if (m_viewRange) {
        for (const IndexCanvasPtr &pane : panes())
            pane->setViewRange(m_viewRange);
    }
    // Before the first geometry there is nothing to distribute; the later setGeometry() call
    // places the cells.
    if (geometry().isValid())
        setGeometry(geometry());
    repaint();
    // The new panes have missed the view's own show call, so it is repeated for them. The request
    // slot runs from the event loop a millisecond later, and not at all if this view is destroyed
    // before that.
    if (isVisible()) {
        setVisible(true);
        refreshRequests();
        QTimer::singleShot(1, this, &Canvas::slotRequest);
    }
}

// m_placeholder must be set before addCanvas(), because relayout() discards a leading placeholder
// unless it is the very canvas being added.
void IndicatorsView::addPlaceholder()
{
    m_placeholder = button::createButton(-1, -1, -1);
    m_placeholder->setText(QString::fromUtf8(kPlaceholderText));
    m_placeholder->setTextFlags(kPlaceholderTextFlags);
    connect(m_placeholder.get(), &button::Button::sigClicked, this, &IndicatorsView::slotAddIndex);
    addCanvas(m_placeholder);
}

// Wires a new cell and gives it a row. Unique connections keep a pane that is added twice from
// delivering its signals twice. Callers apply the geometry themselves afterwards.
void IndicatorsView::addCanvas(const CanvasPtr &canvas)
{
    bool announce = false;
    IndexPtr main;
    if (auto pane = std::dynamic_pointer_cast<IndexCanvas>(canvas)) {
        connect(pane.get(), &IndexCanvas::sigDelete, this, &IndicatorsView::slotDelete, Qt::UniqueConnection);
        main = pane->getMainIndex();
        if (main && main->desc().canShowTrade()) {
            connect(main.get(), &Index::sigShowTrade, this, &IndicatorsView::slotShowTrade,
                    Qt::UniqueConnection);
            announce = true;
        }
        if (main && main->desc().canOver() && m_mainCanvas) {
            connect(main.get(), &Index::sigOver, m_mainCanvas.get(), &IndexCanvas::slotOver,
                    Qt::UniqueConnection);
            announce = true;
        }
    }
    relayout(canvas);
    // Announced only after the connections are made and the pane has its cell, because
    // slotShowTrade() may answer by adding another pane through this same method. The flag is set
    // only where main is not null.
    if (announce)
        main->emitShowTradeState();
}

// Rebuilds the rows from the current cells, with the given canvas appended as the last one above
// the bar. It must not be in m_cells already, or it would be listed twice. With a null canvas the
// rows are only divided anew.
void IndicatorsView::relayout(const CanvasPtr &canvas)
{
    std::vector<CanvasPtr> cells;
    for (const CanvasPtr &cell : m_cells) {
        if (cell != m_groupBar)
            cells.push_back(cell);
    }
    // Any call that is not adding the placeholder itself drops it, so it does not share the view
    // with a pane.
    if (!cells.empty() && m_placeholder && cells.front() == m_placeholder && canvas != m_placeholder) {
        cells.erase(cells.begin());
        m_placeholder->setVisible(false);
        m_placeholder.reset();
    }
    if (canvas)
        cells.push_back(canvas);
    const std::size_t n = cells.size();
    grid::EdgeList rows;
    // Three cells give the edges 0, 1/3, 2/3 and 1.0, followed by the bar's 30 pixels as the last
    // row.
    for (std::size_t i = 0; i < n; ++i)
        rows.push_back(double(i) / double(n));
    if (n > 0) {
        rows.push_back(1.0);
        rows.push_back(kBarHeight);
    } else {
        // The bar alone fills the view until a cell comes.
        rows = {0, 1.0};
    }
    if (m_groupBar)
        cells.push_back(m_groupBar);
    setCells(cells, grid::makeStretch(2), rows);
}

// Takes a cell out of service: hidden and deactivated first, then its main index withdraws what it
// drew elsewhere, and only then is it detached as a child. The caller removes it from m_cells
// beforehand and must hold its own pointer to it.
void IndicatorsView::releaseCell(const CanvasPtr &cell)
{
    cell->setVisible(false);
    cell->deactivate();
    if (auto pane = std::dynamic_pointer_cast<IndexCanvas>(cell)) {
        resetMainIndexState(pane);
        disconnect(pane.get(), &IndexCanvas::sigDelete, this, &IndicatorsView::slotDelete);
    }
    removeChild(cell);
    addReleasedCanvas(cell);
}

void IndicatorsView::removeCanvas(const CanvasPtr &canvas)
{
    if (canvas) {
        removeIndexCanvas(canvas, false);
        return;
    }
    // The trade panes go with the others: their withdrawals find nothing.
    m_clearing = true;
    // Stops at the bar, which relayout() keeps last. Each cell leaves the list before it is
    // released, and the local copy keeps it alive in between.
    while (!m_cells.empty() && m_cells.front() != m_groupBar) {
        const CanvasPtr cell = m_cells.front();
        m_cells.erase(m_cells.begin());
        releaseCell(cell);
    }
    m_clearing = false;
    m_tradePanes.clear();
    if (m_placeholder) {
        m_placeholder.reset();
    }
}

// Removes one pane and closes the gap. Anything that is not a pane in the list, including null, is
// ignored, so a second request for the same pane does nothing. With save set, the stored group is
// brought in line with the remaining panes; trade panes are withdrawn without it.
void IndicatorsView::removeIndexCanvas(const CanvasPtr &canvas, bool save)
{
    auto pane = std::dynamic_pointer_cast<IndexCanvas>(canvas);
    if (!pane)
        return;
    const auto found = std::find(m_cells.begin(), m_cells.end(), canvas);
    if (found == m_cells.end())
        return;
    // Out of the list first: a trade pane withdrawn on the way finds the
    // list as it will be.
    m_cells.erase(found);
    m_tradePanes.erase(std::remove_if(m_tradePanes.begin(), m_tradePanes.end(),
                                      [&](const auto &entry) { return entry.first.lock() == pane; }),
                       m_tradePanes.end());
    releaseCell(pane);
    // addPlaceholder() does its own relayout, so just one of the two branches is needed.
    if (panes().empty())
        addPlaceholder();
    else
        relayout();
    setGeometry(geometry());
    if (save && m_groupBar) {
        std::vector<int> entryIds;
        // Ids are collected in display order; panes without an entry contribute none.
        for (const IndexCanvasPtr &rest : panes()) {
            if (const auto entry = rest->getIndexEntry())
                entryIds.push_back(entry->id);
        }
        userPage().reorderIndexes(m_groupBar->currentId(), entryIds);
    }
    repaint();
}

void IndicatorsView::slotDelete(CanvasWeakPtr canvas)
{
    const CanvasPtr closed = canvas.lock();
    // A trade pane the user closes turns its index's show-trade setting
    // off; the pane would come back with the next load otherwise.
    IndexPtr source;
    if (const auto pane = std::dynamic_pointer_cast<IndexCanvas>(closed)) {
        if (const IndexPtr main = pane->getMainIndex())
            source = main->getTradeParam().lock();
    }
    // The source index was read above while the pane was still intact. Removing the pane first
    // means that a withdrawal signal coming back to slotShowTrade() finds no pane left to remove.
    removeIndexCanvas(closed, true);
    if (source)
        source->withdrawShowTrade();
}

// Decides which title bars offer settings and close. It depends on the number of cells, so it has
// to run again whenever a pane is added or removed.
void IndicatorsView::updateTitleActions()
{
    const std::vector<IndexCanvasPtr> list = panes();
    const int n = static_cast<int>(m_cells.size()) - (m_groupBar ? 1 : 0);
    bool anyFlag4 = false;
    for (const IndexCanvasPtr &pane : list)
        anyFlag4 = anyFlag4 || hasTradeFlag4(pane);
    for (const IndexCanvasPtr &pane : list) {
        const BarCanvasPtr bar = pane->titleBar();
        if (!bar)
            continue;
        std::vector<int> actions = bar->actions();
        if (!pane->mainIndexHasSettings())
            actions.erase(std::remove(actions.begin(), actions.end(), int(IndexCanvas::ActionSettings)),
                          actions.end());
        // A pane with the flag cannot be closed, nor can the last one. With one flagged pane among
        // three, the other two can be closed; after one is gone n is 2 and the remaining one loses
        // its button too, so the flagged pane is never left alone.
        const bool noClose = n < 2 || hasTradeFlag4(pane) || (n == 2 && anyFlag4);
        const auto close = std::find(actions.begin(), actions.end(), int(IndexCanvas::ActionClose));
        if (noClose && close != actions.end())
            actions.erase(close);
        else if (!noClose && close == actions.end())
            actions.insert(actions.begin(), IndexCanvas::ActionClose);
        // An unchanged list is not set again, as this runs on every geometry pass.
        if (actions != bar->actions())
            bar->setActions(actions);
    }
}

void IndicatorsView::setGeometry(const QRect &rect)
{
    // Comes before the base class call, so re-applying the current rectangle, as
    // removeIndexCanvas() and slotAddIndicators() do, is enough to refresh the close buttons.
    updateTitleActions();
    GridCanvas::setGeometry(rect);
}

// Adds an index to the current group, in the settings and on screen. An unknown id returns before
// the settings are touched.
void IndicatorsView::slotAddIndicators(std::string id)
{
    if (!m_groupBar)
        return;
    const manager::IndexDesc &desc = manager::IndexDefManager::getInstance().find(id);
    if (!desc.isValid()) {
        KxLogger::logStandardFile(client2::kxlib::LOG_WARN, "Indicator view: no definition %s to add",
                                  id.c_str());
        return;
    }
    manager::UserIndex entry;
    entry.indexs = {id};
    entry.name = desc.cname;
    const int groupId = m_groupBar->currentId();
    // Stored first, because the pane loads its content by this entry id.
    const int entryId = userPage().addIndex(groupId, entry, -1, std::string());

    IndexCanvasPtr pane = createIndexCanvas();
    pane->setPage(page());
    pane->setFlag(FlagVisible, isVisible());
    pane->loadUserIndexGroup(pageId(), groupId, entryId);
    if (m_viewRange)
        pane->setViewRange(m_viewRange);
    addCanvas(pane);
    relayout();
    setGeometry(geometry());
    repaint();
    activate();
}

void IndicatorsView::slotAddIndicatorsNotRepeat(std::string id)
{
    // Compares main indexes only: an id that merely accompanies another main index does not count
    // as present.
    for (const IndexCanvasPtr &pane : panes()) {
        const IndexPtr main = pane->getMainIndex();
        if (main && main->desc().id == id) {
            activate();
            return;
        }
    }
    slotAddIndicators(id);
}

// Shows or withdraws the pane that follows the given index's trades. There is at most one per
// index: a repeated show finds the existing pane and returns. An index that has already expired
// matches nothing.
void IndicatorsView::slotShowTrade(bool show, IndexWeakPtr index)
{
    if (m_clearing)
        return;
    const IndexPtr source = index.lock();
    IndexCanvasPtr found;
    for (const auto &entry : m_tradePanes) {
        const IndexPtr follows = entry.second.lock();
        if (follows && follows == source)
            found = entry.first.lock();
    }
    // Fallback for a pane that is not in m_tradePanes but whose main index names the source
    // itself.
    for (const IndexCanvasPtr &pane : panes()) {
        if (!found && source && pane->mainTradeParam().lock() == source)
            found = pane;
    }
    if (!show) {
        if (found)
            removeIndexCanvas(found, false);
        return;
    }
    if (found || !source)
        return;
    const std::string &tradeId = source->desc().tradeindex;
    const manager::IndexDesc &desc = manager::IndexDefManager::getInstance().find(tradeId);
    if (!desc.isValid()) {
        KxLogger::logStandardFile(client2::kxlib::LOG_WARN,
                                  "Indicator view: %s names trade indicator '%s', which has no definition",
                                  source->desc().id.c_str(), tradeId.c_str());
        return;
    }
    manager::UserIndex entry;
    entry.indexs = {desc.id};
    entry.name = desc.cname;
    IndexCanvasPtr pane = createIndexCanvas();
    pane->setPage(page());
    pane->setFlag(FlagVisible, isVisible());
    pane->addIndexes(entry);
    const IndexPtr main = pane->getMainIndex();
    if (!main) {
        KxLogger::logStandardFile(client2::kxlib::LOG_WARN, "Indicator view: trade indicator %s not built",
                                  desc.id.c_str());
        return;
    }
    if (m_viewRange)
        pane->setViewRange(m_viewRange);
    pane->setMainTradeParam(index);
    connect(source.get(), &Index::sigRecalc, main.get(), &Index::slotRecalc);
    // Recorded before addCanvas(), whose announcement can lead back into this method; the search
    // above then finds the pane.
    m_tradePanes.emplace_back(pane, index);
    addCanvas(pane);
    applyScale();
    setGeometry(geometry());
    repaint();
    activate();
}

void IndicatorsView::slotEditName(int id, std::string name)
{
    userPage().renameGroup(id, name);
}

void IndicatorsView::slotRepos(std::vector<int> ids)
{
    userPage().reorderGroups(ids);
}

void IndicatorsView::slotDeleteGroup(int id, int newId)
{
    // The group is removed before its successor is selected, so slotSelect() works on the
    // remaining groups.
    userPage().removeGroup(id);
    slotSelect(m_groupBar ? m_groupBar->indexOfId(newId) : -1, newId);
}

// Creates a group under a free id and selects its tab. An empty name becomes the prefix plus the
// id, so id 3 gives "新建-3". If no id is free or the page refuses the group, the bar stays
// unchanged.
void IndicatorsView::newGroup(const std::string &name)
{
    if (!m_groupBar)
        return;
    manager::UserPage &page = userPage();
    std::map<int, int> used;
    for (const manager::UserGroup &group : page.groups()) {
        if (group.id != -1)
            used[group.id] = 1;
    }
    const int key = utils::findFreeKey(used);
    if (key < 0)
        return;
    const std::string text = name.empty() ? kNewGroupPrefix + std::to_string(key) : name;
    if (!page.addGroup(key, text))
        return;
    m_groupBar->addTextItem(QString::fromStdString(text), key, true);
    m_groupBar->slotMenuSelect(key, true);
}

void IndicatorsView::slotMoreIndex(int)
{
    // The guarded pointer turns null if the dialog is destroyed while its event loop runs; the
    // text is then empty and the delete does nothing.
    QPointer<popview::ReNameView> dialog
        = new popview::ReNameView(hostWidget(), QString::fromUtf8(kNewGroupPrompt), QString());
    dialog->setNames({});
    dialog->createUi();
    const int result = IndexCanvas::runDialog(dialog.data());
    const std::string text = dialog ? dialog->currentText() : std::string();
    delete dialog.data();
    if (result != 1)
        return;
    newGroup(text);
    if (m_indicatorsMgr)
        m_indicatorsMgr->showAndRaise();
    else
        slotAddIndex(0);
}

void IndicatorsView::slotAddIndex(int)
{
    // Before the first layout there is no cell to measure.
    const int count = static_cast<int>(m_cells.size());
    // The count includes the bar. Four panes and the bar in 180 pixels give 36 per cell, and the
    // pop-up stays closed; from 185 pixels on it opens.
    if (count == 0 || double(geometry().height()) / count < kMinCellHeight)
        return;
    QWidget *host = hostWidget();
    if (!host)
        return;
    // Created on first use, and again if the host has deleted the earlier one.
    if (!m_indicatorsMgr) {
        auto *mgr = new popview::IndicatorsMgr(host, pageId());
        mgr->createUi();
        connect(mgr, &popview::IndicatorsMgr::sigAddIndex, this, &IndicatorsView::slotAddIndicators);
        const QRect hostRect(host->mapToGlobal(QPoint(0, 0)), host->size());
        QRect rect(0, 0, kPopupWidth, kPopupHeight);
        // Left edge on the host's, vertically centred: a host 800 high at screen row 0 has its
        // centre at 399, so the top is 399 - 296 = 103. The rectangle is then moved inside the
        // host.
        rect.moveLeft(hostRect.left());
        rect.moveTop(hostRect.center().y() - kPopupHeight / 2);
        utils::moveRectInside(hostRect, rect);
        mgr->setGeometry(rect);
        m_indicatorsMgr = mgr;
    }
    m_indicatorsMgr->showAndRaise();
}

void IndicatorsView::setVisible(bool visible)
{
    GridCanvas::setVisible(visible);
    if (!visible && m_indicatorsMgr)
        m_indicatorsMgr->hide();
}

void IndicatorsView::notifyChildren(const std::string &key, int value)
{
    if (m_indicatorsMgr && m_indicatorsMgr->isVisible())
        m_indicatorsMgr->showAndRaise();
    GridCanvas::notifyChildren(key, value);
}

// Brings an index into view if the command is for this page. The first group containing it is
// selected; otherwise a new group is made for it.
bool IndicatorsView::execCommand(int kind, const std::string &first, const std::string &second)
{
    if (kind != pageId() || !m_groupBar)
        return GridCanvas::execCommand(kind, first, second);
    const std::string &id = second;
    for (const manager::UserGroup &group : userPage().groups()) {
        if (group.id == -1)
            continue;
        for (const auto &entry : group.entries) {
            if (entry && std::find(entry->indexs.begin(), entry->indexs.end(), id) != entry->indexs.end()) {
                // Returning at once matters: a selection that reaches slotSelect() may move groups
                // and erase entries, which this loop is still walking.
                m_groupBar->slotMenuSelect(group.id, true);
                return true;
            }
        }
    }
    newGroup(manager::IndexDefManager::getInstance().find(id).cname);
    // Follows newGroup() because it adds to whichever group the bar has selected.
    slotAddIndicators(id);
    return true;
}

} // namespace index
} // namespace canvas
