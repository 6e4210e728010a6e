/*
 * Pins how a button's mode selects one of three pictures, and that setMode reports whether the
 * mode changed.
 */
#include "canvas/skin/ButtonState.h"

#include <gtest/gtest.h>

using canvas::manager::ButtonState;

namespace {

TEST(ButtonStateTest, ModesShowNormalHoverAndPressedPictures)
{
    ButtonState state;
    state.set(87, 88, 89);
    EXPECT_EQ(state.mode(), 0);
    // The arguments run against the modes: the third serves modes 0 and 1, the second mode 2, the
    // first mode 3.
    const int expected[] = {89, 89, 88, 87};
    for (int mode = 0; mode < 4; ++mode) {
        state.setMode(mode);
        EXPECT_EQ(state.image(), expected[mode]) << mode;
    }
    EXPECT_FALSE(state.setMode(3));
    EXPECT_TRUE(state.setMode(1));
    state.set(5, 5, 5);
    EXPECT_EQ(state.mode(), 0);
    // A mode outside 0-3 shows no picture instead of reading past the list.
    EXPECT_TRUE(state.setMode(7));
    EXPECT_EQ(state.image(), -1);
    state.setMode(-1);
    EXPECT_EQ(state.image(), -1);
}

} // namespace
