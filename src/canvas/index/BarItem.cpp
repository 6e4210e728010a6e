/*
 * Builds a tab item, selected picture before normal; its id and rectangles are set afterwards.
 */
#include "canvas/index/BarItem.h"

namespace canvas {
namespace index {

BarItem::BarItem(const QString &text, int selectedImage, int normalImage, bool renamable)
    : m_text(text)
    , m_normalImage(normalImage)
    , m_selectedImage(selectedImage)
    , m_renamable(renamable)
{
}

} // namespace index
} // namespace canvas
