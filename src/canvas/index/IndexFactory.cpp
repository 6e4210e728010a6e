#include "canvas/index/IndexFactory.h"

#include <map>

namespace canvas {
namespace index {

namespace {

IndexPtr createPlainIndex()
{
    return std::make_shared<Index>();
}

std::map<int, IndexCreator> &creators()
{
    static std::map<int, IndexCreator> table = {{0, createPlainIndex}};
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
