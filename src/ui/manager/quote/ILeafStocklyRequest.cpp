/*
 * Sets a leaf's flag before telling the parent, whose check of its children reads that flag.
 */
#include "ui/manager/quote/ILeafStocklyRequest.h"

#include "ui/manager/quote/INonleafStocklyRequest.h"

namespace ui {
namespace manager {

void ILeafStocklyRequest::complete()
{
    m_complete = true;
    if (m_parent)
        m_parent->onChildComplete(m_index);
}

void ILeafStocklyRequest::onChildComplete(int) { }

} // namespace manager
} // namespace ui
