/*
 * Answers window queries from a fixed list of rectangles, with no real windows behind them. The
 * rectangle at index i belongs to handle 100 + i, an offset children() and windowRect() must
 * share.
 */
#pragma once

#include <map>
#include <memory>
#include <vector>

#include <QRect>

#include "platform/WindowRectProvider.h"

namespace kxtest {

// A desktop window with the given children, each with its rectangle; handle 1
// is the desktop.
class FixedWindowRects : public platform::IWindowRectProvider
{
public:
    explicit FixedWindowRects(std::vector<QRect> rects, platform::WindowHandle desktop = 1)
        : m_rects(std::move(rects))
        , m_desktop(desktop)
    {
    }

    platform::WindowHandle desktopWindow() override { return m_desktop; }
    std::vector<platform::WindowHandle> children(platform::WindowHandle window) override
    {
        std::vector<platform::WindowHandle> out;
        if (window == m_desktop) {
            for (std::size_t i = 0; i < m_rects.size(); ++i)
                out.push_back(100 + i);
        }
        return out;
    }
    bool windowRect(platform::WindowHandle window, platform::NativeWindowRect &rect) override
    {
        const std::size_t i = window - 100;
        // With three rectangles, handles 100 to 102 succeed and 103 fails; the default desktop
        // handle 1 fails too.
        if (window < 100 || i >= m_rects.size())
            return false;
        const QRect &r = m_rects[i];
        // QRect::right() is left + width - 1, hence the added one: QRect(10, 20, 30, 40) gives
        // edges 10, 20, 40, 60.
        rect = {r.left(), r.top(), r.right() + 1, r.bottom() + 1, true};
        return true;
    }

private:
    std::vector<QRect> m_rects;
    platform::WindowHandle m_desktop;
};

} // namespace kxtest
