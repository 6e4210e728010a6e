#pragma once

namespace canvas {
namespace manager {

struct IndexDesc;

// The kind of a quote page, which decides the indicators it offers: 0 index
// seconds (200), 1 index intraday (201), 2 index day bars (202), 3 stock
// intraday (100), 4 stock day bars (101), 5 minute bars (102, 203); any
// other page counts as kind 0.
int pageKindOf(int pageId);

// Whether a page offers an indicator: never when the definition's visual
// value is 0, otherwise when its id holds a text of the page's kind
// ("rt_si" or "rt_ssi", "rt_mi" or "rt_msi", "af_dsi" or "af_di", "rt_ms" or
// "rt_msi", "af_dsi" or "af_ds", "mk_si").
bool isIndexForPage(int pageId, const IndexDesc &desc);

} // namespace manager
} // namespace canvas
