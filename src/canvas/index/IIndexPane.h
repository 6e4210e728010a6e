#pragma once

#include <map>
#include <memory>
#include <string>

#include <QPixmap>

namespace canvas {
namespace index {

class Index;
using IndexWeakPtr = std::weak_ptr<Index>;

// What a chart pane offers the indices it holds, beside its draw space: it
// keeps their properties in its user configuration and owns the fill
// pictures of the shaded price line.
class IIndexPane
{
public:
    virtual ~IIndexPane() = default;
    virtual void saveIndexProperties(const IndexWeakPtr &index,
                                     const std::map<std::string, std::string> &properties)
        = 0;
    // The picture shaded above (or below) the reference line.
    virtual QPixmap fillPicture(bool above) const = 0;
};

} // namespace index
} // namespace canvas
