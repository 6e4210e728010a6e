/*
 * Sets up two tabs and places them from left to right, each overlapping the one before. Their
 * sizes follow the width of the tab picture and the font's vertical factor, so layoutItems()
 * depends on the tab image that the constructor or layout() has set. paintItem() draws the tab
 * picture first, then the icon and the text over it.
 */
#include "canvas/index/NavigationBar.h"

#include <QPainter>
#include <QPixmap>

#include "canvas/skin/DrawingUtils.h"
#include "canvas/skin/FontManager.h"
#include "canvas/skin/ImageManager.h"
#include "ui/manager/WindowUtils.h"

namespace canvas {
namespace index {

NavigationBar::NavigationBar(int kind)
    : m_kind(kind)
{
    setReselectable(true);
    setTabImage(126);
}

NavigationBar::~NavigationBar() = default;

void NavigationBar::layout()
{
    if (m_kind != 0) {
        addItem(QStringLiteral("登录"), 128, 128, 1, true);
        addItem(QStringLiteral("商店"), 129, 129, 2, true);
    } else {
        setTabImage(127);
        addItem(QStringLiteral("个人"), 130, 130, 3, true);
        addItem(QStringLiteral("分享"), 131, 131, 4, true);
    }
}

void NavigationBar::layoutItems(int &hiddenCount)
{
    hiddenCount = 0;
    const QRect g = geometry();
    int x = g.left() + 5;
    const int limit = g.right() - 5;
    auto &list = mutableItems();
    if (list.empty())
        return;
    // Without a usable picture there is no scale to work from, so all tabs get empty rectangles
    // and count as hidden.
    const QSize image = manager::ImageManager::instance().size(tabImage());
    if (image.width() <= 0 || image.height() <= 0) {
        reportMissingPicture(tabImage());
        for (BarItem &item : list)
            item.setRect(QRect(0, 0, 0, 0));
        hiddenCount = static_cast<int>(list.size());
        return;
    }
    const double s = manager::FontManager::instance().yFactor(fontId());
    const double u = image.width() / 115.0;
    // With both factors at 1, tabs are 115 wide but start 95 apart, an overlap of 20. The 5 is not
    // scaled.
    const int step = static_cast<int>(90 * s * u + 5);
    const int tabWidth = static_cast<int>(115 * s * u);
    // The wider inset is on the left for the one kind and on the right for kind 0, which mirrors
    // the text area.
    const double a = m_kind != 0 ? 27 : 18;
    const double b = m_kind != 0 ? 18 : 27;
    const int textLeft = static_cast<int>(a * s * u);
    const int textRight = static_cast<int>(b * s * u);
    for (size_t i = 0; i < list.size(); ++i) {
        BarItem &item = list[i];
        item.setRect(utils::rectFromEdges(x, g.top(), x + tabWidth, g.bottom()));
        item.setTextRect(utils::rectFromEdges(x + textLeft, g.top(), x + tabWidth - textRight, g.bottom()));
        x += step;
        // With edges 0 and 199 the limit is 194. The steps end at 100 and 195, so the second tab
        // is hidden and the count is 1.
        if (x > limit) {
            hiddenCount = static_cast<int>(list.size() - i);
            for (size_t j = i; j < list.size(); ++j)
                list[j].setRect(QRect(0, 0, 0, 0));
            return;
        }
    }
}

void NavigationBar::paintItem(QPainter &painter, const BarItem &item, bool selected)
{
    painter.save();
    auto &images = manager::ImageManager::instance();
    const qreal ratio = painter.device()->devicePixelRatioF();
    if (const QPixmap *tab = images.pixmap(tabImage(), ratio); tab && !tab->isNull())
        utils::drawPicture(painter, item.getRect(), *tab);
    const QRect text = item.getTextRect();
    const QPixmap *icon = images.pixmap(selected ? item.getSelectedImage() : item.getNormalImage(), ratio);
    if (icon && !icon->isNull()) {
        // The icon takes a square at the left of the text area: at a height of 24 it is 20 by 20,
        // and the text area begins 24 further right.
        QRect r = text;
        r.setWidth(text.height());
        utils::drawPicture(painter, r.adjusted(2, 2, -2, -2), *icon);
    }
    painter.drawText(text.adjusted(text.height(), 0, 0, 0), Qt::AlignHCenter | Qt::AlignVCenter,
                     item.getText());
    painter.restore();
}

} // namespace index
} // namespace canvas
