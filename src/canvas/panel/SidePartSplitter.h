#pragma once

#include <QPoint>
#include <QRect>

namespace canvas {
namespace panel {

class BasePanel;

// The splitter between a quote page's chart and its side part: offered
// while the mouse rests in the gap between them; its moves give the side
// part's new width, with which the page lays out again.
class SidePartSplitter
{
public:
    explicit SidePartSplitter(BasePanel &page);

    void offer(const QPoint &pos);
    // The side part's width, into width, after the splitter moved by delta
    // pixels; false when the width stays as it is.
    bool widthAfter(int delta, int &width) const;

private:
    QRect gap() const;
    double scaleY() const;

    BasePanel &m_page;
};

} // namespace panel
} // namespace canvas
