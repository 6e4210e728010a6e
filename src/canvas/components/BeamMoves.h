#pragma once

#include <vector>

#include "canvas/index/SliderLimit.h"

namespace canvas {
namespace components {

// The positions of a beam chart on its bar axis and how the handle, the
// slider and newer bars move them, apart from any widget.
struct BeamMoves
{
    // The last bar of a 241-bar trading day: the cap without lines.
    static constexpr int kDayLastBar = 240;
    // Asks for the newest bar through clamp.
    static constexpr int kNewest = 1024;
    // A line farther from the pointer is not hit.
    static constexpr double kHitDistance = 5;

    int beamPos = 0;
    index::SliderLimit slider {kNewest, true};
    int maxSeq = 0;
    bool hasIndexes = false;
    bool linkEnabled = false;
    int linkDistance = 0;

    // Without lines the smaller of bar and 240 (negative bars pass), with
    // lines -1 below 0, else at most the newest bar.
    int clamp(int bar) const;
    // The beam at bar (0 below 0); whether it moved.
    bool setBeam(int bar);
    // The slider at bar, at the end when bar reaches the newest one.
    void setSlider(int bar);

    // The handle dragged to bar; false when it stays (bar < -1 or no move).
    // Linked, the slider stays linkDistance bars after it.
    bool dragTo(int bar);
    // The slider moved to bar; linked, the beam follows. Whether the slider
    // changed its bar.
    bool slideTo(int bar);
    struct Follow
    {
        bool raised = false; // the newest bar moved
        bool moved = false; // the slider went along
        bool sliderChanged = false; // ... to another bar
    };
    // The members report their newest bar n; a slider at the end follows
    // when the chart has beams.
    Follow newest(int n, bool hasBeams);

    // The position of the line nearest to the pointer from its distances,
    // the first of equals; -1 when none is nearer than kHitDistance.
    static int nearest(const std::vector<double> &distances);
};

} // namespace components
} // namespace canvas
