/*
 * Supplies the range tests and default answers of the drawers, and binds the virtual mappings to
 * the owner's plot rectangle. That rectangle is fetched anew on each call, so the helpers follow a
 * resized pane but need a non-null owner.
 */
#include "canvas/index/IDrawer.h"

#include "canvas/Canvas.h"
#include "canvas/index/DrawSpace.h"
#include "canvas/index/DrawerGeometry.h"
#include "ui/manager/Formatting.h"

namespace canvas {
namespace index {

IDrawer::IDrawer(DrawSpace *owner)
    : m_owner(owner)
{
}

IDrawer::~IDrawer() = default;

bool IDrawer::isEnabled() const
{
    return true;
}

QRect IDrawer::cursorBox(const QPoint &) const
{
    return QRect();
}

std::vector<QRect> IDrawer::axisTextBoxes() const
{
    return {};
}

bool IDrawer::isRangeValid() const
{
    return utils::isValidNumber(m_min) && m_max - m_min > 1e-6;
}

bool IDrawer::inRange(double value) const
{
    return m_min <= value && value < m_max;
}

double IDrawer::pixelToIndexAt(double x) const
{
    return pixelToIndex(x, m_owner->getPlotRect());
}

double IDrawer::indexToPixelAt(double index) const
{
    return indexToPixel(index, m_owner->getPlotRect());
}

double IDrawer::pixelToValueAt(int y) const
{
    return pixelToValue(y, m_owner->getPlotRect());
}

double IDrawer::pixelToValueAtF(double y) const
{
    // The fraction is cut first, so 10.9 maps like row 10.
    return pixelToValue(static_cast<int>(y), m_owner->getPlotRect());
}

double IDrawer::barBodyWidth() const
{
    const QRect plot = m_owner->getPlotRect();
    // The spacing is the pixel distance between indexes 0 and 1.
    return bodyWidth(indexToPixel(1, plot) - indexToPixel(0, plot));
}

int IDrawer::chartKey() const
{
    const auto *canvas = dynamic_cast<const Canvas *>(m_owner);
    // An owner that is null or no Canvas fails the cast and gives 0.
    return canvas ? canvas->pageId() : 0;
}

} // namespace index
} // namespace canvas
