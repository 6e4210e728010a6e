#pragma once

#include <QObject>

namespace canvas {

namespace popview {
class TipView;
}

// Ties a canvas to its tool-tip view. The view owns the helper; the canvas
// holds it weakly, so the tip counts as gone once the view is destroyed.
class TipHelper : public QObject
{
    Q_OBJECT

public:
    TipHelper() = default;

    void setView(popview::TipView *view) { m_view = view; }
    popview::TipView *view() const { return m_view; }

private:
    popview::TipView *m_view = nullptr;
};

} // namespace canvas
