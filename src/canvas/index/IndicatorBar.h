#pragma once

#include <map>
#include <utility>
#include <vector>

#include "canvas/index/BaseBar.h"

namespace canvas {
namespace index {

// A vertical column of page-kind icons; a click only reports the page, the
// owner switches pages and sets the current icon.
class IndicatorBar : public BaseBar
{
    Q_OBJECT

public:
    IndicatorBar();
    ~IndicatorBar() override;

    void setPageImages(int group, int index, int selected, int normal);
    void setPages(const std::vector<int> &pageIds, int currentPageId);
    void layout() override { }

protected:
    void layoutItems(int &hiddenCount) override;
    void paintItem(QPainter &painter, const BarItem &item, bool selected) override;

private:
    std::map<int, std::pair<int, int>> m_pageImages;
};

} // namespace index
} // namespace canvas
