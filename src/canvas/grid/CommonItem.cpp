/*
 * Stores trimmed text at once and leaves only the colour to update; text that differs just in
 * outer spaces counts as unchanged.
 */
#include "canvas/grid/CommonItem.h"

namespace canvas {
namespace gridItem {

void CommonItem::setData(const QString &text)
{
    const QString trimmed = text.trimmed();
    const bool changed = trimmed != m_text;
    m_text = trimmed;
    markChanged(changed);
}

void CommonItem::update()
{
    if (!isChanged())
        return;
    BaseItem::update();
    updateColor();
}

} // namespace gridItem
} // namespace canvas
