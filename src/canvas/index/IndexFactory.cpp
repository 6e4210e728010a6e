#include "canvas/index/IndexFactory.h"

#include <map>

#include "canvas/index/BeamLineIndex.h"
#include "canvas/index/ComplexIndex.h"
#include "canvas/index/IndexCbjxIndex.h"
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

template<typename Kind> IndexPtr createIntradayKind()
{
    return std::make_shared<Kind>();
}

std::map<int, IndexCreator> &creators()
{
    static std::map<int, IndexCreator> table = {
        {0, createPlainIndex},
        // Intraday volume, MACD and calculator chains, cost lines, beam lines.
        {1, createIntradayKind<RtVol>},
        {2, createIntradayKind<ComplexIndex>},
        {3, createIntradayKind<IndexCbjxIndex>},
        {4, createIntradayKind<StockCbjxIndex>},
        {50, createIntradayKind<RtComplexIndex>},
        {1000, createIntradayKind<BeamLineIndex>},
    };
    return table;
}

} // namespace

void registerIndexKind(int type, IndexCreator creator)
{
    if (creator)
        creators()[type] = creator;
}

IndexPtr createIndex(const manager::IndexDesc &desc, const std::vector<int> &stockSlots)
{
    auto &table = creators();
    auto found = table.find(desc.type);
    if (found == table.end())
        found = table.find(0);
    IndexPtr index = found->second();
    if (!index)
        index = createPlainIndex();
    index->init(desc, stockSlots);
    return index;
}

} // namespace index
} // namespace canvas
