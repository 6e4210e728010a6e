#pragma once

// Stand-in for the page table of the main frame, which is not in this tree
// yet: the four page functions the chart pane's F5 menu entry needs. Swap
// this header for the real page table when it lands.
#include <string>
#include <vector>

#include <QString>

namespace canvas {
namespace index {
namespace pagestandin {

inline int groupOf(int pageId)
{
    return pageId / 100 * 100;
}

// The page ids of the page's group in menu order; empty for other groups.
inline std::vector<int> pagesOfGroup(int pageId)
{
    if (groupOf(pageId) == 100)
        return {100, 101, 102};
    return {};
}

inline QString pageTitle(int pageId)
{
    switch (pageId) {
    case 100:
        return QStringLiteral("分时");
    case 101:
        return QStringLiteral("日线");
    case 102:
        return QStringLiteral("分钟");
    default:
        return QString::number(pageId);
    }
}

inline int isInF5Cycle(int pageId)
{
    return groupOf(pageId) == 100 ? 1 : 0;
}

inline std::string f5ConfigKey(int pageId)
{
    return "set_f5" + std::to_string(groupOf(pageId));
}

} // namespace pagestandin
} // namespace index
} // namespace canvas
