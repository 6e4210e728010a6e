/*
 * Keeps the mouse pointer inside a rectangle by watching the application's events and moving the
 * pointer back when it strays. confine stores the rectangle, follows one window and installs the
 * event filter; the filter then calls clampCursor on moves and leaves. Focus, visibility,
 * destruction and application state changes all lead to release, which undoes confine.
 */
#include "platform/CursorConfinement.h"

#include <algorithm>

#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QWindow>

namespace platform {

CursorConfinement &CursorConfinement::instance()
{
    // Allocated once and not deleted, so no destructor runs during static destruction, after the
    // application object is gone.
    static CursorConfinement *confinement = new CursorConfinement;
    return *confinement;
}

CursorConfinement::CursorConfinement()
{
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::focusWindowChanged, this, [this](QWindow *focus) {
            if (m_active && m_window && focus != m_window)
                release();
        });
    }
}

QPoint CursorConfinement::clampToRect(const QPoint &point, const QRect &rect)
{
    // std::clamp needs its low bound not above its high one; max ensures that for an empty
    // rectangle. With left 100 and width 50, right is 149, so x 200 becomes 149.
    return QPoint(std::clamp(point.x(), rect.left(), std::max(rect.left(), rect.right())),
                  std::clamp(point.y(), rect.top(), std::max(rect.top(), rect.bottom())));
}

void CursorConfinement::confine(const QRect &globalRect, QWindow *window)
{
    if (!globalRect.isValid()) {
        release();
        return;
    }
    if (!window)
        window = QGuiApplication::focusWindow();
    m_rect = globalRect;
    watchWindow(window);
    // A repeated confine only swaps rectangle and window; the filter is already in place.
    if (!m_active && QCoreApplication::instance())
        QCoreApplication::instance()->installEventFilter(this);
    m_active = true;
    clampCursor();
}

void CursorConfinement::watchWindow(QWindow *window)
{
    if (m_window == window)
        return;
    // Without this, hiding the previously watched window would still end the confinement.
    if (m_window)
        disconnect(m_window, nullptr, this, nullptr);
    m_window = window;
    if (!m_window)
        return;
    connect(m_window, &QWindow::visibleChanged, this, [this](bool visible) {
        if (!visible)
            release();
    });
    connect(m_window, &QObject::destroyed, this, &CursorConfinement::release);
}

void CursorConfinement::release()
{
    if (!m_active)
        return;
    m_active = false;
    m_rect = QRect();
    watchWindow(nullptr);
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
}

void CursorConfinement::clampCursor()
{
    // Moving the pointer makes a move event of its own.
    if (!m_active || m_clamping)
        return;
    const QPoint position = QCursor::pos();
    const QPoint inside = clampToRect(position, m_rect);
    if (inside == position)
        return;
    m_clamping = true;
    QCursor::setPos(inside);
    m_clamping = false;
}

bool CursorConfinement::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseMove:
    case QEvent::Leave:
        clampCursor();
        break;
    case QEvent::ApplicationStateChange:
        if (static_cast<QApplicationStateChangeEvent *>(event)->applicationState() != Qt::ApplicationActive)
            release();
        break;
    case QEvent::ApplicationDeactivate:
        release();
        break;
    default:
        break;
    }
    // The base class returns false, so events still reach their receivers.
    return QObject::eventFilter(watched, event);
}

} // namespace platform
