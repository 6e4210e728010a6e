/*
 * Holds back parameter changes of a pane's indices and applies the latest one. change stores the
 * key and values and starts a single-shot timer whose timeout goes to the pane's slotTestParam;
 * apply hands the pending values to the matching indices, then writes the configuration entry and
 * the properties. Only one change can be pending at a time.
 */
#include "canvas/index/IndexCanvasParams.h"

#include <utility>

#include "canvas/index/IndexCanvas.h"
#include "canvas/manager/StringListHelpers.h"
#include "canvas/manager/UserIndex.h"
#include "kxlib/KxLogger.h"

namespace canvas {
namespace index {

namespace {

using client2::kxlib::KxLogger;


} // namespace

IndexCanvasParams::IndexCanvasParams(IndexCanvas &pane)
    : m_pane(pane)
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(IndexCanvas::kParamDelayMs);
    QObject::connect(&m_timer, &QTimer::timeout, &m_pane, &IndexCanvas::slotTestParam);
}

void IndexCanvasParams::change(std::string key, std::vector<double> values)
{
    if (m_timer.isActive())
        KxLogger::logStandardFile(client2::kxlib::LOG_DEBUG,
                                  "Chart pane: parameter change of %s replaced by %s", m_pendingKey.c_str(),
                                  key.c_str());
    m_pendingKey = std::move(key);
    m_pendingValues = std::move(values);
    // Starting a running timer restarts it: changes at 0, 10 and 20 ms lead to one timeout at
    // about 45 ms. A pending change of another key is dropped too.
    m_timer.start();
}

void IndexCanvasParams::apply()
{
    if (m_pendingKey.empty())
        return;
    if (!m_pane.isVisible()) {
        // The pending key stays set, so a later apply on a visible pane still carries the change
        // out.
        KxLogger::logStandardFile(client2::kxlib::LOG_DEBUG,
                                  "Chart pane: parameter change of %s skipped, pane hidden",
                                  m_pendingKey.c_str());
        return;
    }
    // Copied and cleared before the indices are touched, so a change that arrives meanwhile is not
    // wiped.
    const std::string key = m_pendingKey;
    const std::vector<double> params = m_pendingValues;
    m_pendingKey.clear();
    const std::vector<IndexPtr> &indexes = m_pane.indexes();
    for (const IndexPtr &index : indexes) {
        if (index->desc().id != key)
            continue;
        index->savePeriodParams(params);
        index->setParams(params);
        m_pane.setFlag(Canvas::FlagDirty, true);
        if (m_pane.isVisible())
            m_pane.invalidate(m_pane.geometry(), 1);
    }
    const std::shared_ptr<manager::UserIndex> entry = m_pane.getIndexEntry();
    if (!entry)
        return;
    // confs[i] belongs to indexes[i]; the list only grows here, and surplus entries stay.
    if (entry->confs.size() < indexes.size())
        entry->confs.resize(indexes.size());
    for (size_t i = 0; i < indexes.size(); ++i) {
        const IndexPtr &index = indexes[i];
        const std::vector<double> &current = index->desc().params;
        manager::joinDoubleList(current, entry->confs[i], "~");
        std::string piped;
        manager::joinDoubleList(current, piped, "|");
        // Working on the whole set keeps the index's other properties when it is put back.
        Index::Properties properties = index->properties();
        properties["param" + index->stockParamKey()] = piped;
        index->setProperties(properties);
        index->saveProperties();
    }
}

} // namespace index
} // namespace canvas
