/*
 * Checks which indicators a page offers, by pairing page numbers with indicator ids and asking
 * isIndexForPage about each pair. Each pair is asked twice, once with the descriptor visible and
 * once hidden, so a refusal by kind and a refusal by visibility are both seen.
 */
#include "canvas/manager/PageKinds.h"

#include <gtest/gtest.h>

#include "canvas/manager/IndexDesc.h"

using namespace canvas::manager;

namespace {

TEST(PageKindsTest, PagesOfferTheIndicatorsOfTheirKind)
{
    struct Case
    {
        int page;
        const char *id;
        bool offered;
    };
    // An id with "main" as its second part is refused even where its kind fits: page 100 takes
    // rt_ms_macd but not rt_main_ms_vol.
    const Case cases[] = {
        {200, "rt_si_macd", true},      {200, "rt_ssi_x", true},      {200, "rt_mi_macd", false},
        {201, "rt_mi_macd", true},      {201, "rt_msi_dlz", true},    {201, "rt_ms_macd", false},
        {202, "af_di_vol", true},       {202, "af_dsi_macd", true},   {202, "af_ds_vol", false},
        {100, "rt_ms_macd", true},      {100, "rt_msi_dlz", true},    {100, "rt_mi_macd", false},
        {101, "af_ds_vol", true},       {101, "af_dsi_macd", true},   {101, "af_di_vol", false},
        {102, "mk_si_macd", true},      {203, "mk_si_macd", true},    {102, "af_dsi_macd", false},
        {1000, "rt_si_macd", true},     {1000, "af_dsi_macd", false}, {101, "af_main_ds_quote", false},
        {100, "rt_main_ms_vol", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.page << " " << c.id);
        IndexDesc desc;
        desc.id = c.id;
        desc.visual = 1;
        EXPECT_EQ(isIndexForPage(c.page, desc), c.offered);
        // Hiding overrules the kind, so the pairs that were offered a moment ago must now be
        // refused too.
        desc.visual = 0;
        EXPECT_FALSE(isIndexForPage(c.page, desc));
    }
}

} // namespace
