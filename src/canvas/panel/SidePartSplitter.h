#pragma once

#include <QPoint>
#include <QRect>

namespace canvas {
namespace panel {

class BasePanel;

// The splitter between a quote page's chart and its side part: offered
// while the mouse rests in the gap between them, it sets the side part's
// width and the page lays out again.
class SidePartSplitter
{
public:
    explicit SidePartSplitter(BasePanel &page);

    void offer(const QPoint &pos);
    void moveBy(int delta);

private:
    QRect gap() const;
    double scaleY() const;

    BasePanel &m_page;
};

} // namespace panel
} // namespace canvas
