#pragma once

#include <memory>
#include <vector>

#include <QPixmap>
#include <QPointer>
#include <QRect>
#include <QSize>

#include "canvas/WidgetCanvas.h"
#include "canvas/index/IndexCanvas.h"

class QWidget;

namespace canvas {
namespace components {

class MagnifierView;
class ToolBar;

// The canvas of the screenshot overlay on which the user marks what to
// capture: over the frozen desktop it outlines the window under the pointer,
// lets a rectangle be dragged, moved and resized, shows a magnifier beside
// the pointer and, after a selection, a tool bar. Completing copies the
// selection to the clipboard and saves it in the user's screenshot
// directory; sigComplete tells the asking view, sigVis(false) hides the
// overlay.
class MarqueeView : public index::IndexCanvas
{
    Q_OBJECT

public:
    static constexpr double kZoom = 3.0;
    static constexpr int kToolBarWidth = 174;
    static constexpr int kToolBarHeight = 25;
    // Tool bar buttons.
    enum ToolId : int { ToolDone = 0, ToolShare = 1, ToolCancel = 2 };

    MarqueeView();
    ~MarqueeView() override;

    // The frozen desktop: a picture of the desktop window in device pixels.
    void setScreenPixmap(const std::shared_ptr<QPixmap> &pixmap);
    // Snap targets in global coordinates; the first that holds the pointer
    // wins.
    void setWindowRects(const std::vector<QRect> &rects);
    const std::vector<QRect> &windowRects() const { return m_windowRects; }
    // True unless the widget is the host or one of the two pop-ups.
    bool isForeignWidget(const QWidget *widget) const;
    QSize magnifierSize() const;
    int toolBarWidth() const { return kToolBarWidth; }

    // The completed drawn rectangle, else the hovered window's (host
    // coordinates).
    QRect selectionRect() const;
    QRect hoverRect() const { return m_hoverRect; }
    index::ShapePtr selection() const { return m_selection; }
    // The size label: its text and its box, for the drawn rectangle when it
    // is wider than 2 pixels, else for the hovered window; empty when that
    // is not wider than 1.
    QString sizeLabelText() const;
    QRect sizeLabelRect() const;
    // The selection cut from the frozen desktop at the screen's resolution.
    QPixmap grabSelection() const;

    WidgetCanvas *magnifierPopup() const { return m_magnifierPopup; }
    WidgetCanvas *toolBarPopup() const { return m_toolBarPopup; }
    std::shared_ptr<MagnifierView> magnifier() const { return m_magnifier; }
    std::shared_ptr<ToolBar> toolBar() const { return m_toolBar; }

    void showToolBar(const QPoint &point);
    // Re-evaluates the hovered window at a host point; true when it changed.
    bool updateHoverRect(const QPoint &point);

    int getCursor(const QPoint &pos) override;
    bool mouseMove(Qt::MouseButtons buttons, const QPoint &pos) override;
    bool leftPress(Qt::MouseButtons buttons, const QPoint &pos) override;
    bool rightPress(Qt::MouseButtons buttons, const QPoint &pos) override;
    bool leftRelease(Qt::MouseButtons buttons, const QPoint &pos) override;
    bool leftDoubleClick(Qt::MouseButtons buttons, const QPoint &pos) override;
    bool leave() override;
    // Builds the drawer and, once, the magnifier and the tool bar pop-ups.
    void layout() override;
    void paintContent() override;
    void drawOverlay(const QPoint &cursorPos) override;
    void clearResults() override;

signals:
    void sigVis(bool visible);
    void sigComplete(bool accepted, const QRect &rect);

public slots:
    void slotClicked(int id);

private:
    void createToolButtons();
    void fixChartSpace();
    bool saveCapture(const QPixmap &picture) const;
    QRect toGlobal(const QRect &rect) const;
    QRect labelledRect() const;

    std::shared_ptr<QPixmap> m_screenPixmap;
    std::shared_ptr<MagnifierView> m_magnifier;
    std::shared_ptr<ToolBar> m_toolBar;
    // Children of the host widget, which deletes them.
    QPointer<WidgetCanvas> m_magnifierPopup;
    QPointer<WidgetCanvas> m_toolBarPopup;
    QRect m_hoverRect {0, 0, 1, 1};
    std::vector<QRect> m_windowRects;
    index::ShapePtr m_selection;
};

} // namespace components
} // namespace canvas
