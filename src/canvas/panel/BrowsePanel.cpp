/*
 * Ties a bar of sector tabs to one stock grid: the id of a tab becomes a sector code, and the list
 * loads that sector. Tabs, column order and date live in shared managers, so the slots write
 * changes there and reload() rebuilds the bar from them. layout() has to run before the slots,
 * since it creates the bar and the list that they use unchecked. The two choosers are popups whose
 * choice comes back through a helper's signal, and sigCloseChild closes them.
 */
#include "canvas/panel/BrowsePanel.h"

#include <algorithm>
#include <cstdlib>

#include <QCursor>
#include <QTimer>
#include <QWidget>

#include "canvas/Layout.h"
#include "canvas/SelectHelper.h"
#include "canvas/browse/BrowseList.h"
#include "canvas/button/Button.h"
#include "canvas/command/IGetPage.h"
#include "canvas/components/ChangeDateCanvas.h"
#include "canvas/grid/BrowseDefManager.h"
#include "canvas/index/ImageBar.h"
#include "canvas/manager/DataManager.h"
#include "canvas/manager/SectorManager.h"
#include "canvas/manager/SelectItem.h"
#include "canvas/manager/StringListHelpers.h"
#include "canvas/manager/UserConfManager.h"
#include "canvas/manager/UserSectorSaver.h"
#include "canvas/panel/GlobalPanel.h"
#include "canvas/panel/KeySmartMgr.h"
#include "canvas/popview/MessageBoxView.h"
#include "canvas/popview/SelectView.h"
#include "canvas/skin/FontManager.h"
#include "canvas/skin/ImageManager.h"
#include "ui/manager/SecurityCodes.h"
#include "ui/manager/WindowUtils.h"

namespace canvas {
namespace panel {

using manager::SectorManager;
using manager::UserConfManager;

namespace {

constexpr int kSectorButtonImage = 222;
constexpr int kColumnButtonImage = 221;
constexpr int kListBackground = 132;
constexpr int kListFont = 16;

// Gives the panel the same page number under which its tab groups and its current date are kept.
class BrowsePage : public command::IGetPage
{
public:
    int pageId() const override { return BrowsePanel::kPageId; }
};

QSize imageSize(int imageId)
{
    return manager::ImageManager::instance().size(imageId);
}

} // namespace

std::shared_ptr<BrowsePanel> BrowsePanel::shared()
{
    // Never destroyed, as the shared windows are: the exit handlers run
    // after the application object, and the widgets of its tree (a date
    // picker) cannot go then.
    static auto *panel = new std::shared_ptr<BrowsePanel>;
    // Creation and layout are separate steps because layout() calls shared_from_this(), which
    // works once a shared_ptr owns the object. The pointer is stored first, so a call to shared()
    // during layout gets this same panel.
    if (!*panel) {
        *panel = std::make_shared<BrowsePanel>();
        (*panel)->layout();
    }
    return *panel;
}

BrowsePanel::BrowsePanel() = default;

BrowsePanel::~BrowsePanel() = default;

void BrowsePanel::layout()
{
    popview::KeySmartMgr::getInstance().registerTarget(true, shared_from_this());
    // The senders are singletons that outlive a layout, so the unique connection keeps a second
    // layout() from making each slot run twice per signal.
    connect(&SectorManager::getInstance(), &SectorManager::sigResetSector, this,
            &BrowsePanel::slotResetSector, Qt::UniqueConnection);
    connect(&manager::DataManager::getInstance(), &manager::DataManager::sigTradeDayMoved, this,
            &BrowsePanel::slotTradeDayMoved, Qt::UniqueConnection);
    setPage(std::make_shared<BrowsePage>());

    m_tabBar = std::make_shared<index::ImageBar>();
    m_tabBar->layout();
    m_tabBar->setEditable(true);
    connect(m_tabBar.get(), &index::BaseBar::sigEditName, this, &BrowsePanel::slotEditName);
    connect(m_tabBar.get(), &index::BaseBar::sigRepos, this, &BrowsePanel::slotRepos);
    connect(m_tabBar.get(), &index::BaseBar::sigDelete, this, &BrowsePanel::slotDeleteGroup);

    auto sectorButton = button::createButton(kSectorButtonImage, -1, -1);
    sectorButton->setTip("选择浏览板块", std::string());
    auto columnButton = button::createButton(kColumnButtonImage, -1, -1);
    columnButton->setTip("选择指标添加到涨跌幅后", std::string());
    auto dateButton = std::make_shared<components::ChangeDateCanvas>();
    dateButton->setMargins(0, 0, 0, 0);
    const QSize sectorSize = imageSize(kSectorButtonImage);
    const QSize columnSize = imageSize(kColumnButtonImage);
    // The bar is no panel: its three children are placed by this panel.
    m_tabBar->addChild(sectorButton);
    m_tabBar->addChild(columnButton);
    m_tabBar->addChild(dateButton);
    m_barButtons.clear();
    auto place = [&](const CanvasPtr &child, QSize size, int right, int top) {
        m_barButtons.emplace_back(child, layoutmode::TopRight,
                                  LayoutSpec(LayoutValue(0, 0, size.width()),
                                             LayoutValue(0, 0, size.height()), 0, LayoutValue(0, 0, top),
                                             LayoutValue(0, 0, right), 0));
    };
    // The offsets from the right grow with the icon widths. With both icons 24 wide, the sector
    // button gets 178 and the column button 149, one icon width plus 5 apart.
    place(sectorButton, sectorSize, 2 * sectorSize.width() + 130, 3);
    place(columnButton, columnSize, columnSize.width() + 125, 3);
    place(dateButton, QSize(120, 32), 17, 0);
    connect(sectorButton.get(), &button::Button::sigClicked, this, &BrowsePanel::slotSelectSector);
    connect(columnButton.get(), &button::Button::sigClicked, this, &BrowsePanel::slotSelectIndex);
    connect(dateButton.get(), &components::ChangeDateCanvas::sigChangeDate, this,
            &BrowsePanel::slotChangeDate);
    connect(m_tabBar.get(), &index::BaseBar::sigSelect, this, &BrowsePanel::slotSelect);
    addItem(LayoutItem(m_tabBar, layoutmode::Bottom, {0, LayoutValue(0, 0, 32), 10, 0, 10, 1}));

    // The list is made once, so its columns and sorting outlast another layout(), and these plain
    // connections are not doubled. The tab bar above is new each time and needs its connections
    // made again.
    if (!m_list) {
        m_list = std::make_shared<browse::BrowseList>();
        m_list->setFlag(grid::GridCtrl::FlagNoHorizontalBar, false);
        m_list->setFontId(kListFont);
        connect(m_list.get(), &grid::GridCtrl::sigLDClicked, this, &BrowsePanel::slotSelectStock);
        connect(m_list.get(), &grid::GridCtrl::sigColChange, this, &BrowsePanel::slotColChange);
    }
    addItem(LayoutItem(m_list, layoutmode::Fill, {0, 0, 0, 0, 0, LayoutValue(1, 0, 32)}));
    // Comes after both the bar and the list exist, because reload() uses the two without a check.
    reload();
    applyScale();
}

void BrowsePanel::setGeometry(const QRect &rect)
{
    PanelCanvas::setGeometry(rect);
    // A geometry can arrive before layout() has made the bar; there are no buttons to place then.
    if (!m_tabBar)
        return;
    const manager::FontManager &fonts = manager::FontManager::instance();
    const double xFactor = fonts.xFactor(fontId());
    const double yFactor = fonts.yFactor(fontId());
    // The button positions are relative to the bar, so the base class must have placed the bar
    // first.
    for (const LayoutItem &item : m_barButtons)
        item.canvas->setGeometry(computeLayoutRect(m_tabBar->geometry(), item, xFactor, yFactor));
    // The tabs end before the buttons: lay them out again now they are placed.
    m_tabBar->setGeometry(m_tabBar->geometry());
}

void BrowsePanel::reload()
{
    UserConfManager &conf = UserConfManager::getInstance();
    SectorManager &sectors = SectorManager::getInstance();
    // Columns are set up while the list has none. Later reloads, such as the one in
    // slotResetSector(), thus keep the columns and the sorting in use.
    if (m_list->getColumnIds().empty()) {
        std::vector<int> ids;
        const auto &defaults = grid::BrowseDefManager::instance().getColumn(-1).data;
        if (!defaults.empty())
            ids = defaults.front();
        // A saved choice replaces the default columns as a whole, in its own order: "3,7" gives
        // columns 3 and 7 and no default ones. With nothing saved the defaults stand.
        const std::string chosen = conf.globalValue(m_columnKey);
        if (!chosen.empty()) {
            ids.clear();
            manager::splitToIntList(chosen, ids, ",");
        }
        m_list->setColumns(ids, kListBackground, 32, 28);
        m_list->setSort(4, 1);
        m_list->setLastFrozenColumn(2);
        m_list->setStyleFlag(grid::GridCtrl::StyleMovableColumns, true);
    }

    // Read before the items are cleared, so that the tab open now can be chosen again after the
    // rebuild.
    int key = m_tabBar->currentId();
    manager::UserPage &page = conf.page(kPageId);
    m_tabBar->clearItems();
    m_tabBar->setGroupTitle("浏览标签");
    for (const manager::UserGroup &group : page.groups()) {
        if (group.id == -1)
            continue;
        // Names come from the sector manager, not from the saved group, so a rename shows up here.
        // A group whose sector has no name gets no tab but stays in the saved page.
        const std::string name = sectors.sectorName(SectorManager::sectorCode(group.id));
        if (!name.empty())
            m_tabBar->addTextItem(QString::fromStdString(name), group.id,
                                  SectorManager::isUserSectorId(group.id));
    }
    // With no tab to show, three fixed sectors are added both to the saved page and to the bar, so
    // the next reload finds them as ordinary groups.
    if (m_tabBar->items().empty()) {
        for (const char *code : {"S_HS_A", "S00930", "S00764"}) {
            const std::string name = sectors.sectorName(code);
            const int id = SectorManager::sectorId(code);
            page.addGroup(id, name);
            m_tabBar->addTextItem(QString::fromStdString(name), id, SectorManager::isUserSectorId(id));
        }
        // The earlier tab may not be among the three, in which case the first one is opened.
        if (m_tabBar->indexOfId(key) < 0)
            key = m_tabBar->getIds().empty() ? key : m_tabBar->getIds().front();
    }
    m_tabBar->setCurrentId(key);
    // The id is read back from the bar rather than taken from key, so the list loads what the bar
    // holds as current.
    slotSelect(m_tabBar->indexOfId(m_tabBar->currentId()), m_tabBar->currentId());
}

std::vector<int> BrowsePanel::columnCandidates(const grid::BrowseDefManager &columns,
                                               const std::vector<int> &shown)
{
    std::vector<int> candidates;
    // The id is compared too, so a definition that comes back under another id does not count as
    // one for the chooser, and the default columns are used.
    if (!columns.getColumn(-2).data.empty() && columns.getColumn(-2).id == -2)
        candidates = columns.getColumn(-2).data.front();
    else if (!columns.getColumn(-1).data.empty())
        candidates = columns.getColumn(-1).data.front();
    // The order of the remaining columns is kept: candidates 1, 2, 3 with 2 shown leave 1, 3.
    candidates.erase(
        std::remove_if(candidates.begin(), candidates.end(),
                       [&](int id) { return std::find(shown.begin(), shown.end(), id) != shown.end(); }),
        candidates.end());
    return candidates;
}

std::vector<int> BrowsePanel::columnCandidates() const
{
    // Before layout() there is no list, so no column counts as shown.
    return columnCandidates(grid::BrowseDefManager::instance(),
                            m_list ? m_list->getColumnIds() : std::vector<int>());
}

void BrowsePanel::slotSelect(int, int nKey)
{
    m_list->setSector(SectorManager::sectorCode(nKey));
    // A hidden panel takes the new sector but sends no request. The timer puts the request off
    // until control is back in the event loop, and having this as its context drops it if the
    // panel is destroyed first.
    if (isVisible()) {
        QTimer::singleShot(1, this, &Canvas::slotRequest);
        update();
    }
}

void BrowsePanel::slotRepos(std::vector<int> ids)
{
    UserConfManager::getInstance().page(kPageId).reorderGroups(ids);
}

void BrowsePanel::slotDeleteGroup(int deletedId, int nextId)
{
    // The saved group goes first, then the list moves to the next tab, so it does not go on
    // showing the stocks of the deleted one.
    UserConfManager::getInstance().page(kPageId).removeGroup(deletedId);
    slotSelect(m_tabBar->indexOfId(nextId), nextId);
}

void BrowsePanel::slotEditName(int id, std::string name)
{
    // The bar shows the typed name already; a refused one goes back.
    if (!manager::UserSectorSaver::acceptName(hostWidget(), name)) {
        // The sector has not been renamed yet, so rebuilding the tabs from the sector manager
        // brings the old name back.
        slotResetSector();
        return;
    }
    // Saving is scheduled when the rename succeeds; a failed one leaves nothing to write.
    if (SectorManager::getInstance().renameSector(SectorManager::sectorCode(id), name))
        manager::UserSectorSaver::instance().schedule();
}

void BrowsePanel::showChooser(const std::shared_ptr<SelectHelper> &helper,
                              const std::shared_ptr<SelectItem> &root)
{
    QWidget *host = hostWidget();
    auto *view = new popview::SelectView(host, Qt::WindowFlags());
    view->setReleasedOnClose(true);
    view->setRootItem(root);
    // The panel keeps no pointer to the view, so this signal is its way to close it, on a press,
    // on hiding or after a sector is chosen.
    connect(this, &BrowsePanel::sigCloseChild, view, &popview::PopView::slotForceClose);
    view->setNotifyTarget(helper);
    view->createUi();
    // The size is asked for after createUi() has built the content. The cursor position is in
    // screen coordinates, so the host's area is mapped to them as well before the popup is moved
    // inside it.
    QRect rect(QCursor::pos(), view->viewSize());
    if (host)
        utils::moveRectInside(QRect(host->mapToGlobal(QPoint(0, 0)), host->size()), rect);
    view->setGeometry(rect);
    view->showAndRaise();
}

void BrowsePanel::slotSelectSector(int)
{
    // A new helper for each opening carries a single connection. Reusing one would add a
    // connection every time, and one choice would then run the slot repeatedly.
    m_sectorMenuHelper = std::make_shared<SelectHelper>();
    connect(m_sectorMenuHelper.get(), &SelectHelper::sigNotifySelect, this,
            &BrowsePanel::slotMenuSelectSector);
    showChooser(m_sectorMenuHelper, SectorManager::getInstance().buildSelectTree("", "", ""));
}

void BrowsePanel::slotMenuSelectSector(std::string code)
{
    const int id = SectorManager::sectorId(code);
    // Also reached from execCommand(). A sector that already has a tab is just switched to, so
    // neither the bar nor the saved page gets it twice.
    if (m_tabBar->indexOfId(id) < 0) {
        const std::string name = SectorManager::getInstance().sectorName(code);
        UserConfManager::getInstance().page(kPageId).addGroup(id, name);
        m_tabBar->addTextItem(QString::fromStdString(name), id, SectorManager::isUserSectorId(id));
        // Setting the same geometry again makes the bar lay out its tabs with the new one among
        // them.
        m_tabBar->setGeometry(m_tabBar->geometry());
    }
    m_tabBar->setCurrentId(id);
    slotSelect(m_tabBar->indexOfId(id), id);
    m_tabBar->update();
    emit sigCloseChild(0);
}

void BrowsePanel::slotSelectIndex(int)
{
    const std::vector<int> candidates = columnCandidates();
    // With every candidate already in the list, a notice takes the place of an empty chooser.
    if (candidates.empty()) {
        manager::UserSectorSaver::notify(hostWidget(), tr("所有可选列已在列表中!"));
        return;
    }
    m_columnMenuHelper = std::make_shared<SelectHelper>();
    connect(m_columnMenuHelper.get(), &SelectHelper::sigNotifySelect, this,
            &BrowsePanel::slotMenuSelectIndex);
    showChooser(m_columnMenuHelper, grid::BrowseDefManager::instance().buildSelectTree(candidates));
}

void BrowsePanel::slotMenuSelectIndex(std::string key)
{
    if (key.empty())
        return;
    const int id = std::atoi(key.c_str());
    m_list->addColumn(id);
    // The column must be in the list before it can be moved by its id. The layout and the requests
    // are renewed after the move, when the set of columns is final.
    m_list->moveColumn(id, m_list->insertPosition());
    m_list->relayout();
    refreshRequests();
    activate();
    // Saves the order as it stands after the move, through the slot that also handles columns
    // changed in the grid itself.
    slotColChange(m_list->getColumnIds());
    update();
}

void BrowsePanel::slotColChange(std::vector<int> ids)
{
    std::string text;
    // reload() splits this text at the same comma, so the two separators must match. Columns 4, 7,
    // 9 are stored as "4,7,9" and come back in that order.
    manager::joinIntList(ids, text, ",");
    UserConfManager::getInstance().setGlobalValue(m_columnKey, text);
}

void BrowsePanel::slotChangeDate(int date)
{
    // When the manager reports false, the list and its requests stay as they are.
    if (!manager::DataManager::getInstance().setCurrentDate(kPageId, date))
        return;
    showNewDate();
}

void BrowsePanel::slotTradeDayMoved(int, int now)
{
    // The list moved on with the current day; one on a day the user picked
    // stays there.
    if (manager::DataManager::getInstance().currentDate(kPageId) == now)
        showNewDate();
}

void BrowsePanel::showNewDate()
{
    deactivate();
    refreshRequests();
    // The requests are renewed even for a hidden panel, while the list is reset and sorted just
    // when it can be seen. It is handed its own sort column, so no other column takes over.
    if (isVisible()) {
        m_list->resetRequests();
        m_list->slotSortchange(m_list->sortColumn());
        repaint();
    }
}

void BrowsePanel::slotSelectStock(int, grid::RowKey key)
{
    GlobalPanel *main = GlobalPanel::instance();
    if (!main)
        return;
    const QString market = utils::marketName(key.first);
    // An index opens a different page from other stocks. The page is switched before the command
    // passes the stock on, and the list's rows follow last, so the main panel has the stocks
    // around the opened one.
    if (utils::isIndexCode(market, QString::fromStdString(key.second)))
        main->showPageByIndex(100, 0);
    else
        main->showPageByIndex(200, 1);
    main->execCommand(0, market.toStdString(), key.second);
    main->setBrowseStocks(m_list->rowStocks());
}

void BrowsePanel::slotResetSector()
{
    reload();
    // reload() has replaced the tabs, so a visible bar has to be laid out and painted again.
    if (m_tabBar->isVisible()) {
        m_tabBar->setGeometry(m_tabBar->geometry());
        m_tabBar->update();
    }
}

bool BrowsePanel::execCommand(int kind, const std::string &market, const std::string &code)
{
    QWidget *host = hostWidget();
    // The panel's geometry is in the host's coordinates, so the cursor is mapped to them before
    // the two are compared.
    const QPoint pointer = host ? host->mapFromGlobal(QCursor::pos()) : QCursor::pos();
    if (!isVisible() || !geometry().contains(pointer))
        return false;
    // The base class gets the command first. Of what it leaves, kind 10 is taken here, with code
    // read as a sector to open in a tab; other kinds return false, as does a pointer outside the
    // panel.
    if (PanelCanvas::execCommand(kind, market, code))
        return true;
    if (kind != 10)
        return false;
    slotMenuSelectSector(code);
    return true;
}

bool BrowsePanel::leftPress(Qt::MouseButtons buttons, const QPoint &pos)
{
    // Sent before the press is passed on, so a chooser opened while handling this press is not
    // closed by it.
    emit sigCloseChild(0);
    return PanelCanvas::leftPress(buttons, pos);
}

void BrowsePanel::setVisible(bool visible)
{
    PanelCanvas::setVisible(visible);
    // A chooser is created on the host widget, not inside this panel, so hiding the panel has to
    // close it explicitly.
    if (!visible)
        emit sigCloseChild(0);
}

} // namespace panel
} // namespace canvas
