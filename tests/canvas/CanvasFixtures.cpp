/*
 * Gives the canvas tests a shown host to draw in, synthetic input, and ways to look at the result.
 * HostedPanel builds a WidgetCanvas around a panel and waits for its exposure; tests then place
 * canvases, send events and read the back buffer. The free functions compare colours, find a pixel
 * that tells pictures apart, and search for tips and buttons among live objects. Event sending is
 * synchronous, while cursor moves and releases need the event loop or posted events to be run.
 */
#include "CanvasFixtures.h"

#include <cstdlib>

#include <QApplication>
#include <QPainter>
#include <QCoreApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QPixmap>
#include <QTest>

#include "canvas/GlobalCanvasView.h"
#include "canvas/button/Button.h"
#include "canvas/popview/PopView.h"
#include "canvas/ReleasedCanvases.h"
#include "canvas/popview/TipView.h"
#include "support/SignalWaiter.h"
#include "ui/manager/PathManager.h"
#include "KxTestPaths.h"

namespace kxtest {

// googletest runs this once before the first test, so the root is set before a test body asks for
// a picture.
void CanvasRuntime::SetUp()
{
    ui::manager::PathManager::getInstance().setRoot(QStringLiteral(KX_BUILD_RUNTIME_DIR));
}

void RecordingCanvas::drawContent()
{
    // Counted before the early returns, so a paint counts even without a valid fill or a device.
    ++paints;
    if (!fill.isValid())
        return;
    QPixmap *device = paintDevice();
    if (!device)
        return;
    QPainter painter(device);
    painter.fillRect(geometry(), fill);
}

// The tolerance is inclusive and applies to each channel alone, alpha included: with 2, a red of
// 100 matches 102 but not 103.
bool nearColor(const QColor &actual, const QColor &expected, int tolerance)
{
    return std::abs(actual.red() - expected.red()) <= tolerance
        && std::abs(actual.green() - expected.green()) <= tolerance
        && std::abs(actual.blue() - expected.blue()) <= tolerance
        && std::abs(actual.alpha() - expected.alpha()) <= tolerance;
}

HostedPanel::HostedPanel(const QSize &size)
    : host(std::make_unique<canvas::WidgetCanvas>())
    , panel(std::make_shared<canvas::PanelCanvas>())
{
    host->canvas()->setContent(panel);
    host->resize(size);
    host->show();
    // The fatal ASSERT macros cannot be used in a constructor, so this records a failure and
    // construction goes on.
    if (!QTest::qWaitForWindowExposed(host.get(), kxtest::kEventTimeoutMs))
        ADD_FAILURE() << "the host was not exposed";
}

HostedPanel::~HostedPanel() = default;

void HostedPanel::place(const std::shared_ptr<canvas::Canvas> &canvas, const QRect &rect)
{
    panel->addItem(
        canvas::LayoutItem(canvas, 0, {rect.width(), rect.height(), rect.left(), rect.top(), 0, 0}));
    // Setting the geometry it already has makes the panel lay out again, now with the new item.
    panel->setGeometry(panel->geometry());
    // The host was shown before this canvas joined, so the canvas is given the host's visibility
    // here.
    canvas->setVisible(host->canvas()->isVisible());
    canvas->update();
}

void HostedPanel::send(QEvent::Type type, const QPoint &pos, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, pos, host->mapToGlobal(pos), button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(host.get(), &event);
}

void HostedPanel::placeCursor(const QPoint &pos)
{
    QCursor::setPos(host->mapToGlobal(pos));
    QTest::qWait(5);
    // Calls the timer's slot directly, so the pointer's new place is handled without waiting for
    // the timer to fire.
    host->slotCloseTimer();
}

QImage HostedPanel::backBuffer() const
{
    return host->backBuffer()->toImage();
}

// Scans row by row and returns the first match, or (-1, -1) if there is none or no picture is
// given. The first picture sets the range, so the others must be at least as large.
QPoint distinguishingPixel(const std::vector<QImage> &images)
{
    if (images.empty())
        return QPoint(-1, -1);
    const QSize size = images.front().size();
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            bool ok = true;
            for (std::size_t i = 0; i < images.size() && ok; ++i) {
                const QRgb a = images[i].pixel(x, y);
                ok = qAlpha(a) == 255;
                // Comparing with the later pictures is enough, as earlier pairs were compared when
                // i was smaller.
                for (std::size_t j = i + 1; j < images.size() && ok; ++j)
                    ok = images[j].pixel(x, y) != a;
            }
            if (ok)
                return QPoint(x, y);
        }
    }
    return QPoint(-1, -1);
}

canvas::popview::TipView *shownTip()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        auto *tip = canvas::popview::toTipView(widget);
        if (tip && tip->isVisible())
            return tip;
    }
    return nullptr;
}

std::shared_ptr<canvas::button::Button> buttonWithText(const canvas::popview::PopView &dialog,
                                                       const QString &text)
{
    // A stack replaces recursion: a panel's direct buttons are checked before those of panels
    // nested in it, and a null panel is passed over.
    std::vector<std::shared_ptr<canvas::PanelCanvas>> panels {dialog.contentPanel()};
    while (!panels.empty()) {
        const std::shared_ptr<canvas::PanelCanvas> panel = panels.back();
        panels.pop_back();
        if (!panel)
            continue;
        for (const canvas::CanvasPtr &child : panel->children()) {
            if (auto button = std::dynamic_pointer_cast<canvas::button::Button>(child)) {
                if (button->text() == text)
                    return button;
            }
            if (auto nested = std::dynamic_pointer_cast<canvas::PanelCanvas>(child))
                panels.push_back(nested);
        }
    }
    return nullptr;
}

void processReleases()
{
    // Freeing one object may post the release of another, so several turns may be needed; the
    // limit keeps something still held from looping forever.
    for (int turn = 0; turn < 4; ++turn) {
        QCoreApplication::sendPostedEvents();
        // Deferred deletes are asked for by type because the plain call above does not deliver
        // them outside a running event loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (canvas::pendingReleases() == 0)
            break;
    }
}

} // namespace kxtest
