#include "app/ScreenShotsView.h"

#include "canvas/ScreenshotMode.h"

namespace app {

ScreenShotsView::ScreenShotsView(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
{
}

void ScreenShotsView::slotVis(bool visible)
{
    if (visible == isVisible())
        return;
    setVisible(visible);
    if (!visible)
        emit sigComplete(false, QRect());
}

void ScreenShotsView::hideEvent(QHideEvent *event)
{
    canvas::setScreenshotMode(false);
    QWidget::hideEvent(event);
}

} // namespace app
