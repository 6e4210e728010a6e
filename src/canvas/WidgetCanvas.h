#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <QPixmap>
#include <QWidget>

#include "canvas/Canvas.h"
#include "canvas/ElapsedTimer.h"
#include "canvas/IGetBackDC.h"

class QKeyEvent;
class QMouseEvent;

namespace canvas {

class GlobalCanvasView;

// The widget that hosts a canvas tree: it owns the root, the back buffer the
// tree paints into and the background pixmap canvases erase themselves
// with; turns Qt's input into calls on the root (after offering mouse and key
// events to outside filters); produces "held" and "hover" events and the
// redraw tick of canvases whose data changed; shapes itself to its skin; and
// can itself be embedded in a canvas of another tree. A close only hides it:
// it goes with its parent or its owner, or on its close where its opener
// asked for that (releaseOnClose). Out of sight (hidden, or in a window
// hidden) it gives its pixmaps and its tree's buffers back, and paints
// again, whole, when it shows.
class WidgetCanvas : public QWidget, public IGetBackDC
{
    Q_OBJECT

public:
    // Production intervals; tests may shorten them.
    struct Timing
    {
        int holdDelay = 166; // first hold event after the press
        int holdInterval = 10;
        int hoverInterval = 50;
        int redrawInterval = 5;
    };
    // The mouse buttons held now; the application's unless replaced.
    using MouseButtonsProvider = std::function<Qt::MouseButtons()>;
    static void setMouseButtonsProvider(MouseButtonsProvider provider);

    explicit WidgetCanvas(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~WidgetCanvas() override;

    virtual QPixmap *backBuffer() { return &m_backBuffer; }
    // Rebuilds both pixmaps at the widget's size and lays the tree out.
    virtual void relayout();
    QPixmap *getBackDC() override { return &m_background; }

    // The root; hosts give it their content with setContent.
    std::shared_ptr<GlobalCanvasView> canvas() const { return m_root; }
    // The skin, nine-sliced over the background; taken at the next relayout.
    void setBackgroundImage(int imageId, const QRect &border);
    QPoint cursorPos() const;
    // Where the last mouse event found the pointer on the screen, with its
    // fraction: unlike its position in this widget, it does not depend on
    // where the window system had the window when the event was made.
    QPointF screenPointer() const { return m_lastScreenPointer; }
    // A detached host does not copy its parent widget's background.
    void setDetached(bool detached) { m_detached = detached; }
    bool detached() const { return m_detached; }
    int focusChildState() const { return m_focusChildState; }
    void setTiming(const Timing &timing);
    Timing timing() const { return m_timing; }
    // The live entries of the redraw tick.
    std::size_t redrawCount() const { return m_redrawList.size(); }
    // The device-pixel ratio the tree paints at: its screen's (0), or one
    // given for a picture meant for a screen of another density. Taken at
    // the next paint.
    void setForcedRatio(qreal ratio);
    qreal forcedRatio() const { return m_forcedRatio; }

    void setVisible(bool visible) override;

signals:
    void sigWeakUpBk(QPixmap &pixmap, QRect rect);
    // Receivers that set consumed keep the event from the tree (see the
    // handlers for which ones honour it).
    void sigMousePress(QMouseEvent *event, bool &consumed);
    void sigMouseMove(QMouseEvent *event, bool &consumed);
    void sigMouseRelease(QMouseEvent *event, bool &consumed);
    void sigKeyPress(QKeyEvent *event, bool &consumed);

public slots:
    void slotLeftHoverTimer();
    void slotMouseHoverTimer();
    void slotSubWindowsMove();
    void slotRedrawTimer();
    void slotRegisterTimer(canvas::CanvasWeakPtr canvas, bool on);
    // 1 darkens the widget while a pop-up that asked for it is open.
    void slotFocusChild(int state);
    // The embedding canvas was shown (non-zero) or hidden.
    void slotState(int state);
    void slotCloseTimer();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    // The pixel of a mouse event, remembered for cursorPos.
    QPoint pointerAt(const QMouseEvent &event);

    std::shared_ptr<GlobalCanvasView> m_root;
    QPixmap m_backBuffer;
    QPixmap m_background;
    int m_focusChildState = -1;
    ElapsedTimer m_leftHoldTimer;
    ElapsedTimer m_hoverTimer;
    // This host's last press, to tell a double click whose first press it
    // took from one whose first press went elsewhere.
    Qt::MouseButton m_lastPressButton = Qt::NoButton;
    ulong m_lastPressTime = 0;
    QTimer m_redrawTimer;
    std::vector<CanvasWeakPtr> m_redrawList;
    bool m_detached = false;
    // Layouts that painted the tree (it was visible then).
    int m_paintedLayouts = 0;
    // The last mouse event's position as Qt rounded it, and its pixel.
    QPoint m_lastRounded {-1, -1};
    QPoint m_lastPointer {-1, -1};
    QPointF m_lastScreenPointer {-1, -1};
    // The screen's ratio at the last layout.
    qreal m_laidOutRatio = 0;
    qreal m_forcedRatio = 0;
    int m_skinImage = -1;
    QRect m_skinBorder;
    Timing m_timing;
};

} // namespace canvas
