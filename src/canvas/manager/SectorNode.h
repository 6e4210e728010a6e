#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace canvas {
namespace manager {

// (market, code) of a stock in a sector.
using StockPair = std::pair<std::string, std::string>;

// One node of the sector tree.
struct SectorNode
{
    // Levels of the server's rows start at 1 (below the root); the others:
    static constexpr int kRootType = -1;
    static constexpr int kChildOnlyType = 0;
    static constexpr int kSavedType = 2;

    int type = kRootType;
    // A card picture of the image catalogue; -1 until values are computed.
    int imageId = -1;
    double totalValue = 0.0;
    std::string code;
    std::string name;
    // Empty or "_主营".
    std::string suffix;
    std::vector<std::shared_ptr<SectorNode>> children;
    std::vector<StockPair> stocks;

    std::string fullName() const { return name + suffix; }
};

} // namespace manager
} // namespace canvas
