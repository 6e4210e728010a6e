#include "canvas/WindowGate.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include "kxlib/KxLogger.h"

namespace canvas {
namespace WindowGate {

namespace {

bool g_shut = false;
QList<QPointer<QWidget>> g_admitted;

} // namespace

void shut()
{
    g_shut = true;
}

void open()
{
    g_shut = false;
    g_admitted.clear();
}

bool isShut()
{
    return g_shut;
}

void admit(QWidget *window)
{
    g_admitted.removeAll(QPointer<QWidget>());
    g_admitted.append(window);
}

bool mayShow(const QWidget *window)
{
    if (!g_shut || window->isVisible())
        return true;
    for (const QPointer<QWidget> &admitted : g_admitted)
        if (admitted == window)
            return true;
    client2::kxlib::KxLogger::logStandardFile(client2::kxlib::LOG_INFO, "%s not shown while the end asks",
                                              window->metaObject()->className());
    return false;
}

} // namespace WindowGate
} // namespace canvas
