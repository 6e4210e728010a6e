#pragma once

#include <vector>

#include "canvas/index/Index.h"

namespace canvas {
namespace index {

// Draws, in one pane, the overlay lines of an index that lives in another
// pane, in colours of its own; no requests or data of its own. Draws
// nothing once the source index is gone.
class RefIndex : public Index
{
    Q_OBJECT

public:
    RefIndex(IndexWeakPtr referenced, std::vector<int> colours);

    bool refersTo(const IndexWeakPtr &index) const;
    void paint(QPainter *painter, QRect *plot) override;
    std::vector<int> getShowLines() const override;
    IndexDataSets &getDataSets() override;

private:
    IndexWeakPtr m_referenced;
    std::vector<int> m_colours;
};

} // namespace index
} // namespace canvas
