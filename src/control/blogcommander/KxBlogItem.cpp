#include "control/blogcommander/KxBlogItem.h"

namespace client2 {
namespace control {
namespace blogcommander {

tagKxBlogItem::~tagKxBlogItem() = default;

qint32 tagKxBlogItem::getId() const
{
    return 0;
}

} // namespace blogcommander
} // namespace control
} // namespace client2
