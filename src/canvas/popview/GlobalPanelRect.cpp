#include "canvas/popview/GlobalPanelRect.h"

#include "ui/manager/WindowUtils.h"

namespace canvas {
namespace popview {

namespace {

std::function<QRect()> &installedSource()
{
    static std::function<QRect()> source;
    return source;
}

} // namespace

QRect globalPanelRect()
{
    if (installedSource()) {
        const QRect rect = installedSource()();
        // A panel not laid out yet has no rectangle to keep anything in.
        if (rect.isValid())
            return rect;
    }
    return utils::availableDesktopRect();
}

void setGlobalPanelRectSource(std::function<QRect()> source)
{
    installedSource() = std::move(source);
}

} // namespace popview
} // namespace canvas
