/*
 * Turns a layout item's scaled distances into a rectangle inside a reference. The distances are
 * first reduced to whole pixels, then the anchor mode picks the edges, and last a zero or negative
 * size overrides what the mode chose on its axis. No state is kept between calls.
 */
#include "canvas/Layout.h"

#include "canvas/Canvas.h"
#include "canvas/IGetRect.h"

namespace canvas {

LayoutItem::LayoutItem(std::shared_ptr<Canvas> canvasIn, LayoutMode modeIn, const LayoutSpec &placement)
    : canvas(std::move(canvasIn))
    , height(placement.height)
    , width(placement.width)
    , mode(modeIn)
    , left(placement.left)
    , top(placement.top)
    , bottom(placement.bottom)
    , right(placement.right)
{
}

QRect computeLayoutRect(const QRect &ref, const LayoutItem &item, double xFactor, double yFactor)
{
    const int W = item.width.value(xFactor, yFactor);
    const int H = item.height.value(xFactor, yFactor);
    const int L = item.left.value(xFactor, yFactor);
    const int T = item.top.value(xFactor, yFactor);
    const int R = item.right.value(xFactor, yFactor);
    const int B = item.bottom.value(xFactor, yFactor);
    const LayoutMode mode = item.mode;

    QRect rect;
    if (mode == layoutmode::Fill) {
        rect.setTop(ref.top() + T);
        rect.setRight(ref.right() - R);
        rect.setBottom(ref.bottom() - B);
        rect.setLeft(ref.left() + L);
    } else {
        // The top or left edge is set before the size, because QRect derives the opposite edge
        // from it.
        if (mode % 3 == 0) {
            rect.setLeft(ref.left() + L);
            rect.setWidth(W);
        }
        if (mode % 3 == 2) {
            // With reference columns 0 to 99, R 0 and W 20, the item covers columns 79 to 98.
            rect.setLeft(ref.right() - R - W);
            rect.setWidth(W);
        }
        if (mode < 3) {
            rect.setTop(ref.top() + T);
            rect.setHeight(H);
        }
        if (mode > 5) {
            rect.setTop(ref.bottom() - B - H);
            rect.setHeight(H);
        }
        if (mode >= 3 && mode <= 5) {
            rect.setTop(ref.top() + T);
            rect.setBottom(ref.bottom() - B);
        }
        // The middle column stretches between L and R, so a positive W has no effect here.
        if (mode % 3 == 1) {
            rect.setRight(ref.right() - R);
            rect.setLeft(ref.left() + L);
        }
        if (W == 0) {
            rect.setRight(ref.right() - R);
            rect.setLeft(ref.left() + L);
        }
        if (H == 0) {
            rect.setTop(ref.top() + T);
            rect.setBottom(ref.bottom() - B);
        }
    }
    const QPoint centre = ref.center();
    // Runs for Fill too. With reference rows 0 to 99 the centre is 49, so H = -20 gives rows 39 to
    // 58.
    if (H < 0) {
        rect.setTop(static_cast<int>(centre.y() - (-H) * 0.5));
        rect.setHeight(-H);
    }
    if (W < 0) {
        rect.setLeft(static_cast<int>(centre.x() - (-W) * 0.5));
        rect.setWidth(-W);
    }
    return rect;
}

} // namespace canvas
