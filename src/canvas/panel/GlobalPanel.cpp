/*
 * Switches between cached quote pages and turns keys, commands, page signals and quote messages
 * into those switches. Most routes first set a group's current index and the stock of a channel,
 * then call slotPageNotify(), which lets showPage() make or fetch the page and then applies
 * visibility, geometry and requests again. layout() has to run first, since it fills the page
 * groups and sends the sector request whose answer or time-out brings up the first page. The page
 * cache, the page groups and the StockSelection channels are the state these routes share.
 */
#include "canvas/panel/GlobalPanel.h"

#include <algorithm>
#include <utility>

#include <QCursor>
#include <QTimer>
#include <QWidget>

#include "canvas/TitleCanvas.h"
#include "canvas/data/DailyRequest.h"
#include "canvas/manager/DataManager.h"
#include "canvas/manager/SectorAnswer.h"
#include "canvas/manager/SectorManager.h"
#include "canvas/manager/StockSelection.h"
#include "canvas/manager/UserConfManager.h"
#include "canvas/panel/BasePanel.h"
#include "canvas/panel/QuotePageFactory.h"
#include "canvas/panel/QuotePageRules.h"
#include "canvas/panel/KeySmartMgr.h"
#include "canvas/panel/ServiceNotices.h"
#include "canvas/popview/MessageBoxView.h"
#include "kxlib/LogWriter.h"
#include "ui/manager/CollectionUtils.h"
#include "ui/manager/IKxQuoteDataMgr.h"
#include "ui/manager/KxConfigGlobal.h"
#include "ui/manager/KxMsgCenterMgr.h"
#include "ui/manager/Manager.h"
#include "ui/manager/MsgCenterBaseData.h"
#include "ui/manager/MsgIds.h"
#include "ui/manager/SecurityCodes.h"
#include "ui/manager/UserContext.h"
#include "ui/manager/VersionInfo.h"
#include "ui/manager/quote/QuoteValues.h"

namespace canvas {
namespace panel {

namespace {

GlobalPanel *g_panel = nullptr;
GlobalPanel::PageFactory g_pageFactory;
std::function<QString()> g_displayUser;
// Read when layout() starts its timer, whereas the trade date delay below is copied into the panel
// by the constructor.
int g_sectorTimeoutMs = GlobalPanel::kSectorTimeoutMs;
int g_tradeDateDelayMs = GlobalPanel::kTradeDateDelayMs;

std::shared_ptr<BasePanel> makePage(int pageId, const manager::PageDefinition &definition, int channel)
{
    if (g_pageFactory)
        return g_pageFactory(pageId, definition, channel);
    return makeQuotePage(pageId, definition, channel);
}

// Picks the test a page applies to codes: group 100 takes known codes that are no index, page 200
// only those on the seconds list, and the other pages index codes.
BasePanel::CodeFilter codeFilterOf(int pageId)
{
    if (manager::groupOf(pageId) == 100)
        return &isKnownNonIndexCode;
    if (pageId == 200) {
        return [](const QString &market, const QString &code) {
            return manager::isInSecondsList(market.toStdString(), code.toStdString());
        };
    }
    return &utils::isIndexCode;
}

bool isTablePage(int group, int index)
{
    const std::vector<int> pages = manager::pagesOfGroup(group);
    return std::find(pages.begin(), pages.end(), group + index) != pages.end();
}

// The quick search's ranking entries: number, name, sector.
const char *const kRankingEntries[] = {
    "61 沪A排名 S00764", "612 创业板排名 S00929", "613 切换排名",
    "63 深A排名 S00930", "67 沪深A排名 S_HS_A",   "69 深中小板排名 S00489",
};

// Returns the text after the last blank of the first entry that contains the number, so the order
// of the entries matters. "612" passes over the "61" entry and gives "S00929"; an unknown number
// gives an empty string. "613" has no sector and would give its own name, which is why
// execCommand() handles it apart.
std::string rankingSectorOf(const std::string &number)
{
    for (const char *entry : kRankingEntries) {
        const std::string text(entry);
        if (text.find(number) != std::string::npos)
            return text.substr(text.rfind(' ') + 1);
    }
    return std::string();
}

} // namespace

GlobalPanel::GlobalPanel(ui::manager::KxMsgCenterMgr *center)
    : m_msgCenter(center ? center : ui::manager::Manager::instance()->msgCenter())
    , m_notices(std::make_unique<ServiceNotices>(this))
    , m_tradeDateDelayMs(g_tradeDateDelayMs)
{
    g_panel = this;
    setFontId(18);
    // Queued even on this thread: an answer the HTTP manager serves from
    // memory comes while the request is still being made.
    connect(this, &GlobalPanel::sigHttpContent, this, &GlobalPanel::slotHttpContent, Qt::QueuedConnection);
    m_msgCenter->registerReceiver(this, this, ui::pubdef::MSG_QUOTE, -1, true);
    manager::UserConfManager::getInstance();
    // The flag is only noted here; recvMsg() acts on it at the next QUOTE_START_PAGES.
    connect(&manager::DataManager::getInstance(), &manager::DataManager::sigTradeDayMoved, this,
            [this] { m_tradeDayMoved = true; });
}

GlobalPanel::~GlobalPanel()
{
    // Through the centre itself: after the services' release, asking the
    // Manager would start them again.
    m_msgCenter->unregisterReceiver(this);
    // A panel made later has already taken the pointer over, and must not lose it when an older
    // one goes.
    if (g_panel == this)
        g_panel = nullptr;
}

GlobalPanel *GlobalPanel::instance()
{
    return g_panel;
}

void GlobalPanel::setPageFactory(PageFactory factory)
{
    g_pageFactory = std::move(factory);
}

void GlobalPanel::setSectorTimeout(int ms)
{
    g_sectorTimeoutMs = ms;
}

void GlobalPanel::setTradeDateDelayFrom(const ui::manager::KxConfigGlobal &settings)
{
    bool ok = false;
    const int ms = settings.getValue(QStringLiteral("quote"), QStringLiteral("tradeDayDelayMs")).toInt(&ok);
    // A missing value, a text that is no number, 0 or a negative number leaves the delay as it
    // was.
    if (ok && ms > 0)
        g_tradeDateDelayMs = ms;
}

void GlobalPanel::setDisplayUserSource(std::function<QString()> source)
{
    g_displayUser = std::move(source);
}

void GlobalPanel::layout()
{
    // The title item doubles as the mark that layout() has run, so a second call adds no groups,
    // requests or timers.
    if (m_titleItem)
        return;
    m_notices->start();
    // The quick search follows the quote status ahead of the panel, so its
    // code list is fresh when the panel reacts.
    popview::KeySmartMgr &search = popview::KeySmartMgr::getInstance();
    if (search.subscribedCenter() != m_msgCenter)
        search.subscribe(m_msgCenter);

    m_titleItem = std::make_shared<TitleCanvas>();
    m_titleItem->setFontId(TitleCanvas::kTitleFontId);
    m_titleItem->setMovable(true);
    m_titleItem->layout();
    showGreeting();

    // The second list holds the channels: in group 200 the page at index 0 has channel 0 and the
    // others share channel 1, while the pages of group 100 share 1000. execCommand() writes stocks
    // to these numbers directly, so both places must change together.
    m_pageGroups[200] = PageGroup(manager::pageIndicesOfGroup(200), {0, 1, 1, 1}, 0);
    m_groupOrder.push_back(200);
    m_pageGroups[100] = PageGroup(manager::pageIndicesOfGroup(100), {1000, 1000, 1000}, 0);
    m_groupOrder.push_back(100);

    // The notify pointer is left empty because the rows come back through setReceiver() to
    // onDailyData().
    m_sectorRequest = std::make_shared<data::DailyRequest>(std::weak_ptr<command::INotify>());
    m_sectorRequest->setParam(3, "BK", nullptr);
    m_sectorRequest->setCodes({"XXXXXX"});
    for (int field = 1; field <= 4; ++field)
        m_sectorRequest->addSubRequest(10006, field, 0, true);
    m_sectorRequest->setReceiver(this);
    addRequest(m_sectorRequest);

    // Without a sector answer the window would never appear.
    QTimer::singleShot(g_sectorTimeoutMs, this, [this] {
        // The timer is never cancelled; a current page shows that the sector answer came first and
        // nothing is left to do.
        if (!m_currentPage)
            showFirstPage();
    });

    slotChangeUser();
    QTimer::singleShot(1, this, &GlobalPanel::slotRequestAuguest);
}

void GlobalPanel::showGreeting()
{
    // A quote message can ask for the greeting before layout() has made the title item.
    if (!m_titleItem)
        return;
    const QString user
        = g_displayUser ? g_displayUser() : ui::manager::Manager::instance()->userContext()->getUserName();
    m_titleItem->setText(QString::fromUtf8("您好,") + user, -1, 0, Qt::AlignCenter | Qt::TextSingleLine);
    m_titleItem->setText(utils::getProductTitle(), 1, 1,
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine);
}

std::shared_ptr<BasePanel> GlobalPanel::cachedPage(int pageId) const
{
    const auto it = m_pageCache.find({manager::groupOf(pageId), manager::pageIndexOf(pageId)});
    return it != m_pageCache.end() ? it->second : nullptr;
}

// Gives the group's chosen index, which can be ahead of the page on screen: between
// setCurrentIndex() and showPage() it already names the new page. Callers that compare old and new
// have to read it before they change the index.
int GlobalPanel::currentPageId() const
{
    const auto it = m_pageGroups.find(m_currentGroup);
    return m_currentGroup + (it != m_pageGroups.end() ? it->second.currentIndex() : 0);
}

void GlobalPanel::showPage(int group, int index)
{
    // Pairs outside the page table are dropped before any state changes, so the group and the
    // current page stay as they were.
    if (!isTablePage(group, index))
        return;
    QTimer::singleShot(1, this, &GlobalPanel::slotWithdrawFocus);
    m_currentGroup = group;
    PageGroup &pages = m_pageGroups[group];
    pages.setCurrentIndex(index);

    bool created = false;
    std::shared_ptr<BasePanel> page;
    const auto cached = m_pageCache.find({group, index});
    if (cached == m_pageCache.end()) {
        // A new page gets its filter and overlay definition here, and its title item and layout
        // further down, after the old page has been hidden.
        const int pageId = manager::pageIdOf(group, index);
        page = makePage(pageId, manager::pageDefinition(pageId), pages.channelOf(index));
        page->setCodeFilter(codeFilterOf(pageId));
        m_pageCache[{group, index}] = page;
        page->setOverlayDefinition(manager::pageOverlayDefinition(pageId));
        created = true;
    } else {
        page = cached->second;
        // A cached page comes back with its magic and browse checks off, also when it is the page
        // already on show.
        page->setMagicChecked(false);
        page->setBrowseChecked(false);
    }
    // Set before the test for the same page, so the selection follows the page's channel even when
    // nothing is switched.
    manager::StockSelection::getInstance().setCurrentChannel(page->stockChannel());

    if (page == m_currentPage)
        return;
    if (m_currentPage) {
        m_currentPage->deactivate();
        m_currentPage->setVisible(false);
    }
    m_currentPage = page;
    if (created) {
        page->setTitleItem(m_titleItem);
        page->layout();
        // Connected after layout() and only for a new page; connecting again on each visit would
        // run the slots several times for one signal.
        connect(page.get(), &BasePanel::sigPageNotify, this, &GlobalPanel::slotPageNotify);
        connect(page.get(), &BasePanel::sigSides, this, &GlobalPanel::slotSides);
        connect(page.get(), &BasePanel::sigIndicator, this, &GlobalPanel::slotIndicator);
        connect(page.get(), &BasePanel::sigNono, this, &GlobalPanel::slotNono);
    }
    page->refreshRequests();
    page->applyScale();
    // Empties the panel so that the new page is its only item. The page left behind lives on
    // through the shared pointer in m_pageCache.
    removeItem(nullptr, true);
    addItem(LayoutItem(page, 4, {0, 0, 0, 0, 0, 0}));
}

// Shows the current page of a group, so callers set the group's index first. The first argument is
// ignored.
void GlobalPanel::slotPageNotify(int, int group)
{
    PageGroup &pages = m_pageGroups[group];
    // The lookup above creates an entry for an unknown group, and such an empty group has no page
    // to show.
    if (pages.isEmpty())
        return;
    showPage(group, pages.currentIndex());
    // The panel's own visibility and geometry are applied once more because showPage() may have
    // put in a page that was not there when they were last set.
    setVisible(isVisible());
    setGeometry(geometry());
    if (m_currentPage)
        m_currentPage->refreshStock();
    repaint();
    QTimer::singleShot(1, this, &Canvas::slotRequest);
    activate();
}

// Takes a full page id, so 101 sets index 1 in group 100 and then shows that group.
void GlobalPanel::slotIndicator(int, int pageId)
{
    m_pageGroups[manager::groupOf(pageId)].setCurrentIndex(manager::pageIndexOf(pageId));
    slotPageNotify(0, manager::groupOf(pageId));
}

void GlobalPanel::showPageByIndex(int group, int index)
{
    // Read before the index changes, since currentPageId() is built from it. With 201 current, a
    // call for group 200 and index 2 compares 202 with 201 and switches; a call for index 1 only
    // turns the page's magic view off.
    const int shown = currentPageId();
    m_pageGroups[group].setCurrentIndex(index);
    if (group + index != shown)
        slotIndicator(0, group + index);
    else if (m_currentPage)
        m_currentPage->slotVisMagic(false);
}

// Sides 0 and 3 step back and forward within the group, 1 and 2 step through m_groupOrder; when
// there is no group to step to, nothing is shown anew.
void GlobalPanel::slotSides(int side)
{
    switch (side) {
    case 0:
    case 3:
        m_pageGroups[m_currentGroup].step(side == 0 ? -1 : 1);
        slotPageNotify(0, m_currentGroup);
        break;
    case 1:
    case 2: {
        int group = m_currentGroup;
        if (utils::stepInList(m_groupOrder, m_currentGroup, side == 1 ? -1 : 1, group))
            slotPageNotify(0, group);
        break;
    }
    default:
        break;
    }
}

bool GlobalPanel::keyPress(int key, const QString &text, quint32 nativeScanCode, quint32 nativeModifiers,
                           const QPoint &cursorPos, bool autoRepeat)
{
    auto &selection = manager::StockSelection::getInstance();
    if (key == Qt::Key_F3 || key == Qt::Key_F4) {
        const bool f3 = key == Qt::Key_F3;
        const std::pair<std::string, std::string> index
            = f3 ? std::make_pair("SH", "000001") : std::make_pair("SZ", "399001");
        // From group 100 the key sets its index and goes to group 200. Within group 200 it stays
        // there if another index was shown, and goes back to group 100 if its own was: with SH
        // 000001 on show, F3 leaves for the stocks while F4 changes to SZ 399001.
        int target = m_currentGroup == 200 ? 100 : 200;
        PageGroup &indexes = m_pageGroups[200];
        const int channel = indexes.channelOf(indexes.currentIndex());
        const auto current = selection.stock(channel);
        // A channel without a stock counts as not showing the index, so the key sets it.
        const bool shown = current && current->market() == index.first && current->code() == index.second;
        if (m_currentGroup == 200) {
            if (!shown) {
                selection.setStock(channel, index.first, index.second);
                target = 200;
            }
        } else {
            selection.setStock(channel, index.first, index.second);
        }
        slotPageNotify(0, target);
        return true;
    }
    if (key == Qt::Key_F5) {
        std::vector<int> cycle;
        for (int pageId : manager::pagesOfGroup(m_currentGroup)) {
            if (manager::isInF5Cycle(pageId) != 0)
                cycle.push_back(pageId);
        }
        if (cycle.empty())
            return true;
        const int current = currentPageId();
        auto it = std::find(cycle.begin(), cycle.end(), current);
        // The last page of the cycle, or a page outside it, leads to the first: with 100 and 101
        // in the cycle, 101 is followed by 100.
        const int next = (it == cycle.end() || it + 1 == cycle.end()) ? cycle.front() : *(it + 1);
        m_pageGroups[m_currentGroup].setCurrentIndex(next % 100);
        // A cycle of one page leads back to itself and needs no reload. The key counts as handled
        // all the same.
        if (currentPageId() != current)
            slotPageNotify(0, m_currentGroup);
        return true;
    }
    return PanelCanvas::keyPress(key, text, nativeScanCode, nativeModifiers, cursorPos, autoRepeat);
}

// Kinds from 0 up are offered to the base class first and handled here only if it declines. A
// negative kind comes from a page that wants the switch made here and the command then run on the
// new page.
bool GlobalPanel::execCommand(int kind, const std::string &market, const std::string &code)
{
    if (kind >= 0 && PanelCanvas::execCommand(kind, market, code))
        return true;
    auto &selection = manager::StockSelection::getInstance();
    if (kind == 0 || kind == 1 || kind < 0) {
        const QString qMarket = QString::fromStdString(market);
        const QString qCode = QString::fromStdString(code);
        // Below -1000 the index group is taken whatever the code is. Only a positive kind can lead
        // to page 200, so kind 0 and the negative ones open 202 for an index.
        if (utils::isIndexCode(qMarket, qCode) || kind < -1000) {
            if (kind > 0 && manager::isInSecondsList(market, code)) {
                m_pageGroups[200].setCurrentIndex(0);
                selection.setStock(0, market, code);
            } else {
                m_pageGroups[200].setCurrentIndex(2);
                selection.setStock(1, market, code);
            }
            slotPageNotify(0, 200);
        } else {
            // The index group comes back to its intraday page.
            m_pageGroups[200].setCurrentIndex(1);
            selection.setStock(1000, market, code);
            slotPageNotify(0, 100);
        }
        if (kind < 0) {
            // The last two digits carry the command for the new page: -1 gives 1, and -1010 gives
            // 10 after forcing the index group.
            const int command = (-kind) % 100;
            if (command != 10)
                return PanelCanvas::execCommand(command, market, code);
            // A page forwards its sector pick (10) as the sector's first row,
            // a security: the new page, already on it, takes it as a pick of
            // that security, never as a sector.
            PanelCanvas::execCommand(0, market, code);
        }
        return true;
    }
    if (kind == 12) {
        m_pageGroups[100].setCurrentIndex(0);
        // Page 100 is brought up only when it is not the one on show, which saves a needless
        // switch before the ranking is set.
        if (!m_currentPage || m_currentPage->pageIdOfPanel() != 100)
            slotPageNotify(0, 100);
        if (m_currentPage) {
            // "613" lets the page move on between two sectors, while the other numbers name a
            // fixed one, such as "61" for S00764.
            const std::string sector = code == "613" ? m_currentPage->nextRankingSector({"S00764", "S00930"})
                                                     : rankingSectorOf(code);
            m_currentPage->showRanking(false, sector);
        }
        return true;
    }
    return false;
}

void GlobalPanel::collectRects(std::vector<QRect> &rects)
{
    if (m_currentPage)
        m_currentPage->collectRects(rects);
}

void GlobalPanel::collectText(const QRect &globalRect, QString &text)
{
    if (m_currentPage)
        m_currentPage->collectText(globalRect, text);
}

void GlobalPanel::slotPreKeyDown(unsigned int key, const QString &text, unsigned int, bool &consumed)
{
    consumed = popview::KeySmartMgr::getInstance().acceptKey(hostWidget(), int(key), text);
}

// The quick search has first claim on a key; only what it declines reaches the shortcuts in
// keyPress(). The cursor position is read here because a key event carries none.
void GlobalPanel::slotKeyPress(QKeyEvent *event, bool &)
{
    if (popview::KeySmartMgr::getInstance().acceptKey(hostWidget(), event->key(), event->text()))
        return;
    keyPress(event->key(), event->text(), event->nativeScanCode(), event->nativeModifiers(), QCursor::pos(),
             event->isAutoRepeat());
}

void GlobalPanel::slotWithdrawFocus()
{
    if (QWidget *host = hostWidget()) {
        host->setFocusPolicy(Qt::StrongFocus);
        host->setFocus();
    }
}

void GlobalPanel::setBrowseStocks(const StockList &stocks)
{
    m_browseStocks = stocks;
    QTimer::singleShot(1, this, &GlobalPanel::slotWithdrawFocus);
}

void GlobalPanel::slotTradeDateChange()
{
    emit sigMainProcess(-10);
}

void GlobalPanel::refreshPageTexts()
{
    // Covers the hidden pages too, so a page that is shown again later does not come back with old
    // texts.
    for (const auto &entry : m_pageCache)
        entry.second->refreshStock();
}

bool GlobalPanel::recvMsg(ui::pubdef::MsgCenterBaseData *msg)
{
    if (msg->id != ui::pubdef::MSG_QUOTE)
        return true;
    // An empty text keeps the last status, except at a log-out, whose case below stores the text
    // even when it is empty.
    if (!msg->text.isEmpty() && msg->secondId != ui::pubdef::QUOTE_LOGGED_OUT)
        m_quoteStatus = msg->text;
    switch (msg->secondId) {
    case ui::pubdef::QUOTE_START_PAGES:
        showGreeting();
        if (m_titleItem)
            m_titleItem->update();
        // Every request, the sector request included, starts anew; after a
        // change of trade day the pages start on the new day at once, so
        // none asks for the day before again or draws it against the new
        // day's closes.
        deactivate();
        // Reads and clears the flag in one step, so one move of the trade day is announced at a
        // single start.
        if (std::exchange(m_tradeDayMoved, false)) {
            emit sigMainProcess(-10);
            // The panel's own requests (the sector tree) too.
            refreshRequests();
        }
        activate();
        break;
    case ui::pubdef::QUOTE_TRADE_DAY_CHANGED:
        client2::kxlib::kStdFileLog.info(
            boost::format("Trade day changed: the pages look at it again in %1% ms") % m_tradeDateDelayMs);
        // The delayed path ends in the same signal, with -10, as the immediate one above.
        QTimer::singleShot(m_tradeDateDelayMs, this, &GlobalPanel::slotTradeDateChange);
        break;
    case ui::pubdef::QUOTE_LOGGED_OUT:
        m_quoteStatus = msg->text;
        deactivate();
        clearData();
        update();
        // No box appears when the reason contains the words for a log-out by the user's own act or
        // for an error.
        if (!msg->text.contains(QString::fromUtf8("主动")) && !msg->text.contains(QString::fromUtf8("错误")))
            showReconnectBox(msg->text);
        break;
    default:
        break;
    }
    refreshPageTexts();
    return true;
}

void GlobalPanel::showReconnectBox(const QString &reason)
{
    // Outside the message centre's dispatch, and one box at a time.
    if (m_reconnectPending)
        return;
    m_reconnectPending = true;
    QTimer::singleShot(0, this, [this, reason] {
        // exec() runs its own event loop, in which the panel can be destroyed; after it, members
        // may be touched only once this pointer has been tested.
        QPointer<GlobalPanel> self(this);
        m_reconnectText = reason + QString::fromUtf8("!\r\n点击可重连服务器");
        // The host widget is the parent and may delete the box while it is open. The guarded
        // pointer is then null, and deleting null does nothing.
        QPointer<popview::MessageBoxView> box(new popview::MessageBoxView(hostWidget(), m_reconnectText));
        box->setButtons(popview::MessageBoxView::BaseSkin | popview::MessageBoxView::ClickableText
                        | popview::MessageBoxView::CentreOnChild);
        box->createUi();
        m_reconnectBox = box;
        const int result = box->exec();
        delete box.data();
        if (!self)
            return;
        m_reconnectBox = nullptr;
        // Cleared only after the box has closed, so log-outs that arrive meanwhile are dropped and
        // not lined up.
        m_reconnectPending = false;
        // A new login needs the box's result 1, a data manager that is not working by now, and a
        // page, which loginAgain() uses without testing it.
        if (result == 1 && manager::DataManager::getInstance().quoteDataMgr()
            && manager::DataManager::getInstance().quoteDataMgr()->isWorking() != 1 && m_currentPage)
            loginAgain();
    });
}

void GlobalPanel::loginAgain()
{
    // The account that was logged in, with the password the session holds
    // (one not remembered is only here, in memory). Without a password the
    // dialog names the account and waits; never a switch to the guest.
    const ui::manager::Manager *services = ui::manager::Manager::instance();
    const ui::manager::UserContext *user = services ? services->userContext() : nullptr;
    const QString account = user ? user->getUserName() : QString();
    if (account.isEmpty()) {
        m_currentPage->openLoginDialog(true);
        return;
    }
    const QString password = user->getPassword();
    m_currentPage->openLoginDialogFor(account, password, !password.isEmpty());
}

void GlobalPanel::onDailyData(int, int, const ui::manager::DailyRows &rows)
{
    // The sectors are loaded before the first page is made, so that the page can already find
    // them. After a time-out the page exists and the answer only brings the sectors.
    manager::SectorManager::getInstance().loadSectors(manager::sectorRowsOf(rows));
    if (!m_currentPage)
        showFirstPage();
    // shared_from_this() requires that a shared_ptr already owns the panel.
    popview::KeySmartMgr::getInstance().registerTarget(true, shared_from_this());
}

void GlobalPanel::recvHttpData(QUrl url, QString body)
{
    emit sigHttpContent(url, body);
}

void GlobalPanel::recvHttpError(QUrl url, int error)
{
    // Errors go to the notices at once, without the queued step that answers take.
    m_notices->handleError(url, error);
}

void GlobalPanel::slotNono(int kind)
{
    m_notices->request(kind);
}

void GlobalPanel::slotHttpContent(QUrl url, QString content)
{
    m_notices->handleReply(url, content);
}

void GlobalPanel::slotChangeUser()
{
    m_notices->changeUser();
}

void GlobalPanel::slotInspectionsBubble()
{
    slotNono(2);
}

void GlobalPanel::slotCheckTimer()
{
    m_notices->check();
}

void GlobalPanel::slotRequestAuguest()
{
    slotNono(-12);
}

// Reached from the sector answer or from the time-out; both test for a current page first, so
// sigShow normally comes once.
void GlobalPanel::showFirstPage()
{
    showPage(200, 1);
    setVisible(isVisible());
    // Before the window has a size the geometry is invalid and is not passed on. The signal comes
    // last, when the page is already active.
    if (geometry().isValid())
        setGeometry(geometry());
    activate();
    if (geometry().isValid())
        update();
    emit sigShow();
}

} // namespace panel
} // namespace canvas
