/*
 * Fills a bar with one of four fixed lists of periods and places the entries from left to right.
 * The mode given at construction chooses the list, and an entry carries an id besides its text.
 * Placing works on the items already added and reports how many did not fit.
 */
#include "canvas/index/PeriodSelection.h"

#include <algorithm>

#include <QPixmap>

#include "canvas/skin/DrawingUtils.h"
#include "canvas/skin/ImageManager.h"
#include "ui/manager/WindowUtils.h"

namespace canvas {
namespace index {

PeriodSelection::PeriodSelection(int mode)
    : m_mode(mode)
{
}

PeriodSelection::~PeriodSelection() = default;

void PeriodSelection::layout()
{
    // Items are added once; a second pass would append the same periods again.
    if (!items().empty())
        return;
    setBackImage(43);
    setTabImage(139);
    setFontId(m_mode == 0 ? 8 : 200);
    const auto add = [this](const QString &text, int id) { addItem(text, 139, 140, id, true); };
    switch (m_mode) {
    case 0:
        for (int n : {1, 3, 5, 10, 15, 30, 60})
            add(QString::number(n), n);
        break;
    case 1:
        // Day n gets id 43 + n, so 1日 is 44 and 7日 is 50.
        for (int day = 1; day <= 7; ++day)
            add(QString::number(day) + QStringLiteral("日"), 43 + day);
        break;
    case 2: {
        const char16_t *const texts[] = {u"日线", u"周线", u"月线", u"季线", u"半年", u"年线"};
        for (int i = 0; i < 6; ++i)
            add(QString::fromUtf16(texts[i]), 14 + i);
        break;
    }
    case 3:
        // Ids are 60 plus the minutes: 75 reads 15分 and 120 reads 60分.
        for (int id : {61, 65, 70, 75, 90, 120})
            add(QString::number(id - 60) + QStringLiteral("分"), id);
        break;
    default:
        break;
    }
}

void PeriodSelection::layoutItems(int &hiddenCount)
{
    hiddenCount = 0;
    const QRect g = geometry();
    int x = g.left();
    const int limit = g.right() - 3;
    const int top = g.top() + 1;
    const int bottom = g.bottom();
    const int height = g.height();
    const int gap = static_cast<int>(0.7 * height);
    auto &list = mutableItems();
    int itemWidth = 0;
    for (const BarItem &item : list)
        itemWidth = std::max(itemWidth, utils::textWidth(fontId(), item.getText()) + 5);

    for (size_t i = 0; i < list.size(); ++i) {
        BarItem &item = list[i];
        QRect rect = utils::rectFromEdges(x, top, x + itemWidth, bottom);
        const QSize image = manager::ImageManager::instance().size(item.getNormalImage());
        // The marker keeps its image's proportions; with an empty image it takes the full column
        // width.
        if (!image.isEmpty())
            rect.setWidth(
                static_cast<int>(static_cast<double>(image.width()) * rect.height() / image.height()));
        item.setRect(rect);
        item.setTextRect(utils::rectFromEdges(static_cast<int>(x + 0.9 * height), top,
                                              static_cast<int>(x + 0.9 * height + itemWidth), bottom));
        x += itemWidth + gap;
        // The gap is already added here, so an entry is hidden when it or its trailing gap passes
        // the limit. With 7 entries and i = 5, hiddenCount is 2.
        if (x > limit) {
            hiddenCount = static_cast<int>(list.size() - i);
            for (size_t j = i; j < list.size(); ++j)
                list[j].setRect(QRect(0, 0, 0, 0));
            return;
        }
    }
}

} // namespace index
} // namespace canvas
