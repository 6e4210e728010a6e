#pragma once

#include <string>
#include <vector>

#include <QTimer>

namespace canvas {
namespace index {

class IndexCanvas;

// A chart pane's parameter changes: the newest change waits a moment for a
// newer one, then goes to the pane's indices and into its configuration
// entry.
class IndexCanvasParams
{
public:
    explicit IndexCanvasParams(IndexCanvas &pane);

    IndexCanvasParams(const IndexCanvasParams &) = delete;
    IndexCanvasParams &operator=(const IndexCanvasParams &) = delete;

    void change(std::string key, std::vector<double> values);
    void apply();

    QTimer &timer() { return m_timer; }
    const std::string &pendingKey() const { return m_pendingKey; }

private:
    IndexCanvas &m_pane;
    std::string m_pendingKey;
    std::vector<double> m_pendingValues;
    // Each pane waits for its own changes only.
    QTimer m_timer;
};

} // namespace index
} // namespace canvas
