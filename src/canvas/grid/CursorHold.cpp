/*
 * Confines the pointer to a rectangle and watches the whole application for the left-button
 * release that ends it. m_held pairs each filter installation with one removal, so end may be
 * called repeatedly.
 */
#include "canvas/grid/CursorHold.h"

#include <QCoreApplication>
#include <QMouseEvent>

#include "ui/manager/WindowUtils.h"

namespace canvas {
namespace grid {

CursorHold::~CursorHold()
{
    end();
}

void CursorHold::begin(const QRect &globalRect)
{
    // An invalid rect also leaves a hold already running as it was.
    if (!globalRect.isValid())
        return;
    utils::clipCursorToRect(globalRect);
    // A second begin during a hold only moves the rectangle; the filter is already installed.
    if (!m_held && QCoreApplication::instance())
        QCoreApplication::instance()->installEventFilter(this);
    m_held = true;
}

void CursorHold::end()
{
    if (!m_held)
        return;
    m_held = false;
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
    utils::clipCursorToRect(QRect());
}

bool CursorHold::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        end();
    }
    // The release is passed on, so its receiver still gets it.
    return QObject::eventFilter(watched, event);
}

} // namespace grid
} // namespace canvas
