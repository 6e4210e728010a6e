// The beam chart over scripted member lines: the signals of newer bars and
// of the slider, the handle dragged with the pointer, the member under a
// press, the leader's view sharing the slider and the settings menu with
// its distance pop-up.
#include "canvas/components/BeamView.h"

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include "CanvasFixtures.h"
#include "IndexFixtures.h"
#include "canvas/PanelCanvas.h"
#include "canvas/WidgetCanvas.h"
#include "canvas/button/CheckButton.h"
#include "canvas/index/BeamLineIndex.h"
#include "canvas/index/IndexDataSet.h"
#include "canvas/manager/IndexDesc.h"
#include "canvas/manager/UserConfManager.h"
#include "canvas/manager/UserPage.h"
#include "canvas/popview/MenuView.h"
#include "canvas/popview/PopView.h"
#include "canvas/popview/SelectView.h"
#include "support/ModalGuard.h"

namespace {

using canvas::components::BeamView;
using canvas::components::BeamViewPtr;
using canvas::index::BeamLineIndex;
using canvas::index::IndexPoint;

const testing::Environment *const kRuntime = testing::AddGlobalTestEnvironment(new kxtest::CanvasRuntime);

constexpr int kPage = 1000;
constexpr int kOpen = 9 * 3600 + 30 * 60;

canvas::manager::UserPage &page()
{
    return canvas::manager::UserConfManager::getInstance().page(kPage);
}

std::shared_ptr<BeamLineIndex> makeLine(int lines)
{
    auto index = std::make_shared<BeamLineIndex>();
    canvas::manager::IndexDesc desc;
    desc.granularity = 60;
    desc.drawerDesc.graph = 10;
    desc.drawerDesc.clrs = lines == 3 ? std::vector<int> {23, 4, 5} : std::vector<int> {23};
    desc.drawerDesc.drawFields = lines == 3 ? std::vector<int> {0, 1, 2} : std::vector<int> {0};
    desc.drawerDesc.fields.assign(static_cast<size_t>(lines), {{0, 0}});
    index->init(desc, {});
    return index;
}

// A view of page 1000, 400 x 300, over bars 0 .. 240 with a linear drawer
// whose values are pixels counted up from the plot's bottom.
struct Chart
{
    explicit Chart(int members, bool linked = false, int distance = 30)
    {
        page().setMenuValue(BeamView::kMenuLinked, linked ? 1 : 0);
        page().setMenuValue(BeamView::kMenuLinkDistance, distance);
        view = canvas::components::createBeamView();
        view->setPage(std::make_shared<kxtest::FixedPage>(kPage));
        host.place(view, QRect(0, 0, 400, 300));
        const auto range = view->getViewRange();
        range->setIntradayMode();
        range->first = 0;
        range->last = 240;
        drawer = std::make_shared<kxtest::LinearDrawer>(view.get());
        view->setDrawer(drawer);
        drawer->setRange(0, view->getPlotRect().height(), nullptr);
        leader = makeLine(3);
        for (int i = 0; i < members; ++i) {
            lines.push_back(makeLine(1));
            leader->addChild(lines.back());
            view->addIndex(lines.back());
        }
        view->resetBeams();
    }
    // A member line from value v on, rising by slope a bar, over bars
    // 0 .. bars - 1.
    void flat(int i, double v, double slope = 0, int bars = 200)
    {
        auto &set = lines[static_cast<size_t>(i)]->getDataSet(0);
        set.results.clear();
        for (int j = 0; j < bars; ++j) {
            IndexPoint point;
            point.key = set.indexToTime(j);
            point.time = kOpen + 60 * j;
            point.values = {v + slope * j};
            set.results.push_back(point);
        }
    }
    int x(double bar) const { return static_cast<int>(drawer->indexToPixelAt(bar)); }
    // The value drawn at pixel row y.
    double valueAt(double y) const { return view->getPlotRect().bottom() - y; }

    kxtest::HostedPanel host {QSize(400, 300)};
    BeamViewPtr view;
    std::shared_ptr<kxtest::LinearDrawer> drawer;
    std::shared_ptr<BeamLineIndex> leader;
    std::vector<std::shared_ptr<BeamLineIndex>> lines;
};

// The view's signals in the order they came.
std::shared_ptr<canvas::button::CheckButton> entryOf(canvas::popview::MenuView &menu, int id)
{
    for (const auto &child : menu.itemPanel()->children()) {
        auto check = std::dynamic_pointer_cast<canvas::button::CheckButton>(child);
        if (check && check->id() == id)
            return check;
    }
    return nullptr;
}

// The centre of the pop-up's button with that text, in its host's
// coordinates; (-1, -1) when there is none.
QPoint buttonCentre(const canvas::CanvasPtr &parent, const QString &text)
{
    for (const canvas::CanvasPtr &child : parent->children()) {
        auto button = std::dynamic_pointer_cast<canvas::button::Button>(child);
        if (button && button->text() == text)
            return button->geometry().center();
        const QPoint inside = buttonCentre(child, text);
        if (inside.x() >= 0)
            return inside;
    }
    return QPoint(-1, -1);
}

struct Recorder
{
    explicit Recorder(BeamView &view)
    {
        QObject::connect(&view, &BeamView::sigBeamPos,
                         [this](int bar) { log.push_back("beam " + std::to_string(bar)); });
        QObject::connect(&view, &BeamView::sigSliderPos,
                         [this](int x) { log.push_back("slider x " + std::to_string(x)); });
        QObject::connect(&view, &BeamView::sigRedraw, [this] { log.push_back("redraw"); });
        QObject::connect(&view, &BeamView::sigBeamSelect,
                         [this](int n) { log.push_back("select " + std::to_string(n)); });
    }
    std::vector<std::string> log;
};

TEST(BeamViewTest, WithoutLinesTheDaysLastBarCapsAndNothingIsRead)
{
    Chart chart(0);
    EXPECT_EQ(240, chart.view->clampBar(500));
    EXPECT_EQ(-7, chart.view->clampBar(-7));
    EXPECT_TRUE(chart.view->valuesAt(100).values.empty());
    EXPECT_EQ(17, chart.view->barTime(17));
    EXPECT_EQ(-1, chart.view->hitTestBeam(QPoint(200, 150)));
    // A view whose first index is no beam line reads no members either.
    chart.view->addIndex(std::make_shared<canvas::index::Index>());
    EXPECT_TRUE(chart.view->valuesAt(100).values.empty());
}

TEST(BeamViewTest, ResetPutsTheBeamAtTheFirstBarAndHandsOutTheSlider)
{
    Chart chart(3);
    chart.view->slotMaxSeqChange(120);
    EXPECT_TRUE(chart.view->setBeamPos(50));
    for (const auto &line : chart.lines)
        EXPECT_EQ(50, line->seq());
    // The same position calls no line.
    chart.lines[1]->setSeq(77);
    EXPECT_FALSE(chart.view->setBeamPos(50));
    EXPECT_EQ(77, chart.lines[1]->seq());

    chart.view->slotBeamSelect(2);
    chart.view->resetBeams();
    EXPECT_EQ(0, chart.view->beamPos());
    EXPECT_EQ(0, chart.view->maxSeq());
    for (const auto &line : chart.lines) {
        EXPECT_EQ(0, line->seq());
        // The slider followed the newest bar.
        EXPECT_EQ(120, line->getMaxIndex());
    }
    EXPECT_TRUE(chart.lines[2]->isSelected());
    EXPECT_FALSE(chart.lines[0]->isSelected());
}

TEST(BeamViewTest, NewerBarsMoveASliderAtTheEndAndTheLeaderFollows)
{
    Chart chart(3, true, 30);
    ASSERT_TRUE(chart.view->linkEnabled());
    ASSERT_EQ(30, chart.view->linkDistance());
    // The leader's view shares the slider, as the page wires it.
    auto leader = canvas::components::createBeamView();
    leader->setSlider(chart.view->slider());
    leader->sliderEnabled = false;
    QObject::connect(chart.view.get(), &BeamView::sigRedraw, leader.get(), &BeamView::slotRedraw);

    Recorder recorder(*chart.view);
    chart.view->slotMaxSeqChange(120);
    recorder.log.clear();
    leader->setFlag(canvas::Canvas::FlagDirty, false);
    chart.view->slotMaxSeqChange(100);
    EXPECT_TRUE(recorder.log.empty());
    EXPECT_EQ(120, chart.view->maxSeq());

    chart.view->slotMaxSeqChange(150);
    EXPECT_EQ(150, chart.view->sliderPos());
    EXPECT_EQ(120, chart.view->beamPos());
    EXPECT_EQ((std::vector<std::string> {"beam 120", "slider x " + std::to_string(chart.x(150)), "redraw"}),
              recorder.log);
    for (const auto &line : chart.lines)
        EXPECT_EQ(120, line->seq());
    EXPECT_EQ(150, leader->sliderPos());
    EXPECT_TRUE(leader->testFlag(canvas::Canvas::FlagDirty));

    // The page's slider moved back: the beam keeps its distance, newer
    // bars leave both.
    recorder.log.clear();
    chart.view->moveSliderTo(chart.x(90.5));
    EXPECT_EQ(90, chart.view->sliderPos());
    EXPECT_EQ(90, leader->sliderPos());
    EXPECT_EQ(60, chart.view->beamPos());
    EXPECT_EQ((std::vector<std::string> {"beam 60", "redraw"}), recorder.log);
    recorder.log.clear();
    chart.view->slotMaxSeqChange(151);
    EXPECT_EQ(151, chart.view->maxSeq());
    EXPECT_EQ(90, chart.view->sliderPos());
    EXPECT_TRUE(recorder.log.empty());
    // The leader's own reports move nothing.
    leader->slotMaxSeqChange(200);
    EXPECT_EQ(90, leader->sliderPos());
}

TEST(BeamViewTest, TheHandleDraggedWhenLinkedTakesTheSliderAlong)
{
    Chart chart(2, true, 30);
    chart.flat(0, 50, 0.5);
    chart.flat(1, 80, -0.25);
    chart.view->slotMaxSeqChange(199);
    chart.view->setBeamPos(10);
    chart.view->paintContent();
    const QRect handle = chart.view->handleRect();
    ASSERT_GT(handle.width(), 1);
    EXPECT_EQ(chart.view->getPlotRect().center().y(), handle.center().y());
    EXPECT_NEAR(chart.x(10), handle.center().x(), 1);
    EXPECT_EQ(Qt::PointingHandCursor, chart.view->getCursor(handle.center()));

    Recorder recorder(*chart.view);
    chart.view->leftPress(Qt::LeftButton, handle.center());
    EXPECT_TRUE(chart.view->isDragging());
    // A press on the handle selects no line.
    EXPECT_EQ((std::vector<std::string> {"select -1"}), recorder.log);
    recorder.log.clear();
    chart.view->mouseMove(Qt::LeftButton, QPoint(chart.x(40.5), handle.center().y()));
    EXPECT_EQ(40, chart.view->beamPos());
    EXPECT_EQ(70, chart.view->sliderPos());
    EXPECT_FALSE(chart.view->slider()->atEnd);
    EXPECT_EQ((std::vector<std::string> {"redraw", "beam 40", "slider x " + std::to_string(chart.x(70))}),
              recorder.log);
    // Without the button held nothing moves.
    chart.view->mouseMove(Qt::NoButton, QPoint(chart.x(60.5), handle.center().y()));
    EXPECT_EQ(40, chart.view->beamPos());
    chart.view->leftRelease(Qt::LeftButton, QPoint(chart.x(60.5), handle.center().y()));
    EXPECT_FALSE(chart.view->isDragging());
    chart.view->mouseMove(Qt::LeftButton, QPoint(chart.x(60.5), handle.center().y()));
    EXPECT_EQ(40, chart.view->beamPos());

    // Dragged to the newest bar the slider stands beyond it, at the end.
    chart.view->dragBeamTo(190);
    EXPECT_EQ(220, chart.view->sliderPos());
    EXPECT_TRUE(chart.view->slider()->atEnd);
}

TEST(BeamViewTest, APressHitsTheNearestLineWithinFivePixels)
{
    struct Case
    {
        const char *name;
        double row0;
        double row1;
        int hit;
    };
    // The press lies at row 150; a line's distance is its row's (the exact
    // bound of 5 pixels is the pure choice's, see BeamMovesTest).
    for (const Case &c : {Case {"4.9 above", 145.1, 100, 0}, Case {"5.1 below", 155.1, 100, -1},
                          Case {"second nearer", 146, 152, 1}, Case {"a tie goes to the first", 147, 147, 0},
                          Case {"none near", 50, 250, -1}}) {
        Chart chart(2);
        chart.flat(0, chart.valueAt(c.row0));
        chart.flat(1, chart.valueAt(c.row1));
        chart.view->slotMaxSeqChange(199);
        const QPoint press(chart.x(100), 150);
        EXPECT_EQ(c.hit, chart.view->hitTestBeam(press)) << c.name;
        Recorder recorder(*chart.view);
        chart.view->leftPress(Qt::LeftButton, press);
        EXPECT_EQ(std::vector<std::string> {"select " + std::to_string(c.hit)}, recorder.log) << c.name;
        // Without beams nothing is hit.
        chart.view->sliderEnabled = false;
        EXPECT_EQ(-1, chart.view->hitTestBeam(press)) << c.name;
    }
}

TEST(BeamViewTest, CheckingTheLinkOpensTheDistancePopupAtOnce)
{
    Chart chart(2, false, 30);
    chart.flat(0, 50);
    chart.flat(1, 80);
    chart.view->slotMaxSeqChange(199);
    chart.view->moveSliderToBar(150);
    chart.view->setBeamPos(100);

    QPointer<canvas::popview::MenuView> menu = chart.view->showSettingsMenu();
    ASSERT_TRUE(menu);
    auto has = [](canvas::popview::MenuView *m, int id) {
        for (const auto &item : m->items())
            if (item.id == id)
                return true;
        return false;
    };
    EXPECT_TRUE(has(menu, BeamView::kMenuLinked));
    EXPECT_FALSE(has(menu, BeamView::kMenuLinkSettings));
    for (int id : {7, 8, 9, 10})
        EXPECT_TRUE(has(menu, id)) << id;

    std::vector<std::string> dialogs;
    BeamView::setDialogRunner([&](canvas::popview::PopView *dialog) {
        const auto edits = dialog->findChildren<QLineEdit *>();
        dialogs.push_back(edits.empty() ? std::string() : edits.front()->text().toStdString());
        // Accepted from a timer while it runs, with a new distance.
        QTimer::singleShot(0, dialog, [dialog, edits] {
            if (!edits.empty())
                edits.front()->setText(QStringLiteral("45"));
            dialog->slotClickedOk(0);
        });
        const kxtest::ModalGuard::Expected answered(*dialog->metaObject(), 1);
        const int result = dialog->exec();
        dialog->deleteLater();
        return result;
    });
    emit entryOf(*menu, BeamView::kMenuLinked)->sigClicked(BeamView::kMenuLinked);
    // The menu has closed when its entry's pop-up comes.
    ASSERT_TRUE(kxtest::waitUntil([&] { return !dialogs.empty(); }));
    ASSERT_EQ(1u, dialogs.size());
    EXPECT_EQ("30", dialogs.front());
    EXPECT_EQ(1, page().menuValue(BeamView::kMenuLinked));
    EXPECT_EQ(45, page().menuValue(BeamView::kMenuLinkDistance));
    EXPECT_TRUE(chart.view->linkEnabled());
    EXPECT_EQ(45, chart.view->linkDistance());
    // The slider kept its bar, the beam went to the new distance before it.
    EXPECT_EQ(150, chart.view->sliderPos());
    EXPECT_EQ(105, chart.view->beamPos());

    // Now the settings entry is there; unchecking only reloads.
    QPointer<canvas::popview::MenuView> again = chart.view->showSettingsMenu();
    EXPECT_TRUE(has(again, BeamView::kMenuLinkSettings));
    emit entryOf(*again, BeamView::kMenuLinked)->sigClicked(BeamView::kMenuLinked);
    EXPECT_TRUE(kxtest::waitUntil([&] { return !chart.view->linkEnabled(); }));
    EXPECT_EQ(1u, dialogs.size());

    // A cancelled pop-up changes nothing.
    BeamView::setDialogRunner([&](canvas::popview::PopView *dialog) {
        dialogs.push_back("cancelled");
        dialog->deleteLater();
        return 0;
    });
    chart.view->slotMenuSelect2(BeamView::kMenuLinkSettings, true);
    EXPECT_EQ(2u, dialogs.size());
    EXPECT_EQ(45, page().menuValue(BeamView::kMenuLinkDistance));
    BeamView::setDialogRunner(nullptr);
    page().setMenuValue(BeamView::kMenuLinked, 0);
}

// The distance typed as a user types it and 确定 pressed: its validator lets
// the field hold a number beyond the range or in exponent form while it is
// typed; such a distance is refused as the parameter pop-ups refuse it, and
// the stored one stays.
TEST(BeamViewTest, ATypedDistanceOutsideItsRangeIsRefused)
{
    const struct
    {
        const char *typed;
        int stored;
    } cases[] = {
        {"99999", 30}, {"1e20", 30}, {"", 30}, {"45", 45}, {"9999", 9999}, {"1e3", 1000}, {"12.7", 12},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        Chart chart(2, true, 30);
        QString shown;
        BeamView::setDialogRunner([&](canvas::popview::PopView *dialog) {
            QTimer::singleShot(0, dialog, [&, dialog] {
                const auto edits = dialog->findChildren<QLineEdit *>();
                if (edits.size() != 1u) {
                    dialog->done(0);
                    return;
                }
                QLineEdit *field = edits.front();
                field->setFocus();
                field->selectAll();
                QTest::keyClick(field, Qt::Key_Backspace);
                QTest::keyClicks(field, QString::fromUtf8(c.typed));
                shown = field->text();
                const QPoint at = buttonCentre(dialog->contentPanel(), QStringLiteral("确定"));
                QWidget *host = dialog->widgetCanvas();
                QPointer<QWidget> alive(host);
                QMouseEvent press(QEvent::MouseButtonPress, at, host->mapToGlobal(at), Qt::LeftButton,
                                  Qt::LeftButton, Qt::NoModifier);
                QCoreApplication::sendEvent(host, &press);
                if (!alive)
                    return;
                QMouseEvent release(QEvent::MouseButtonRelease, at, host->mapToGlobal(at), Qt::LeftButton,
                                    Qt::NoButton, Qt::NoModifier);
                QCoreApplication::sendEvent(host, &release);
                // A 确定 that did not end the run: cancelled, so the test goes on.
                if (dialog->isVisible())
                    dialog->done(0);
            });
            const kxtest::ModalGuard::Expected answered(*dialog->metaObject(), 1);
            return dialog->exec();
        });
        chart.view->slotMenuSelect2(BeamView::kMenuLinkSettings, true);
        BeamView::setDialogRunner(nullptr);
        // What was typed is what the field held: the validator let it in.
        EXPECT_EQ(shown, QString::fromUtf8(c.typed));
        EXPECT_EQ(page().menuValue(BeamView::kMenuLinkDistance), c.stored);
        EXPECT_EQ(chart.view->linkDistance(), c.stored);
    }

    // A distance out of range in the page file (an older version stored
    // one): read within the range, so the bars moved by it stay in range.
    for (const int stored : {std::numeric_limits<int>::min(), -1, 10000, std::numeric_limits<int>::max()}) {
        SCOPED_TRACE(stored);
        Chart chart(2, true, stored);
        EXPECT_EQ(chart.view->linkDistance(), stored < 0 ? 0 : 9999);
        chart.view->slotMaxSeqChange(199);
        chart.view->moveSliderToBar(150);
        EXPECT_EQ(chart.view->sliderPos(), 150);
        EXPECT_EQ(chart.view->beamPos(), stored < 0 ? 150 : 0);
    }
    page().setMenuValue(BeamView::kMenuLinked, 0);
    page().setMenuValue(BeamView::kMenuLinkDistance, 30);
}

} // namespace
