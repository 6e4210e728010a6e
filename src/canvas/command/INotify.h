#pragma once

namespace canvas {
namespace command {

// Told by a data request that new data has arrived for its owner.
class INotify
{
public:
    virtual void notify() = 0;
    virtual ~INotify() = default;
};

} // namespace command
} // namespace canvas
