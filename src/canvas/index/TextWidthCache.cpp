/*
 * Looks a text's width up by font, font resolve mask and both device resolutions, and measures
 * only on a miss. A painter without a device is measured directly, since there is no resolution to
 * file the width under.
 */
#include "canvas/index/TextWidthCache.h"

#include <QPaintDevice>
#include <QPainter>

#include "canvas/skin/DrawingUtils.h"

namespace canvas {
namespace index {

int TextWidthCache::width(const QPainter &painter, const QString &text)
{
    const QPaintDevice *device = painter.device();
    if (!device)
        return utils::painterTextWidth(painter, text);
    // The painter's font holds the device's vertical resolution; the
    // horizontal one is kept beside it.
    const QFont &font = painter.font();
    const int dpiX = device->logicalDpiX();
    const int dpiY = device->logicalDpiY();
    auto fonts = m_fonts.begin();
    while (fonts != m_fonts.end()
           && !(fonts->dpiX == dpiX && fonts->dpiY == dpiY && fonts->font == font
                && fonts->font.resolve() == font.resolve()))
        ++fonts;
    if (fonts == m_fonts.end()) {
        // A fifth font drops the four held ones together; no order of use is kept.
        if (int(m_fonts.size()) >= kMaxFonts)
            m_fonts.clear();
        m_fonts.push_back(Fonts {font, dpiX, dpiY, {}});
        // Taken anew because clear() and push_back() can invalidate the iterator.
        fonts = m_fonts.end() - 1;
    }
    const auto known = fonts->widths.constFind(text);
    if (known != fonts->widths.constEnd())
        return known.value();
    if (fonts->widths.size() >= kMaxWidths)
        fonts->widths.clear();
    const int measured = utils::painterTextWidth(painter, text);
    fonts->widths.insert(text, measured);
    return measured;
}

} // namespace index
} // namespace canvas
