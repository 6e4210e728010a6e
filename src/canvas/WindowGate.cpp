/*
 * One flag and a list of admitted windows decide both answers; while the flag is down, neither
 * looks at the window. Admissions may come before or after shut, and open drops them.
 */
#include "canvas/WindowGate.h"

#include <utility>

#include <QList>
#include <QPointer>
#include <QWidget>

#include "kxlib/KxLogger.h"

namespace canvas {
namespace WindowGate {

namespace {

bool g_shut = false;
QList<QPointer<QWidget>> g_admitted;

Watcher &watcher()
{
    static Watcher installed;
    return installed;
}

bool admitted(const QWidget *window)
{
    for (const QPointer<QWidget> &admitted : g_admitted)
        if (admitted == window)
            return true;
    return false;
}

// The same line for a show and a run held back: the window does not come up.
bool refused(const QWidget *window)
{
    client2::kxlib::KxLogger::logStandardFile(client2::kxlib::LOG_INFO, "%s not shown while the end asks",
                                              window->metaObject()->className());
    return false;
}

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
    // A destroyed window leaves a null QPointer, which equals the empty one here, so dead entries
    // go before the list grows.
    g_admitted.removeAll(QPointer<QWidget>());
    g_admitted.append(window);
}

bool mayShow(const QWidget *window)
{
    // refused logs and returns false, so it stands last, reached only when nothing else lets the
    // window up.
    const bool allowed = !g_shut || window->isVisible() || admitted(window) || refused(window);
    if (watcher())
        watcher()(window, allowed);
    return allowed;
}

bool mayRun(const QWidget *window)
{
    return !g_shut || admitted(window) || refused(window);
}

Watcher setWatcher(Watcher installed)
{
    // The parameter now holds the former watcher; installing an empty one stops the reports.
    std::swap(watcher(), installed);
    return installed;
}

} // namespace WindowGate
} // namespace canvas
