/*
 * Wraps event delivery in a DeliveryEntry that lives until the handler returns; a refused entry
 * answers true, so the event counts as handled without reaching its receiver.
 */
#include "canvas/CanvasApplication.h"

#include "canvas/ReleasedCanvases.h"

namespace canvas {

CanvasApplication::CanvasApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{
}

CanvasApplication::~CanvasApplication()
{
    releaseEverything();
}

bool CanvasApplication::notify(QObject *receiver, QEvent *event)
{
    const DeliveryEntry entry(receiver, event);
    return entry.refused() || deliver(receiver, event);
}

bool CanvasApplication::deliver(QObject *receiver, QEvent *event)
{
    return QApplication::notify(receiver, event);
}

bool CanvasApplication::deliverTo(QObject *receiver, QEvent *event)
{
    const DeliveryEntry entry(receiver, event);
    // Goes past deliver(), so an override of deliver() can call this without recursing.
    return entry.refused() || QApplication::notify(receiver, event);
}

} // namespace canvas
