#pragma once

#include <QMap>
#include <QString>

class QCursor;

namespace ui {
namespace manager {

// Turns every picture of one directory into a mouse cursor, named by the
// file's base name, with the hot spot at its centre. GUI thread only.
class KxCursorMgr
{
public:
    KxCursorMgr();
    virtual ~KxCursorMgr();
    KxCursorMgr(const KxCursorMgr &) = delete;
    KxCursorMgr &operator=(const KxCursorMgr &) = delete;

    void setCursorDir(const QString &dir) { m_cursorDir = dir; }
    QString cursorDir() const { return m_cursorDir; }
    // Files that are no pictures, sub-directories and a missing directory
    // are passed over; a later file of the same base name replaces an
    // earlier one. Cursors need a GUI application: without one nothing loads.
    void loadCursors();
    // Null for a name without a cursor.
    QCursor *getCursor(const QString &name) const;
    int count() const { return m_cursors.size(); }

private:
    QString m_cursorDir;
    QMap<QString, QCursor *> m_cursors;
};

} // namespace manager
} // namespace ui
