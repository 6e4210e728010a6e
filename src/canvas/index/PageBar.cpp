/*
 * Fills a bar with five tabs that share one button picture and lays them out from left to right.
 * The first tab's picture, scaled to the height of the bar, sets the distance between tabs. Tabs
 * that do not fit get empty rectangles and are reported in hiddenCount.
 */
#include "canvas/index/PageBar.h"

#include <QPixmap>

#include "canvas/skin/ImageManager.h"
#include "ui/manager/WindowUtils.h"

namespace canvas {
namespace index {

namespace {
constexpr int kButtonImage = 184;
}

PageBar::PageBar()
{
    setReselectable(true);
    setBackImage(85);
}

PageBar::~PageBar() = default;

void PageBar::layout()
{
    addItem(QString(), kButtonImage, kButtonImage, 1, true);
    addItem(QString(), kButtonImage, kButtonImage, 2, true);
    addItem(QString(), kButtonImage, kButtonImage, 3, true);
    addItem(QStringLiteral("指数"), kButtonImage, kButtonImage, 200, true);
    addItem(QStringLiteral("股票"), kButtonImage, kButtonImage, 100, true);
}

void PageBar::layoutItems(int &hiddenCount)
{
    hiddenCount = 0;
    const QRect g = geometry();
    int x = g.left();
    const int limit = g.right() - 1;
    const int top = g.top() + 1;
    const int bottom = g.bottom() - 1;
    auto &list = mutableItems();
    auto &images = manager::ImageManager::instance();
    int tabWidth = 0;
    if (!list.empty()) {
        const QSize first = images.size(list.front().getNormalImage());
        if (first.width() <= 0 || first.height() <= 0) {
            reportMissingPicture(list.front().getNormalImage());
            for (BarItem &item : list) {
                item.setRect(QRect(0, 0, 0, 0));
                item.setTextRect(QRect(0, 0, 0, 0));
            }
            hiddenCount = static_cast<int>(list.size());
            return;
        }
        // A picture of 60 by 30 in a bar 24 high gives a step of 48.
        tabWidth = static_cast<int>(static_cast<double>(first.width()) * g.height() / first.height());
    }
    for (size_t i = 0; i < list.size(); ++i) {
        BarItem &item = list[i];
        QRect rect = utils::rectFromEdges(x, top, x + tabWidth, bottom);
        const QSize own = images.size(item.getNormalImage());
        // The tab keeps the proportions of its own picture, while the step to the next tab stays
        // the same.
        if (own.height() > 0)
            rect.setWidth(static_cast<int>(static_cast<double>(own.width()) * rect.height() / own.height()));
        item.setRect(rect);
        item.setTextRect(rect);
        x += tabWidth;
        // With a step of 48 and edges 0 and 239 the limit is 238. The fifth step ends at 240, so
        // that tab is hidden. Both rectangles are cleared, so no old position is left behind.
        if (x > limit) {
            hiddenCount = static_cast<int>(list.size() - i);
            for (size_t j = i; j < list.size(); ++j) {
                list[j].setRect(QRect(0, 0, 0, 0));
                list[j].setTextRect(QRect(0, 0, 0, 0));
            }
            return;
        }
    }
}

} // namespace index
} // namespace canvas
