#include "canvas/panel/BasePanel.h"

#include <algorithm>
#include <cmath>

#include <QCalendarWidget>
#include <QComboBox>
#include <QCoreApplication>
#include <QCursor>
#include <QTimer>

#include "canvas/EditCanvas.h"
#include "canvas/GlobalCanvasView.h"
#include "canvas/SimpleCanvas.h"
#include "canvas/TitleCanvas.h"
#include "canvas/WidgetCanvas.h"
#include "canvas/button/Button.h"
#include "canvas/command/IGetPage.h"
#include "canvas/index/CrestCorn.h"
#include "canvas/index/IndexCanvas.h"
#include "canvas/index/IndexMain.h"
#include "canvas/index/IndicatorBar.h"
#include "canvas/index/IndicatorsShowView.h"
#include "canvas/index/IndicatorsView.h"
#include "canvas/index/NavigationBar.h"
#include "canvas/index/PageBar.h"
#include "canvas/index/PeriodSelection.h"
#include "canvas/index/PriceIndex.h"
#include "canvas/index/SpliterBar.h"
#include "canvas/browse/BrowseList.h"
#include "canvas/browse/EditingPlate.h"
#include "canvas/index/TimeBar.h"
#include "canvas/index/ViewRange.h"
#include "canvas/manager/DataManager.h"
#include "canvas/manager/PageTable.h"
#include "canvas/manager/StockSelection.h"
#include "canvas/manager/TimeAxisManager.h"
#include "canvas/manager/UserConfManager.h"
#include "canvas/manager/UserPage.h"
#include "canvas/manager/VersionText.h"
#include "canvas/panel/BrowsePanel.h"
#include "canvas/panel/GlobalPanel.h"
#include "canvas/panel/KeySmartMgr.h"
#include "canvas/panel/MagicPanel.h"
#include "canvas/panel/PageServiceCalls.h"
#include "canvas/panel/PostMicroBlogging.h"
#include "canvas/panel/ServiceNotices.h"
#include "canvas/popview/MessageBoxView.h"
#include "ui/view/loginview/LoginView.h"
#include "canvas/panel/QuotePageRules.h"
#include "canvas/popview/PopView.h"
#include "canvas/skin/ImageManager.h"
#include "kxlib/TimeHelpers.h"
#include "platform/KeyState.h"
#include "ui/manager/IKxQuoteDataMgr.h"
#include "ui/manager/SecurityCodes.h"

namespace canvas {
namespace panel {

namespace {

using namespace layoutmode;

BasePanel::DialogRunner g_dialogRunner;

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

// One of the two windows every page shares: its placeholder in the page, the
// frameless window the placeholder embeds and the panel shown in it.
struct SharedWindow
{
    std::shared_ptr<SimpleCanvasEx> placeholder;
    // Embedded into the host widget, which deletes it when it goes.
    QPointer<WidgetCanvas> window;
    std::shared_ptr<PanelCanvas> panel;
};

SharedWindow &magicWindow()
{
    static auto *window = new SharedWindow;
    return *window;
}

SharedWindow &browseWindow()
{
    static auto *window = new SharedWindow;
    return *window;
}

// The money-flow window's panel, laid out.
std::shared_ptr<PanelCanvas> createMagicPanel()
{
    auto panel = std::make_shared<MagicPanel>();
    panel->layout();
    return panel;
}

// The list's row as (market text, code); empty past the last row.
std::pair<std::string, std::string> rowStock(const browse::BrowseList &list, int row)
{
    if (row < 0 || row >= list.rowCount())
        return {};
    const grid::RowKey key = list.getRowKey(row);
    return {utils::marketName(key.first).toStdString(), key.second};
}

QSize imageSize(int imageId)
{
    const QPixmap *pixmap = manager::ImageManager::instance().pixmap(imageId);
    return pixmap ? pixmap->size() : QSize(0, 0);
}

// A button placed at the size of its picture (as vertical units).
LayoutSpec imageSpec(int imageId, LayoutValue left, LayoutValue top, LayoutValue right, LayoutValue bottom)
{
    const QSize size = imageSize(imageId);
    return LayoutSpec(LayoutValue(0, 0, size.width()), LayoutValue(0, 0, size.height()), left, top, right,
                      bottom);
}

// A-shares and B-shares: what a page shows unless the main panel says
// otherwise.
bool isStockCode(const QString &market, const QString &code)
{
    return utils::isAShareCode(market, code) || utils::isBShareCode(market, code);
}

bool isGroup100(int pageId)
{
    return pageId - pageId % 100 == 100;
}

} // namespace

GetRefRect::GetRefRect(std::shared_ptr<Canvas> chartView)
    : m_chartView(std::move(chartView))
{
}

QRect GetRefRect::getRect()
{
    const QRect view = m_chartView ? m_chartView->geometry() : QRect();
    QRect rect(QPoint(0, 0), imageSize(220));
    rect.moveBottom(view.bottom());
    rect.moveLeft(view.center().x() - rect.width() / 2);
    return rect;
}

BasePanel::BasePanel(int pageId, manager::PageDefinition definition, int stockChannel)
    : m_pageId(pageId)
    , m_definition(std::move(definition))
    , m_stockChannel(stockChannel)
    , m_codeFilter(&isStockCode)
    , m_services(std::make_unique<PageServiceCalls>(this))
{
    setFontId(18);
    // The application object (a room above) relays the screenshot overlay
    // and the share key; it is found by its signals.
    QObject *application = QCoreApplication::instance();
    const QMetaObject *meta = application ? application->metaObject() : nullptr;
    if (meta && meta->indexOfSignal("sigVis(bool)") >= 0)
        connect(this, SIGNAL(sigVis(bool)), application, SIGNAL(sigVis(bool)));
    if (meta && meta->indexOfSignal("sigShare(bool)") >= 0)
        connect(application, SIGNAL(sigShare(bool)), this, SLOT(slotShare(bool)));
}

BasePanel::~BasePanel()
{
    delete m_indicatorToggleWindow.data();
}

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

void BasePanel::setPageFlag(int bit, bool on)
{
    m_pageFlags = on ? (m_pageFlags | bit) : (m_pageFlags & ~bit);
}

std::shared_ptr<index::IndexMain> BasePanel::mainPane() const
{
    return m_chartView ? m_chartView->chartWindow() : nullptr;
}

std::shared_ptr<index::IndexCanvas> BasePanel::mainChart() const
{
    const auto pane = mainPane();
    return pane && !pane->panes().empty() ? pane->getMainCanvas() : nullptr;
}

std::shared_ptr<Canvas> BasePanel::sectorNameBox() const
{
    return m_sectorNameBox;
}

std::shared_ptr<Canvas> BasePanel::magicPlaceholder()
{
    return magicWindow().placeholder;
}

std::shared_ptr<Canvas> BasePanel::browsePlaceholder()
{
    return browseWindow().placeholder;
}

std::shared_ptr<PanelCanvas> BasePanel::magicWindowPanel()
{
    return magicWindow().panel;
}

std::shared_ptr<PanelCanvas> BasePanel::browseWindowPanel()
{
    return browseWindow().panel;
}

const LayoutItem *BasePanel::placement(const std::shared_ptr<Canvas> &canvas) const
{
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

double BasePanel::scaleY() const
{
    const QWidget *host = hostWidget();
    const int height = host ? host->height() : geometry().height();
    return height > 0 ? height / 768.0 : 1.0;
}

void BasePanel::setTitleItem(const std::shared_ptr<TitleCanvas> &title)
{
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

void BasePanel::layout()
{
    manager::UserPage &record = userPage();
    record.setDefaultValue("menu_id_0", "1");
    connect(this, &BasePanel::sigHttpContent, this, &BasePanel::slotHttpContent, Qt::UniqueConnection);
    if (GlobalPanel *panel = GlobalPanel::instance())
        connect(panel, &GlobalPanel::sigMainProcess, this, &BasePanel::slotMainProcess, Qt::UniqueConnection);
    if (m_laidOut)
        return;
    m_laidOut = true;

    auto sideButton = [this](int pressed, int normal, int id) {
        auto b = button::createButton(pressed, normal, normal);
        b->setId(id);
        connect(b.get(), &button::Button::sigClicked, this, &BasePanel::slotSides);
        return b;
    };
    addItem(LayoutItem(sideButton(122, 123, 1), TopLeft, imageSpec(123, 0, {0, 0, 335}, 0, 0)));
    auto editor = button::createButton(91, 90, 90);
    connect(editor.get(), &button::Button::sigClicked, this, &BasePanel::slotEditSector);
    addItem(LayoutItem(editor, TopLeft, imageSpec(90, 3, {0, 0, imageSize(90).height() + 458}, 0, 0)));
    addItem(LayoutItem(sideButton(124, 125, 2), TopRight, imageSpec(125, 0, {0, 0, 335}, 0, 0)));
    addItem(LayoutItem(sideButton(118, 119, 0), TopLeft, imageSpec(119, {0, 512, -61}, 0, 0, 0)));
    addItem(LayoutItem(sideButton(120, 121, 3), BottomLeft, imageSpec(121, {0, 512, -61}, 0, 0, 0)));

    auto logo = button::createButton(183, 183, 183);
    logo->setStyle(0, 128);
    logo->setStretch(false);
    addItem(LayoutItem(logo, TopLeft, {{0, 0, 70}, {0, 0, 44}, {0, 0, 29}, 0, 0, 0}));

    auto pageBar = std::make_shared<index::PageBar>();
    pageBar->layout();
    connect(pageBar.get(), &index::BaseBar::sigSelect, this, &BasePanel::sigPageNotify);
    addItem(LayoutItem(pageBar, TopLeft, {{0, 0, 250}, {0, 0, 32}, {0, 0, 110}, {0, 0, 2}, 0, 0}));

    auto functionMap = button::createButton(189, 189, 189);
    connect(functionMap.get(), &button::Button::sigClicked, this, &BasePanel::slotFunctionMap);
    addItem(LayoutItem(functionMap, BottomLeft, imageSpec(189, {0, 7, 0}, 0, 0, -3)));

    for (int kind : {1, 0}) {
        auto navigation = std::make_shared<index::NavigationBar>(kind);
        navigation->layout();
        connect(navigation.get(), &index::BaseBar::sigSelect, this, &BasePanel::slotNavigation);
        if (kind == 1)
            addItem(LayoutItem(navigation, BottomLeft, {{10, 0, 142}, {0, 0, 22}, {0, 512, 61}, 0, 0, 0}));
        else
            addItem(LayoutItem(navigation, BottomRight, {{10, 0, 142}, {0, 0, 22}, 0, 0, {5, 512, 61}, 0}));
    }

    auto skinButton = button::createButton(142, 142, 142);
    connect(skinButton.get(), &button::Button::sigClicked, this, &BasePanel::slotSkin);
    addItem(LayoutItem(skinButton, TopRight, {{0, 0, 28}, {0, 0, 27}, 0, 0, 0, 0}));

    auto corner = std::make_shared<index::CrestCorn>();
    corner->layout();
    connect(corner.get(), &index::CrestCorn::sigClicked, this, &BasePanel::slotCoins);
    addItem(LayoutItem(corner, BottomLeft, {{0, 0, 192}, {0, 0, 31}, {0, 15, 83}, 0, 0, 0}));

    auto indicatorBar = std::make_shared<index::IndicatorBar>();
    const int group = manager::groupOf(m_pageId);
    indicatorBar->setPages(
        group == 200 ? std::vector<int> {200, 201, 203, 202} : std::vector<int> {100, 102, 101}, m_pageId);
    connect(indicatorBar.get(), &index::BaseBar::sigSelect, this, &BasePanel::slotIndicator);
    addItem(LayoutItem(
        indicatorBar, Right,
        {{0, 0, imageSize(177).width()}, 0, 0, {0, 0, imageSize(125).height() + 335}, 2, {0, 0, 28}}));

    m_nonoButton = button::createButton(141, 141, 141);
    connect(m_nonoButton.get(), &button::Button::sigClicked, this, &BasePanel::slotNono);
    addItem(LayoutItem(m_nonoButton, BottomLeft, {{0, 0, 30}, {0, 0, 30}, {0, 512, 230}, 0, 0, 0}));

    auto version = button::createButton(-1, -1, -1);
    version->setTextFlags(322);
    version->setText(manager::versionText());
    version->setStyle(0, 128);
    version->setFontId(206);
    addItem(LayoutItem(version, BottomRight, {{0, 0, 180}, {0, 0, 22}, 0, 0, {10, 0, 5}, 0}));

    m_priceHeader = std::make_shared<index::PriceIndex>(m_stockChannel);
    m_priceHeader->layout();
    placePriceHeader(m_priceHeader);
}

void BasePanel::placePriceHeader(const std::shared_ptr<Canvas> &item)
{
    if (!item)
        return;
    removeItem(item, false);
    addItem(
        LayoutItem(item, TopRight, {{0, 0, 300}, {0, 0, 28}, 0, {0, 0, m_margins[1] - 28}, {0, 0, 5}, 0}));
}

void BasePanel::placePeriodBar(const std::shared_ptr<Canvas> &item, int leftWidth, int otherWidth)
{
    if (!item || !(m_pageFlags & HasPeriodBar))
        return;
    const PeriodBarLeft left = periodBarLeft(leftWidth, otherWidth);
    removeItem(item, false);
    addItem(
        LayoutItem(item, TopLeft,
                   {{0, 0, 330}, {0, 0, 25}, {0, left.xCoef, left.yCoef}, {0, 0, m_margins[1] - 25}, 0, 0}));
}

void BasePanel::placeToggleButtons()
{
    const auto place = [this](const std::shared_ptr<button::Button> &toggle, LayoutMode mode, int top) {
        if (!toggle)
            return;
        removeItem(toggle, false);
        const LayoutValue side(0, 0, toggle->isChecked() ? 9 : 0);
        LayoutSpec placement({0, 0, 19}, {0, 0, 74}, 0, {0, 0, top}, 0, 0);
        (mode == TopRight ? placement.right : placement.left) = side;
        addItem(LayoutItem(toggle, mode, placement));
    };
    place(m_magicToggle, TopRight, 200);
    place(m_browseToggle, TopLeft, 240);
}

void BasePanel::removeContent(bool includingMagic)
{
    const std::vector<std::shared_ptr<Canvas>> parts = {browseWindow().placeholder,
                                                        m_rightToggle,
                                                        m_periodBar,
                                                        m_priceHeader,
                                                        m_stockList,
                                                        m_sectorNameBox,
                                                        m_sidePart,
                                                        m_indexListToggle,
                                                        m_indicatorTogglePlaceholder,
                                                        m_chartView};
    for (const auto &part : parts) {
        if (part)
            removeItem(part, true);
    }
    if (includingMagic && magicWindow().placeholder)
        removeItem(magicWindow().placeholder, true);
}

void BasePanel::buildSharedWindow(bool magic)
{
    SharedWindow &shared = magic ? magicWindow() : browseWindow();
    if (shared.placeholder)
        return;
    shared.placeholder = std::make_shared<SimpleCanvasEx>();
    shared.window = new WidgetCanvas;
    // Made again by the next page that needs it once its host is gone.
    QObject::connect(shared.window.data(), &QObject::destroyed, [&shared] {
        if (shared.placeholder)
            shared.placeholder->setSubWidget(nullptr, QSize(0, 0));
        shared.placeholder.reset();
        shared.panel.reset();
    });
    shared.window->setWindowFlags(Qt::FramelessWindowHint);
    if (magic)
        shared.window->setBackgroundImage(199, QRect(14, 14, 1, 1));
    else
        shared.window->setBackgroundImage(132, QRect(10, 10, 1, 1));
    if (!magic) {
        if (GlobalPanel *panel = GlobalPanel::instance())
            connect(shared.window.data(), &WidgetCanvas::sigKeyPress, panel, &GlobalPanel::slotKeyPress);
    }
    // The browse panel is one for the process and laid out once.
    shared.panel = magic ? createMagicPanel() : std::static_pointer_cast<PanelCanvas>(BrowsePanel::shared());
    shared.window->canvas()->setContent(shared.panel);
    shared.placeholder->setSubWidget(shared.window.data(), QSize(0, 0));
}

void BasePanel::buildChildren()
{
    if (!m_magicToggle) {
        m_magicToggle = button::createCheckButton(146, 10146);
    }
    if (!m_browseToggle) {
        m_browseToggle = button::createCheckButton(218, 147);
    }
    disconnect(m_magicToggle.get(), &button::Button::sigClicked, this, &BasePanel::slotMagicShow);
    connect(m_magicToggle.get(), &button::Button::sigClicked, this, &BasePanel::slotMagicShow);
    disconnect(m_browseToggle.get(), &button::Button::sigClicked, this, &BasePanel::slotBrowseShow);
    connect(m_browseToggle.get(), &button::Button::sigClicked, this, &BasePanel::slotBrowseShow);

    const LayoutSpec windowSpec(0, 0, {2, 1, 27}, {0, 0, m_margins[1] - 24}, {3, 0, 27},
                                {0, 0, m_margins[3]});
    for (bool magic : {true, false}) {
        const std::shared_ptr<button::Button> &toggle = magic ? m_magicToggle : m_browseToggle;
        SharedWindow &shared = magic ? magicWindow() : browseWindow();
        if (toggle->isChecked())
            buildSharedWindow(magic);
        placeToggleButtons();
        if (toggle->isChecked()) {
            removeContent(!magic);
            removeItem(shared.placeholder, false);
            addItem(LayoutItem(shared.placeholder, Fill, windowSpec));
            applyScale();
            return;
        }
        if (shared.placeholder) {
            placePriceHeader(m_priceHeader);
            removeItem(shared.placeholder, true);
        }
    }

    manager::UserPage &record = userPage();
    if (!m_indexListToggle) {
        m_indexListToggle = button::createCheckButton(147, 218);
        m_indexListToggle->setChecked(record.menuValue(4) != 0, false);
        connect(m_indexListToggle.get(), &button::Button::sigClicked, this, &BasePanel::slotIndexListShow);
    }
    int leftWidth = 256;
    int otherWidth = 0;
    int sideWidth = m_rightWidth;

    if (!m_stockList) {
        m_stockList = createBrowseList();
        m_sectorNameBox = button::createButton(-1, -1, -1);
        m_sectorNameBox->setText(QString::fromUtf8("板块"));
        connect(m_stockList.get(), &browse::BrowseList::sigSectorNameChange, m_sectorNameBox.get(),
                &button::Button::slotTxtChange);
        connect(m_sectorNameBox.get(), &button::Button::sigClicked, this, &BasePanel::slotSectorSelect);
        m_stockList->onRowsChanged();
    }
    if ((m_pageFlags & HasSidePart) && !m_rightToggle) {
        if (!m_sidePart)
            m_sidePart = createSidePanel();
        m_rightToggle = button::createCheckButton(218, 147);
        m_rightToggle->setChecked(record.menuValue(22) != 0, false);
        connect(m_rightToggle.get(), &button::Button::sigClicked, this, &BasePanel::slotRightShow);
    }
    if (!m_indicatorToggle) {
        m_indicatorTogglePlaceholder = std::make_shared<SimpleCanvasEx>();
        m_indicatorToggle = button::createButton(-1, -1, -1);
        m_indicatorToggle->setStates(296, {manager::ButtonState(), manager::ButtonState()});
        m_indicatorToggle->setChecked(record.menuValue(5) != 0, false);
        connect(m_indicatorToggle.get(), &button::Button::sigClicked, this, &BasePanel::slotIndexShow);
        m_indicatorToggleWindow = new WidgetCanvas;
        const std::weak_ptr<SimpleCanvasEx> holder = m_indicatorTogglePlaceholder;
        connect(m_indicatorToggleWindow.data(), &QObject::destroyed, [holder] {
            if (auto placeholder = holder.lock())
                placeholder->setSubWidget(nullptr, QSize(0, 0));
        });
        m_indicatorToggleWindow->setBackgroundImage(220, QRect(0, 0, 1, 1));
        m_indicatorToggleWindow->canvas()->setContent(m_indicatorToggle);
        m_indicatorTogglePlaceholder->setSubWidget(m_indicatorToggleWindow, QSize(0, 0));
    }
    if (m_indexListToggle->isChecked()) {
        leftWidth = 0;
        otherWidth = 256;
    }
    if (!m_rightToggle || m_rightToggle->isChecked())
        sideWidth = 0;

    removeItem(m_indexListToggle, false);
    addItem(LayoutItem(m_indexListToggle, TopLeft,
                       {{0, 0, 19}, {0, 0, 74}, {0, 0, leftWidth > 0 ? 8 : 0}, {0, 0, 160}, 0, 0}));
    if (m_rightToggle) {
        removeItem(m_rightToggle, false);
        addItem(LayoutItem(m_rightToggle, TopRight,
                           {{0, 0, 19}, {0, 0, 74}, 0, {0, 0, 75}, {0, 0, sideWidth > 0 ? 9 : 0}, 0}));
    }

    removeItem(m_stockList, false);
    removeItem(m_sectorNameBox, false);
    if (leftWidth > 0) {
        addItem(
            LayoutItem(m_stockList, Left,
                       {{0, 0, leftWidth}, 0, {0, 1, 28}, {0, 0, m_margins[1]}, 0, {0, 0, m_margins[3]}}));
        if (m_pageId != 200)
            addItem(LayoutItem(m_sectorNameBox, TopLeft,
                               {{0, 0, leftWidth}, {0, 0, 20}, {0, 1, 28}, {0, 0, m_margins[1] - 20}, 0, 0}));
    } else {
        m_stockList->deactivate();
        m_stockList->setVisible(false);
        m_sectorNameBox->setVisible(false);
    }

    if (m_sidePart) {
        removeItem(m_sidePart, false);
        if (sideWidth > 0 && (m_pageFlags & HasSidePart)) {
            addItem(LayoutItem(
                m_sidePart, Right,
                {{0, 0, sideWidth}, 0, 0, {0, 0, m_margins[1]}, {0, 1, 27}, {0, 0, m_margins[3]}}));
        } else {
            m_sidePart->deactivate();
            m_sidePart->setVisible(false);
        }
    }

    if (!m_periodBar) {
        m_periodBar = createPeriodBar();
        m_periodBar->layout();
    }
    placePeriodBar(m_periodBar, leftWidth, otherWidth);

    bool createdView = false;
    if (!m_chartView) {
        m_chartView = createIndicatorsView();
        m_chartView->setPage(page());
        m_chartView->layout();
        if (auto chart = mainChart())
            connect(this, &BasePanel::sigMenuSelect, chart.get(), &index::IndexCanvas::slotMenuSelect);
        createdView = true;
    }
    if (createdView && m_chartView->hideButton())
        connect(m_chartView->hideButton().get(), &button::Button::sigClicked, this,
                &BasePanel::slotIndexShow);

    const bool listHidden = m_indicatorToggle->isChecked();
    removeItem(m_indicatorTogglePlaceholder, true);
    if (auto pane = mainPane()) {
        if (listHidden)
            pane->setBackgroundImage(199, QRect(14, 14, 1, 1));
        else
            pane->setBackgroundImage(-1, QRect(0, 0, 1, 1));
    }
    removeItem(m_chartView, false);
    addItem(LayoutItem(
        m_chartView, Fill,
        {0, 0, {2, 1, leftWidth + 27}, {0, 0, m_margins[1]}, {3, 0, sideWidth + 27}, {0, 0, m_margins[3]}}));
    if (listHidden) {
        LayoutItem toggle(m_indicatorTogglePlaceholder, Fill, {});
        toggle.reference = std::make_shared<GetRefRect>(m_chartView);
        addItem(toggle);
        if (auto list = m_chartView->indicatorList()) {
            list->deactivate();
            list->setVisible(false);
        }
    }
    applyScale();
    record.setDefaultValue("menu_id_60", "1");
    manager::TimeAxisManager::getInstance().setFillCandles(m_pageId, record.menuValue(60));
    record.setDefaultValue("menu_id_20", "1");
    manager::TimeAxisManager::getInstance().setSolidUpCandles(m_pageId, record.menuValue(20) == 0 ? 1 : 0);
}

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

void BasePanel::onBarSelect(int, int)
{
    // The seconds page's scale: the window spans id seconds per minute shown.
    auto pane = mainPane();
    auto chart = mainChart();
    if (!pane || !chart || !m_periodBar)
        return;
    const int id = m_periodBar->currentId();
    const index::ViewRangePtr range = pane->getViewRange();
    const int first = range->getLower();
    const int last = range->getUpper();
    const double span = (last - first) / 60.0 * id;
    const int a = std::clamp(chart->getFirst(), first, last);
    const int b = std::clamp(chart->getLast(), first, last);
    // The window ends at the first bar shown, but never reaches before the
    // session's start: there the axis would read the open for every label.
    int from = static_cast<int>(a - span);
    int to = a;
    if (from < first) {
        from = first;
        to = std::min(static_cast<int>(first + span), last);
    }
    chart->setRange(from, to, id, std::max(a, b));
    userPage().setValue("scale", std::to_string(id));
    recalc();
    range->notifyOwner();
}

void BasePanel::restorePeriod(int storedId)
{
    if (!m_periodBar)
        return;
    m_periodBar->setCurrentId(storedId);
    m_periodBar->ensureCurrentId();
    onBarSelect(m_periodBar->indexOfId(m_periodBar->currentId()), m_periodBar->currentId());
}

void BasePanel::relayMainChart(bool withDrawer)
{
    // A window moved by new data (or a zoom) repaints the chart window, its
    // time bar included; without an owner the time bar kept the dates of
    // the window it was first painted with.
    if (auto pane = mainPane())
        pane->getViewRange()->setOwner(pane);
    auto chart = mainChart();
    if (!chart)
        return;
    connect(chart.get(), &index::IndexCanvas::sigMainProcess, this, &BasePanel::slotMainProcess,
            Qt::UniqueConnection);
    if (!withDrawer)
        return;
    connect(chart.get(), &index::IndexCanvas::sigRefDrawer, this, &BasePanel::sigRefDrawer,
            Qt::UniqueConnection);
    connect(chart.get(), &index::IndexCanvas::sigDateChange, this, &BasePanel::sigDateChange,
            Qt::UniqueConnection);
    connect(chart.get(), &index::IndexCanvas::sigTradeListChange, this, &BasePanel::sigTradeListChange,
            Qt::UniqueConnection);
    // The chart window announces the main pane's new trade lists too.
    if (auto pane = mainPane())
        connect(pane.get(), &index::IndexMain::sigTradeListChange, this, &BasePanel::sigTradeListChange,
                Qt::UniqueConnection);
    chart->notifyRefDrawer();
}

void BasePanel::resetMainDrawer()
{
    if (auto chart = mainChart()) {
        if (auto drawer = chart->getDrawer())
            drawer->resetCache();
    }
}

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
    if (m_pendingActivation && !autoRepeat) {
        m_pendingActivation = false;
        activate();
        update();
    }
    return taken;
}

int BasePanel::getCursor(const QPoint &pos)
{
    if (m_titleStrip.contains(pos))
        return 13;
    return PanelCanvas::getCursor(pos);
}

bool BasePanel::mouseMove(Qt::MouseButtons buttons, const QPoint &pos)
{
    bool taken = PanelCanvas::mouseMove(buttons, pos);
    if (!taken && m_titleItem && m_titleStrip.contains(pos)) {
        m_titleItem->mouseMove(buttons, pos);
        taken = true;
    }
    if (!(buttons & Qt::LeftButton)) {
        emit sigDestorySpliterBar(0);
        offerSplitter(pos);
    }
    return taken;
}

bool BasePanel::leftPress(Qt::MouseButtons buttons, const QPoint &pos)
{
    if (PanelCanvas::leftPress(buttons, pos))
        return true;
    if (m_titleItem && m_titleStrip.contains(pos)) {
        m_titleItem->leftPress(buttons, pos);
        return true;
    }
    return false;
}

bool BasePanel::leftDoubleClick(Qt::MouseButtons buttons, const QPoint &pos)
{
    if (PanelCanvas::leftDoubleClick(buttons, pos))
        return true;
    if (m_titleItem && m_titleStrip.contains(pos)) {
        m_titleItem->leftDoubleClick(buttons, pos);
        return true;
    }
    return false;
}

void BasePanel::notifyChildren(const std::string &key, int value)
{
    PanelCanvas::notifyChildren(key, value);
}

void BasePanel::collectRects(std::vector<QRect> &rects)
{
    if (m_magicToggle && m_magicToggle->isChecked() && magicWindow().panel)
        magicWindow().panel->collectRects(rects);
    if (m_chartView)
        m_chartView->collectRects(rects);
}

void BasePanel::collectText(const QRect &globalRect, QString &text)
{
    if (m_magicToggle && m_magicToggle->isChecked() && magicWindow().panel)
        magicWindow().panel->collectText(globalRect, text);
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
    if (m_stockList && stock)
        m_stockList->selectAndShow({utils::marketId(QString::fromStdString(stock->market())), stock->code()},
                                   true);
}

void BasePanel::setStock(int origin, const Stock &stock)
{
    GlobalPanel *panel = GlobalPanel::instance();
    if (origin != -2 && isGroup100(m_pageId) && panel)
        panel->browseStocks().clear();
    if (!m_codeFilter
        || !m_codeFilter(QString::fromStdString(stock.first), QString::fromStdString(stock.second))) {
        if (panel)
            panel->execCommand(-100, stock.first, stock.second);
        return;
    }
    if (!manager::StockSelection::getInstance().setStock(m_stockChannel, stock.first, stock.second))
        return;
    if (m_pageId == 203 || m_pageId == 102)
        manager::DataManager::getInstance().setDayList(m_pageId, {});
    auto pane = mainPane();
    const bool intraday = pane && pane->getViewRange() && pane->getViewRange()->isIntraday();
    if (!intraday || m_pageId == 202 || m_pageId == 101 || m_pageId == 203 || m_pageId == 102)
        resetMainDrawer();
    if (m_chartView)
        m_chartView->clearData();
    setFlag(1, true);
    refreshStock();
    refreshRequests();
    setVisible(isVisible());
    repaint();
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
    const auto accepts = [this](const std::string &m, const std::string &c) {
        return m_codeFilter && m_codeFilter(QString::fromStdString(m), QString::fromStdString(c));
    };
    if (accepts(market, code)) {
        setStock(0, {market, code});
        if (m_stockList) {
            m_stockList->setFlag(0x200000, false);
            m_stockList->selectAndShow({utils::marketId(QString::fromStdString(market)), code}, true);
        }
        return true;
    }
    if (command == 10 && m_stockList && m_stockList->isVisible()) {
        m_stockList->setSector(code);
        m_stockList->setGeometry(m_stockList->geometry());
        m_stockList->refreshRequests();
        const Stock first = rowStock(*m_stockList, 0);
        if (accepts(first.first, first.second)) {
            m_stockList->activate();
            m_stockList->update();
            setStock(0, first);
        } else if (!first.second.empty()) {
            const bool index = utils::isIndexCode(QString::fromStdString(first.first),
                                                  QString::fromStdString(first.second));
            if (GlobalPanel *panel = GlobalPanel::instance())
                panel->execCommand(-command - 1000 * (index ? 1 : 0) - 100, first.first, first.second);
        }
        return true;
    }
    return PanelCanvas::execCommand(command, market, code);
}

void BasePanel::moveStock(int delta)
{
    GlobalPanel *panel = GlobalPanel::instance();
    if (panel && !panel->browseStocks().empty() && isGroup100(m_pageId)) {
        auto current = manager::StockSelection::getInstance().stock(m_stockChannel);
        if (!current)
            return;
        const GlobalPanel::StockList stocks = panel->browseStocks();
        const auto it = std::find(stocks.begin(), stocks.end(), Stock(current->market(), current->code()));
        if (it == stocks.end())
            return;
        const long at = (it - stocks.begin()) + delta;
        if (at < 0 || at >= long(stocks.size()))
            return;
        const Stock next = stocks[at];
        if (m_codeFilter
            && m_codeFilter(QString::fromStdString(next.first), QString::fromStdString(next.second)))
            setStock(-2, next);
        return;
    }
    if (m_stockList)
        m_stockList->moveSelection(delta);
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
    m_pendingActivation = false;
    activate();
}

// ---- Dates ----

void BasePanel::applyDate(int target, bool force)
{
    manager::DataManager &data = manager::DataManager::getInstance();
    if (!data.setCurrentDate(m_pageId, target) && !force)
        return;
    emit sigClear();
    refreshRequests();
    if (isVisible() && !testFlag(0x40000))
        activate();
    if (isVisible())
        repaint();
}

void BasePanel::slotMainProcess(int type)
{
    manager::DataManager &data = manager::DataManager::getInstance();
    ui::manager::IKxQuoteDataMgr *quotes = data.quoteDataMgr();
    if (type == 9) {
        auto *picker = new QCalendarWidget;
        picker->setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
        picker->setAttribute(Qt::WA_DeleteOnClose);
        if (m_datePicker)
            m_datePicker->close();
        m_datePicker = picker;
        picker->move(QCursor::pos() - QPoint(347, 145));
        connect(picker, &QCalendarWidget::clicked, this, &BasePanel::slotDateClicked);
        int date = 0, time = 0;
        utils::secondsToDateTime(data.currentDate(m_pageId), date, time);
        picker->setSelectedDate(QDate(date / 10000, date / 100 % 100, date % 100));
        picker->show();
        return;
    }
    const int tradeDate = quotes ? quotes->getTradeDate("SH") : data.tradeDate("SH");
    const std::vector<int32_t> dates = quotes ? quotes->getTradeDates("SH") : std::vector<int32_t>();
    const int target = steppedTradeDate(type, std::vector<int>(dates.begin(), dates.end()),
                                        data.currentDate(m_pageId), tradeDate);
    applyDate(target, type < 0);
}

void BasePanel::slotDateClicked(const QDate &day)
{
    if (m_datePicker)
        m_datePicker->hide();
    manager::DataManager &data = manager::DataManager::getInstance();
    ui::manager::IKxQuoteDataMgr *quotes = data.quoteDataMgr();
    const std::vector<int32_t> dates = quotes ? quotes->getTradeDates("SH") : std::vector<int32_t>();
    const int target = pickedTradeDate(dateOfPick(day), std::vector<int>(dates.begin(), dates.end()));
    if (!data.setCurrentDate(m_pageId, target))
        return;
    emit sigClear();
    refreshRequests();
    activate();
    repaint();
}

// ---- Splitter ----

QRect BasePanel::splitterGap() const
{
    auto pane = mainPane();
    if (!pane || !m_sidePart || !isPlaced(m_sidePart))
        return QRect();
    const QRect side = m_sidePart->geometry();
    return QRect(QPoint(pane->geometry().right() + 1, side.top()), QPoint(side.left() - 1, side.bottom()));
}

void BasePanel::offerSplitter(const QPoint &pos)
{
    if (!m_rightToggle || m_rightToggle->isChecked() || !(m_pageFlags & HasSidePart)
        || (m_pageId != 101 && m_pageId != 202))
        return;
    const QRect gap = splitterGap();
    if (!geometry().contains(pos) || !gap.isValid() || !gap.contains(pos))
        return;
    auto *bar = new index::SpliterBar(hostWidget());
    bar->setAttribute(Qt::WA_DeleteOnClose);
    connect(this, &BasePanel::sigDestorySpliterBar, bar, &popview::PopView::slotClickedCancel);
    connect(bar, &index::SpliterBar::sigPosChange, this, &BasePanel::slotRightPosChange);
    QWidget *host = hostWidget();
    const QRect screen = host ? QRect(host->mapToGlobal(gap.topLeft()), gap.size()) : gap;
    bar->attach(screen);
    bar->showAndRaise();
}

void BasePanel::slotRightPosChange(int delta)
{
    int width = m_rightWidth;
    if (!splitterWidth(m_rightWidth, delta, scaleY(), geometry().width(), width))
        return;
    m_rightWidth = width;
    buildChildren();
    setGeometry(geometry());
    repaint();
}

// ---- Toggles ----

int BasePanel::setMagicChecked(bool checked)
{
    if (!m_magicToggle)
        return -1;
    if (m_magicToggle->isChecked() == checked)
        return checked ? 1 : 0;
    m_magicToggle->setChecked(checked, false);
    buildChildren();
    return checked ? 1 : 0;
}

int BasePanel::setBrowseChecked(bool checked)
{
    if (!m_browseToggle)
        return -1;
    if (m_browseToggle->isChecked() == checked)
        return checked ? 1 : 0;
    m_browseToggle->setChecked(checked, false);
    buildChildren();
    return checked ? 1 : 0;
}

bool BasePanel::isMagicChecked() const
{
    return m_magicToggle && m_magicToggle->isChecked();
}

bool BasePanel::isBrowseChecked() const
{
    return m_browseToggle && m_browseToggle->isChecked();
}

void BasePanel::afterToggle()
{
    buildChildren();
    refreshRequests();
    setVisible(isVisible());
    if (isVisible()) {
        setGeometry(geometry());
        repaint();
        activate();
    }
}

void BasePanel::slotMagicShow(int)
{
    if (m_magicToggle && !m_magicToggle->isChecked() && PageServiceCalls::isGuest()) {
        showGuestMessage(QString::fromUtf8("查看魔方请用注册帐号登录"));
        return;
    }
    slotVisMagic(!(m_magicToggle && m_magicToggle->isChecked()));
}

void BasePanel::slotVisMagic(bool on)
{
    if (!m_magicToggle)
        return;
    m_magicToggle->setChecked(on, true);
    if (on && m_browseToggle)
        m_browseToggle->setChecked(false, false);
    afterToggle();
}

void BasePanel::slotBrowseShow(int)
{
    if (!m_browseToggle)
        return;
    m_browseToggle->setChecked(!m_browseToggle->isChecked(), true);
    if (m_browseToggle->isChecked() && m_magicToggle)
        m_magicToggle->setChecked(false, false);
    afterToggle();
}

void BasePanel::slotIndexListShow(int)
{
    if (!m_indexListToggle)
        return;
    showRanking(!m_indexListToggle->isChecked(), std::string());
}

void BasePanel::showRanking(bool hidden, const std::string &sector)
{
    if (m_indexListToggle)
        m_indexListToggle->setChecked(hidden, false);
    userPage().setMenuValue(4, hidden ? 1 : 0);
    buildChildren();
    if (!sector.empty() && m_stockList)
        m_stockList->setSector(sector);
    setGeometry(geometry());
    if (!hidden && m_stockList) {
        m_stockList->setVisible(isVisible());
        m_stockList->activate();
    }
    repaint();
}

std::string BasePanel::rankingSector() const
{
    return m_stockList ? m_stockList->sectorCode() : std::string();
}

std::string BasePanel::nextRankingSector(const std::vector<std::string> &sectors) const
{
    if (!m_stockList || sectors.empty())
        return std::string();
    const auto it = std::find(sectors.begin(), sectors.end(), m_stockList->sectorCode());
    if (it == sectors.end())
        return std::string();
    return it + 1 == sectors.end() ? sectors.front() : *(it + 1);
}

void BasePanel::slotRightShow(int)
{
    if (!m_rightToggle)
        return;
    m_rightToggle->setChecked(!m_rightToggle->isChecked(), false);
    userPage().setMenuValue(22, m_rightToggle->isChecked() ? 1 : 0);
    buildChildren();
    setGeometry(geometry());
    if (!m_rightToggle->isChecked() && m_sidePart && isVisible()) {
        m_sidePart->refreshRequests();
        m_sidePart->setVisible(isVisible());
        m_sidePart->activate();
    }
    repaint();
}

void BasePanel::slotIndexShow(int)
{
    if (!m_indicatorToggle)
        return;
    m_indicatorToggle->setChecked(!m_indicatorToggle->isChecked(), false);
    userPage().setMenuValue(5, m_indicatorToggle->isChecked() ? 1 : 0);
    buildChildren();
    setVisible(isVisible());
    if (!m_indicatorToggle->isChecked() && m_chartView && m_chartView->indicatorList()) {
        auto list = m_chartView->indicatorList();
        list->setVisible(isVisible());
        if (m_dayList.empty())
            list->notifyData({}, {});
        list->activate();
    }
    setGeometry(geometry());
    repaint();
}

// ---- Other slots ----

void BasePanel::slotSides(int id)
{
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
    emit sigCloseTip();
    QWidget *host = hostWidget();
    QPointer<popview::EditingPlate> plate = new popview::EditingPlate(host);
    if (auto *canvasHost = qobject_cast<WidgetCanvas *>(host))
        connect(plate.data(), &popview::PopView::sigFocusChild, canvasHost, &WidgetCanvas::slotFocusChild);
    if (WidgetCanvas *browse = browseWindow().window.data())
        connect(plate.data(), &popview::PopView::sigFocusChild, browse, &WidgetCanvas::slotFocusChild);
    plate->layout();
    plate->resize(plate->preferredSize());
    if (host) {
        // Centred on the host and kept inside it.
        const QRect area(host->mapToGlobal(QPoint(0, 0)), host->size());
        QRect frame(QPoint(0, 0), plate->size());
        frame.moveCenter(area.center());
        frame.moveLeft(std::max(area.left(), std::min(frame.left(), area.right() - frame.width() + 1)));
        frame.moveTop(std::max(area.top(), std::min(frame.top(), area.bottom() - frame.height() + 1)));
        plate->move(frame.topLeft());
    }
    plate->dimParent();
    runDialog(plate);
    // Nothing of the editor outlives its run.
    if (plate)
        plate->deleteLater();
}

void BasePanel::slotSelect(int position, int id)
{
    onBarSelect(position, id);
}

void BasePanel::slotClear()
{
    if (m_chartView)
        m_chartView->clearData();
    resetMainDrawer();
}

} // namespace panel
} // namespace canvas

namespace canvas {
namespace panel {

// ---- Service host, login, notice, sharing ----

namespace {

QPointer<popview::PostMicroBlogging> &postWindowHolder()
{
    static QPointer<popview::PostMicroBlogging> window;
    return window;
}

} // namespace

popview::PostMicroBlogging *BasePanel::postWindow()
{
    return postWindowHolder();
}

QString BasePanel::buildParamsUrl(const QString &callUrl) const
{
    return m_services->buildParamsUrl(callUrl);
}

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
    m_services->loginRequest(account, password, sender());
}

void BasePanel::openLoginDialog(bool autoLogin)
{
    runLoginDialog(autoLogin, QString(), QString());
}

void BasePanel::openLoginDialogFor(const QString &account, const QString &password)
{
    runLoginDialog(false, account, password);
}

void BasePanel::runLoginDialog(bool autoLogin, const QString &account, const QString &password)
{
    ++m_loginRequests;
    emit sigCloseLogin();
    QWidget *host = hostWidget();
    auto *view = new ui::view::loginview::LoginView(false, host);
    if (auto *canvasHost = qobject_cast<WidgetCanvas *>(host))
        connect(view, &popview::PopView::sigFocusChild, canvasHost, &WidgetCanvas::slotFocusChild);
    connect(this, &BasePanel::sigCloseLogin, view, &ui::view::loginview::LoginView::slotCloseLogin);
    if (!account.isEmpty()) {
        view->accountBox()->setEditText(account);
        view->passwordEdit()->setText(password);
    }
    view->resize(ui::view::loginview::LoginView::defaultSize());
    view->move(QCursor::pos());
    if (host)
        view->move(host->mapToGlobal(host->rect().center()) - view->rect().center());
    if (autoLogin)
        view->loginLater();
    view->dimParent();
    runDialog(view);
}

void BasePanel::showGuestMessage(const QString &text)
{
    auto *box = new popview::MessageBoxView(hostWidget(), text);
    box->setButtons(popview::MessageBoxView::ButtonOk | popview::MessageBoxView::CentreOnChild);
    box->createUi();
    m_lastGuestText = text;
    if (runDialog(box) == 1)
        openLoginDialog(false);
}

void BasePanel::slotLayout()
{
    slotSubscriber("11", std::string());
}

void BasePanel::slotNavigation(int, int item)
{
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
    ServiceNotices::setPaopaoRequested(true);
    emit sigNono(1);
}

void BasePanel::showPostWindow()
{
    if (postWindow())
        return;
    auto *post = new popview::PostMicroBlogging(hostWidget(), QString::fromUtf8("发送微博"));
    postWindowHolder() = post;
    post->buildUi();
}

void BasePanel::slotShare(bool on)
{
    if (!isVisible() || !on)
        return;
    showPostWindow();
    emit sigVis(true);
}

} // namespace panel
} // namespace canvas
