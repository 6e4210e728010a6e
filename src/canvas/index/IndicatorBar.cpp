/*
 * Shows page icons stacked in a vertical column, centred in the bar's height. The constructor
 * fills a table from page id to a selected and a normal picture; setPages looks the ids up there
 * and adds one item for each, layoutItems places them, and paintItem draws the picture that fits
 * the item's state.
 */
#include "canvas/index/IndicatorBar.h"

#include <QPainter>
#include <QPixmap>

#include "canvas/skin/ImageManager.h"
#include "ui/manager/WindowUtils.h"

namespace canvas {
namespace index {

IndicatorBar::IndicatorBar()
{
    setBackImage(43);
    setFlag(FlagReportOnly, true);
    setPageImages(100, 0, 178, 177);
    setPageImages(100, 1, 173, 172);
    setPageImages(100, 2, 181, 180);
    setPageImages(200, 0, 191, 190);
    setPageImages(200, 1, 178, 177);
    setPageImages(200, 2, 173, 172);
    setPageImages(200, 3, 181, 180);
}

IndicatorBar::~IndicatorBar() = default;

void IndicatorBar::setPageImages(int group, int index, int selected, int normal)
{
    // The key is the sum, so group 200 with index 3 serves page id 203. Setting a key again
    // replaces its pair.
    m_pageImages[group + index] = std::make_pair(selected, normal);
}

void IndicatorBar::setPages(const std::vector<int> &pageIds, int currentPageId)
{
    for (int id : pageIds) {
        const auto found = m_pageImages.find(id);
        // An id without an entry still gets an item, with a shared fallback pair.
        const std::pair<int, int> images
            = found != m_pageImages.end() ? found->second : std::make_pair(135, 136);
        addItem(QString(), images.first, images.second, id, true);
    }
    setCurrentId(currentPageId);
}

void IndicatorBar::layoutItems(int &hiddenCount)
{
    hiddenCount = 0;
    const QRect g = geometry();
    const int top = g.top() + 1;
    const int bottom = g.bottom() - 1;
    auto &list = mutableItems();
    const int count = static_cast<int>(list.size());
    double h = 2.0 * (g.right() - g.left());
    if (!list.empty()) {
        // The first item's normal picture sets the height for the whole column, so the pictures
        // are expected to be equally tall.
        const QSize image = manager::ImageManager::instance().size(list.front().getNormalImage());
        if (image.isEmpty()) {
            reportMissingPicture(list.front().getNormalImage());
            // Without a picture size there is no item height, so the items get zero rectangles
            // instead of stale ones.
            for (BarItem &item : list)
                item.setRect(QRect(0, 0, 0, 0));
            return;
        }
        h = image.height() + 3;
    }
    // Centres the column: top 10, bottom 210 and three items of 40 leave 80 over, so y starts at
    // 50. A column taller than the bar starts above top and overflows equally at both ends.
    int y = static_cast<int>(top + (bottom - top - static_cast<int>(h) * count) * 0.5);
    for (BarItem &item : list) {
        item.setRect(utils::rectFromEdges(g.left(), y, g.right(), static_cast<int>(y + h)));
        item.setTextRect(utils::rectFromEdges(0, 0, 0, 0));
        y = static_cast<int>(y + h);
    }
}

void IndicatorBar::paintItem(QPainter &painter, const BarItem &item, bool selected)
{
    const QPoint offset = getItemOffset(selected);
    const int id = selected ? item.getSelectedImage() : item.getNormalImage();
    const QPixmap *image
        = manager::ImageManager::instance().pixmap(id, painter.device()->devicePixelRatioF());
    if (image && !image->isNull()) {
        // Uses the logical size, because the pixmap is fetched for the device's pixel ratio and
        // may hold more pixels than it covers.
        QRect r(QPoint(0, 0), manager::ImageManager::instance().size(id));
        r.moveCenter(item.getRect().translated(offset).center());
        painter.drawPixmap(r.topLeft(), *image);
    }
    painter.drawText(item.getTextRect().translated(offset), Qt::AlignHCenter | Qt::AlignVCenter,
                     item.getText());
}

} // namespace index
} // namespace canvas
