#pragma once

#include "canvas/index/BaseBar.h"

namespace canvas {
namespace index {

// Two icon tabs at a bottom corner of a page: kind 0 bottom left ("个人",
// "分享"), any other kind bottom right ("登录", "商店").
class NavigationBar : public BaseBar
{
    Q_OBJECT

public:
    explicit NavigationBar(int kind);
    ~NavigationBar() override;

    int kind() const { return m_kind; }
    void layout() override;

protected:
    void layoutItems(int &hiddenCount) override;
    void paintItem(QPainter &painter, const BarItem &item, bool selected) override;

private:
    int m_kind;
};

} // namespace index
} // namespace canvas
