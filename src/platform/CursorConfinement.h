#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>

class QWindow;

namespace platform {

// Stand-in for the Windows cursor clip. While active, every pointer move the
// application sees (and the pointer leaving one of its windows) puts the
// pointer back inside the rectangle. The confinement ends when it is
// released, when the window that was active when it began loses the focus,
// is hidden or goes away, and when the application stops being active: a
// pointer is never left trapped. GUI thread only.
class CursorConfinement : public QObject
{
    Q_OBJECT

public:
    static CursorConfinement &instance();

    // Confines the pointer to the rectangle (global coordinates, both edges
    // inclusive) while window keeps the focus; window defaults to the
    // application's focus window. An invalid rectangle releases.
    void confine(const QRect &globalRect, QWindow *window = nullptr);
    void release();
    bool isActive() const { return m_active; }
    QRect rect() const { return m_rect; }

    // The point moved the shortest way into the rectangle.
    static QPoint clampToRect(const QPoint &point, const QRect &rect);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    CursorConfinement();
    void clampCursor();
    void watchWindow(QWindow *window);

    QRect m_rect;
    QPointer<QWindow> m_window;
    bool m_active = false;
    bool m_clamping = false;
};

} // namespace platform
