// The beam chart's positions apart from any widget: the bar clamp, the
// beam, the handle and slider moves in and out of linked mode, newer bars
// and the choice of the line under the pointer.
#include "canvas/components/BeamMoves.h"

#include <vector>

#include <gtest/gtest.h>

namespace {

using canvas::components::BeamMoves;

// Sets only the presence of lines and the newest bar. The rest keeps its defaults, among them a
// slider at 1024 that counts as being at the end, which the handle test relies on.
BeamMoves withLines(int maxSeq)
{
    BeamMoves moves;
    moves.hasIndexes = true;
    moves.maxSeq = maxSeq;
    return moves;
}

// With lines, the result lies between -1 and the newest bar, so -7 becomes -1 and 500 becomes 120.
// Without lines the cap is 240 and there is no lower bound: -7 stays -7.
TEST(BeamMovesTest, ClampCapsAtTheNewestBarOrTheDaysLast)
{
    struct Case
    {
        bool lines;
        int bar;
        int clamped;
    };
    for (const Case &c :
         {Case {true, 500, 120}, Case {true, -7, -1}, Case {true, 0, 0}, Case {true, 120, 120},
          Case {true, 1024, 120}, Case {false, 500, 240}, Case {false, -7, -7}, Case {false, 100, 100}}) {
        BeamMoves moves = withLines(120);
        moves.hasIndexes = c.lines;
        EXPECT_EQ(c.clamped, moves.clamp(c.bar)) << c.lines << " " << c.bar;
    }
}

TEST(BeamMovesTest, TheBeamStaysWithinTheBars)
{
    BeamMoves moves = withLines(120);
    moves.beamPos = 50;
    // The beam's floor is 0, stricter than the -1 that clamp allows. The result tells whether the
    // beam moved, so 130, cut to the 120 it already has, gives false.
    EXPECT_TRUE(moves.setBeam(-3));
    EXPECT_EQ(0, moves.beamPos);
    EXPECT_FALSE(moves.setBeam(0));
    EXPECT_TRUE(moves.setBeam(500));
    EXPECT_EQ(120, moves.beamPos);
    EXPECT_FALSE(moves.setBeam(130));
}

// When linked, the slider lands linkDistance after the beam: 40 gives 70. It is not cut to the
// newest bar, so 100 gives 130, and reaching 120 or more counts as the end. A drag to the beam's
// present bar leaves the slider alone even when linked.
TEST(BeamMovesTest, TheHandleMovesTheSliderWhenLinked)
{
    struct Case
    {
        bool linked;
        int to;
        bool moved;
        int beam;
        int slider;
        bool atEnd;
    };
    for (const Case &c : {
             Case {true, 40, true, 40, 70, false}, Case {true, 90, true, 90, 120, true},
             Case {true, 100, true, 100, 130, true}, Case {false, 40, true, 40, 1024, true},
             Case {true, 10, false, 10, 1024, true}, // where the beam is
             Case {true, 400, true, 120, 150, true}, // clamped to the newest bar
         }) {
        BeamMoves moves = withLines(120);
        moves.beamPos = 10;
        moves.linkEnabled = c.linked;
        moves.linkDistance = 30;
        EXPECT_EQ(c.moved, moves.dragTo(c.to)) << c.to;
        EXPECT_EQ(c.beam, moves.beamPos) << c.to;
        EXPECT_EQ(c.slider, moves.slider.position) << c.to;
        EXPECT_EQ(c.atEnd, moves.slider.atEnd) << c.to;
    }
}

// When linked, the beam follows 30 bars behind but not below 0: 90 gives 60, and 20 gives 0.
TEST(BeamMovesTest, TheSliderTakesTheBeamAlongWhenLinked)
{
    struct Case
    {
        bool linked;
        int to;
        bool changed;
        int slider;
        bool atEnd;
        int beam;
    };
    for (const Case &c : {Case {true, 90, true, 90, false, 60}, Case {true, 20, true, 20, false, 0},
                          Case {false, 90, true, 90, false, 5}, Case {true, 300, false, 150, true, 120},
                          Case {false, 150, false, 150, true, 5}}) {
        BeamMoves moves = withLines(150);
        moves.beamPos = 5;
        moves.slider = {150, true};
        moves.linkEnabled = c.linked;
        moves.linkDistance = 30;
        // The result speaks of the slider alone. A move to 300 is cut to 150, where the slider
        // already is, so it returns false although the beam goes from 5 to 120.
        EXPECT_EQ(c.changed, moves.slideTo(c.to)) << c.to;
        EXPECT_EQ(c.slider, moves.slider.position) << c.to;
        EXPECT_EQ(c.atEnd, moves.slider.atEnd) << c.to;
        EXPECT_EQ(c.beam, moves.beamPos) << c.to;
    }
}

TEST(BeamMovesTest, ASliderAtTheEndFollowsNewerBars)
{
    BeamMoves moves = withLines(0);
    moves.linkEnabled = true;
    moves.linkDistance = 30;
    moves.slider = {0, true};

    // The slider starts at the end, so the new bar 120 carries it along from 0.
    auto follow = moves.newest(120, true);
    EXPECT_TRUE(follow.raised && follow.moved && follow.sliderChanged);
    // An older report changes nothing.
    follow = moves.newest(100, true);
    EXPECT_FALSE(follow.raised || follow.moved);
    EXPECT_EQ(120, moves.maxSeq);
    EXPECT_EQ(120, moves.slider.position);

    follow = moves.newest(150, true);
    EXPECT_TRUE(follow.moved && follow.sliderChanged);
    EXPECT_EQ(150, moves.slider.position);
    EXPECT_TRUE(moves.slider.atEnd);
    // The linked beam came along too: 150 - 30 = 120.
    EXPECT_EQ(120, moves.beamPos);

    // Moved back, the slider stays.
    moves.slideTo(90);
    // Leaving the end is what stops the following: bar 151 still raises maxSeq, but the slider
    // stays at 90 and the beam at 60.
    EXPECT_FALSE(moves.slider.atEnd);
    follow = moves.newest(151, true);
    EXPECT_TRUE(follow.raised);
    EXPECT_FALSE(follow.moved);
    EXPECT_EQ(151, moves.maxSeq);
    EXPECT_EQ(90, moves.slider.position);
    EXPECT_EQ(60, moves.beamPos);

    // Without beams (the leader's view) a new bar moves nothing.
    BeamMoves plain = withLines(0);
    // The slider is at the end here as well, so only the false passed to newest keeps it at 0.
    plain.slider = {0, true};
    follow = plain.newest(10, false);
    EXPECT_TRUE(follow.raised);
    EXPECT_FALSE(follow.moved);
    EXPECT_EQ(0, plain.slider.position);
}

// Returns an index, or -1 for no hit. The limit is strict, so 5 misses and 4.99 hits, and among
// equal distances the first wins: {6, 3, 2.5, 2.5} gives 2. An empty list is a miss, not an error.
TEST(BeamMovesTest, TheNearestLineWithinFivePixelsIsHit)
{
    struct Case
    {
        std::vector<double> distances;
        int hit;
    };
    for (const Case &c : {Case {{4.9}, 0}, Case {{5}, -1}, Case {{10000, 4.99}, 1}, Case {{3, 3}, 0},
                          Case {{6, 3, 2.5, 2.5}, 2}, Case {{}, -1}, Case {{10000, 10000}, -1}}) {
        EXPECT_EQ(c.hit, BeamMoves::nearest(c.distances)) << c.distances.size();
    }
}

} // namespace
