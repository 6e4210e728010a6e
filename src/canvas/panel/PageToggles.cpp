/*
 * Switches the optional parts of a page on and off. Each change follows one order: set the toggle,
 * store the state where it is kept, let the page rebuild its children, then lay out, show and
 * activate what is now there. Children are looked up after the rebuild, because it decides which
 * of them exist. For the stock list, the side part and the indicator list a checked toggle means
 * hidden.
 */
#include "canvas/panel/PageToggles.h"

#include <algorithm>

#include "canvas/browse/BrowseList.h"
#include "canvas/button/Button.h"
#include "canvas/index/IndicatorsShowView.h"
#include "canvas/index/IndicatorsView.h"
#include "canvas/manager/UserPage.h"
#include "canvas/panel/BasePanel.h"
#include "canvas/panel/PageServiceCalls.h"

namespace canvas {
namespace panel {

PageToggles::PageToggles(BasePanel &page)
    : m_page(page)
{
}

// Rebuilds the children only on a real change and, unlike showMagic, leaves the browse toggle, the
// requests and the layout to the caller.
int PageToggles::setMagicChecked(bool checked)
{
    if (!m_page.magicToggle())
        return -1;
    if (m_page.magicToggle()->isChecked() == checked)
        return checked ? 1 : 0;
    m_page.magicToggle()->setChecked(checked, false);
    m_page.buildChildren();
    return checked ? 1 : 0;
}

int PageToggles::setBrowseChecked(bool checked)
{
    if (!m_page.browseToggle())
        return -1;
    if (m_page.browseToggle()->isChecked() == checked)
        return checked ? 1 : 0;
    m_page.browseToggle()->setChecked(checked, false);
    m_page.buildChildren();
    return checked ? 1 : 0;
}

// Visibility and geometry are set to the values they already have, to run the page's handling of
// them again over the rebuilt children. A hidden page is rebuilt but neither painted nor
// activated.
void PageToggles::afterToggle()
{
    m_page.buildChildren();
    m_page.refreshRequests();
    m_page.setVisible(m_page.isVisible());
    if (m_page.isVisible()) {
        m_page.setGeometry(m_page.geometry());
        m_page.repaint();
        m_page.activate();
    }
}

// Guests are stopped only on the way in: with the toggle already checked the test is passed over,
// so a guest can still leave the view.
void PageToggles::toggleMagic()
{
    if (m_page.magicToggle() && !m_page.magicToggle()->isChecked() && PageServiceCalls::isGuest()) {
        m_page.showGuestMessage(QString::fromUtf8("查看魔方请用注册帐号登录"));
        return;
    }
    m_page.slotVisMagic(!(m_page.magicToggle() && m_page.magicToggle()->isChecked()));
}

void PageToggles::showMagic(bool on)
{
    if (!m_page.magicToggle())
        return;
    m_page.magicToggle()->setChecked(on, true);
    // The money-flow and browse windows exclude each other, so switching one on clears the other,
    // and before the rebuild, which then sees the final state. Switching one off leaves the other
    // as it is.
    if (on && m_page.browseToggle())
        m_page.browseToggle()->setChecked(false, false);
    afterToggle();
}

void PageToggles::toggleBrowse()
{
    if (!m_page.browseToggle())
        return;
    m_page.browseToggle()->setChecked(!m_page.browseToggle()->isChecked(), true);
    if (m_page.browseToggle()->isChecked() && m_page.magicToggle())
        m_page.magicToggle()->setChecked(false, false);
    afterToggle();
}

void PageToggles::toggleRanking()
{
    if (!m_page.indexListToggle())
        return;
    m_page.showRanking(!m_page.indexListToggle()->isChecked(), std::string());
}

// The flag says hidden, not shown: true checks the toggle and stores 1. An empty sector keeps the
// list's own.
void PageToggles::showRanking(bool hidden, const std::string &sector)
{
    if (m_page.indexListToggle())
        m_page.indexListToggle()->setChecked(hidden, false);
    m_page.userPage().setMenuValue(4, hidden ? 1 : 0);
    m_page.buildChildren();
    // Asked for only after the rebuild, so the sector goes to the list the page has now.
    if (!sector.empty() && m_page.stockList())
        m_page.stockList()->setSector(sector);
    m_page.setGeometry(m_page.geometry());
    if (!hidden && m_page.stockList()) {
        m_page.stockList()->setVisible(m_page.isVisible());
        m_page.stockList()->activate();
    }
    m_page.repaint();
}

std::string PageToggles::rankingSector() const
{
    return m_page.stockList() ? m_page.stockList()->sectorCode() : std::string();
}

// Steps round the given order: with A, B, C and the list on C it gives A. Without a list, or when
// its sector is not among those given, the result is empty.
std::string PageToggles::nextRankingSector(const std::vector<std::string> &sectors) const
{
    if (!m_page.stockList() || sectors.empty())
        return std::string();
    const auto it = std::find(sectors.begin(), sectors.end(), m_page.stockList()->sectorCode());
    if (it == sectors.end())
        return std::string();
    return it + 1 == sectors.end() ? sectors.front() : *(it + 1);
}

void PageToggles::toggleSidePart()
{
    if (!m_page.rightToggle())
        return;
    m_page.rightToggle()->setChecked(!m_page.rightToggle()->isChecked(), false);
    m_page.userPage().setMenuValue(22, m_page.rightToggle()->isChecked() ? 1 : 0);
    m_page.buildChildren();
    m_page.setGeometry(m_page.geometry());
    // An unchecked toggle means the side part has just come back, so it has to ask for its data
    // before it is shown and activated.
    if (!m_page.rightToggle()->isChecked() && m_page.sidePart() && m_page.isVisible()) {
        m_page.sidePart()->refreshRequests();
        m_page.sidePart()->setVisible(m_page.isVisible());
        m_page.sidePart()->activate();
    }
    m_page.repaint();
}

void PageToggles::toggleIndicatorList()
{
    if (!m_page.indicatorToggle())
        return;
    m_page.indicatorToggle()->setChecked(!m_page.indicatorToggle()->isChecked(), false);
    m_page.userPage().setMenuValue(5, m_page.indicatorToggle()->isChecked() ? 1 : 0);
    m_page.buildChildren();
    m_page.setVisible(m_page.isVisible());
    if (!m_page.indicatorToggle()->isChecked() && m_page.chartView() && m_page.chartView()->indicatorList()) {
        auto list = m_page.chartView()->indicatorList();
        list->setVisible(m_page.isVisible());
        // With no days there is nothing to compute from, so the list is given empty data before it
        // becomes active.
        if (m_page.dayList().empty())
            list->notifyData({}, {});
        list->activate();
    }
    m_page.setGeometry(m_page.geometry());
    m_page.repaint();
}

} // namespace panel
} // namespace canvas
