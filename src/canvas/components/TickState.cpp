/*
 * Folds trades one by one into the last price, its lots, colours and direction, and relies on
 * trades arriving in time order.
 */
#include "canvas/components/TickState.h"

#include "canvas/skin/DrawingUtils.h"
#include "ui/manager/Formatting.h"

namespace canvas {
namespace components {

void TickState::update(int t, double p, double v)
{
    // Must run before price is overwritten: after 10.0 and 10.1 in one second, 10.2 in the next is
    // compared with 10.1.
    if (t > time)
        previousPrice = price;
    priceColor = utils::signColorId(p - reference);
    if (direction == 0) {
        volumeColor = priceColor;
    } else {
        const double d = p - previousPrice;
        if (d > 1e-6 && direction < 0) {
            direction = 1;
            trendMark = 1;
            volumeColor = 4;
        } else if (d < -1e-6 && direction > 0) {
            direction = -1;
            trendMark = -1;
            volumeColor = 5;
        } else {
            // Only the arrow is cleared; volumeColor keeps its earlier value.
            trendMark = 0;
        }
    }
    if (direction == 0)
        direction = p > previousPrice ? 1 : (p != previousPrice ? -1 : 0);
    price = p;
    lots = utils::volumeToLots(v);
    time = t;
}

} // namespace components
} // namespace canvas
