/*
 * Loads the pictures of one directory into a map of cursors, which it owns and hands out by name.
 * setCursorDir() has to come before loadCursors(); loading again adds to the map and replaces
 * equal names, but removes no others.
 */
#include "ui/manager/KxCursorMgr.h"

#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPixmap>

namespace ui {
namespace manager {

KxCursorMgr::KxCursorMgr() = default;

KxCursorMgr::~KxCursorMgr()
{
    qDeleteAll(m_cursors);
}

void KxCursorMgr::loadCursors()
{
    // Pixmaps need the GUI application; the services also start under a
    // core application (tests, tools).
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return;
    // Unsorted, so which of two files with one base name comes later is not fixed.
    const QFileInfoList entries = QDir(m_cursorDir).entryInfoList(QDir::NoFilter, QDir::Unsorted);
    for (const QFileInfo &entry : entries) {
        if (!entry.isFile())
            continue;
        const QPixmap pixmap(entry.absoluteFilePath());
        if (pixmap.isNull())
            continue;
        // baseName() stops at the first dot: "hand.big.png" becomes "hand".
        const QString name = entry.baseName();
        // Null for a new name, which delete accepts. A pointer fetched earlier for a replaced name
        // is dead from here on, so callers have to ask again after a reload.
        delete m_cursors.value(name);
        m_cursors.insert(name, new QCursor(pixmap, -1, -1));
    }
}

QCursor *KxCursorMgr::getCursor(const QString &name) const
{
    return m_cursors.value(name);
}

} // namespace manager
} // namespace ui
