#pragma once

#include <memory>

#include <QRect>

namespace canvas {

class Canvas;
class IGetRect;

// One distance of a layout: pixels plus multiples of the horizontal and
// vertical scale factors of a canvas font (window width / 1024, height /
// 768), so that it grows with the window.
class LayoutValue
{
public:
    LayoutValue() = default;
    LayoutValue(int base, int xCoef = 0, int yCoef = 0) { set(base, xCoef, yCoef); }

    // Horizontal coefficient before the vertical one.
    void set(int base, int xCoef, int yCoef)
    {
        m_base = base;
        m_xCoef = xCoef;
        m_yCoef = yCoef;
    }
    // Truncated toward zero.
    int value(double xFactor, double yFactor) const
    {
        return static_cast<int>(m_base + m_yCoef * yFactor + m_xCoef * xFactor);
    }

    int base() const { return m_base; }
    int xCoef() const { return m_xCoef; }
    int yCoef() const { return m_yCoef; }

private:
    int m_base = 0;
    int m_yCoef = 0;
    int m_xCoef = 0;
};

// The six distances of a layout item, in this order.
struct LayoutSpec
{
    LayoutSpec() = default;
    LayoutSpec(LayoutValue w, LayoutValue h, LayoutValue l, LayoutValue t, LayoutValue r, LayoutValue b)
        : width(w)
        , height(h)
        , left(l)
        , top(t)
        , right(r)
        , bottom(b)
    {
    }

    LayoutValue width;
    LayoutValue height;
    LayoutValue left;
    LayoutValue top;
    LayoutValue right;
    LayoutValue bottom;
};

// The anchor of an item: a cell of a 3 x 3 grid, column mode % 3 (left,
// centre, right) and row mode / 3 (top, middle, bottom); 4 fills.
using LayoutMode = int;

namespace layoutmode {
constexpr LayoutMode TopLeft = 0;
constexpr LayoutMode Top = 1;
constexpr LayoutMode TopRight = 2;
constexpr LayoutMode Left = 3;
constexpr LayoutMode Fill = 4;
constexpr LayoutMode Right = 5;
constexpr LayoutMode BottomLeft = 6;
constexpr LayoutMode Bottom = 7;
constexpr LayoutMode BottomRight = 8;
} // namespace layoutmode

// One placed child of a panel, or one background piece of a canvas.
class LayoutItem
{
public:
    LayoutItem() = default;
    LayoutItem(std::shared_ptr<Canvas> canvas, LayoutMode mode, const LayoutSpec &placement);

    std::shared_ptr<Canvas> canvas;
    // When set, the rectangle the item is placed in; else the container's.
    std::shared_ptr<IGetRect> reference;
    LayoutValue height;
    LayoutValue width;
    LayoutMode mode = layoutmode::TopLeft;
    LayoutValue left;
    LayoutValue top;
    LayoutValue bottom;
    LayoutValue right;
    // Background pieces: the picture, its nine-slice border and a rectangle
    // kept for the callers.
    QRect border;
    int imageId = -1;
    QRect extra;
};

// The item's rectangle inside ref. Rectangles follow Qt's inclusive right
// and bottom edges: an item anchored right or bottom with a distance of 0
// ends one pixel inside the reference's last column or row. A zero width or
// height stretches between the side distances; a negative one centres the
// item at that size.
QRect computeLayoutRect(const QRect &ref, const LayoutItem &item, double xFactor, double yFactor);

} // namespace canvas
