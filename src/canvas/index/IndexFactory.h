#pragma once

#include <memory>
#include <vector>

#include "canvas/index/Index.h"

namespace canvas {
namespace index {

// Creates the index kind of a definition's type and initialises it with
// the definition and the stock slots; a type without a kind gives a plain
// Index.
IndexPtr createIndex(const manager::IndexDesc &desc, const std::vector<int> &stockSlots);

using IndexCreator = IndexPtr (*)();
// Enters (or replaces) the kind of a type; the index kinds register here.
void registerIndexKind(int type, IndexCreator creator);

} // namespace index
} // namespace canvas
