/*
 * Does the bar arithmetic of the beam and the slider. dragTo starts from the beam and pulls the
 * slider along, slideTo and newest start from the slider and pull the beam; the link distance is
 * added one way and subtracted the other. hasIndexes and maxSeq must be current beforehand, since
 * clamp bounds by them.
 */
#include "canvas/components/BeamMoves.h"

#include <algorithm>

namespace canvas {
namespace components {

int BeamMoves::clamp(int bar) const
{
    if (!hasIndexes)
        return std::min(bar, kDayLastBar);
    if (bar < 0)
        return -1;
    return std::min(bar, maxSeq);
}

bool BeamMoves::setBeam(int bar)
{
    const int p = bar < 0 ? 0 : clamp(bar);
    if (p == beamPos)
        return false;
    beamPos = p;
    return true;
}

void BeamMoves::setSlider(int bar)
{
    slider.position = bar;
    // The position is stored as given and may lie past the newest bar: with maxSeq 120, a linked
    // drag to 100 at distance 30 stores 130 and counts as at the end.
    slider.atEnd = bar >= clamp(kNewest);
}

bool BeamMoves::dragTo(int bar)
{
    bar = clamp(bar);
    if (bar < -1 || bar == beamPos)
        return false;
    setBeam(bar);
    if (linkEnabled)
        setSlider(bar + linkDistance);
    return true;
}

bool BeamMoves::slideTo(int bar)
{
    const int old = slider.position;
    bar = clamp(bar);
    setSlider(bar);
    // A slider at 20 with distance 30 gives -10, which setBeam turns into 0.
    if (linkEnabled)
        setBeam(bar - linkDistance);
    return slider.position != old;
}

BeamMoves::Follow BeamMoves::newest(int n, bool hasBeams)
{
    Follow result;
    // The newest bar only rises; a smaller report from another member changes nothing.
    n = std::max(n, maxSeq);
    if (n == maxSeq)
        return result;
    maxSeq = n;
    result.raised = true;
    // atEnd was judged against the previous maximum, which is how a slider resting on the old
    // newest bar is recognised.
    if (!slider.atEnd || !hasBeams)
        return result;
    const int old = slider.position;
    setSlider(maxSeq);
    if (linkEnabled)
        setBeam(maxSeq - linkDistance);
    result.moved = true;
    result.sliderChanged = slider.position != old;
    return result;
}

int BeamMoves::nearest(const std::vector<double> &distances)
{
    double best = 10000;
    int winner = -1;
    for (size_t i = 0; i < distances.size(); ++i) {
        // Strictly smaller, so the first of equals stays: 7, 3, 3 gives 1. A distance of exactly 5
        // is a miss.
        if (distances[i] < best) {
            best = distances[i];
            winner = static_cast<int>(i);
        }
    }
    return best < kHitDistance ? winner : -1;
}

} // namespace components
} // namespace canvas
