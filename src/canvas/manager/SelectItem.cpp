/*
 * Fills in tree entries; an added child is shared with its other holders, and children keep the
 * order of adding.
 */
#include "canvas/manager/SelectItem.h"

namespace canvas {

SelectItem::SelectItem(const QString &text, const std::string &key)
    : text(text)
    , key(key)
{
}

SelectItem::~SelectItem() = default;

void SelectItem::setImages(int normal, int highlighted)
{
    image = normal;
    highlightImage = highlighted;
}

void SelectItem::addChild(const std::shared_ptr<SelectItem> &child)
{
    children.push_back(child);
}

} // namespace canvas
