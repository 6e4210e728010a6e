/*
 * Checks the fixed table of pages: titles, page groups, chart and overlay definitions, the setting
 * for the F5 cycle and the search kinds of a page. Pages belong to a group of the hundreds, and
 * the order of a group's menu differs from the order of its ids. That menu order also decides
 * which field of the F5 setting belongs to which page.
 */
#include "canvas/manager/PageTable.h"

#include <gtest/gtest.h>

namespace canvas {
namespace manager {
namespace {

TEST(PageTableTest, EveryPageOfTheTable)
{
    struct Case
    {
        int pageId;
        const char *title;
        std::vector<int> group;
        std::size_t charts;
        std::size_t overlays;
    };
    const std::vector<int> indexPages {200, 201, 203, 202};
    const std::vector<int> stockPages {100, 102, 101};
    const Case cases[] = {
        {100, "个股分时", stockPages, 2, 2}, {102, "分钟K", stockPages, 6, 0},
        {101, "日K", stockPages, 6, 0},      {200, "指数秒时", indexPages, 3, 0},
        {201, "指数分时", indexPages, 3, 1}, {203, "分钟K", indexPages, 6, 0},
        {202, "日K", indexPages, 6, 0},      {999, "未知页", {}, 3, 0},
        {300, "未知页", {}, 3, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pageId);
        EXPECT_EQ(pageTitle(c.pageId), c.title);
        EXPECT_EQ(pagesOfGroup(c.pageId), c.group);
        EXPECT_EQ(pageDefinition(c.pageId).size(), c.charts);
        EXPECT_EQ(pageDefinition(c.pageId).front().first, "main");
        EXPECT_EQ(pageOverlayDefinition(c.pageId).size(), c.overlays);
        // Group and index together must lead back to the same id, for the unknown pages 999 and
        // 300 as well.
        EXPECT_EQ(pageIdOf(groupOf(c.pageId), pageIndexOf(c.pageId)), c.pageId);
    }
    // Indices follow the menu, not the ids: 200, 201, 203, 202 give 0, 1, 3, 2.
    EXPECT_EQ(pageIndicesOfGroup(201), (std::vector<int> {0, 1, 3, 2}));
    EXPECT_EQ(pageIndicesOfGroup(101), (std::vector<int> {0, 2, 1}));
    EXPECT_EQ(pageDefinition(203), pageDefinition(102));
    EXPECT_EQ(pageDefinition(202).front().second, "af_main_di_quote");
    EXPECT_EQ(pageDefinition(101).front().second, "af_main_ds_quote");
    EXPECT_EQ(pageOverlayDefinition(100).back().second, "rt_main_ms_quote_index");
}

TEST(PageTableTest, F5CycleSetting)
{
    // All pages of a group share one key, named after the group's first page.
    EXPECT_EQ(f5ConfigKey(102), "set_f5100");
    EXPECT_EQ(f5ConfigKey(203), "set_f5200");
    struct Case
    {
        const char *setting;
        int pageId;
        int expected;
    };
    // Fields are matched by menu place, so 202 reads the fourth field of "0~0~0~1" and 203 the
    // third. "1~0" has two fields for a group of three, and 102 then counts as in the cycle
    // although the second field is 0. A field that is no number counts as 0.
    const Case cases[] = {
        {"1~0~1", 100, 1},   {"1~0~1", 102, 0},   {"1~0~1", 101, 1}, // menu order 100, 102, 101
        {"1~0", 102, 1},     {"", 102, 1},        {"x~y~z", 100, 0}, {"~~", 101, 0},
        {"0~0~0~1", 202, 1}, {"0~0~0~1", 203, 0}, {"1~0~1", 999, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.setting) + " " + std::to_string(c.pageId));
        EXPECT_EQ(isInF5Cycle(c.pageId, c.setting), c.expected);
    }
}

TEST(PageTableTest, SearchKindsOfTheShownPage)
{
    // The two lists differ by kind 10, and each ends on the id of the page itself.
    EXPECT_EQ(defaultSearchKinds(200), (std::vector<int> {12, 0, 1, 11, 200}));
    EXPECT_EQ(defaultSearchKinds(101), (std::vector<int> {12, 0, 1, 10, 11, 101}));
}

} // namespace
} // namespace manager
} // namespace canvas
