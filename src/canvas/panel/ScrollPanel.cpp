/*
 * Shows a content panel through an embedded widget and adds scroll bars as the size requires.
 * layout() builds the holder, content and widget and has to run before items are added, as
 * addItemAt and removeItem do nothing without content. setGeometry then chooses the bars, shrinks
 * the content area by their strips and passes the scroll position on; later moves of a bar go
 * straight from its signal to the content.
 */
#include "canvas/panel/ScrollPanel.h"

#include <algorithm>

#include "canvas/GlobalCanvasView.h"
#include "canvas/WidgetCanvas.h"

namespace canvas {
namespace panel {

ScrollPanel::ScrollPanel() = default;

ScrollPanel::~ScrollPanel()
{
    // The holder embeds the widget; it must not point at it once it is gone.
    if (m_holder && m_widget)
        m_holder->setSubWidget(nullptr, QSize());
    // The guarded pointer is null if the host widget has deleted the canvas already, and deleting
    // null does nothing.
    delete m_widget.data();
}

void ScrollPanel::layout()
{
    // The holder marks the work as done, so a repeated call keeps the content and its items.
    if (m_holder)
        return;
    m_holder = std::make_shared<SimpleCanvasEx>();
    m_content = std::make_shared<ContentPanel>();
    m_widget = new WidgetCanvas();
    m_widget->canvas()->setContent(m_content);
    m_holder->setSubWidget(m_widget.data(), QSize(0, 0));
    addChild(m_holder);
    connect(m_content.get(), &ContentPanel::sigPreKeyDown, this, &ScrollPanel::slotPreKeyDown);
    connect(m_content.get(), &ContentPanel::sigPreMouseWheel, this, &ScrollPanel::slotPreMouseWheel);
}

void ScrollPanel::removeItem(const CanvasPtr &child, bool dispose)
{
    if (m_content)
        m_content->removeItem(child, dispose);
}

void ScrollPanel::addItemAt(int row, int column, const LayoutItem &item)
{
    if (m_content)
        m_content->addItemAt(row, column, item);
}

void ScrollPanel::setGeometry(const QRect &rect)
{
    SimpleCanvas::setGeometry(rect);
    const QRect r = contentRect();
    const bool noBars = testFlag(kNoScrollBars);
    // Bit 1 asks for the horizontal bar (index 0), bit 2 for the vertical one (index 1). A panel
    // of 200 by 100 with content of 190 by 150 first needs 2; the strip leaves 182 of width, less
    // than 190, so need becomes 3.
    int need = 0;
    if (!noBars) {
        if (r.height() < contentHeight())
            need |= 2;
        if (r.width() < contentWidth())
            need |= 1;
        // A bar's strip can make the other bar necessary.
        if (need == 2 && r.width() - barThickness < contentWidth())
            need |= 1;
        if (need == 1 && r.height() - barThickness < contentHeight())
            need |= 2;
    }
    // The full area holds when no bar is needed; setupBar replaces it with the reduced one.
    m_contentRect = r;
    if (need & 1)
        setupBar(0, r, need);
    if (need & 2)
        setupBar(1, r, need);
    if (!(need & 1))
        removeBar(0);
    if (!(need & 2))
        removeBar(1);
    // Must follow the adding and removing of bars: a bar just removed reports 0, which brings the
    // content back to its start on that axis.
    if (m_content)
        m_content->setScroll(barPosition(1), barPosition(0));
    if (m_holder)
        m_holder->setGeometry(m_contentRect);
}

void ScrollPanel::setupBar(int orientation, const QRect &r, int need)
{
    std::shared_ptr<ScrollBarCanvas> &bar = m_bars[orientation];
    if (!bar) {
        bar = grid::createScrollBarCanvas(orientation);
        // Connected once, at the bar's creation, because bars are kept and reused; the content has
        // to exist by then.
        if (m_content)
            connect(bar.get(), &ScrollBarCanvas::sigScrollPos, m_content.get(), &ContentPanel::slotScrollPos);
    }
    QRect barRect = r;
    if (orientation == 1)
        barRect.setLeft(r.right() - barThickness);
    else
        barRect.setTop(r.bottom() - barThickness);
    // With two bars, both stop short of the corner where they would meet.
    if (need == 3) {
        if (orientation == 1)
            barRect.setBottom(barRect.bottom() - barThickness);
        else
            barRect.setRight(barRect.right() - barThickness);
    }
    QRect area = r;
    if (need & 1)
        area.setBottom(area.bottom() - barThickness);
    if (need & 2)
        area.setRight(area.right() - barThickness);
    // The area is computed from need and not from orientation, so with two bars both calls arrive
    // at the same rectangle.
    m_contentRect = area;
    bar->setThickness(barThickness);
    bar->setScrollArea(area);
    bar->setGeometry(barRect);
    if (orientation == 1) {
        bar->setMaximum(contentHeight());
        bar->setLineStep(m_step);
    } else {
        bar->setMaximum(contentWidth());
    }
    addChild(bar);
    bar->setVisible(true);
}

void ScrollPanel::removeBar(int orientation)
{
    if (m_bars[orientation])
        removeChild(m_bars[orientation]);
}

int ScrollPanel::barPosition(int orientation) const
{
    const std::shared_ptr<ScrollBarCanvas> &bar = m_bars[orientation];
    if (!bar || !bar->isVisible())
        return 0;
    // removeBar leaves the bar in m_bars with its old value, so being among the children decides
    // whether that value counts.
    const auto &kids = children();
    if (std::find(kids.begin(), kids.end(), bar) == kids.end())
        return 0;
    return bar->value();
}

void ScrollPanel::setVisible(bool visible)
{
    Canvas::setVisible(visible);
    if (m_holder)
        m_holder->setVisible(visible);
}

void ScrollPanel::update()
{
    Canvas::update();
    if (m_content)
        m_content->update();
}

void ScrollPanel::slotPreKeyDown(uint key, QString text, uint modifiers, bool &)
{
    // The event came to the embedded widget, so it is handed to the panel's own handler; the
    // consumed flag stays as it was.
    keyPress(static_cast<int>(key), text, 0, modifiers, cursorPos(), false);
}

void ScrollPanel::slotPreMouseWheel(uint buttons, uint delta, bool &)
{
    // The cast to short brings back the sign of a delta that arrives unsigned: 4294967176 becomes
    // -120.
    wheel(Qt::MouseButtons(static_cast<int>(buttons)), static_cast<short>(delta), cursorPos());
}

} // namespace panel
} // namespace canvas
