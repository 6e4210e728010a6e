#include "canvas/ReleasedCanvases.h"

#include <algorithm>

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

namespace canvas {

namespace {

int retryInterval = 100;
int handlerDepth = 0;
bool releaseScheduled = false;

std::vector<QPointer<QObject>> &releasedObjects()
{
    static std::vector<QPointer<QObject>> objects;
    return objects;
}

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
    // Deleted once this turn of the event loop is over: nothing of theirs
    // is on the stack now, and no handler runs that could open a loop.
    std::vector<QPointer<QObject>> objects;
    objects.swap(releasedObjects());
    for (const QPointer<QObject> &object : objects) {
        if (object)
            object->deleteLater();
    }
    if (!releasedCanvases().empty() || !releasedObjects().empty())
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

void releaseLater(QObject *object)
{
    if (!object)
        return;
    // Outside every handler Qt's own deferred deletion is safe.
    if (handlerDepth == 0) {
        object->deleteLater();
        return;
    }
    std::vector<QPointer<QObject>> &objects = releasedObjects();
    if (std::find(objects.begin(), objects.end(), object) == objects.end())
        objects.emplace_back(object);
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
