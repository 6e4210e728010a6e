#include "canvas/ReleasedCanvases.h"

#include <QCoreApplication>
#include <QTimer>

namespace canvas {

namespace {

int retryInterval = 100;
int handlerDepth = 0;
bool releaseScheduled = false;

void scheduleRelease(int delay);

void releaseParked()
{
    releaseScheduled = false;
    if (handlerDepth > 0) {
        scheduleRelease(retryInterval);
        return;
    }
    // Freed canvases may park others while they go.
    std::vector<CanvasPtr> parked;
    parked.swap(releasedCanvases());
    parked.clear();
    if (!releasedCanvases().empty())
        scheduleRelease(0);
}

void scheduleRelease(int delay)
{
    if (releaseScheduled || !QCoreApplication::instance())
        return;
    releaseScheduled = true;
    QTimer::singleShot(delay, QCoreApplication::instance(), &releaseParked);
}

} // namespace

std::vector<CanvasPtr> &releasedCanvases()
{
    static std::vector<CanvasPtr> canvases;
    return canvases;
}

void addReleasedCanvas(const CanvasPtr &canvas)
{
    if (!canvas)
        return;
    releasedCanvases().push_back(canvas);
    scheduleRelease(0);
}

void setReleaseRetryInterval(int ms)
{
    retryInterval = ms;
}

HandlerScope::HandlerScope()
{
    ++handlerDepth;
}

HandlerScope::~HandlerScope()
{
    --handlerDepth;
}

int HandlerScope::depth()
{
    return handlerDepth;
}

} // namespace canvas
