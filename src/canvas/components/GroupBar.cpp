/*
 * Places the tabs of a component group side by side and hides those that do not fit. layoutItems()
 * takes one common step from the first tab's picture, then gives each visible tab its own width
 * from its own picture at the strip's height. Painting is left to BaseBar, and layout() does
 * nothing.
 */
#include "canvas/components/GroupBar.h"

#include <QPixmap>

#include "canvas/skin/ImageManager.h"
#include "ui/manager/WindowUtils.h"

namespace canvas {
namespace components {

GroupBar::GroupBar() = default;

GroupBar::~GroupBar() = default;

void GroupBar::layout() { }

void GroupBar::layoutItems(int &hiddenCount)
{
    hiddenCount = 0;
    const QRect g = geometry();
    int x = g.left();
    const int limit = g.right() - 1;
    const int top = g.top() + 1;
    const int bottom = g.bottom() - 1;
    std::vector<index::BarItem> &tabs = mutableItems();
    if (tabs.empty())
        return;
    manager::ImageManager &images = manager::ImageManager::instance();
    int tabWidth = 0;
    // A 60 x 20 picture on a strip 29 high gives int(60 * 29 / 20) = 87; the height test avoids a
    // division by zero.
    if (const QSize first = images.size(tabs.front().getNormalImage()); first.height() > 0)
        tabWidth = static_cast<int>(static_cast<double>(first.width()) * g.height() / first.height());
    for (std::size_t i = 0; i < tabs.size(); ++i) {
        index::BarItem &tab = tabs[i];
        if (hiddenCount > 0) {
            tab.setRect(QRect(0, 0, 0, 0));
            tab.setTextRect(QRect(0, 0, 0, 0));
            continue;
        }
        QRect rect = utils::rectFromEdges(x, top, x + tabWidth, bottom);
        if (const QSize image = images.size(tab.getNormalImage()); image.height() > 0)
            rect.setWidth(
                static_cast<int>(static_cast<double>(rect.height()) * image.width() / image.height()));
        tab.setRect(rect);
        tab.setTextRect(rect);
        x += tabWidth - 1;
        if (x > limit) {
            // The tab whose step passes the limit is hidden as well: five tabs with i = 3 give 2.
            // A count above zero then makes the loop clear the tabs after it.
            hiddenCount = static_cast<int>(tabs.size() - i);
            tab.setRect(QRect(0, 0, 0, 0));
            tab.setTextRect(QRect(0, 0, 0, 0));
        }
    }
}

void GroupBar::paintItem(QPainter &painter, const index::BarItem &item, bool selected)
{
    BaseBar::paintItem(painter, item, selected);
}

} // namespace components
} // namespace canvas
