/*
 * Works out the free strip between the main pane and the side part, and puts a splitter bar over
 * it when offer gets a mouse position inside. The bar reports its moves to the page's
 * slotRightPosChange, and widthAfter turns a pixel delta into a new side part width.
 */
#include "canvas/panel/SidePartSplitter.h"

#include "canvas/button/Button.h"
#include "canvas/index/IndexMain.h"
#include "canvas/index/SpliterBar.h"
#include "canvas/panel/BasePanel.h"
#include "canvas/panel/QuotePageRules.h"
#include "canvas/popview/PopView.h"

namespace canvas {
namespace panel {

SidePartSplitter::SidePartSplitter(BasePanel &page)
    : m_page(page)
{
}

double SidePartSplitter::scaleY() const
{
    // The host's height goes before the page's own: 1152 pixels give 1.5, and a height of zero
    // gives 1.0 instead of a zero factor.
    const QWidget *host = m_page.hostWidget();
    const int height = host ? host->height() : m_page.geometry().height();
    return height > 0 ? height / 768.0 : 1.0;
}

QRect SidePartSplitter::gap() const
{
    auto pane = m_page.mainPane();
    if (!pane || !m_page.sidePart() || !m_page.isPlaced(m_page.sidePart()))
        return QRect();
    const QRect side = m_page.sidePart()->geometry();
    // QRect's right edge is inclusive, hence the steps of one: a pane ending at 799 and a side
    // part starting at 806 give columns 800 to 805. If the two touch, the rectangle has no width
    // and offer rejects it as invalid.
    return QRect(QPoint(pane->geometry().right() + 1, side.top()), QPoint(side.left() - 1, side.bottom()));
}

void SidePartSplitter::offer(const QPoint &pos)
{
    if (!m_page.rightToggle() || m_page.rightToggle()->isChecked()
        || !(m_page.pageFlags() & BasePanel::HasSidePart)
        || (m_page.pageIdOfPanel() != 101 && m_page.pageIdOfPanel() != 202))
        return;
    const QRect gap = this->gap();
    if (!m_page.geometry().contains(pos) || !gap.isValid() || !gap.contains(pos))
        return;
    auto *bar = new index::SpliterBar(m_page.hostWidget());
    bar->setReleasedOnClose(true);
    QObject::connect(&m_page, &BasePanel::sigDestorySpliterBar, bar, &popview::PopView::slotClickedCancel);
    QObject::connect(bar, &index::SpliterBar::sigPosChange, &m_page, &BasePanel::slotRightPosChange);
    QWidget *host = m_page.hostWidget();
    const QRect screen = host ? QRect(host->mapToGlobal(gap.topLeft()), gap.size()) : gap;
    bar->attach(screen);
    bar->showAndRaise();
}

bool SidePartSplitter::widthAfter(int delta, int &width) const
{
    return splitterWidth(m_page.rightWidth(), delta, scaleY(), m_page.geometry().width(), width);
}

} // namespace panel
} // namespace canvas
