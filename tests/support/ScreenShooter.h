#pragma once

#include <QRect>
#include <QString>

class QImage;
class QWidget;

namespace kxtest {

// The pictures of a screenshot program: PNG files in the folder it was given
// (made when missing),
// each what the screen shows of an area, so pop-ups, menus and window masks
// are in it. Where the platform has no screen to read, the fallback widget
// draws its own picture. A failed write is reported on standard error under
// the program's name and remembered for the exit code.
class ScreenShooter
{
public:
    ScreenShooter(const char *program, const QString &folder);

    // Lets queued events, layouts and paints run for about `ms`.
    static void settle(int ms = 200);

    // Settles (not at all for 0, as inside a modal loop), then writes `file`
    // (a name in the folder, with its suffix).
    bool shoot(const QRect &area, const QString &file, QWidget *fallback = nullptr, int settleMs = 200);
    // The window with its frame.
    bool shoot(QWidget *window, const QString &file, int settleMs = 200);
    // What the widget draws itself, without settling: no pop-ups over it.
    bool shootWidget(QWidget &widget, const QString &file);
    bool save(const QImage &image, const QString &file);

    // Reports a picture that could not be made.
    void fail(const QString &what);

    bool allWritten() const { return m_allWritten; }
    QString path(const QString &file) const;

private:
    const char *m_program;
    QString m_folder;
    bool m_allWritten = true;
};

} // namespace kxtest
