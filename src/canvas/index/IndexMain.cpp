/*
 * Assembles the chart window from two panes, a time bar and a toggle button, and keeps the layout
 * in step with the stored choice. setup builds the parts once and hands over to setVolumeVisible,
 * which stores the choice and swaps the cell list; slotClicked flips it later and then
 * recalculates and lays out again. m_panes[0] is taken as the main pane and m_panes[1] as the
 * second one throughout, so addMainPane has to run before addSecondPane.
 */
#include "canvas/index/IndexMain.h"

#include <algorithm>

#include <QRegion>

#include "canvas/button/Button.h"
#include "canvas/grid/CellLayout.h"
#include "canvas/index/TimeBar.h"
#include "canvas/manager/GetCode.h"
#include "canvas/manager/StockSelection.h"
#include "canvas/manager/UserConfManager.h"
#include "canvas/manager/UserIndex.h"
#include "canvas/manager/UserPage.h"
#include "canvas/index/Drawer.h"
#include "canvas/skin/ButtonState.h"
#include "canvas/skin/DrawingUtils.h"
#include "canvas/skin/ImageManager.h"
#include "ui/manager/SecurityCodes.h"

namespace canvas {
namespace index {

namespace {

constexpr int kButtonImage = 228;
constexpr int kButtonCheckedImage = 229;
constexpr int kTimeBarHeight = 25;
constexpr int kFlagOwnDrawSpace = 64;

// Sets the default when the key is missing or its text is no number (a
// damaged record counts as absent).
void setMenuDefault(manager::UserPage &page, const std::string &key, const std::string &value)
{
    bool ok = false;
    // The text " 1 " is kept because it is trimmed first, while "on" or an empty text is replaced
    // by the default.
    if (page.hasValue(key))
        QString::fromStdString(page.value(key)).trimmed().toInt(&ok);
    if (!ok)
        page.setValue(key, value);
}

} // namespace

IndexMain::IndexMain() = default;

IndexMain::~IndexMain() = default;

std::string IndexMain::menuKey(int n)
{
    return "menu_id_" + std::to_string(n);
}

IndexCanvasPtr IndexMain::createPane(const std::string &key, const std::string &name, int id)
{
    IndexCanvasPtr pane = createIndexCanvas();
    pane->setPage(page());
    manager::UserIndex entry;
    entry.indexs = {key};
    entry.name = name;
    entry.id = id;
    auto &userPage = manager::UserConfManager::getInstance().page(pageId());
    // The pane loads its indicator from a page entry, so the entry is added first and the id
    // returned here tells the pane which one to load.
    const int entryId = userPage.addIndex(-1, entry, -1, std::string());
    pane->loadUserIndexGroup(pageId(), -1, entryId);
    return pane;
}

void IndexMain::setup(const IndexCanvas::Choices &choices, const IndexCanvas::Choices &overlayChoices)
{
    m_timeBar = std::make_shared<TimeBar>();
    m_timeBar->layout();
    m_timeBar->setFlag(kFlagOwnDrawSpace, false);

    // With too few choices the key is empty, but the pane is still created, so m_panes holds both
    // after setup.
    const std::string mainKey = choices.size() > 0 ? choices[0].second : std::string();
    const std::string secondKey = choices.size() > 1 ? choices[1].second : std::string();
    IndexCanvasPtr main = createPane(mainKey, "main", 0);
    main->setMenuChoices(choices, overlayChoices);
    addMainPane(main);
    IndexCanvasPtr second = createPane(secondKey, "vol", 1);
    second->setMenuChoices(choices, overlayChoices);
    if (second->titleBar())
        second->titleBar()->setActions({});
    addSecondPane(second);

    m_toggleButton = button::createButton(kButtonImage, kButtonImage, kButtonImage);

    auto &userPage = manager::UserConfManager::getInstance().page(pageId());
    // The defaults go in before the reads below, which then find a number under these two keys.
    setMenuDefault(userPage, menuKey(24), "1");
    setMenuDefault(userPage, menuKey(1), "1");
    // Needs both panes, the time bar and the button in place: with fewer than two panes it returns
    // before it sets any cells.
    setVolumeVisible(userPage.menuValue(1) != 0);
    main->setMinSpan(userPage.menuValue(3) != 0);
    main->setSharedScale(userPage.menuValue(24) != 0);

    connect(m_toggleButton.get(), &button::Button::sigClicked, this, &IndexMain::slotClicked);
    // The main pane's own signal takes the same path as a click on the button.
    connect(main.get(), &IndexCanvas::sigVolVisual, this, &IndexMain::slotClicked);
    addChild(m_toggleButton);

    m_timeBar->setDrawer(main->getDrawer());
    setVisible(false);
}

void IndexMain::setVolumeVisible(bool show)
{
    // Stored before the pane check, so the choice is kept even when there is no second pane to
    // show.
    manager::UserConfManager::getInstance().page(pageId()).setIntValue(menuKey(1), show ? 1 : 0);
    if (m_toggleButton)
        m_toggleButton->setChecked(show, false);
    if (m_panes.size() < 2)
        return;
    const IndexCanvasPtr &main = m_panes[0];
    const IndexCanvasPtr &second = m_panes[1];
    if (show) {
        // The one border that is not 0 belongs to the pane directly above the time bar: the second
        // pane when it is shown, otherwise the main pane.
        main->setBorder(0, 0, 0, 0);
        second->setBorder(0, 0, 0, 1);
        // The pane follows the window's own visibility; showing it outright would make it visible
        // inside a hidden window, as during setup.
        second->setFlag(FlagVisible, isVisible());
        // Three cells here and two in the other branch: slotClicked reads the present state from
        // that count, so a further cell in either list would break the toggle.
        setCells({main, second, m_timeBar}, grid::makeStretch(2), {0, 0.718, 1, kTimeBarHeight});
    } else {
        main->setBorder(0, 0, 0, 1);
        second->setVisible(false);
        second->deactivate();
        setCells({main, m_timeBar}, grid::makeStretch(2), {0, kTimeBarHeight, 1});
    }
    if (!m_toggleButton)
        return;
    manager::ButtonState unchecked;
    unchecked.set(kButtonImage, kButtonImage, kButtonImage);
    manager::ButtonState checked;
    checked.set(kButtonCheckedImage, kButtonCheckedImage, kButtonCheckedImage);
    m_toggleButton->setStates(8, {unchecked, checked});
    m_toggleButton->setChecked(show, false);
    // Last child: drawn over the cells and asked last for input.
    removeChild(m_toggleButton);
    addChild(m_toggleButton);
    m_toggleButton->setVisible(isVisible());
}

void IndexMain::slotClicked(int)
{
    // Two cells mean that the second pane is hidden, so this click shows it. The signal's argument
    // plays no part.
    const bool show = cells().size() == 2;
    setVolumeVisible(show);
    // Holds only if the pane was just shown and the window is visible too; its scale, data and
    // indices are then brought up to date before the repaint.
    if (m_panes.size() > 1 && m_panes[1]->isVisible()) {
        const IndexCanvasPtr &second = m_panes[1];
        second->applyScale();
        second->notifyData({}, {});
        second->recalcIndexes(nullptr);
    }
    // The rectangle is unchanged, but the new cell list needs a layout and the button's place
    // depends on the new state.
    setGeometry(geometry());
    repaint();
    if (m_toggleButton)
        m_toggleButton->update();
    activate();
}

DrawerPtr IndexMain::getMainDrawer() const
{
    // Gives a null drawer without panes, whereas getViewRange throws std::out_of_range in that
    // case.
    return m_panes.empty() ? DrawerPtr() : m_panes[0]->getDrawer();
}

ViewRangePtr IndexMain::getViewRange() const
{
    return m_panes.at(0)->getViewRange();
}

void IndexMain::setViewRange(const ViewRangePtr &range)
{
    // The panes receive the same shared range object, not copies of it.
    for (const IndexCanvasPtr &pane : m_panes)
        pane->setViewRange(range);
}

void IndexMain::recalcPanes(Index *except)
{
    for (const IndexCanvasPtr &pane : m_panes)
        pane->recalcIndexes(except);
    // The bar uses the main pane's drawer, so it is marked for redrawing together with the panes.
    if (m_timeBar)
        m_timeBar->setFlag(FlagDirty, true);
}

void IndexMain::clearPaneResults()
{
    for (const IndexCanvasPtr &pane : m_panes)
        pane->clearResults();
}

void IndexMain::addMainPane(const IndexCanvasPtr &pane)
{
    // Only the main pane's trade list signal is passed on; addSecondPane connects nothing.
    connect(pane.get(), &IndexCanvas::sigTradeListChange, this, &IndexMain::sigTradeListChange);
    m_panes.push_back(pane);
    if (const DrawerPtr drawer = pane->getDrawer())
        drawer->setPrimary(true);
}

void IndexMain::addSecondPane(const IndexCanvasPtr &pane)
{
    m_panes.push_back(pane);
}

void IndexMain::setVisible(bool visible)
{
    registerRedraw(visible);
    SplitCanvas::setVisible(visible);
}

bool IndexMain::refreshRequests()
{
    const bool result = Canvas::refreshRequests();
    if (!m_panes.empty()) {
        // The cast gives null for a missing drawer or one of another class, and the decimals are
        // then left alone. Otherwise they follow the price precision of the selected stock.
        auto *drawer = dynamic_cast<Drawer *>(m_panes[0]->getDrawer().get());
        const auto stock = manager::StockSelection::getInstance().stock(-1);
        if (drawer && stock)
            drawer->setDecimals(utils::getStockPricePrecision(
                {QString::fromStdString(stock->market()), QString::fromStdString(stock->code())}));
    }
    return result;
}

void IndexMain::setGeometry(const QRect &rect)
{
    GridCanvas::setGeometry(rect);
    if (!m_toggleButton)
        return;
    // The two state pictures have one size.
    const int image = m_toggleButton->isChecked() ? kButtonCheckedImage : kButtonImage;
    QRect r(QPoint(0, 0), manager::ImageManager::instance().size(image));
    // The button sits in the bottom right corner of the plot that the time bar's drawer belongs
    // to, which is the main pane's after setup.
    if (m_timeBar && m_timeBar->getDrawer() && m_timeBar->getDrawer()->owner())
        r.moveBottomRight(m_timeBar->getDrawer()->owner()->getPlotRect().bottomRight());
    // With the second pane shown, this replaces both coordinates and puts the button in that
    // pane's top right corner.
    if (m_toggleButton->isChecked() && m_panes.size() > 1)
        r.moveTopRight(m_panes[1]->getPlotRect().topRight());
    r.translate(1, 0);
    m_toggleButton->setGeometry(r);
    layoutCells();
    // Set a second time so that the button ends up at r whatever layoutCells did to it.
    m_toggleButton->setGeometry(r);
}

bool IndexMain::drawOverlayContent(QPixmap &overlay)
{
    bool drawn = SplitCanvas::drawOverlayContent(overlay);
    if (!m_toggleButton)
        return drawn;
    // The button's picture also goes into the border overlay, so the window's
    // background shows it where the button sits.
    const QPixmap *image = manager::ImageManager::instance().pixmap(
        m_toggleButton->isChecked() ? kButtonCheckedImage : kButtonImage, overlay.devicePixelRatioF());
    const QRect r = m_toggleButton->geometry();
    // A button that has not been placed yet has an invalid rectangle and is left out, as is a
    // picture that could not be had.
    if (!r.isValid() || !image)
        return drawn;
    utils::drawNinePatchPixmap(&overlay, *image, r, geometry().topLeft(), QRect(0, 0, 1, 1));
    return true;
}

void IndexMain::eraseBackground(const QRect &rect)
{
    // The panes and the time bar erase their own rectangles when they paint
    // next, with the host's background copied over what lies there: erasing
    // them here as well would only be overwritten. Without that background
    // (never so under a host) the erase blends, and everything is erased.
    const QPixmap *hostBackground = background();
    // The shortcut needs a background that covers the whole rectangle; one that covers only part
    // of it also leads to the full erase.
    if (!hostBackground || hostBackground->isNull() || !hostBackground->rect().contains(rect)) {
        SplitCanvas::eraseBackground(rect);
        return;
    }
    // Starts with the whole rectangle and takes away each visible pane and the bar. A hidden pane
    // stays in, since it will not paint over its old area, and so does the ground under the
    // button.
    QRegion rest(rect);
    for (const CanvasPtr &child : children()) {
        const bool selfErasing
            = child == m_timeBar || std::find(m_panes.begin(), m_panes.end(), child) != m_panes.end();
        if (selfErasing && child->isVisible() && child->geometry().isValid())
            rest -= child->geometry();
    }
    for (const QRect &part : rest)
        SplitCanvas::eraseBackground(part);
}

} // namespace index
} // namespace canvas
