#include "canvas/index/SpliterBar.h"

#include <QMouseEvent>

#include "canvas/BarCanvas.h"
#include "canvas/GlobalCanvasView.h"
#include "canvas/PanelCanvas.h"
#include "canvas/WidgetCanvas.h"

namespace canvas {
namespace index {

namespace {
constexpr int kSplitCursor = Qt::SplitHCursor;
}

SpliterBar::SpliterBar(QWidget *parent, Qt::WindowFlags flags)
    : PopView(parent, flags)
{
    setHasTitleBar(false);
    setMargins(0, 0, 0, 0);
    bodySkin().set(kStripImage, QRect(0, 0, 1, 1), -1);
}

SpliterBar::~SpliterBar() = default;

void SpliterBar::attach(const QRect &rect)
{
    // A real press on the strip goes to the strip's own window, and the
    // release follows it there (the pointer stays grabbed by the window it
    // pressed): both windows report, in global coordinates.
    for (WidgetCanvas *source : {qobject_cast<WidgetCanvas *>(parentWidget()), widgetCanvas()}) {
        if (!source)
            continue;
        connect(source, &WidgetCanvas::sigMousePress, this, &SpliterBar::slotMousePress,
                Qt::UniqueConnection);
        connect(source, &WidgetCanvas::sigMouseRelease, this, &SpliterBar::slotMouseRelease,
                Qt::UniqueConnection);
    }
    setMoveAxes(1);
    m_titleBar = createBarCanvas();
    m_titleBar->setCursorShape(kSplitCursor);
    m_titleBar->setActions({});
    m_titleBar->setMovable(true);
    connect(m_titleBar.get(), &TitleCanvas::sigWindowsMove, this, &PopView::slotWindowsMove);
    contentPanel()->addItem(LayoutItem(m_titleBar, layoutmode::Fill, LayoutSpec()));
    setGeometry(rect);
    widgetCanvas()->canvas()->setVisible(true);
    setCursor(Qt::SplitHCursor);
}

void SpliterBar::slotMousePress(QMouseEvent *event, bool &)
{
    m_pressPos = event->globalPos();
}

void SpliterBar::slotMouseRelease(QMouseEvent *event, bool &)
{
    const int dx = event->globalPos().x() - m_pressPos.x();
    emit sigPosChange(dx);
    if (dx != 0)
        slotClickedCancel(0);
}

} // namespace index
} // namespace canvas
