// Event delivery through the canvas application object, whose every
// delivery is an entry of the release rule, against Qt's own delivery of the
// same events in the same run: a storm of mouse moves over a page, and a
// push of 5,000 rows to a page's grid while a modal window runs over the
// page's entry with pop-ups parked under it. Goal: within 1.1 times Qt's
// own. Beside it, the release passes a batch of releases costs: one, not
// one an event.
#include <cstddef>
#include <vector>

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEventLoop>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>

#include "canvas/CanvasApplication.h"
#include "canvas/ReleasedCanvases.h"
#include "support/GoalReport.h"
#include "support/PairedTiming.h"
#include "support/RunBenchmarks.h"

namespace {

constexpr int kMovesPerRound = 1000;
constexpr int kRowsPerPush = 5000;
constexpr int kParkedPopups = 8;
constexpr int kReleasesPerBatch = 20;
constexpr int kBatches = 10;

canvas::CanvasApplication &application()
{
    return *static_cast<canvas::CanvasApplication *>(QCoreApplication::instance());
}

// A page: a window with a grid's host inside it, shown.
struct Page
{
    Page()
    {
        window.resize(800, 600);
        grid = new QWidget(&window);
        grid->setGeometry(10, 10, 780, 580);
        grid->setMouseTracking(true);
        window.show();
    }

    QWidget window;
    QWidget *grid;
};

void BM_MouseMoveStormAgainstQtsDelivery(benchmark::State &state)
{
    Page page;
    QMouseEvent move(QEvent::MouseMove, QPointF(100, 100), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    canvas::CanvasApplication &app = application();
    kxbench::PairedTiming timing(state);
    timing.run(
        [&] {
            for (int i = 0; i < kMovesPerRound; ++i)
                benchmark::DoNotOptimize(app.notify(page.grid, &move));
        },
        [&] {
            for (int i = 0; i < kMovesPerRound; ++i)
                benchmark::DoNotOptimize(app.QApplication::notify(page.grid, &move));
        });
    timing.reportCalls(kMovesPerRound);
    kxbench::reportGoal(state, 1 / timing.rateRatio(), kxbench::Goal::AtMost, 1.1);
}
BENCHMARK(BM_MouseMoveStormAgainstQtsDelivery)->UseManualTime()->Unit(benchmark::kMicrosecond);

const QEvent::Type kRowEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

void BM_PushUnderAModalWithParkedPopupsAgainstQtsDelivery(benchmark::State &state)
{
    Page page;
    std::vector<QWidget *> popups;
    for (int i = 0; i < kParkedPopups; ++i) {
        popups.push_back(new QWidget(nullptr, Qt::Popup));
        popups.back()->show();
    }
    canvas::CanvasApplication &app = application();
    QEvent row(kRowEvent);
    {
        // The page's entry, under which the modal window runs.
        const canvas::HandlerScope pageEntry(&page.window);
        QEventLoop modal;
        QTimer::singleShot(0, &page.window, [&] {
            // Pop-ups made before the modal window: they wait for it.
            for (QWidget *popup : popups)
                canvas::releaseLater(popup);
            QCoreApplication::sendPostedEvents();
            const std::size_t passesBeforePush = canvas::releasePassesRun();
            kxbench::PairedTiming timing(state);
            timing.run(
                [&] {
                    for (int i = 0; i < kRowsPerPush; ++i)
                        benchmark::DoNotOptimize(app.notify(page.grid, &row));
                    QCoreApplication::sendPostedEvents();
                },
                [&] {
                    for (int i = 0; i < kRowsPerPush; ++i)
                        benchmark::DoNotOptimize(app.QApplication::notify(page.grid, &row));
                    QCoreApplication::sendPostedEvents();
                });
            timing.reportCalls(kRowsPerPush);
            kxbench::reportGoal(state, 1 / timing.rateRatio(), kxbench::Goal::AtMost, 1.1);
            state.counters["passes_per_push"]
                = static_cast<double>(canvas::releasePassesRun() - passesBeforePush)
                / static_cast<double>(state.iterations());
            state.counters["parked"] = static_cast<double>(canvas::pendingReleases());
            // Batches of windows made and released inside the modal window:
            // each goes in one pass.
            const std::size_t passesBeforeBatches = canvas::releasePassesRun();
            for (int batch = 0; batch < kBatches; ++batch) {
                for (int i = 0; i < kReleasesPerBatch; ++i)
                    canvas::releaseLater(new QWidget);
                QCoreApplication::sendPostedEvents();
            }
            state.counters["passes_per_batch"]
                = static_cast<double>(canvas::releasePassesRun() - passesBeforeBatches) / kBatches;
            modal.quit();
        });
        modal.exec();
    }
    // The pop-ups go once the page's entry has returned.
    QCoreApplication::sendPostedEvents();
}
BENCHMARK(BM_PushUnderAModalWithParkedPopupsAgainstQtsDelivery)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

} // namespace

// The canvas application object, offscreen unless a platform is asked for.
int main(int argc, char **argv)
{
    kxbench::preferOffscreen();
    canvas::CanvasApplication app(argc, argv);
    return kxbench::runBenchmarks(argc, argv);
}
