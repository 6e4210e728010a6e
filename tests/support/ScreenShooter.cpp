/*
 * Grabs screen areas or widgets and writes them as image files into one folder. The window
 * overload of shoot() hands its frame to the area one, while shootWidget() goes through save().
 * Either route reports a failure through fail(), which clears a flag nothing here sets again, so
 * one lost picture marks the whole run.
 */
#include "ScreenShooter.h"

#include <cstdio>

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QWidget>

namespace kxtest {

ScreenShooter::ScreenShooter(const char *program, const QString &folder)
    : m_program(program)
    , m_folder(QDir(folder).absolutePath())
{
    QDir().mkpath(m_folder);
}

void ScreenShooter::settle(int ms)
{
    QTest::qWait(ms);
}

QString ScreenShooter::path(const QString &file) const
{
    return QDir(m_folder).filePath(file);
}

bool ScreenShooter::shoot(const QRect &area, const QString &file, QWidget *fallback, int settleMs)
{
    if (settleMs > 0)
        settle(settleMs);
    QScreen *screen = QGuiApplication::primaryScreen();
    // Window id 0 grabs the screen itself, with area's offset taken from its corner; without a
    // screen the null pixmap leads to the fallback.
    QPixmap shot
        = screen ? screen->grabWindow(0, area.x(), area.y(), area.width(), area.height()) : QPixmap();
    if (shot.isNull() && fallback)
        shot = fallback->grab();
    if (shot.isNull() || !shot.save(path(file))) {
        fail(QStringLiteral("cannot write %1").arg(path(file)));
        return false;
    }
    return true;
}

bool ScreenShooter::shoot(QWidget *window, const QString &file, int settleMs)
{
    // Should the fallback draw, its picture lacks the window manager's frame.
    return shoot(window->frameGeometry(), file, window, settleMs);
}

bool ScreenShooter::shootWidget(QWidget &widget, const QString &file)
{
    return save(widget.grab().toImage(), file);
}

bool ScreenShooter::save(const QImage &image, const QString &file)
{
    if (image.isNull() || !image.save(path(file))) {
        fail(QStringLiteral("cannot write %1").arg(path(file)));
        return false;
    }
    return true;
}

void ScreenShooter::fail(const QString &what)
{
    std::fprintf(stderr, "%s: %s\n", m_program, qPrintable(what));
    m_allWritten = false;
}

} // namespace kxtest
