/*
 * Turns a definition's type number into an index object through a table of creator functions.
 * createIndex looks the type up, falls back to the plain kind and then initialises the object;
 * registerIndexKind changes the same table, so a kind must be registered before the first index of
 * its type is created.
 */
#include "canvas/index/IndexFactory.h"

#include <map>

#include "canvas/index/AfComplexIndex.h"
#include "canvas/index/AfComplexIndexEx.h"
#include "canvas/index/AfIndex.h"
#include "canvas/index/AfTradeIndex.h"
#include "canvas/index/BeamLineIndex.h"
#include "canvas/index/ComplexIndex.h"
#include "canvas/index/IndexCbjxIndex.h"
#include "canvas/index/MkComplexIndex.h"
#include "canvas/index/MkIndex.h"
#include "canvas/index/MkTradeIndex.h"
#include "canvas/index/RtComplexIndex.h"
#include "canvas/index/RtVol.h"
#include "canvas/index/StockCbjxIndex.h"

namespace canvas {
namespace index {

namespace {

IndexPtr createPlainIndex()
{
    return std::make_shared<Index>();
}

template<typename Kind> IndexPtr createKind()
{
    return std::make_shared<Kind>();
}

std::map<int, IndexCreator> &creators()
{
    // A static inside the function is built on first use, so a registration made during static
    // initialisation already finds the table filled.
    static std::map<int, IndexCreator> table = {
        {0, createPlainIndex},
        // Day-bar and minute-bar kinds.
        {100, createKind<AfIndex>},
        {101, createKind<AfComplexIndex>},
        {102, createKind<AfTradeIndex>},
        {103, createKind<AfComplexIndexEx>},
        {104, createKind<MkIndex>},
        {105, createKind<MkComplexIndex>},
        {106, createKind<MkTradeIndex>},
        // Intraday volume, MACD and calculator chains, cost lines, beam lines.
        {1, createKind<RtVol>},
        {2, createKind<ComplexIndex>},
        {3, createKind<IndexCbjxIndex>},
        {4, createKind<StockCbjxIndex>},
        {50, createKind<RtComplexIndex>},
        {1000, createKind<BeamLineIndex>},
    };
    return table;
}

} // namespace

void registerIndexKind(int type, IndexCreator creator)
{
    // A null creator is ignored and the earlier entry stays, so createIndex can call what it finds
    // without a check.
    if (creator)
        creators()[type] = creator;
}

IndexPtr createIndex(const manager::IndexDesc &desc, const std::vector<int> &stockSlots)
{
    auto &table = creators();
    auto found = table.find(desc.type);
    // Entry 0 is in the table from the start and nothing erases entries, so this second lookup
    // succeeds. An unregistered type 7, for example, gives a plain Index.
    if (found == table.end())
        found = table.find(0);
    IndexPtr index = found->second();
    // A creator may return null; init below still gets an object.
    if (!index)
        index = createPlainIndex();
    index->init(desc, stockSlots);
    return index;
}

} // namespace index
} // namespace canvas
