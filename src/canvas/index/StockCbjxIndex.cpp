/*
 * Turns one input point into one cost average point and appends it, carrying time and key over
 * unchanged.
 */
#include "canvas/index/StockCbjxIndex.h"

#include "ui/manager/Formatting.h"

namespace canvas {
namespace index {

void StockCbjxIndex::computePoint(const std::vector<IndexPoint> &input, std::size_t i,
                                  std::vector<IndexPoint> &output)
{
    const IndexPoint &in = input[i];
    const double volume = in.at(1);
    const double amount = in.at(2);
    IndexPoint out(1);
    out.time = in.time;
    out.key = in.key;
    // An amount of 5000 over a volume of 400 gives 12.5; without a valid positive volume no
    // division happens.
    const bool traded = utils::isValidNumber(volume) && volume > 0 && utils::isValidNumber(amount);
    out.values[0] = traded ? amount / volume : in.at(0);
    output.push_back(out);
}

} // namespace index
} // namespace canvas
