// The screenshot overlay on the Xvfb desktop (scripts/screenshots.sh
// kxterminal-screenshot): two windows of the program behind it, the overlay
// with the window under the pointer outlined, and with a drawn selection,
// its tool bar and the magnifier.
#include <cmath>
#include <cstdio>

#include <QApplication>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

#include "app/ScreenShotsView.h"
#include "canvas/CanvasApplication.h"
#include "canvas/ScreenshotMode.h"
#include "canvas/components/MarqueeView.h"
#include "canvas/skin/ColorManager.h"
#include "canvas/skin/FontManager.h"
#include "canvas/skin/ImageManager.h"
#include "support/SignalWaiter.h"
#include "ui/manager/PathManager.h"
#include "ui/manager/UserContext.h"
#include "ui/manager/WindowUtils.h"
#include "support/ScreenShooter.h"
#include "KxTestPaths.h"

namespace {

// Points at a local of main, so it is usable only while main runs.
kxtest::ScreenShooter *shooter = nullptr;

// A window with a price line, so the frozen desktop has something to show.
class ChartWindow : public QWidget
{
public:
    // The phase shifts the slow wave, so the two windows draw different curves.
    ChartWindow(const QString &title, const QColor &line, double phase)
        : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint)
        , m_title(title)
        , m_line(line)
        , m_phase(phase)
    {
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(16, 16, 24));
        painter.fillRect(QRect(0, 0, width(), 24), QColor(40, 44, 60));
        painter.setPen(Qt::white);
        painter.drawText(QRect(8, 0, width() - 16, 24), Qt::AlignVCenter, m_title);
        painter.setPen(QColor(60, 60, 80));
        // Starts at 48 to stay clear of the 24-pixel title strip.
        for (int y = 48; y < height(); y += 40)
            painter.drawLine(0, y, width(), y);
        painter.setPen(QPen(m_line, 2));
        QPointF last;
        for (int x = 0; x < width(); x += 4) {
            // The two waves add at most 0.2 of the height plus 8 pixels around 0.55 of it: for a
            // height of 360 the line stays between 118 and 278, below the title and inside the
            // window.
            const QPointF p(
                x, height() * 0.55 + std::sin(x / 37.0 + m_phase) * height() * 0.2 + std::sin(x / 11.0) * 8);
            // The first point has no predecessor to be joined to.
            if (x > 0)
                painter.drawLine(last, p);
            last = p;
        }
    }

private:
    QString m_title;
    QColor m_line;
    double m_phase;
};

} // namespace

// Returns 2 without an output folder, 1 when a picture could not be written and 0 otherwise.
int main(int argc, char **argv)
{
    canvas::CanvasApplication application(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: kxterminal-screenshot <output folder>\n");
        return 2;
    }
    kxtest::ScreenShooter pictures("kxterminal-screenshot", QString::fromLocal8Bit(argv[1]));
    shooter = &pictures;

    ui::manager::PathManager &paths = ui::manager::PathManager::getInstance();
    paths.setRoot(QStringLiteral(KX_BUILD_RUNTIME_DIR));
    canvas::manager::ImageManager::instance().pixmap(161);
    canvas::manager::FontManager::instance();
    canvas::manager::ColorManager::instance();
    // Declared before the user, so the folder is removed only after the user object is gone.
    QTemporaryDir dataDir;
    paths.setRoot(dataDir.path());
    ui::manager::UserContext user(dataDir.path() + "/");
    user.setUser("shooter", "pw");
    paths.setUserContext(&user);

    ChartWindow quotes(QStringLiteral("SH600000  10.32  +1.87%"), QColor(240, 70, 70), 0.0);
    quotes.setGeometry(80, 90, 560, 360);
    quotes.show();
    // Shown second and overlapping the quotes window from (520,330) to (639,449), so the desktop
    // holds two stacked windows.
    ChartWindow index(QStringLiteral("SH000001  3287.44  -0.41%"), QColor(70, 200, 110), 2.0);
    index.setGeometry(520, 330, 520, 340);
    index.show();
    QTest::qWaitForWindowExposed(&quotes, kxtest::kEventTimeoutMs);
    QTest::qWaitForWindowExposed(&index, kxtest::kEventTimeoutMs);
    // The overlay freezes the desktop when it is shown, so both windows must be on the screen with
    // their contents by then.
    kxtest::ScreenShooter::settle(300);

    app::ScreenShotsView overlay(nullptr);
    overlay.setGeometry(utils::availableDesktopRect());
    // No application object is wired to the overlay here, so the mode is set and slotVis called by
    // hand.
    canvas::setScreenshotMode(true);
    overlay.slotVis(true);
    QTest::qWaitForWindowExposed(&overlay, kxtest::kEventTimeoutMs);
    const auto marquee = overlay.marquee();
    // The marquee takes points in the overlay's own coordinates, while the windows were placed in
    // the desktop's. With an overlay at (0,40), the desktop point (700,420) becomes (700,380).
    const QPoint origin = overlay.mapToGlobal(QPoint(0, 0));

    // The pointer over the index window, where it lies above the quotes.
    const QPoint hover = QPoint(700, 420) - origin;
    marquee->mouseMove(Qt::NoButton, hover);
    shooter->shoot(&overlay, QStringLiteral("screenshot-hover.png"));

    // Both corners lie inside the quotes window, which spans (80,90) to (639,449), so the
    // selection holds part of its chart.
    const QPoint from = QPoint(160, 150) - origin;
    const QPoint to = QPoint(470, 380) - origin;
    marquee->mouseMove(Qt::NoButton, from);
    marquee->leftPress(Qt::LeftButton, from);
    // The drag goes through the midpoint, as a real pointer would, instead of jumping to its end.
    marquee->mouseMove(Qt::LeftButton, (from + to) / 2);
    marquee->mouseMove(Qt::LeftButton, to);
    marquee->leftRelease(Qt::NoButton, to);
    // Brings the pointer back inside the finished selection before the picture is taken.
    marquee->mouseMove(Qt::NoButton, QPoint(250, 200) - origin);
    shooter->shoot(&overlay, QStringLiteral("screenshot-selection.png"));

    overlay.slotVis(false);
    // The user is a local of main, so the path manager must let go of it before main returns.
    paths.setUserContext(nullptr);
    return shooter->allWritten() ? 0 : 1;
}
