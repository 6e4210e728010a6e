/*
 * Sorts page ids into kinds and uses the kind to pick the id texts an indicator must contain.
 */
#include "canvas/manager/PageKinds.h"

#include <string>

#include "canvas/manager/IndexDesc.h"

namespace canvas {
namespace manager {

int pageKindOf(int pageId)
{
    switch (pageId) {
    case 200:
        return 0;
    case 201:
        return 1;
    case 202:
        return 2;
    case 100:
        return 3;
    case 101:
        return 4;
    case 102:
    case 203:
        return 5;
    default:
        return 0;
    }
}

bool isIndexForPage(int pageId, const IndexDesc &desc)
{
    if (desc.visual == 0)
        return false;
    // Rows are indexed by the result of pageKindOf, so their order must follow the kinds and a new
    // kind needs a row.
    static const char *const codes[][2] = {
        {"rt_si", "rt_ssi"}, {"rt_mi", "rt_msi"}, {"af_dsi", "af_di"},
        {"rt_ms", "rt_msi"}, {"af_dsi", "af_ds"}, {"mk_si", "mk_si"},
    };
    for (const char *code : codes[pageKindOf(pageId)]) {
        // The text may stand anywhere in the id: one containing "rt_msi" suits pages 201 and 100.
        if (desc.id.find(code) != std::string::npos)
            return true;
    }
    return false;
}

} // namespace manager
} // namespace canvas
