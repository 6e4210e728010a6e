/*
 * Shows stocks as grid rows and keeps data requests for them in m_gridRequests. loadStocks builds
 * and sorts the rows and asks for the sort column's data over the whole list, while other columns
 * are asked for just around the rows in view. Scrolling, resizing and sorting lead through
 * onViewChanged to slotRequestVisableRow, which compares the view with m_requestedRows and
 * m_requestedColumns and replaces requests that no longer fit. Requests go out while the list is
 * active; otherwise they wait in m_gridRequests for activate.
 */
#include "canvas/browse/BrowseList.h"

#include <algorithm>
#include <iterator>
#include <set>

#include <QDialog>
#include <QTimer>

#include "canvas/Layout.h"
#include "canvas/WidgetCanvas.h"
#include "canvas/browse/BrowseMenus.h"
#include "canvas/components/MutiGridDailyRequest.h"
#include "canvas/grid/BrowseDefManager.h"
#include "canvas/grid/CommonItem.h"
#include "canvas/grid/HeaderItem.h"
#include "canvas/grid/MutiCodeItem.h"
#include "canvas/manager/DataManager.h"
#include "canvas/manager/SectorManager.h"
#include "canvas/panel/KeySmartMgr.h"
#include "kxlib/KxLogger.h"
#include "ui/manager/SecurityCodes.h"

namespace canvas {
namespace browse {

using grid::BrowseDefManager;
using grid::RowKey;
using manager::BrowseColumnDesc;
using manager::SectorManager;

namespace {

constexpr int kBackgroundPieceImage = 219;
constexpr int kSelectedRowImage = 233;

// One runner is shared by the whole program and is empty until setDialogRunner fills it. The
// function-local static is built on first use.
BrowseList::DialogRunner &dialogRunner()
{
    static BrowseList::DialogRunner runner;
    return runner;
}

const BrowseColumnDesc &columnDef(int id)
{
    return BrowseDefManager::instance().getColumn(id);
}

void sortUnique(std::vector<int> &ids)
{
    // std::unique removes adjacent duplicates only, so sorting must come first. The set
    // differences in slotRequestVisableRow rely on the order as well.
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
}

bool isIndex(const std::string &market, const std::string &code)
{
    return utils::isIndexCode(QString::fromStdString(market), QString::fromStdString(code));
}

// Indexes and stocks are separated because a column has its own data groups for each.
std::vector<std::string> codesOf(const StockPairs &list, const std::string &market, bool indexes)
{
    std::vector<std::string> codes;
    for (const StockPair &stock : list) {
        if (stock.first == market && isIndex(stock.first, stock.second) == indexes)
            codes.push_back(stock.second);
    }
    return codes;
}

} // namespace

void BrowseList::setDialogRunner(DialogRunner runner)
{
    dialogRunner() = std::move(runner);
}

int BrowseList::runDialog(QDialog &dialog)
{
    // Without a runner the dialog runs its own modal loop.
    return dialogRunner() ? dialogRunner()(dialog) : dialog.exec();
}

// A single short group makes the whole column unusable, so requestColumn can read a group's first,
// middle and second to last numbers unchecked.
bool BrowseList::hasUsableGroups(const BrowseColumnDesc &definition, bool indexGroups)
{
    const auto &groups = indexGroups ? definition.dataindex : definition.data;
    if (groups.empty())
        return false;
    for (const std::vector<int> &group : groups) {
        if (group.size() < 4) {
            // Once per column: the list asks again on every scroll.
            static std::set<int> logged;
            // insert reports true just the first time an id is added. The set is shared by all
            // lists.
            if (logged.insert(definition.id).second)
                client2::kxlib::KxLogger::logStandardFile(
                    client2::kxlib::LOG_WARN,
                    "Browse column %d not requested: a data group holds %d numbers, not 4", definition.id,
                    static_cast<int>(group.size()));
            return false;
        }
    }
    return true;
}

BrowseList::BrowseList()
    : m_menus(std::make_unique<BrowseMenus>(*this))
{
    connect(this, &GridCtrl::sigSortchange, this, &BrowseList::slotSortchange);
    setFlag(FlagNoHorizontalBar, true);
}

BrowseList::~BrowseList()
{
    // The requests hold a non-owning pointer to this list, so they are withdrawn before it goes.
    for (const auto &entry : m_gridRequests)
        entry.request->unrequest();
}

void BrowseList::setColumns(const std::vector<int> &ids, int backgroundImage, int rowHeight, int headerHeight)
{
    // shared_from_this needs a list already owned by a shared_ptr, which is why this cannot happen
    // in the constructor.
    popview::KeySmartMgr::getInstance().registerTarget(true, shared_from_this());
    // The 2 is a column position, not a column id; the sort direction stays as it was.
    setSort(2, sortOrder());
    // The background pieces are added once, even if the columns are set again.
    if (!m_hasBackground) {
        m_hasBackground = true;
        const QRect border(10, 10, 1, 1);
        const QRect extra(0, 0, 1, 1);
        if (backgroundImage > 0)
            addBackgroundPiece(LayoutItem(nullptr, layoutmode::Fill, {0, 0, 0, 0, 0, 0}), backgroundImage,
                               border, extra);
        if (headerHeight > 0)
            addBackgroundPiece(
                LayoutItem(nullptr, layoutmode::Top, {0, LayoutValue(3, 0, headerHeight), 0, 0, 0, 0}),
                kBackgroundPieceImage, border, extra);
    }
    setFlag(FlagFixedSizes, true);
    setMargins(10, 3, 1, 10);
    setHeaderHeight(headerHeight);
    setSelectedRowImage(kSelectedRowImage);
    setRowHeight(rowHeight);
    for (const int id : ids) {
        if (id == 0)
            setStyleFlag(StyleRowNumbers, true);
        gridItem::HeaderItem header;
        header.loadColumn(id);
        GridCtrl::addColumn(header);
    }
    rebuildColumns();
}

void BrowseList::setGeometry(const QRect &rect)
{
    const QRect old = geometry();
    GridCtrl::setGeometry(rect);
    // An unchanged rectangle, as relayout passes it, starts no data check here.
    if (rect.isValid() && rect != old)
        onViewChanged();
}

void BrowseList::relayout()
{
    rebuildColumns();
    setGeometry(geometry());
}

bool BrowseList::mouseMove(Qt::MouseButtons buttons, const QPoint &pos)
{
    // m_hoverColumn is the header last hovered, so leaving that header closes its child window.
    if (hitTestHeader(pos) != m_hoverColumn)
        emit sigCloseHoverChild(0);
    return GridCtrl::mouseMove(buttons, pos);
}

bool BrowseList::leftPress(Qt::MouseButtons buttons, const QPoint &pos)
{
    emit sigCloseChild(0);
    emit sigCloseHoverChild(0);
    return GridCtrl::leftPress(buttons, pos);
}

bool BrowseList::rightPress(Qt::MouseButtons buttons, const QPoint &pos)
{
    // The grid handles the press first, and the selection is read afterwards to decide on the
    // menu.
    const bool taken = GridCtrl::rightPress(buttons, pos);
    if (geometry().contains(pos) && !getSelectedKeys().empty()) {
        emit sigCloseChild(0);
        emit sigCloseHoverChild(0);
        m_menus->openContextMenu();
    }
    return taken;
}

// Takes the command when the list is visible, the cursor is over it and it has a row for the
// stock. Otherwise the grid's own handling decides.
bool BrowseList::execCommand(int kind, const std::string &market, const std::string &code)
{
    if (!isVisible() || !geometry().contains(cursorPos()))
        return GridCtrl::execCommand(kind, market, code);
    const RowKey key(utils::marketId(QString::fromStdString(market)), code);
    if (findRow(key) < 0)
        return GridCtrl::execCommand(kind, market, code);
    setFlag(FlagUserScrolled, false);
    selectAndShow(key, true);
    // Showing the row may scroll the list, so the rows in view are checked for missing data.
    onViewChanged();
    emit sigSelectChange(currentCell().second, key);
    return true;
}

void BrowseList::activate()
{
    // Set before the requests go out, so that a column requested from now on is sent at once by
    // requestColumn.
    m_active = true;
    GridCtrl::activate();
    // The loop runs over a copy, so a change to m_gridRequests while a request is sent cannot
    // invalidate the iteration.
    const auto requests = m_gridRequests;
    for (const auto &entry : requests)
        entry.request->request();
}

void BrowseList::deactivate()
{
    // The requests stay in m_gridRequests, and activate can send the same ones again.
    m_active = false;
    GridCtrl::deactivate();
    const auto requests = m_gridRequests;
    for (const auto &entry : requests)
        entry.request->unrequest();
}

void BrowseList::pageChanged()
{
    // The requests get the new date before the grid reacts to the page change.
    for (const auto &entry : m_gridRequests)
        entry.request->setDateKey(pageId());
    GridCtrl::pageChanged();
}

bool BrowseList::refreshRequests()
{
    bool any = false;
    for (const auto &entry : m_gridRequests) {
        // updateStock tells whether the request changed; the cells of an unchanged request are
        // left alone.
        if (!entry.request->updateStock())
            continue;
        any = true;
        // Values of another date or stock must not stay beside the new ones.
        for (const int id : columnDef(entry.columnId).requestColumns()) {
            if (id >= 0)
                clearColumn(-1, id);
        }
    }
    return any;
}

void BrowseList::setVisible(bool visible)
{
    GridCtrl::setVisible(visible);
    // A hidden list sorted by requested data gives up its other requests but keeps the one that
    // decides the row order.
    if (!visible && sortColumnDef().requestcol >= 0) {
        const int sortRequest = sortColumnDef().requestcol;
        for (const int id : neededRequestColumns()) {
            if (id != sortRequest)
                cancelRequests(columnDef(id));
        }
    }
    if (auto self = shared_from_this())
        popview::KeySmartMgr::getInstance().registerTarget(visible, self);
}

void BrowseList::onRowsChanged()
{
    emit sigSectorNameChange(QString::fromStdString(SectorManager::getInstance().sectorName(m_sectorCode)));
}

void BrowseList::onViewChanged()
{
    // Several scroll steps or resizes in one pass cost one check.
    if (m_visibleCheckPending)
        return;
    m_visibleCheckPending = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before the check, so that a view change caused by the check can schedule another
        // one. With this as the timer's context, the call is dropped if the list is destroyed
        // first.
        m_visibleCheckPending = false;
        slotRequestVisableRow();
    });
}

// Paints soon after new data instead of waiting for the redraw tick, with one pending timer for
// any number of notifications.
void BrowseList::notify()
{
    GridCtrl::notify();
    if (m_redrawPending || !qobject_cast<WidgetCanvas *>(hostWidget()) || !isVisible())
        return;
    m_redrawPending = true;
    // A round of pushes arrives as several answers: those already queued
    // land before the paint.
    QTimer::singleShot(0, this, [this] {
        m_redrawPending = false;
        // No oftener than the redraw tick paints; the tick paints the rest.
        static const int gap = WidgetCanvas::Timing().redrawInterval;
        // The host is looked up again because it may have changed while the timer was pending.
        if (!qobject_cast<WidgetCanvas *>(hostWidget())
            || (m_sincePaint.isValid() && m_sincePaint.elapsed() < gap))
            return;
        // The shared pointer keeps the list alive through the repaint.
        const CanvasPtr self = weak_from_this().lock();
        if (!self || !testFlag(FlagDirty))
            return;
        // Cleared before painting, so this line cannot wipe a mark set during the paint.
        setFlagRecursive(FlagDirty, false);
        // Shown at once: events queued meanwhile (the answers for rows that
        // came into view) do not hold the window back.
        repaint();
    });
}

void BrowseList::paint()
{
    GridCtrl::paint();
    // notify reads this clock to keep its early paints apart by the redraw interval.
    m_sincePaint.start();
}

// Resolves a sector code to rows. Local sectors give their stocks directly; other codes become one
// or two sector entries that loadStocks expands into members. The requests made here wait until
// the list is activated.
void BrowseList::setSector(const std::string &code)
{
    m_sectorCode = code;
    SectorManager &sectors = SectorManager::getInstance();
    // Disconnecting first keeps repeated calls from stacking connections, which would run the slot
    // several times per change.
    disconnect(&sectors, &SectorManager::sigSectorStockChange, this, &BrowseList::slotSectorStockChange);
    StockPairs sectorList;
    if (code == SectorManager::kAllShares) {
        sectorList = {{"SH", "S00764"}, {"SZ", "S00930"}};
    } else if (SectorManager::isLocalSector(code)) {
        loadStocks(sectors.stockList(code), false, true, -1);
        // These are the local lists whose changes are followed.
        if (code == SectorManager::kRecentList || SectorManager::isUserSector(code))
            connect(&sectors, &SectorManager::sigSectorStockChange, this, &BrowseList::slotSectorStockChange);
        onRowsChanged();
        return;
    } else if (!code.empty() && code[0] == 'B') {
        sectorList = {{"BK", code}};
    } else {
        // The same code is tried in both markets; requestColumn skips a market without members.
        sectorList = {{"SH", code}, {"SZ", code}};
    }
    loadStocks(sectorList, true, true, -1);
    onRowsChanged();
}

void BrowseList::showStocks(const StockPairs &stocks)
{
    // With no sector code, a change signal from the sector shown before no longer matches in
    // slotSectorStockChange.
    m_sectorCode.clear();
    loadStocks(stocks, false, true, -1);
    setGeometry(geometry());
    update();
}

int BrowseList::requestColOf(int columnId) const
{
    return columnDef(columnId).requestcol;
}

const BrowseColumnDesc &BrowseList::sortColumnDef() const
{
    return columnDef(getColumnId(sortColumn()));
}

// With reset the rows and requests are rebuilt from the stocks. Without it the rows stay and the
// requests are adapted to a new sort column, whose predecessor is given by previousSortPosition.
// If bySector is set, the pairs name sectors rather than stocks.
void BrowseList::loadStocks(const StockPairs &stocks, bool bySector, bool reset, int previousSortPosition)
{
    m_stocks = stocks;
    m_bySector = bySector;
    const int previousRequest = columnDef(getColumnId(previousSortPosition)).requestcol;
    const int currentRequest = sortColumnDef().requestcol;
    if (reset) {
        // This also clears m_active, so the requests created below are stored but not sent until
        // activate runs.
        deactivate();
        clear();
        for (const auto &entry : m_gridRequests)
            entry.request->unrequest();
        m_gridRequests.clear();
    } else if (previousRequest != currentRequest) {
        // A sort column is requested for the whole list and others for nearby rows, so a change of
        // sort column makes both requests cover the wrong rows.
        cancelRequests(columnDef(previousRequest));
        cancelRequests(columnDef(currentRequest));
    }

    StockPairs all = stocks;
    if (bySector && !stocks.empty()) {
        all.clear();
        for (const StockPair &sector : stocks) {
            const std::vector<StockPair> list = SectorManager::getInstance().stockList(sector.second);
            all.insert(all.end(), list.begin(), list.end());
        }
        std::sort(all.begin(), all.end());
        // A stock that belongs to several of the sectors must give one row.
        all.erase(std::unique(all.begin(), all.end()), all.end());
        // Just the parameter changes: m_bySector keeps the caller's value for the next sort
        // change. The members of a BK sector are requested by their codes.
        bySector = stocks.front().first != "BK";
    }

    if (reset) {
        const bool withCodeName = isShown(4);
        const bool withCode = isShown(3);
        const bool withName = isShown(5);
        manager::DataManager &data = manager::DataManager::getInstance();
        for (const StockPair &stock : all) {
            const QString code = QString::fromStdString(stock.second);
            QString name = data.stockName(stock.first, stock.second);
            if (name.isEmpty()) {
                // A stock without a name is left out, or shown with its code as the name if
                // m_showUnnamed is set.
                if (!m_showUnnamed)
                    continue;
                name = code;
            }
            const RowKey key(utils::marketId(QString::fromStdString(stock.first)), stock.second);
            if (withCodeName) {
                auto item = std::make_shared<gridItem::MutiCodeItem>();
                item->setTexts(code, name);
                setCell(key, 4, item);
            }
            if (withCode) {
                auto item = std::make_shared<gridItem::CommonItem>();
                item->setData(code);
                setCell(key, 3, item);
            }
            if (withName) {
                auto item = std::make_shared<gridItem::CommonItem>();
                item->setData(name);
                setCell(key, 5, item);
            }
        }
    }
    // Sorting comes before the rows in view are read below, because the order decides which stocks
    // those are.
    markColumnChanged(sortColumn());
    sortIfNeeded();
    // The rows in view decide what is asked for: place the scroll bars for
    // the new rows now rather than at the next paint.
    if (reset && geometry().isValid())
        GridCtrl::setGeometry(geometry());

    const StockPairs around = rowStocksAround(kRowMargin);
    const BrowseColumnDesc &sortDef = sortColumnDef();
    std::vector<int> need = neededRequestColumns();
    const bool sortRequested = sortDef.requestcol >= 0 && !columnDef(sortDef.requestcol).data.empty();

    if (reset || m_gridRequests.empty()) {
        m_requestedRows = around;
        if (sortDef.requestcol >= 0) {
            // The sort data first; the rows in view follow once it sorted.
            need = {sortDef.requestcol};
            // Empty requested rows count as moved in slotRequestVisableRow, so its next run asks
            // for the remaining columns.
            m_requestedRows.clear();
        }
        m_requestedColumns = need;
        for (const int id : need) {
            const BrowseColumnDesc &definition = columnDef(id);
            if (definition.data.empty())
                continue;
            // Ordering needs the value of every stock, while other columns need just the rows near
            // the view.
            if (id == sortDef.requestcol)
                requestColumn(definition, all, stocks, bySector);
            else
                requestColumn(definition, m_requestedRows, m_requestedRows, false);
        }
    } else if (sortRequested) {
        if (previousRequest != currentRequest)
            requestColumn(columnDef(currentRequest), all, stocks, bySector);
        else
            onViewChanged();
    } else {
        // The former sort column was requested for the whole list; if still shown, it is asked for
        // again around the view.
        if (previousRequest != currentRequest && previousRequest >= 0 && isShown(previousRequest))
            requestColumn(columnDef(previousRequest), around, around, false);
        onViewChanged();
    }
    if (isVisible()) {
        setLayoutDirty(true);
        applyScale();
        setFlag(FlagDirty, true);
    }
}

// Several shown columns can draw on the same request column, so the ids are reduced to a sorted
// set. The sort column's request is included even when that column is out of view.
std::vector<int> BrowseList::neededRequestColumns() const
{
    std::vector<int> ids;
    for (const int id : getVisibleColumnIds()) {
        const int request = requestColOf(id);
        if (request >= 0)
            ids.push_back(request);
    }
    if (sortColumnDef().requestcol >= 0)
        ids.push_back(sortColumnDef().requestcol);
    sortUnique(ids);
    return ids;
}

// Creates requests of one kind per call: by sector, one for each entry in params, or by code, up
// to one for the indexes and one for the stocks of each market. list supplies the codes and params
// the sectors.
void BrowseList::requestColumn(const BrowseColumnDesc &definition, const StockPairs &list,
                               const StockPairs &params, bool bySector)
{
    if (definition.id == -1 || definition.data.empty())
        return;
    auto owner = std::weak_ptr<command::INotify>(shared_from_this());
    // The list owns its requests; a request must not keep the list alive.
    const std::shared_ptr<grid::GridCtrl> self(std::shared_ptr<grid::GridCtrl>(), this);
    auto issue
        = [&](const std::string &market, int type, const std::vector<std::string> &codes, bool indexes) {
              if (!hasUsableGroups(definition, indexes))
                  return;
              const auto &groups = indexes ? definition.dataindex : definition.data;
              auto request = std::make_shared<components::MutiGridDailyRequest>(owner, self, definition);
              for (std::size_t n = 0; n < groups.size(); ++n) {
                  const std::vector<int> &group = groups[n];
                  data::DailyRequest &daily = request->requestAt(static_cast<int>(n));
                  daily.setParam(type, market, nullptr);
                  daily.setCodes(codes);
                  // A group of 4 numbers gives one sub-request from its first three; 5 numbers
                  // give two, which share the first and the fourth. The last number is not read
                  // here.
                  for (std::size_t l = 1; l + 2 < group.size(); ++l)
                      daily.addSubRequest(group[0], group[l], group[group.size() - 2], true);
              }
              request->setDateKey(pageId());
              m_gridRequests.push_back({definition.id, request});
              // An inactive list leaves the request stored for activate to send.
              if (m_active)
                  request->request();
          };
    if (bySector) {
        for (const StockPair &sector : params) {
            const std::vector<StockPair> members = SectorManager::getInstance().stockList(sector.second);
            if (members.empty())
                continue;
            // The first member decides for the whole sector whether the index groups or the stock
            // groups are used.
            const bool indexes = isIndex(members.front().first, members.front().second);
            // setSector can list one code under both markets; the market without members gets no
            // request.
            if (codesOf(members, sector.first, indexes).empty())
                continue;
            issue(sector.first, 3, {sector.second}, indexes);
        }
        return;
    }
    // A list with an index and two stocks in SH and one stock in SZ gives three requests.
    for (const std::string market : {"SH", "SZ"}) {
        const std::vector<std::string> indexes = codesOf(list, market, true);
        if (!indexes.empty())
            issue(market, 2, indexes, true);
        const std::vector<std::string> stocks = codesOf(list, market, false);
        if (!stocks.empty())
            issue(market, 2, stocks, false);
    }
}

// Withdraws the requests that share the definition's request column. The others move forward in
// place, and the leftover tail is erased after the loop.
void BrowseList::cancelRequests(const BrowseColumnDesc &definition)
{
    const int request = definition.requestcol;
    auto kept = m_gridRequests.begin();
    for (auto it = m_gridRequests.begin(); it != m_gridRequests.end(); ++it) {
        if (columnDef(it->columnId).requestcol == request) {
            it->request->unrequest();
            continue;
        }
        *kept++ = *it;
    }
    m_gridRequests.erase(kept, m_gridRequests.end());
}

void BrowseList::cancelColumnRequests(int columnId)
{
    cancelRequests(columnDef(requestColOf(columnId)));
}

void BrowseList::resetRequests()
{
    // The requests are withdrawn before the list lets go of them.
    deactivate();
    m_gridRequests.clear();
}

// Keeps the rows and passes the old position, from which loadStocks tells whether the sort data
// has changed. Activating last sends the requests it stored.
void BrowseList::slotSortchange(int previousSortPosition)
{
    loadStocks(m_stocks, m_bySector, false, previousSortPosition);
    refreshRequests();
    activate();
}

void BrowseList::slotSectorStockChange(std::string code)
{
    if (code != m_sectorCode)
        return;
    setSector(code);
    // setSector leaves the list inactive; a hidden list stays so.
    if (isVisible())
        activate();
}

StockPairs BrowseList::rowStocks() const
{
    StockPairs stocks;
    for (const RowKey &key : getRowKeys(0, rowCount() - 1)) {
        if (!key.second.empty())
            stocks.emplace_back(utils::marketName(key.first).toStdString(), key.second);
    }
    return stocks;
}

StockPairs BrowseList::sortedRowStocks() const
{
    StockPairs stocks = rowStocks();
    std::sort(stocks.begin(), stocks.end());
    return stocks;
}

// Returns the stocks in view plus margin rows on both sides, cut at the ends of the list: rows 3
// to 25 of 30 with a margin of 10 give 0 to 29. The result is sorted by stock, not by row, for the
// search in slotRequestVisableRow.
StockPairs BrowseList::rowStocksAround(int margin) const
{
    StockPairs stocks;
    if (rowCount() == 0)
        return stocks;
    const std::pair<int, int> rows = visibleRows();
    const int first = std::max(0, rows.first - margin);
    const int last = std::min(rowCount() - 1, rows.second + margin);
    for (const RowKey &key : getRowKeys(first, last)) {
        if (!key.second.empty())
            stocks.emplace_back(utils::marketName(key.first).toStdString(), key.second);
    }
    std::sort(stocks.begin(), stocks.end());
    return stocks;
}

// Brings the requests in line with the view. Nothing happens while the visible rows lie within the
// requested ones and the needed columns are unchanged, so short scrolls inside the margin cost no
// new request.
void BrowseList::slotRequestVisableRow()
{
    // A pending layout is settled first, since the visible rows and columns are read from it.
    if (isLayoutDirty() && geometry().isValid()) {
        setLayoutDirty(false);
        GridCtrl::setGeometry(geometry());
    }
    const std::vector<int> old = m_requestedColumns;
    const std::vector<int> need = neededRequestColumns();
    const StockPairs visible = rowStocksAround(0);
    bool moved = m_requestedRows.empty();
    auto from = m_requestedRows.begin();
    for (const StockPair &stock : visible) {
        if (moved)
            break;
        // Both lists are sorted, so each search can start where the last one ended. One visible
        // stock missing from the requested rows is enough to count as moved.
        from = std::lower_bound(from, m_requestedRows.end(), stock);
        moved = from == m_requestedRows.end() || *from != stock;
    }
    if (need == old && !moved)
        return;
    if (moved)
        m_requestedRows = rowStocksAround(kRowMargin);
    m_requestedColumns = need;
    std::vector<int> dropped;
    // With old columns 3 and 9 and needed columns 3 and 7, column 9 is dropped and 7 is added. Had
    // the rows moved, 3 would be requested again as well.
    std::set_difference(old.begin(), old.end(), need.begin(), need.end(), std::back_inserter(dropped));
    for (const int id : dropped)
        cancelRequests(columnDef(id));
    std::vector<int> added;
    if (moved)
        added = need;
    else
        std::set_difference(need.begin(), need.end(), old.begin(), old.end(), std::back_inserter(added));
    const int sortRequest = sortColumnDef().requestcol;
    // The sort request already covers the whole list and does not depend on the view.
    added.erase(std::remove(added.begin(), added.end(), sortRequest), added.end());
    refreshRequestColumns(added);
    applyScale();
    refreshRequests();
    if (isVisible())
        activate();
}

void BrowseList::refreshRequestColumns(const std::vector<int> &ids)
{
    const int sortRequest = sortColumnDef().requestcol;
    for (const int id : ids) {
        const BrowseColumnDesc &definition = columnDef(id);
        if (definition.data.empty() || definition.requestcol == sortRequest)
            continue;
        // Cancelling first keeps the old row set's request from staying beside the new one.
        cancelRequests(definition);
        requestColumn(definition, m_requestedRows, m_requestedRows, false);
    }
}

void BrowseList::removeColumn(int columnId)
{
    // The sort column is remembered by id, because removing a column can shift the positions.
    const int sortId = getColumnId(sortColumn());
    const std::vector<int> before = neededRequestColumns();
    GridCtrl::removeColumn(columnId);
    const std::vector<int> after = neededRequestColumns();
    // The data request is cancelled only if the set of needed requests changed; another shown
    // column may still use it.
    if (before != after)
        cancelColumnRequests(columnId);
    setSort(getColumnPos(sortId), sortOrder());
}

void BrowseList::addColumn(int columnId)
{
    if (isShown(columnId))
        return;
    if (columnId == 0)
        setStyleFlag(StyleRowNumbers, true);
    gridItem::HeaderItem header;
    header.loadColumn(columnId);
    GridCtrl::addColumn(header);
    rebuildColumns();
    const BrowseColumnDesc &definition = columnDef(requestColOf(columnId));
    const std::vector<int> need = neededRequestColumns();
    // The request is replaced when its data is needed now, using the rows last requested.
    if (std::find(need.begin(), need.end(), definition.requestcol) != need.end()) {
        cancelRequests(definition);
        requestColumn(definition, m_requestedRows, m_requestedRows, false);
    }
}

int BrowseList::insertPosition() const
{
    // The ids are tried in this order and the new column goes behind the first one shown: if 7 is
    // absent and 5 is at position 2, the result is 3.
    for (const int id : {7, 5, 3}) {
        const int position = getColumnPos(id);
        if (position >= 0)
            return position + 1;
    }
    return 1;
}

bool BrowseList::mouseHover(const QPoint &pos)
{
    const int p = hitTestHeader(pos);
    if (p >= 0 && (style() & StyleNoHeaderTitles) == 0) {
        // A header menu needs movable columns, a position beyond the frozen ones and a column that
        // may itself be moved.
        const bool withMenu = (style() & StyleMovableColumns) != 0 && p > lastFrozenColumn()
            && BrowseDefManager::isMovableColumn(getColumnId(p));
        // Hovering on over the same header does not open its menu again while it is open.
        if (withMenu && (!m_menus->headerMenuOpened() || p != m_hoverColumn)) {
            emit sigCloseHoverChild(0);
            m_menus->openHeaderMenu(p);
        }
        m_hoverColumn = p;
    }
    // A title shown elided shows whole in a tip, over a column with a menu
    // as over any other.
    return GridCtrl::mouseHover(pos);
}

void BrowseList::slotMenuSelect(std::string key)
{
    // The key carries a column position, which is turned into an id before the removal. Other keys
    // just close the menu.
    const std::pair<bool, int> parsed = BrowseMenus::removedPosition(key);
    if (parsed.first) {
        removeColumn(getColumnId(parsed.second));
        relayout();
    }
    emit sigCloseHoverChild(0);
}

void BrowseList::slotEditSector(std::string key)
{
    m_menus->editSector(key);
    emit sigCloseChild(0);
}

} // namespace browse
} // namespace canvas
