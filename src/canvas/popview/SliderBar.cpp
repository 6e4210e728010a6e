/*
 * Turns left-button drags on a small handle into horizontal distances for its owner. A press
 * stores the global cursor position, later moves emit their distance from it, and moveCenterTo
 * replaces it once the owner has moved the handle. initConnections must run after construction,
 * because the constructor connects no mouse signals.
 */
#include "canvas/popview/SliderBar.h"

#include <QMouseEvent>

#include "canvas/GlobalCanvasView.h"
#include "canvas/skin/ImageManager.h"

namespace canvas {
namespace popview {

SliderBar::SliderBar(QWidget *parent, Qt::WindowFlags flags)
    : WidgetCanvas(parent, flags)
{
    setBackgroundImage(kHandleImage, QRect(0, 0, 0, 0));
    m_handleSize = manager::ImageManager::instance().size(kHandleImage);
}

SliderBar::~SliderBar() = default;

void SliderBar::initConnections()
{
    connect(this, &WidgetCanvas::sigMousePress, this, &SliderBar::slotMousePress);
    connect(this, &WidgetCanvas::sigMouseMove, this, &SliderBar::slotMouseMove);
    m_bar = createBarCanvas();
    m_bar->setCursorShape(Qt::PointingHandCursor);
    m_bar->setActions({});
    m_bar->setMovable(true);
    canvas()->setContent(m_bar);
    canvas()->setVisible(true);
    setCursor(Qt::PointingHandCursor);
}

void SliderBar::moveCenterTo(const QPoint &centre)
{
    QRect frame(QPoint(0, 0), m_handleSize);
    frame.moveCenter(centre);
    setGeometry(frame);
    // Taken after setGeometry, since mapToGlobal needs the new position. If the owner holds the
    // handle at 400 while the cursor is at 407, the next move is still measured from 400.
    m_referencePos = mapToGlobal(rect().center());
}

void SliderBar::slotMousePress(QMouseEvent *event, bool &)
{
    m_referencePos = event->globalPos();
}

void SliderBar::slotMouseMove(QMouseEvent *event, bool &)
{
    if (!(event->buttons() & Qt::LeftButton))
        return;
    // From the press or the last recentring, not from the previous move.
    const int dx = event->globalPos().x() - m_referencePos.x();
    if (dx != 0)
        emit sigPosChange(dx);
}

void SliderBar::slotXPox(int x)
{
    moveCenterTo(QPoint(x, geometry().center().y()));
}

} // namespace popview
} // namespace canvas
