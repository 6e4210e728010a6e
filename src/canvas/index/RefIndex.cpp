/*
 * Locks a weak reference to another index on each call and works with that index's data sets and
 * overlay fields.
 */
#include "canvas/index/RefIndex.h"

namespace canvas {
namespace index {

RefIndex::RefIndex(IndexWeakPtr referenced, std::vector<int> colours)
    : m_referenced(std::move(referenced))
    , m_colours(std::move(colours))
{
}

bool RefIndex::refersTo(const IndexWeakPtr &index) const
{
    // Compares ownership, so the answer stays the same after the source has expired.
    return !m_referenced.owner_before(index) && !index.owner_before(m_referenced);
}

void RefIndex::paint(QPainter *painter, QRect *plot)
{
    const IndexPtr source = m_referenced.lock();
    if (!source || !m_drawer || !m_linePainter)
        return;
    m_linePainter(painter, plot, m_drawer.get(), source->getDataSets(), m_colours, this, getShowLines(),
                  getMaxIndex());
}

std::vector<int> RefIndex::getShowLines() const
{
    const IndexPtr source = m_referenced.lock();
    return source ? source->desc().drawerDesc.overField : std::vector<int>();
}

IndexDataSets &RefIndex::getDataSets()
{
    // Without its source the index has only its own empty sets.
    const IndexPtr source = m_referenced.lock();
    // This is a reference to the source's own sets: writes reach the source, and it stays valid
    // only as long as the source does.
    return source ? source->getDataSets() : m_dataSets;
}

} // namespace index
} // namespace canvas
