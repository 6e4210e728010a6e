#pragma once

#include <memory>
#include <vector>

#include <QPoint>

#include "canvas/BufferCanvas.h"
#include "canvas/grid/CursorHold.h"
#include "canvas/index/IDrawer.h"
#include "canvas/index/TextWidthCache.h"

namespace canvas {
namespace button {
class Button;
}
namespace index {

class DrawSpace;

// The date and time axis under the chart panes. It works on a drawer's
// draw space and shared view range, so it shows the bars the panes show:
// it labels the visible window, shows the date under the pointer while it
// is over the charts, and moves the window by dragging, by two arrows to the
// start and the end of the data and by the arrow and page keys.
class TimeBar : public BufferCanvas
{
    Q_OBJECT

public:
    // setGeometry also lays out the drawer's draw space with the bar's rect.
    static constexpr int FlagLayoutSpace = 64;
    // No arrows, no dragging, no keys.
    static constexpr int FlagPassive = 0x4000;
    static constexpr int FlagNoPageKeys = 0x20000;
    static constexpr int FlagNoZoomKeys = 0x100000;

    TimeBar();
    ~TimeBar() override;

    void setDrawer(const DrawerPtr &drawer);
    DrawerPtr getDrawer() const { return m_drawer; }
    std::shared_ptr<button::Button> leftButton() const { return m_leftButton; }
    std::shared_ptr<button::Button> rightButton() const { return m_rightButton; }
    const std::vector<QPoint> &tickMarks() const { return m_tickMarks; }
    const std::vector<QRect> &labelBoxes() const { return m_labelBoxes; }
    bool cursorHeld() const { return m_cursorHold.isHeld(); }

    void scrollBy(int delta);
    void scrollToStart();
    void scrollToEnd();
    void resumeFollow();
    void paintCursorDate(const QPoint &point);
    void buildTickMarks();
    // The geometry between the draw space's left and right margins.
    QRect axisRect() const;

    void layout() override;
    void setGeometry(const QRect &rect) override;
    bool keyPress(int key, const QString &text, quint32 nativeScanCode, quint32 nativeModifiers,
                  const QPoint &cursorPos, bool autoRepeat) override;
    bool mouseMove(Qt::MouseButtons buttons, const QPoint &pos) override;
    bool leftPress(Qt::MouseButtons buttons, const QPoint &pos) override;
    bool leftRelease(Qt::MouseButtons buttons, const QPoint &pos) override;
    bool leave() override;
    bool focusOut() override;
    void setVisible(bool visible) override;
    void paintContent() override;
    void drawOverlay(const QPoint &cursorPos) override;

public slots:
    void slotClicked(int id);
    void slotChange();

private:
    DrawSpace *space() const { return m_drawer ? m_drawer->owner() : nullptr; }
    bool isBarChartPage() const;
    void releaseCursor();

    DrawerPtr m_drawer;
    std::shared_ptr<DrawSpace> m_ownSpace; // the default drawer's space
    int m_dragX = 0;
    std::shared_ptr<button::Button> m_leftButton;
    std::shared_ptr<button::Button> m_rightButton;
    std::vector<QPoint> m_tickMarks;
    // Where the last paint put its time labels.
    std::vector<QRect> m_labelBoxes;
    TextWidthCache m_widths;
    grid::CursorHold m_cursorHold;
};

} // namespace index
} // namespace canvas
