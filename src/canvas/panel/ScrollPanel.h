#pragma once

#include <memory>

#include <QPointer>
#include <QRect>
#include <QString>

#include "canvas/SimpleCanvas.h"
#include "canvas/WidgetCanvas.h"
#include "canvas/grid/ScrollBarCanvas.h"
#include "canvas/panel/ContentPanel.h"

namespace canvas {

namespace panel {

using ScrollBarCanvas = grid::ScrollBarCanvas;

// A scrollable area: the content lives in a widget of its own, so what is
// scrolled out of view is clipped; bars appear when the content outgrows the
// panel.
class ScrollPanel : public SimpleCanvas
{
    Q_OBJECT

public:
    static constexpr int barThickness = 18;
    static constexpr int kNoScrollBars = 256;

    ScrollPanel();
    ~ScrollPanel() override;

    virtual void removeItem(const CanvasPtr &child, bool dispose);
    virtual void addItemAt(int row, int column, const LayoutItem &item);
    void clear(bool dispose) { removeItem(nullptr, dispose); }

    void layout() override;
    void setGeometry(const QRect &rect) override;
    void setVisible(bool visible) override;
    void update() override;

    int barPosition(int bar) const;
    std::shared_ptr<ScrollBarCanvas> bar(int orientation) const { return m_bars[orientation]; }
    QRect contentArea() const { return m_contentRect; }
    std::shared_ptr<ContentPanel> content() const { return m_content; }
    std::shared_ptr<SimpleCanvasEx> holder() const { return m_holder; }
    WidgetCanvas *contentWidget() const { return m_widget.data(); }
    int contentWidth() const { return m_content ? m_content->contentWidth() : 0; }
    int contentHeight() const { return m_content ? m_content->contentHeight() : ContentPanel::kEmptyHeight; }

public slots:
    void slotPreKeyDown(uint key, QString text, uint modifiers, bool &consumed);
    void slotPreMouseWheel(uint buttons, uint delta, bool &consumed);

private:
    void setupBar(int orientation, const QRect &area, int need);
    void removeBar(int orientation);

    std::shared_ptr<ScrollBarCanvas> m_bars[2];
    QRect m_contentRect;
    std::shared_ptr<ContentPanel> m_content;
    std::shared_ptr<SimpleCanvasEx> m_holder;
    // Owned by the host widget once the holder is hosted, else by the panel.
    QPointer<WidgetCanvas> m_widget;
    int m_step = 20;
};

} // namespace panel
} // namespace canvas
