#pragma once

namespace canvas {
namespace command {

// The page a canvas belongs to, shared by every canvas of the page. The
// canvas framework reads only its id; the page panels fill in the rest.
class IGetPage
{
public:
    virtual ~IGetPage() = default;
    virtual int pageId() const = 0;
};

} // namespace command
} // namespace canvas
