/*
 * Runs a quote page mostly by handing work to helper objects, each covering one concern and
 * referring back to the page. A stock picked in the list goes through setStock() to the switcher,
 * which may refuse it; an accepted one is marked pending and activated shortly after by a timer or
 * a key release. HTTP answers take the way from recvHttpData() over a signal to slotHttpContent(),
 * which layout() connects, so layout() must have run before answers are handled. The title's
 * strip, worked out in setGeometry(), decides which pointer events go to the title beside its bar.
 */
#include "canvas/panel/BasePanel.h"

#include <algorithm>

#include <QCoreApplication>
#include <QTimer>

#include "canvas/GlobalCanvasView.h"
#include "canvas/SimpleCanvas.h"
#include "canvas/TitleCanvas.h"
#include "canvas/WidgetCanvas.h"
#include "canvas/browse/BrowseList.h"
#include "canvas/button/Button.h"
#include "canvas/command/IGetPage.h"
#include "canvas/index/IndexCanvas.h"
#include "canvas/index/IndexMain.h"
#include "canvas/index/IndicatorsShowView.h"
#include "canvas/index/IndicatorsView.h"
#include "canvas/index/PeriodSelection.h"
#include "canvas/index/ViewRange.h"
#include "canvas/manager/StockSelection.h"
#include "canvas/manager/UserConfManager.h"
#include "canvas/manager/UserPage.h"
#include "canvas/panel/GlobalPanel.h"
#include "canvas/panel/KeySmartMgr.h"
#include "canvas/panel/MainChartRelay.h"
#include "canvas/panel/PageChildren.h"
#include "canvas/panel/PageDates.h"
#include "canvas/panel/PageDialogs.h"
#include "canvas/panel/PageServiceCalls.h"
#include "canvas/panel/PageToggles.h"
#include "canvas/panel/PostMicroBlogging.h"
#include "canvas/panel/ServiceNotices.h"
#include "canvas/panel/SharedPageWindows.h"
#include "canvas/panel/SidePartSplitter.h"
#include "canvas/panel/StockSwitcher.h"
#include "canvas/popview/PopView.h"
#include "canvas/skin/ImageManager.h"
#include "platform/KeyState.h"
#include "ui/manager/SecurityCodes.h"

namespace canvas {
namespace panel {

namespace {

using namespace layoutmode;

// One runner for the whole process, shared by all pages; while it is empty, runDialog() calls the
// dialog's own exec().
BasePanel::DialogRunner g_dialogRunner;

// Carries nothing but the page id, so children can ask which page they belong to without holding
// the page itself.
class PageHolder : public command::IGetPage
{
public:
    explicit PageHolder(int id)
        : m_id(id)
    {
    }
    int pageId() const override { return m_id; }

private:
    int m_id;
};

// A-shares and B-shares: what a page shows unless the main panel says
// otherwise.
bool isStockCode(const QString &market, const QString &code)
{
    return utils::isAShareCode(market, code) || utils::isBShareCode(market, code);
}

} // namespace

GetRefRect::GetRefRect(std::shared_ptr<Canvas> chartView)
    : m_chartView(std::move(chartView))
{
}

// Works the place out at each call, so it follows a chart view that moved or changed size. With a
// view 800 wide from x = 0 the centre is 399, and a picture 100 wide starts at 399 - 50 = 349.
// Without a view an empty rectangle is used.
QRect GetRefRect::getRect()
{
    const QRect view = m_chartView ? m_chartView->geometry() : QRect();
    QRect rect(QPoint(0, 0), manager::ImageManager::instance().size(220));
    rect.moveBottom(view.bottom());
    rect.moveLeft(view.center().x() - rect.width() / 2);
    return rect;
}

// Members are built in the order the header declares them, not the order written here. The margins
// must come before the children, which receive them, and the chart relay before the stock
// switcher, which receives a reference to it; moving those declarations would hand out objects not
// yet built.
BasePanel::BasePanel(int pageId, manager::PageDefinition definition, int stockChannel)
    : m_pageId(pageId)
    , m_definition(std::move(definition))
    , m_stockChannel(stockChannel)
    , m_codeFilter(&isStockCode)
    , m_children(std::make_unique<PageChildren>(*this, m_margins))
    , m_services(std::make_unique<PageServiceCalls>(this))
    , m_toggles(std::make_unique<PageToggles>(*this))
    , m_mainChart(std::make_unique<MainChartRelay>(*this))
    , m_stocks(std::make_unique<StockSwitcher>(*this, *m_mainChart))
    , m_dialogs(std::make_unique<PageDialogs>(*this))
    , m_dates(std::make_unique<PageDates>(*this))
    , m_splitter(std::make_unique<SidePartSplitter>(*this))
{
    // The page keeps the default font id, a scaled one: its layout values
    // follow the window's width and height, as its tabs and texts do.
    // The application object (a room above) relays the screenshot overlay
    // and the share key; it is found by its signals.
    QObject *application = QCoreApplication::instance();
    // The lookup by signature lets the page run under an application object without these signals,
    // or with none at all; the matching connection is then left out.
    const QMetaObject *meta = application ? application->metaObject() : nullptr;
    if (meta && meta->indexOfSignal("sigVis(bool)") >= 0)
        connect(this, SIGNAL(sigVis(bool)), application, SIGNAL(sigVis(bool)));
    if (meta && meta->indexOfSignal("sigShare(bool)") >= 0)
        connect(application, SIGNAL(sigShare(bool)), this, SLOT(slotShare(bool)));
}

BasePanel::~BasePanel() = default;

void BasePanel::setDialogRunner(DialogRunner runner)
{
    g_dialogRunner = std::move(runner);
}

int BasePanel::runDialog(popview::PopView *dialog)
{
    return g_dialogRunner ? g_dialogRunner(dialog) : dialog->exec();
}

manager::UserPage &BasePanel::userPage() const
{
    return manager::UserConfManager::getInstance().page(m_pageId);
}

// Changes the given bit and keeps the others: adding HasSidePart (2) to HasPeriodBar (1) gives 3,
// and removing it again gives 1.
void BasePanel::setPageFlag(int bit, bool on)
{
    m_pageFlags = on ? (m_pageFlags | bit) : (m_pageFlags & ~bit);
}

std::shared_ptr<index::IndexMain> BasePanel::mainPane() const
{
    const auto &view = m_children->chartView();
    return view ? view->chartWindow() : nullptr;
}

std::shared_ptr<index::IndexCanvas> BasePanel::mainChart() const
{
    const auto pane = mainPane();
    // A pane window can exist before it holds any pane, so the main canvas is asked for only when
    // there is one; callers must expect null.
    return pane && !pane->panes().empty() ? pane->getMainCanvas() : nullptr;
}

std::shared_ptr<Canvas> BasePanel::sectorNameBox() const
{
    return m_children->sectorNameBox();
}

QCalendarWidget *BasePanel::datePicker() const
{
    return m_dates->picker();
}

std::shared_ptr<Canvas> BasePanel::magicPlaceholder()
{
    return SharedPageWindows::magic().placeholder;
}

std::shared_ptr<Canvas> BasePanel::browsePlaceholder()
{
    return SharedPageWindows::browse().placeholder;
}

std::shared_ptr<PanelCanvas> BasePanel::magicWindowPanel()
{
    return SharedPageWindows::magic().panel;
}

std::shared_ptr<PanelCanvas> BasePanel::browseWindowPanel()
{
    return SharedPageWindows::browse().panel;
}

const LayoutItem *BasePanel::placement(const std::shared_ptr<Canvas> &canvas) const
{
    // Refused before the search, since a null canvas would otherwise match an item that has none.
    if (!canvas)
        return nullptr;
    for (const LayoutItem &item : items()) {
        if (item.canvas == canvas)
            return &item;
    }
    return nullptr;
}

bool BasePanel::isPlaced(const std::shared_ptr<Canvas> &canvas) const
{
    return placement(canvas) != nullptr;
}

void BasePanel::setTitleItem(const std::shared_ptr<TitleCanvas> &title)
{
    // Kept besides being placed, because setGeometry() derives the strip from it and the pointer
    // handlers forward events to it.
    m_titleItem = title;
    if (!title)
        return;
    addItem(LayoutItem(title, Top, {{0, 0, 433}, {0, 0, 33}, {0, 512, 62}, 0, {0, 0, 33}, 0}));
    connect(title.get(), &TitleCanvas::sigTitle, this, &BasePanel::slotTitle, Qt::UniqueConnection);
}

void BasePanel::givePageToChildren()
{
    setPage(std::make_shared<PageHolder>(m_pageId));
}

// May be called repeatedly. Defaults and connections are renewed each time, with unique
// connections so that nothing fires twice, while the chrome is built by the first call alone.
void BasePanel::layout()
{
    manager::UserPage &record = userPage();
    record.setDefaultValue("menu_id_0", "1");
    connect(this, &BasePanel::sigHttpContent, this, &BasePanel::slotHttpContent, Qt::UniqueConnection);
    // The global panel may not exist yet at the first call; a later layout() then makes the
    // connection, which is why this stands before the early return.
    if (GlobalPanel *panel = GlobalPanel::instance())
        connect(panel, &GlobalPanel::sigMainProcess, this, &BasePanel::slotMainProcess, Qt::UniqueConnection);
    if (m_laidOut)
        return;
    // Set before the building starts, so a layout() call made from within it returns above instead
    // of building a second chrome.
    m_laidOut = true;

    m_children->buildChrome();
}

void BasePanel::placePriceHeader(const std::shared_ptr<Canvas> &item)
{
    m_children->placePriceHeader(item);
}

void BasePanel::placePeriodBar(const std::shared_ptr<Canvas> &item, int leftWidth, int otherWidth)
{
    m_children->placePeriodBar(item, leftWidth, otherWidth);
}

void BasePanel::buildChildren()
{
    m_children->build();
}

// The list common to the pages; a page may take it and change just the sector, as AfStockPanel
// does.
std::shared_ptr<browse::BrowseList> BasePanel::createBrowseList()
{
    auto list = std::make_shared<browse::BrowseList>();
    list->setColumns({4, 1, 2}, 132, 45, 32);
    list->setSector("S_HS_S");
    return list;
}

std::shared_ptr<Canvas> BasePanel::createSidePanel()
{
    return std::make_shared<SimpleCanvas>();
}

// Hands the chart view two separate lists of names and values, one from the page definition and
// one from the overlays. Overlays set after this call are not in the view it returned.
std::shared_ptr<index::IndicatorsShowView> BasePanel::createIndicatorsView()
{
    index::IndexCanvas::Choices choices;
    for (const auto &entry : m_definition)
        choices.emplace_back(QString::fromStdString(entry.first), entry.second);
    index::IndexCanvas::Choices overlays;
    for (const auto &entry : m_overlays)
        overlays.emplace_back(QString::fromStdString(entry.first), entry.second);
    return std::make_shared<index::IndicatorsShowView>(choices, overlays);
}

std::shared_ptr<index::BaseBar> BasePanel::createPeriodBar()
{
    return std::make_shared<index::PeriodSelection>(0);
}

// The default answer to a period choice rescales the main chart and ignores both arguments; an
// override that wants the rescaling must call this one.
void BasePanel::onBarSelect(int, int)
{
    m_mainChart->scaleToPeriod();
}

void BasePanel::restorePeriod(int storedId)
{
    m_mainChart->restorePeriod(storedId);
}

void BasePanel::relayMainChart(bool withDrawer)
{
    m_mainChart->relay(withDrawer);
}

void BasePanel::resetMainDrawer()
{
    m_mainChart->resetDrawer();
}

// The base class goes first, because it places the title whose rows are read below. The stock is
// refreshed only for a rectangle that differs from the last one. The strip takes the title's top
// and bottom but the page's left and right, so it also covers the space beside a narrower bar.
void BasePanel::setGeometry(const QRect &rect)
{
    PanelCanvas::setGeometry(rect);
    if (rect != m_lastGeometry) {
        m_lastGeometry = rect;
        refreshStock();
    }
    if (m_titleItem) {
        const QRect title = m_titleItem->geometry();
        m_titleStrip = QRect(QPoint(rect.left(), title.top()), QPoint(rect.right(), title.bottom()));
    }
}

bool BasePanel::keyRelease(int key, quint32 nativeScanCode, quint32 nativeModifiers, const QPoint &cursorPos,
                           bool autoRepeat)
{
    const bool taken = PanelCanvas::keyRelease(key, nativeScanCode, nativeModifiers, cursorPos, autoRepeat);
    // A held key can report releases while it repeats; those are skipped, so that the activation
    // waits for the real one. The flag is cleared first, which also makes a timer shot still under
    // way do nothing.
    if (m_pendingActivation && !autoRepeat) {
        m_pendingActivation = false;
        activate();
        update();
    }
    return taken;
}

int BasePanel::getCursor(const QPoint &pos)
{
    // Asked before the children, so the whole strip shows one cursor, the bar included.
    if (m_titleStrip.contains(pos))
        return 13;
    return PanelCanvas::getCursor(pos);
}

bool BasePanel::mouseMove(Qt::MouseButtons buttons, const QPoint &pos)
{
    bool taken = PanelCanvas::mouseMove(buttons, pos);
    if (!taken && onTitleStripBesideItsBar(pos)) {
        m_titleItem->mouseMove(buttons, pos);
        taken = true;
    }
    // The splitter is offered only while the left button is up, so a drag in progress does not
    // have its bar taken away. The signal goes out before each offer, and neither step alters the
    // returned answer.
    if (!(buttons & Qt::LeftButton)) {
        emit sigDestorySpliterBar(0);
        m_splitter->offer(pos);
    }
    return taken;
}

bool BasePanel::onTitleStripBesideItsBar(const QPoint &pos) const
{
    // On the bar itself the bar had the event already, among the children:
    // a second time would act twice on one press (two boxes, two calls).
    return m_titleItem && m_titleStrip.contains(pos) && !m_titleItem->geometry().contains(pos);
}

// The children come first. A press in the strip counts as taken even when it lies on the bar and
// is not forwarded, so callers do not handle it as a press on empty space.
bool BasePanel::leftPress(Qt::MouseButtons buttons, const QPoint &pos)
{
    if (PanelCanvas::leftPress(buttons, pos))
        return true;
    if (!m_titleItem || !m_titleStrip.contains(pos))
        return false;
    if (onTitleStripBesideItsBar(pos))
        m_titleItem->leftPress(buttons, pos);
    return true;
}

bool BasePanel::leftDoubleClick(Qt::MouseButtons buttons, const QPoint &pos)
{
    if (PanelCanvas::leftDoubleClick(buttons, pos))
        return true;
    if (!m_titleItem || !m_titleStrip.contains(pos))
        return false;
    if (onTitleStripBesideItsBar(pos))
        m_titleItem->leftDoubleClick(buttons, pos);
    return true;
}

void BasePanel::notifyChildren(const std::string &key, int value)
{
    PanelCanvas::notifyChildren(key, value);
}

void BasePanel::collectRects(std::vector<QRect> &rects)
{
    // The chart view's rectangles are added below in either case; an open magic window adds its
    // own before them.
    if (isMagicChecked() && SharedPageWindows::magic().panel)
        SharedPageWindows::magic().panel->collectRects(rects);
    if (const auto &view = m_children->chartView())
        view->collectRects(rects);
}

void BasePanel::collectText(const QRect &globalRect, QString &text)
{
    if (isMagicChecked() && SharedPageWindows::magic().panel)
        SharedPageWindows::magic().panel->collectText(globalRect, text);
}

void BasePanel::setVisible(bool visible)
{
    PanelCanvas::setVisible(visible);
    // The daily notice runs on one timer for the process; showing or hiding
    // a page leaves it alone.
}

// ---- Stocks ----

void BasePanel::refreshStock()
{
    auto stock = manager::StockSelection::getInstance().stock(m_stockChannel);
    refreshRequests();
    const auto &list = m_children->stockList();
    // The list keys its rows by market number, while the selection holds the market's name;
    // slotSelectChange() converts the other way.
    if (list && stock)
        list->selectAndShow({utils::marketId(QString::fromStdString(stock->market())), stock->code()}, true);
}

// Separates choosing a stock from activating it, so quick steps cost one activation. Two switches
// within 5 ms start two timer shots: the first activates the page with the newer stock, and the
// second finds the flag cleared and returns.
void BasePanel::setStock(int origin, const Stock &stock)
{
    if (!m_stocks->setStock(origin, stock))
        return;
    m_pendingActivation = true;
    const platform::KeyState &keys = platform::KeyState::instance();
    // A held PageUp / PageDown activates at its release, for the last stock.
    if (!keys.isDown(0x21) && !keys.isDown(0x22))
        QTimer::singleShot(kActivationDelayMs, this, &BasePanel::slotRequest);
}

void BasePanel::slotSelectChange(int row, std::pair<int, std::string> key)
{
    setStock(row, {utils::marketName(key.first).toStdString(), key.second});
}

bool BasePanel::execCommand(int command, const std::string &market, const std::string &code)
{
    return m_stocks->execCommand(command, market, code);
}

void BasePanel::moveStock(int delta)
{
    m_stocks->moveStock(delta);
}

bool BasePanel::keyInMainPane(const QPoint &pos) const
{
    auto pane = mainPane();
    return geometry().contains(pos) && pane && pane->geometry().contains(pos);
}

bool BasePanel::stepStockKey(int key)
{
    if (key == Qt::Key_PageUp || key == Qt::Key_PageDown) {
        moveStock(key == Qt::Key_PageUp ? -1 : 1);
        return true;
    }
    return false;
}

void BasePanel::slotRequest()
{
    if (!m_pendingActivation)
        return;
    // Cleared before activating, so that a stock switch made during activate() can set it again
    // and is not lost.
    m_pendingActivation = false;
    activate();
}

// ---- Dates ----

void BasePanel::slotMainProcess(int type)
{
    m_dates->step(type);
}

void BasePanel::slotDateClicked(const QDate &day)
{
    m_dates->pick(day);
}

// ---- Splitter ----

void BasePanel::slotRightPosChange(int delta)
{
    // Starts from the present width and is replaced by the splitter's answer; when the splitter
    // refuses the move, the page stays untouched.
    int width = m_rightWidth;
    if (!m_splitter->widthAfter(delta, width))
        return;
    setRightWidth(width);
    buildChildren();
    // The same rectangle is set again to place the rebuilt children. As it equals the last one,
    // setGeometry() does not refresh the stock.
    setGeometry(geometry());
    repaint();
}

// ---- Toggles ----

int BasePanel::setMagicChecked(bool checked)
{
    return m_toggles->setMagicChecked(checked);
}

int BasePanel::setBrowseChecked(bool checked)
{
    return m_toggles->setBrowseChecked(checked);
}

bool BasePanel::isMagicChecked() const
{
    // A page without the toggle counts as unchecked, whereas setMagicChecked() reports that case
    // as -1.
    const auto &toggle = m_children->magicToggle();
    return toggle && toggle->isChecked();
}

bool BasePanel::isBrowseChecked() const
{
    const auto &toggle = m_children->browseToggle();
    return toggle && toggle->isChecked();
}

void BasePanel::slotMagicShow(int)
{
    m_toggles->toggleMagic();
}

void BasePanel::slotVisMagic(bool on)
{
    m_toggles->showMagic(on);
}

void BasePanel::slotBrowseShow(int)
{
    m_toggles->toggleBrowse();
}

void BasePanel::slotIndexListShow(int)
{
    m_toggles->toggleRanking();
}

void BasePanel::showRanking(bool hidden, const std::string &sector)
{
    m_toggles->showRanking(hidden, sector);
}

std::string BasePanel::rankingSector() const
{
    return m_toggles->rankingSector();
}

std::string BasePanel::nextRankingSector(const std::vector<std::string> &sectors) const
{
    return m_toggles->nextRankingSector(sectors);
}

void BasePanel::slotRightShow(int)
{
    m_toggles->toggleSidePart();
}

void BasePanel::slotIndexShow(int)
{
    m_toggles->toggleIndicatorList();
}

// ---- Other slots ----

void BasePanel::slotSides(int id)
{
    // Ids 0 to 3 are passed on; others, negative ones included, are dropped.
    if (id >= 0 && id < 4)
        emit sigSides(id);
}

void BasePanel::slotIndicator(int a, int b)
{
    emit sigIndicator(a, b);
}

void BasePanel::slotSkin(int) { }

void BasePanel::slotSectorSelect(int)
{
    if (QWidget *host = hostWidget())
        popview::KeySmartMgr::getInstance().showFor(host, QString(), true);
}

void BasePanel::slotEditSector(int)
{
    m_dialogs->editSectors();
}

void BasePanel::slotSelect(int position, int id)
{
    onBarSelect(position, id);
}

void BasePanel::slotClear()
{
    if (const auto &view = m_children->chartView())
        view->clearData();
    resetMainDrawer();
}

// ---- Service host, login, notice, sharing ----

popview::PostMicroBlogging *BasePanel::postWindow()
{
    return PageDialogs::postWindow();
}

QString BasePanel::buildParamsUrl(const QString &callUrl) const
{
    return m_services->buildParamsUrl(callUrl);
}

// Handles nothing itself. When the call comes from another thread, Qt's automatic connection
// queues the signal, and slotHttpContent() runs in the page's own thread.
void BasePanel::recvHttpData(QUrl url, QString body)
{
    emit sigHttpContent(url, body);
}

void BasePanel::recvHttpError(QUrl, int) { }

void BasePanel::slotSubscriber(std::string code, std::string)
{
    m_services->subscribe(code);
}

void BasePanel::slotHttpContent(QUrl url, QString body)
{
    m_services->handleReply(url, body);
}

void BasePanel::slotLogin(std::string account, std::string password)
{
    // sender() is valid only while a slot runs for a signal, so it is read here and passed along;
    // a direct call passes null.
    m_services->loginRequest(account, password, sender());
}

void BasePanel::openLoginDialog(bool autoLogin)
{
    runLoginDialog(autoLogin, QString(), QString());
}

void BasePanel::openLoginDialogFor(const QString &account, const QString &password, bool autoLogin)
{
    runLoginDialog(autoLogin, account, password);
}

void BasePanel::runLoginDialog(bool autoLogin, const QString &account, const QString &password)
{
    // Counted before the dialog opens, so requests the user cancels are included.
    ++m_loginRequests;
    m_dialogs->openLogin(autoLogin, account, password);
}

void BasePanel::showGuestMessage(const QString &text)
{
    // Stored before the question is asked, so lastGuestText() has it whatever the answer; the
    // login dialog follows only a yes.
    m_lastGuestText = text;
    if (m_dialogs->askToLogIn(text))
        openLoginDialog(false);
}

void BasePanel::slotLayout()
{
    slotSubscriber("11", std::string());
}

void BasePanel::slotNavigation(int, int item)
{
    // The item numbers are not the service codes: item 2 asks for "2", but item 3 asks for "1",
    // the same code slotTitle() uses.
    switch (item) {
    case 1:
        openLoginDialog(false);
        break;
    case 2:
        slotSubscriber("2", std::string());
        break;
    case 3:
        slotSubscriber("1", std::string());
        break;
    case 4:
        showPostWindow();
        if (postWindow())
            postWindow()->show();
        break;
    default:
        break;
    }
}

void BasePanel::slotTitle()
{
    // A hidden page stays silent, so a title signal that reaches several pages starts no call from
    // those not shown.
    if (isVisible())
        slotSubscriber("1", std::string());
}

void BasePanel::slotCoins(int n)
{
    slotSubscriber(n == 1 ? "9" : "8", std::string());
}

void BasePanel::slotFunctionMap(int)
{
    emit sigNono(12);
}

void BasePanel::slotNono(int)
{
    // Set before the signal, so that receivers called directly already see the request.
    ServiceNotices::setPaopaoRequested(true);
    emit sigNono(1);
}

void BasePanel::showPostWindow()
{
    m_dialogs->showPostWindow();
}

void BasePanel::slotShare(bool on)
{
    // The application's share signal can reach several pages; only a visible one answers, and a
    // false value is ignored. The sigVis below goes back to the application where it has that
    // signal.
    if (!isVisible() || !on)
        return;
    showPostWindow();
    emit sigVis(true);
}

} // namespace panel
} // namespace canvas
