/*
 * Hands out ids counted up from 1000000 in order of first use and turns them back into texts,
 * giving an empty text for an id not yet handed out.
 */
#include "canvas/manager/NameIdMap.h"

#include <gtest/gtest.h>

using canvas::manager::NameIdMap;

namespace {

TEST(NameIdMapTest, TextsGetStableIdsFromTheBaseInOrderOfFirstUse)
{
    NameIdMap map;
    EXPECT_EQ(map.idOf("a"), 1000000);
    EXPECT_EQ(map.idOf("b"), 1000001);
    EXPECT_EQ(map.idOf("a"), 1000000);
    EXPECT_EQ(map.nameOf(1000001), "b");
    EXPECT_EQ(map.nameOf(5), "");
    EXPECT_EQ(map.nameOf(1000002), "");

    // A value type: a copy goes its own way.
    NameIdMap copy = map;
    EXPECT_EQ(copy.idOf("c"), 1000002);
    EXPECT_EQ(map.nameOf(1000002), "");
    // Id 1000002 went to "c" in the copy alone, so the original still has it free for "d".
    EXPECT_EQ(map.idOf("d"), 1000002);
}

} // namespace
