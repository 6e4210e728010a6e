/*
 * Creates a quote page's child canvases and lays them out again on every build. buildChrome adds
 * the fixed surroundings and the price header; build then either puts one shared window in the
 * content area and returns, or places the list, side part, period bar and chart view around each
 * other. Children are created on first need and kept in members, so a later build only takes them
 * out of the page and adds them with new positions. The check state of the toggles decides which
 * parts show and how wide the chart becomes. Page slots receive the clicks.
 */
#include "canvas/panel/PageChildren.h"

#include "canvas/GlobalCanvasView.h"
#include "canvas/SimpleCanvas.h"
#include "canvas/WidgetCanvas.h"
#include "canvas/browse/BrowseList.h"
#include "canvas/button/Button.h"
#include "canvas/index/CrestCorn.h"
#include "canvas/index/IndexCanvas.h"
#include "canvas/index/IndexMain.h"
#include "canvas/index/IndicatorBar.h"
#include "canvas/index/IndicatorsShowView.h"
#include "canvas/index/IndicatorsView.h"
#include "canvas/index/NavigationBar.h"
#include "canvas/index/PageBar.h"
#include "canvas/index/PriceIndex.h"
#include "canvas/manager/PageTable.h"
#include "canvas/manager/TimeAxisManager.h"
#include "canvas/manager/UserPage.h"
#include "canvas/manager/VersionText.h"
#include "canvas/panel/BasePanel.h"
#include "canvas/panel/QuotePageRules.h"
#include "canvas/panel/SharedPageWindows.h"
#include "canvas/skin/ImageManager.h"

namespace canvas {
namespace panel {

namespace {

using namespace layoutmode;

// A button placed at the size of its picture (as vertical units).
LayoutSpec imageSpec(int imageId, LayoutValue left, LayoutValue top, LayoutValue right, LayoutValue bottom)
{
    // The picture's pixel size goes in as vertical units, so the button scales with the page and
    // keeps the proportions of its picture.
    const QSize size = manager::ImageManager::instance().size(imageId);
    return LayoutSpec(LayoutValue(0, 0, size.width()), LayoutValue(0, 0, size.height()), left, top, right,
                      bottom);
}

} // namespace

// Keeps a reference to the page's margin array, not a copy: the array must outlive this object,
// and changed margins count from the next placement on.
PageChildren::PageChildren(BasePanel &page, const int (&margins)[4])
    : m_page(page)
    , m_margins(margins)
{
}

PageChildren::~PageChildren()
{
    // Runs before the members are destroyed, so the placeholder still exists when the window's
    // destroyed handler detaches it. If the host widget has deleted the window already, the
    // QPointer is null and the delete does nothing.
    delete m_indicatorToggleWindow.data();
}

void PageChildren::buildChrome()
{
    // The four side buttons share one slot and differ by their ids, 0 to 3. Like most of the
    // chrome they are not kept in members, so build never moves or removes them.
    auto sideButton = [this](int pressed, int normal, int id) {
        auto b = button::createButton(pressed, normal, normal);
        b->setId(id);
        QObject::connect(b.get(), &button::Button::sigClicked, &m_page, &BasePanel::slotSides);
        return b;
    };
    m_page.addItem(LayoutItem(sideButton(122, 123, 1), TopLeft, imageSpec(123, 0, {0, 0, 335}, 0, 0)));
    auto editor = button::createButton(91, 90, 90);
    QObject::connect(editor.get(), &button::Button::sigClicked, &m_page, &BasePanel::slotEditSector);
    m_page.addItem(LayoutItem(
        editor, TopLeft,
        imageSpec(90, 3, {0, 0, manager::ImageManager::instance().size(90).height() + 458}, 0, 0)));
    m_page.addItem(LayoutItem(sideButton(124, 125, 2), TopRight, imageSpec(125, 0, {0, 0, 335}, 0, 0)));
    m_page.addItem(LayoutItem(sideButton(118, 119, 0), TopLeft, imageSpec(119, {0, 512, -61}, 0, 0, 0)));
    m_page.addItem(LayoutItem(sideButton(120, 121, 3), BottomLeft, imageSpec(121, {0, 512, -61}, 0, 0, 0)));

    auto logo = button::createButton(183, 183, 183);
    logo->setStyle(0, 128);
    logo->setStretch(false);
    m_page.addItem(LayoutItem(logo, TopLeft, {{0, 0, 70}, {0, 0, 44}, {0, 0, 29}, 0, 0, 0}));

    auto pageBar = std::make_shared<index::PageBar>();
    pageBar->layout();
    QObject::connect(pageBar.get(), &index::BaseBar::sigSelect, &m_page, &BasePanel::sigPageNotify);
    m_page.addItem(LayoutItem(pageBar, TopLeft, {{0, 0, 250}, {0, 0, 32}, {0, 0, 110}, {0, 0, 2}, 0, 0}));

    auto functionMap = button::createButton(189, 189, 189);
    QObject::connect(functionMap.get(), &button::Button::sigClicked, &m_page, &BasePanel::slotFunctionMap);
    m_page.addItem(LayoutItem(functionMap, BottomLeft, imageSpec(189, {0, 7, 0}, 0, 0, -3)));

    // Both bars report to the same slot. Kind 1 is anchored at the bottom left and kind 0 at the
    // bottom right, hence the inset sits in the left field for one and in the right field for the
    // other.
    for (int kind : {1, 0}) {
        auto navigation = std::make_shared<index::NavigationBar>(kind);
        navigation->layout();
        QObject::connect(navigation.get(), &index::BaseBar::sigSelect, &m_page, &BasePanel::slotNavigation);
        if (kind == 1)
            m_page.addItem(
                LayoutItem(navigation, BottomLeft, {{10, 0, 142}, {0, 0, 22}, {0, 512, 61}, 0, 0, 0}));
        else
            m_page.addItem(
                LayoutItem(navigation, BottomRight, {{10, 0, 142}, {0, 0, 22}, 0, 0, {5, 512, 61}, 0}));
    }

    auto skinButton = button::createButton(142, 142, 142);
    QObject::connect(skinButton.get(), &button::Button::sigClicked, &m_page, &BasePanel::slotSkin);
    m_page.addItem(LayoutItem(skinButton, TopRight, {{0, 0, 28}, {0, 0, 27}, 0, 0, 0, 0}));

    auto corner = std::make_shared<index::CrestCorn>();
    corner->layout();
    QObject::connect(corner.get(), &index::CrestCorn::sigClicked, &m_page, &BasePanel::slotCoins);
    m_page.addItem(LayoutItem(corner, BottomLeft, {{0, 0, 192}, {0, 0, 31}, {0, 15, 83}, 0, 0, 0}));

    auto indicatorBar = std::make_shared<index::IndicatorBar>();
    const int group = manager::groupOf(m_page.pageIdOfPanel());
    // Group 200 offers four pages, every other group three. The page's own id goes along with the
    // list.
    indicatorBar->setPages(group == 200 ? std::vector<int> {200, 201, 203, 202}
                                        : std::vector<int> {100, 102, 101},
                           m_page.pageIdOfPanel());
    QObject::connect(indicatorBar.get(), &index::BaseBar::sigSelect, &m_page, &BasePanel::slotIndicator);
    // The top inset is the height of picture 125 plus 335, because the side button with that
    // picture starts at 335: the bar begins where the button ends. A change to that button's top
    // has to be made here too.
    m_page.addItem(LayoutItem(indicatorBar, Right,
                              {{0, 0, manager::ImageManager::instance().size(177).width()},
                               0,
                               0,
                               {0, 0, manager::ImageManager::instance().size(125).height() + 335},
                               2,
                               {0, 0, 28}}));

    m_nonoButton = button::createButton(141, 141, 141);
    QObject::connect(m_nonoButton.get(), &button::Button::sigClicked, &m_page, &BasePanel::slotNono);
    m_page.addItem(LayoutItem(m_nonoButton, BottomLeft, {{0, 0, 30}, {0, 0, 30}, {0, 512, 230}, 0, 0, 0}));

    auto version = button::createButton(-1, -1, -1);
    version->setTextFlags(322);
    version->setText(manager::versionText());
    version->setStyle(0, 128);
    version->setFontId(206);
    m_page.addItem(LayoutItem(version, BottomRight, {{0, 0, 180}, {0, 0, 22}, 0, 0, {10, 0, 5}, 0}));

    m_priceHeader = std::make_shared<index::PriceIndex>(m_page.stockChannel());
    m_priceHeader->layout();
    // The header is the one content part created with the chrome. build only puts it back after a
    // shared window, so this first placement must happen here.
    placePriceHeader(m_priceHeader);
}

void PageChildren::placePriceHeader(const std::shared_ptr<Canvas> &item)
{
    if (!item)
        return;
    // Removing the item first lets this be called repeatedly without adding it twice. The top is
    // the content margin less the header's own height of 28, so its lower edge meets the content:
    // a margin of 60 gives 32 to 60.
    m_page.removeItem(item, false);
    m_page.addItem(
        LayoutItem(item, TopRight, {{0, 0, 300}, {0, 0, 28}, 0, {0, 0, m_margins[1] - 28}, {0, 0, 5}, 0}));
}

void PageChildren::placePeriodBar(const std::shared_ptr<Canvas> &item, int leftWidth, int otherWidth)
{
    // A page without the flag still owns a period bar, but it is never added to the layout.
    if (!item || !(m_page.pageFlags() & BasePanel::HasPeriodBar))
        return;
    // The widths say whether the stock list shows: build passes 256 and 0 with the list, 0 and 256
    // without it. The bar's left edge is worked out from the pair.
    const PeriodBarLeft left = periodBarLeft(leftWidth, otherWidth);
    m_page.removeItem(item, false);
    m_page.addItem(
        LayoutItem(item, TopLeft,
                   {{0, 0, 330}, {0, 0, 25}, {0, left.xCoef, left.yCoef}, {0, 0, m_margins[1] - 25}, 0, 0}));
}

void PageChildren::placeToggleButtons()
{
    const auto place = [this](const std::shared_ptr<button::Button> &toggle, LayoutMode mode, int top) {
        if (!toggle)
            return;
        m_page.removeItem(toggle, false);
        // A checked toggle stands 9 units off its edge, an unchecked one right at it. The inset
        // must go into the field of the edge the mode anchors to, right for TopRight and left for
        // TopLeft.
        const LayoutValue side(0, 0, toggle->isChecked() ? 9 : 0);
        LayoutSpec placement({0, 0, 19}, {0, 0, 74}, 0, {0, 0, top}, 0, 0);
        (mode == TopRight ? placement.right : placement.left) = side;
        m_page.addItem(LayoutItem(toggle, mode, placement));
    };
    place(m_magicToggle, TopRight, 200);
    place(m_browseToggle, TopLeft, 240);
}

void PageChildren::removeContent(bool includingMagic)
{
    // The magic and browse toggles are deliberately absent from this list: they have to stay on
    // the page so that the user can switch back. Entries may be null, as a shared window can be
    // opened before the content was ever built.
    const std::vector<std::shared_ptr<Canvas>> parts = {SharedPageWindows::browse().placeholder,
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
            m_page.removeItem(part, true);
    }
    if (includingMagic && SharedPageWindows::magic().placeholder)
        m_page.removeItem(SharedPageWindows::magic().placeholder, true);
}

void PageChildren::build()
{
    if (!m_magicToggle) {
        m_magicToggle = button::createCheckButton(146, 10146);
    }
    if (!m_browseToggle) {
        m_browseToggle = button::createCheckButton(218, 147);
    }
    // This runs on every build while the toggles are created once. Without the disconnect each
    // build would add a connection, and one click would call the slot several times.
    QObject::disconnect(m_magicToggle.get(), &button::Button::sigClicked, &m_page, &BasePanel::slotMagicShow);
    QObject::connect(m_magicToggle.get(), &button::Button::sigClicked, &m_page, &BasePanel::slotMagicShow);
    QObject::disconnect(m_browseToggle.get(), &button::Button::sigClicked, &m_page,
                        &BasePanel::slotBrowseShow);
    QObject::connect(m_browseToggle.get(), &button::Button::sigClicked, &m_page, &BasePanel::slotBrowseShow);

    const LayoutSpec windowSpec(0, 0, {2, 1, 27}, {0, 0, m_margins[1] - 24}, {3, 0, 27},
                                {0, 0, m_margins[3]});
    // Magic is tested first and its branch returns, so it wins if both toggles are checked. With
    // neither checked, the loop removes both placeholders and falls through to the normal content.
    for (bool magic : {true, false}) {
        const std::shared_ptr<button::Button> &toggle = magic ? m_magicToggle : m_browseToggle;
        SharedPageWindows::Window &shared = magic ? SharedPageWindows::magic() : SharedPageWindows::browse();
        if (toggle->isChecked())
            SharedPageWindows::build(magic);
        placeToggleButtons();
        if (toggle->isChecked()) {
            // The browse placeholder always goes; the magic one goes only when browse is being
            // shown. The content objects stay in their members and are added again by a later
            // build.
            removeContent(!magic);
            m_page.removeItem(shared.placeholder, false);
            m_page.addItem(LayoutItem(shared.placeholder, Fill, windowSpec));
            m_page.applyScale();
            return;
        }
        if (shared.placeholder) {
            // removeContent took the price header away and nothing further down places it, so it
            // returns here. A null header, before buildChrome, is ignored.
            placePriceHeader(m_priceHeader);
            m_page.removeItem(shared.placeholder, true);
        }
    }

    manager::UserPage &record = m_page.userPage();
    if (!m_indexListToggle) {
        m_indexListToggle = button::createCheckButton(147, 218);
        // The stored setting is read only at creation; afterwards the toggle's own state counts.
        // The state is set before the slot is connected, so restoring it does not reach the page
        // as a click. The other two content toggles below do the same.
        m_indexListToggle->setChecked(record.menuValue(4) != 0, false);
        QObject::connect(m_indexListToggle.get(), &button::Button::sigClicked, &m_page,
                         &BasePanel::slotIndexListShow);
    }
    // Starting values for a visible stock list and side part. The toggles below change them, and
    // everything placed afterwards derives its position from these three numbers, so they must be
    // settled first.
    int leftWidth = 256;
    int otherWidth = 0;
    int sideWidth = m_page.rightWidth();

    if (!m_stockList) {
        m_stockList = m_page.createBrowseList();
        m_sectorNameBox = button::createButton(-1, -1, -1);
        m_sectorNameBox->setText(QString::fromUtf8("板块"));
        QObject::connect(m_stockList.get(), &browse::BrowseList::sigSectorNameChange, m_sectorNameBox.get(),
                         &button::Button::slotTxtChange);
        QObject::connect(m_sectorNameBox.get(), &button::Button::sigClicked, &m_page,
                         &BasePanel::slotSectorSelect);
        m_stockList->onRowsChanged();
    }
    // Pages without the flag get neither side part nor right toggle. The missing toggle then makes
    // sideWidth 0 further down, and the chart takes the space.
    if ((m_page.pageFlags() & BasePanel::HasSidePart) && !m_rightToggle) {
        if (!m_sidePart)
            m_sidePart = m_page.createSidePanel();
        m_rightToggle = button::createCheckButton(218, 147);
        m_rightToggle->setChecked(record.menuValue(22) != 0, false);
        QObject::connect(m_rightToggle.get(), &button::Button::sigClicked, &m_page,
                         &BasePanel::slotRightShow);
    }
    if (!m_indicatorToggle) {
        m_indicatorTogglePlaceholder = std::make_shared<SimpleCanvasEx>();
        m_indicatorToggle = button::createButton(-1, -1, -1);
        m_indicatorToggle->setStates(296, {manager::ButtonState(), manager::ButtonState()});
        m_indicatorToggle->setChecked(record.menuValue(5) != 0, false);
        QObject::connect(m_indicatorToggle.get(), &button::Button::sigClicked, &m_page,
                         &BasePanel::slotIndexShow);
        m_indicatorToggleWindow = new WidgetCanvas;
        // The handler holds the placeholder weakly, so the connection does not keep it alive. When
        // the window is deleted from elsewhere, the placeholder lets go of it instead of keeping a
        // dangling pointer.
        const std::weak_ptr<SimpleCanvasEx> holder = m_indicatorTogglePlaceholder;
        QObject::connect(m_indicatorToggleWindow.data(), &QObject::destroyed, [holder] {
            if (auto placeholder = holder.lock())
                placeholder->setSubWidget(nullptr, QSize(0, 0));
        });
        m_indicatorToggleWindow->setBackgroundImage(220, QRect(0, 0, 1, 1));
        m_indicatorToggleWindow->canvas()->setContent(m_indicatorToggle);
        m_indicatorTogglePlaceholder->setSubWidget(m_indicatorToggleWindow, QSize(0, 0));
    }
    // Checked means hidden for the list, and the same holds for the right toggle and the indicator
    // toggle.
    if (m_indexListToggle->isChecked()) {
        leftWidth = 0;
        otherWidth = 256;
    }
    if (!m_rightToggle || m_rightToggle->isChecked())
        sideWidth = 0;

    m_page.removeItem(m_indexListToggle, false);
    m_page.addItem(LayoutItem(m_indexListToggle, TopLeft,
                              {{0, 0, 19}, {0, 0, 74}, {0, 0, leftWidth > 0 ? 8 : 0}, {0, 0, 160}, 0, 0}));
    if (m_rightToggle) {
        m_page.removeItem(m_rightToggle, false);
        m_page.addItem(LayoutItem(m_rightToggle, TopRight,
                                  {{0, 0, 19}, {0, 0, 74}, 0, {0, 0, 75}, {0, 0, sideWidth > 0 ? 9 : 0}, 0}));
    }

    m_page.removeItem(m_stockList, false);
    m_page.removeItem(m_sectorNameBox, false);
    if (leftWidth > 0) {
        m_page.addItem(
            LayoutItem(m_stockList, Left,
                       {{0, 0, leftWidth}, 0, {0, 1, 28}, {0, 0, m_margins[1]}, 0, {0, 0, m_margins[3]}}));
        // Page 200 shows the list without the name box above it. Elsewhere the box is 20 high and
        // ends at the content's top edge.
        if (m_page.pageIdOfPanel() != 200)
            m_page.addItem(
                LayoutItem(m_sectorNameBox, TopLeft,
                           {{0, 0, leftWidth}, {0, 0, 20}, {0, 1, 28}, {0, 0, m_margins[1] - 20}, 0, 0}));
    } else {
        // The list and the box are already out of the layout here but still exist, so they are
        // deactivated and hidden explicitly.
        m_stockList->deactivate();
        m_stockList->setVisible(false);
        m_sectorNameBox->setVisible(false);
    }

    if (m_sidePart) {
        m_page.removeItem(m_sidePart, false);
        if (sideWidth > 0 && (m_page.pageFlags() & BasePanel::HasSidePart)) {
            m_page.addItem(LayoutItem(
                m_sidePart, Right,
                {{0, 0, sideWidth}, 0, 0, {0, 0, m_margins[1]}, {0, 1, 27}, {0, 0, m_margins[3]}}));
        } else {
            m_sidePart->deactivate();
            m_sidePart->setVisible(false);
        }
    }

    if (!m_periodBar) {
        // The result is used unchecked, so createPeriodBar must return a bar even on pages that do
        // not show one.
        m_periodBar = m_page.createPeriodBar();
        m_periodBar->layout();
    }
    placePeriodBar(m_periodBar, leftWidth, otherWidth);

    bool createdView = false;
    if (!m_chartView) {
        m_chartView = m_page.createIndicatorsView();
        m_chartView->setPage(m_page.page());
        m_chartView->layout();
        // Connected only when the view is created, as sigMenuSelect would otherwise reach the
        // chart once per build. The hide button below is guarded by createdView for the same
        // reason.
        if (auto chart = m_page.mainChart())
            QObject::connect(&m_page, &BasePanel::sigMenuSelect, chart.get(),
                             &index::IndexCanvas::slotMenuSelect);
        createdView = true;
    }
    if (createdView && m_chartView->hideButton())
        QObject::connect(m_chartView->hideButton().get(), &button::Button::sigClicked, &m_page,
                         &BasePanel::slotIndexShow);

    const bool listHidden = m_indicatorToggle->isChecked();
    // Taken out on every build and added back below only while the indicator list is hidden.
    m_page.removeItem(m_indicatorTogglePlaceholder, true);
    if (auto pane = m_page.mainPane()) {
        if (listHidden)
            pane->setBackgroundImage(199, QRect(14, 14, 1, 1));
        else
            pane->setBackgroundImage(-1, QRect(0, 0, 1, 1));
    }
    m_page.removeItem(m_chartView, false);
    // The insets leave room for the neighbours: 283 on the left with the list (256 + 27), 27
    // without it, and likewise sideWidth + 27 or 27 on the right.
    m_page.addItem(LayoutItem(
        m_chartView, Fill,
        {0, 0, {2, 1, leftWidth + 27}, {0, 0, m_margins[1]}, {3, 0, sideWidth + 27}, {0, 0, m_margins[3]}}));
    if (listHidden) {
        LayoutItem toggle(m_indicatorTogglePlaceholder, Fill, {});
        // The toggle has an empty spec of its own and is placed relative to the chart view instead
        // of the page.
        toggle.reference = std::make_shared<GetRefRect>(m_chartView);
        m_page.addItem(toggle);
        if (auto list = m_chartView->indicatorList()) {
            list->deactivate();
            list->setVisible(false);
        }
    }
    m_page.applyScale();
    // The defaults must be set before the values are read. Setting 20 is passed on inverted: a
    // stored 1 gives 0, a stored 0 gives 1. None of this runs while a shared window is shown,
    // because that branch returns earlier.
    record.setDefaultValue("menu_id_60", "1");
    manager::TimeAxisManager::getInstance().setFillCandles(m_page.pageIdOfPanel(), record.menuValue(60));
    record.setDefaultValue("menu_id_20", "1");
    manager::TimeAxisManager::getInstance().setSolidUpCandles(m_page.pageIdOfPanel(),
                                                              record.menuValue(20) == 0 ? 1 : 0);
}

} // namespace panel
} // namespace canvas
