/*
 * Paints the title it was built with, in light grey and centred in the panel's rectangle; without
 * a paint device or a valid geometry it draws nothing.
 */
#include "canvas/panel/WindowPanelStandIn.h"

#include <QPainter>

namespace canvas {
namespace panel {

WindowPanelStandIn::WindowPanelStandIn(const QString &title)
    : m_title(title)
{
}

WindowPanelStandIn::~WindowPanelStandIn() = default;

void WindowPanelStandIn::drawContent()
{
    QPixmap *device = paintDevice();
    if (!device || !geometry().isValid())
        return;
    QPainter painter(device);
    painter.setPen(QColor(200, 200, 200));
    painter.drawText(geometry(), Qt::AlignCenter, m_title);
}

} // namespace panel
} // namespace canvas
