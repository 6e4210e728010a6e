/*
 * Combines a chart window with a list of indicator panes below it and a button that folds the list
 * away. layout() creates the children and must run before the rest has any effect, which is why
 * the other methods test for the chart window first. The fold flag steers cells, geometry, drawing
 * and rectangle collection alike, so it has to change before the geometry is set again. Changes to
 * the trade list reach both children through one slot.
 */
#include "canvas/index/IndicatorsShowView.h"

#include <QPainter>
#include <QPixmap>

#include "canvas/button/Button.h"
#include "canvas/grid/CellLayout.h"
#include "canvas/index/IndexMain.h"
#include "canvas/index/IndicatorsView.h"
#include "canvas/skin/DrawingUtils.h"
#include "canvas/skin/ImageManager.h"

namespace canvas {
namespace index {

namespace {

// The picture at the ratio of what it is drawn into; null when missing.
const QPixmap *picture(int id, const QPixmap &into)
{
    const QPixmap *pixmap = manager::ImageManager::instance().pixmap(id, into.devicePixelRatioF());
    return pixmap && !pixmap->isNull() ? pixmap : nullptr;
}

// The picture's logical size; QSize() when missing.
QSize skinSize(int id)
{
    const QSize size = manager::ImageManager::instance().size(id);
    // A size with a zero side becomes an invalid QSize, so callers can test isValid() alone.
    return size.isEmpty() ? QSize() : size;
}

} // namespace

IndicatorsShowView::IndicatorsShowView(const IndexCanvas::Choices &choices,
                                       const IndexCanvas::Choices &overlayChoices)
    : m_choices(choices)
    , m_overlayChoices(overlayChoices)
{
}

IndicatorsShowView::~IndicatorsShowView() = default;

void IndicatorsShowView::layout()
{
    m_chartWindow = std::make_shared<IndexMain>();
    connect(m_chartWindow.get(), &IndexMain::sigTradeListChange, this,
            &IndicatorsShowView::slotTradeListChange);
    m_indicatorList = std::make_shared<IndicatorsView>();
    m_chartWindow->setMargins(6, 12, 6, 12);
    m_indicatorList->setMargins(6, 12, 6, 0);
    setCells({m_chartWindow, m_indicatorList}, grid::makeStretch(2), {0, kChartShare, 1});

    m_hideButton = button::createButton(-1, -1, -1);
    connect(m_hideButton.get(), &button::Button::sigClicked, this, &IndicatorsShowView::slotHideClicked);
    // Added after the cells, so that it comes before them for input.
    addChild(m_hideButton);

    m_chartWindow->setup(m_choices, m_overlayChoices);
    // The list receives the chart window's main canvas before its own layout, and afterwards the
    // chart's view range, so that both parts begin on the same bars.
    m_indicatorList->setMainCanvas(m_chartWindow->getMainCanvas());
    m_indicatorList->layout();
    m_chartWindow->setViewRange(m_chartWindow->getViewRange());
    m_indicatorList->selectInCanvases(m_chartWindow->getViewRange());
}

void IndicatorsShowView::slotTradeListChange(Index *index)
{
    if (!m_chartWindow || !m_indicatorList)
        return;
    // A null index clears the results of both parts first; the recalculation below runs in either
    // case.
    if (!index) {
        m_chartWindow->clearPaneResults();
        m_indicatorList->clearCanvasResults();
    }
    m_chartWindow->recalcPanes(index);
    m_indicatorList->recalcCanvases(index);
}

void IndicatorsShowView::slotHideClicked(int)
{
    if (!m_chartWindow || !m_indicatorList)
        return;
    if (!m_folded) {
        // Saved before the single-cell layout is set, because unfolding passes these edges back to
        // restore the old split.
        m_unfoldedRows = m_rowEdges;
        m_indicatorList->setVisible(false);
        m_indicatorList->deactivate();
        setCells({m_chartWindow}, grid::makeStretch(2), {0, 1});
        m_folded = true;
    } else {
        setCells({m_chartWindow, m_indicatorList}, grid::makeStretch(2), m_unfoldedRows);
        m_folded = false;
    }
    // Last child: asked first for input, above the cells.
    removeChild(m_hideButton);
    addChild(m_hideButton);
    // The button was taken out and added again, so its visibility is set to match the view's.
    m_hideButton->setVisible(isVisible());
    // The rectangle is unchanged, but setting it again places the button and the handle for the
    // new fold state.
    setGeometry(geometry());
    // The list is shown only after it has its geometry, and only if the view itself is visible;
    // its requests are refreshed before it becomes active.
    if (!m_folded && isVisible()) {
        m_indicatorList->setVisible(true);
        m_indicatorList->refreshRequests();
        m_indicatorList->activate();
    }
    repaint();
}

void IndicatorsShowView::setGeometry(const QRect &rect)
{
    // The base class places the cells first, since everything below is measured from the chart
    // window's new rectangle.
    GridCanvas::setGeometry(rect);
    if (!m_chartWindow)
        return;
    const QRect chart = m_chartWindow->geometry();
    QRect buttonRect(QPoint(0, 0), skinSize(kHideButtonImage));
    // Centres the button under the chart: left 6, width 600 and a button 40 wide give 6 + 280 =
    // 286.
    buttonRect.moveLeft(chart.left() + (chart.width() - buttonRect.width()) / 2);
    // Folded, the chart window reaches the bottom: the button stays inside.
    if (m_folded)
        buttonRect.moveBottom(chart.bottom());
    else
        buttonRect.moveTop(chart.bottom());
    m_hideButton->setGeometry(buttonRect);
    if (geometry().isValid()) {
        // Cleared first, so a folded view or a missing picture leaves no handle behind. With an
        // invalid geometry the previous rectangle stays.
        m_handleRect = QRect();
        if (const QSize handle = skinSize(kHandleImage); handle.isValid() && !m_folded) {
            QRect r(QPoint(0, 0), handle);
            r.moveRight(chart.right());
            // Lets the handle straddle the chart's lower edge: a height of 20 at bottom 400 puts
            // its top at 390. The shift that follows moves it 2 pixels past the right edge.
            r.moveTop(chart.bottom() - r.height() / 2);
            m_handleRect = r.translated(2, 0);
        }
    }
    layoutCells();
}

bool IndicatorsShowView::drawOverlayContent(QPixmap &overlay)
{
    const bool borders = SplitCanvas::drawOverlayContent(overlay);
    if (!m_chartWindow)
        return borders;
    // Frames around the chart window and the list, the list's handle and the
    // button's picture.
    const QPoint offset = geometry().topLeft();
    // The pictures go on in stacking order, the button last so that it covers the frames.
    // Subtracting the offset turns view positions into overlay positions.
    const QRect chart = m_chartWindow->geometry();
    if (const QPixmap *frame = picture(kChartFrameImage, overlay); frame && chart.isValid())
        utils::drawNinePatchPixmap(&overlay, *frame, chart.adjusted(0, 0, 0, -2), offset,
                                   QRect(14, 14, 1, 1));
    if (!m_folded) {
        if (const QPixmap *frame = picture(kListFrameImage, overlay))
            utils::drawNinePatchPixmap(&overlay, *frame, m_indicatorList->geometry().adjusted(0, 2, 0, 0),
                                       offset, QRect(14, 14, 1, 1));
        if (const QPixmap *handle = picture(kHandleImage, overlay); handle && m_handleRect.isValid()) {
            // The painter lives only in this block, so it has finished with the overlay before the
            // button's picture is drawn on it.
            QPainter painter(&overlay);
            painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
            painter.drawPixmap(m_handleRect.topLeft() - offset, *handle);
        }
    }
    if (const QPixmap *button = picture(kHideButtonImage, overlay))
        utils::drawNinePatchPixmap(&overlay, *button, m_hideButton->geometry(), offset, QRect(0, 0, 1, 1));
    // The old overlay was made whenever the geometry was valid.
    return true;
}

void IndicatorsShowView::collectRects(std::vector<QRect> &rects)
{
    if (m_chartWindow)
        m_chartWindow->collectRects(rects);
    // A folded list still exists but takes no part in the layout, so its rectangles are left out.
    if (m_indicatorList && !m_folded)
        m_indicatorList->collectRects(rects);
    Canvas::collectRects(rects);
}

void IndicatorsShowView::setVisible(bool visible)
{
    registerRedraw(visible);
    SplitCanvas::setVisible(visible);
}

} // namespace index
} // namespace canvas
