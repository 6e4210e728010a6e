// The chart window over the indicator list, offscreen over the generated
// skins: the split, the decorations in the grid's overlay at sampled pixels,
// the boundary dragged and the list folded away and back, and the relay of
// trade-list changes to both halves.
#include <memory>
#include <string>
#include <vector>

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include "CanvasFixtures.h"
#include "IndicatorsUser.h"
#include "canvas/button/Button.h"
#include "canvas/index/IndexMain.h"
#include "canvas/index/IndicatorsShowView.h"
#include "canvas/index/IndicatorsView.h"
#include "canvas/index/TimeBar.h"
#include "canvas/manager/UserConfManager.h"
#include "canvas/manager/UserPage.h"
#include "canvas/skin/ImageManager.h"
#include "ui/manager/WindowUtils.h"

using canvas::index::IndexCanvas;
using canvas::index::IndicatorsShowView;
using canvas::index::IndicatorsShowViewPtr;

namespace {

const testing::Environment *const kUser = testing::AddGlobalTestEnvironment(new kxtest::IndicatorsUser);

constexpr int kDayPage = 101;
const IndexCanvas::Choices kChoices = {{"K线", "af_main_ds_quote"}, {"成交量", "af_dsi_vol"}};

QImage picture(int id)
{
    const QPixmap *pixmap = canvas::manager::ImageManager::instance().pixmap(id);
    return pixmap ? pixmap->toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied) : QImage();
}

// Hidden: shown panes would start their requests, and there is no market
// here.
IndicatorsShowViewPtr makeView(const QRect &rect, const std::vector<double> &rows = {})
{
    auto view = std::make_shared<IndicatorsShowView>(kChoices, IndexCanvas::Choices());
    view->setPage(std::make_shared<kxtest::FixedPage>(kDayPage));
    view->layout();
    if (!rows.empty())
        view->setEdges(1, rows);
    view->setGeometry(rect);
    return view;
}

// The grid's background with its overlay, in view coordinates.
QImage overlay(IndicatorsShowView &view)
{
    QImage image(view.geometry().size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    view.paintBackground(painter, view.geometry(), true);
    return image;
}

// The pixel of the picture at its own coordinates, drawn at origin (view
// coordinates).
void expectPictureAt(const QImage &image, const QImage &source, QPoint origin, QPoint inSource)
{
    ASSERT_FALSE(source.isNull());
    const QPoint at = origin + inSource;
    EXPECT_PIXEL_NEAR(image, at.x(), at.y(), source.pixelColor(inSource), 2);
}

// An opaque pixel of the picture, searched from its bottom row up (the
// handle reaches above the view when the chart window has no height).
QPoint opaquePixel(const QImage &source)
{
    for (int y = source.height() - 1; y >= 0; --y)
        for (int x = 0; x < source.width(); ++x) {
            if (source.pixelColor(x, y).alpha() == 255)
                return QPoint(x, y);
        }
    return QPoint(-1, -1);
}

class RecordingIndex : public canvas::index::Index
{
public:
    RecordingIndex(std::string name, std::vector<std::string> &log)
        : m_name(std::move(name))
        , m_log(&log)
    {
    }
    void clearResults() override { m_log->push_back(m_name + ":clear"); }
    void recalc() override { m_log->push_back(m_name + ":recalc"); }

private:
    std::string m_name;
    std::vector<std::string> *m_log;
};

class IndicatorsShowViewTest : public testing::Test
{
protected:
    void SetUp() override
    {
        auto &page = canvas::manager::UserConfManager::getInstance().page(kDayPage);
        page.groups().clear();
    }
};

} // namespace

TEST_F(IndicatorsShowViewTest, TheChartWindowTakesTheGoldenShareAndTheButtonSitsOnItsBottom)
{
    IndicatorsShowViewPtr view = makeView(QRect(0, 0, 800, 600));
    const QRect chart = view->chartWindow()->geometry();
    const QRect list = view->indicatorList()->geometry();
    EXPECT_EQ(QRect(0, 0, 800, int(600 * 0.618)), chart);
    EXPECT_EQ(599, list.bottom());
    EXPECT_EQ(chart.bottom(), list.top());
    EXPECT_EQ(utils::rectFromEdges(6, 12, 6, 12), view->chartWindow()->margins());
    EXPECT_EQ(utils::rectFromEdges(6, 12, 6, 0), view->indicatorList()->margins());

    const QRect button = view->hideButton()->geometry();
    EXPECT_EQ(picture(IndicatorsShowView::kHideButtonImage).size(), button.size());
    EXPECT_EQ(chart.bottom(), button.top());
    EXPECT_NEAR(chart.center().x(), button.center().x(), 1);
    EXPECT_EQ(view->hideButton(), view->children().back());

    // Every pane of both halves is on the main pane's view range.
    const auto range = view->chartWindow()->getViewRange();
    for (const auto &pane : view->chartWindow()->panes())
        EXPECT_EQ(range, pane->getViewRange());
    ASSERT_FALSE(view->indicatorList()->panes().empty());
    for (const auto &pane : view->indicatorList()->panes())
        EXPECT_EQ(range, pane->getViewRange());
}

TEST_F(IndicatorsShowViewTest, FramesHandleAndButtonAreDrawnIntoTheOverlay)
{
    const QImage chartFrame = picture(IndicatorsShowView::kChartFrameImage);
    const QImage listFrame = picture(IndicatorsShowView::kListFrameImage);
    const QImage handle = picture(IndicatorsShowView::kHandleImage);
    const QImage button = picture(IndicatorsShowView::kHideButtonImage);
    ASSERT_FALSE(chartFrame.isNull() || listFrame.isNull() || handle.isNull() || button.isNull());

    struct Case
    {
        const char *what;
        std::vector<double> rows;
        bool chartFrame;
    } cases[] = {
        {"laid out", {}, true},
        // A chart window without a valid geometry, as before the first layout.
        {"chart window without geometry", {0, 0, 1}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        IndicatorsShowViewPtr view = makeView(QRect(0, 0, 800, 600), c.rows);
        const QImage image = overlay(*view);
        const QRect chart = view->chartWindow()->geometry();
        const QRect list = view->indicatorList()->geometry();
        ASSERT_EQ(c.chartFrame, chart.isValid());
        if (c.chartFrame) {
            // The nine-slice corners are the picture's own pixels.
            expectPictureAt(image, chartFrame, chart.topLeft(), QPoint(3, 3));
            expectPictureAt(image, chartFrame, chart.bottomLeft() - QPoint(0, 2 + chartFrame.height() - 1),
                            QPoint(3, chartFrame.height() - 4));
        } else {
            EXPECT_EQ(0, image.pixelColor(30, 0).alpha());
        }
        expectPictureAt(image, listFrame, list.topLeft() + QPoint(0, 2), QPoint(3, 3));
        const QRect handleRect = view->handleRect();
        EXPECT_EQ(handle.size(), handleRect.size());
        EXPECT_EQ(chart.right() + 2, handleRect.right());
        EXPECT_NEAR(chart.bottom(), handleRect.center().y(), 1);
        expectPictureAt(image, handle, handleRect.topLeft(), opaquePixel(handle));
        expectPictureAt(image, button, view->hideButton()->geometry().topLeft(), opaquePixel(button));
    }
}

TEST_F(IndicatorsShowViewTest, DraggingTheBoundaryMovesTheDecorationsWithoutATrace)
{
    kxtest::HostedPanel hosted(QSize(800, 600));
    IndicatorsShowViewPtr dragged = makeView(QRect(0, 0, 800, 600));
    IndicatorsShowViewPtr direct = makeView(QRect(0, 0, 800, 600));
    hosted.panel->addChild(dragged);
    hosted.panel->addChild(direct);
    const QRect oldHandle = dragged->handleRect();

    auto drag = [](IndicatorsShowView &view, int to) {
        const int from = view.chartWindow()->geometry().bottom();
        ASSERT_TRUE(view.leftPress(Qt::LeftButton, QPoint(300, from)));
        view.leftRelease(Qt::NoButton, QPoint(300, to));
    };
    drag(*dragged, 450);
    drag(*dragged, 250);
    drag(*direct, 250);

    const QRect chart = dragged->chartWindow()->geometry();
    EXPECT_NEAR(250, chart.bottom(), 1);
    EXPECT_EQ(chart.bottom(), dragged->hideButton()->geometry().top());
    EXPECT_NEAR(chart.bottom(), dragged->handleRect().center().y(), 1);
    EXPECT_EQ(chart.bottom(), dragged->indicatorList()->geometry().top());

    // The overlay is the one a single drag there gives: nothing stays where
    // the handle was before.
    const QImage moved = overlay(*dragged);
    const QImage fresh = overlay(*direct);
    ASSERT_EQ(fresh.size(), moved.size());
    for (QRect area : {oldHandle, dragged->handleRect(), dragged->hideButton()->geometry()}) {
        area &= fresh.rect();
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                ASSERT_EQ(fresh.pixel(x, y), moved.pixel(x, y)) << x << "," << y;
    }
    hosted.panel->removeChild(dragged);
    hosted.panel->removeChild(direct);
}

namespace {

// The grids of a chart area: the view, the chart window and the list; they
// draw nothing over their pixels and keep no copy of them.
std::vector<const canvas::BufferCanvas *> gridParts(const IndicatorsShowView &view)
{
    return {&view, view.chartWindow().get(), view.indicatorList().get()};
}

// The canvases of a chart area that keep their pixels for their cross-hair:
// the panes and the time bar.
std::vector<const canvas::BufferCanvas *> bufferedParts(const IndicatorsShowView &view)
{
    std::vector<const canvas::BufferCanvas *> parts;
    for (const auto &pane : view.chartWindow()->panes())
        parts.push_back(pane.get());
    for (const auto &pane : view.indicatorList()->panes())
        parts.push_back(pane.get());
    if (view.chartWindow()->timeBar())
        parts.push_back(view.chartWindow()->timeBar().get());
    return parts;
}

} // namespace

// A cached page out of sight keeps no pixels of its chart area; shown again
// it paints exactly what it painted before, frames and button included, and
// after a new size while hidden every buffer and overlay has the new size.
TEST_F(IndicatorsShowViewTest, AHiddenChartAreaHoldsNoPixelsAndPaintsAsBeforeShownAgain)
{
    kxtest::HostedPanel hosted(QSize(800, 600));
    IndicatorsShowViewPtr view = makeView(QRect(0, 0, 800, 600));
    hosted.panel->addChild(view);
    view->setVisible(true);
    view->paint();
    const QImage painted = hosted.backBuffer();
    for (const auto *part : bufferedParts(*view))
        EXPECT_EQ(part->buffer().size(), part->geometry().size()) << part->metaObject()->className();
    for (const auto *grid : gridParts(*view))
        EXPECT_TRUE(grid->buffer().isNull()) << grid->metaObject()->className();

    view->setVisible(false);
    for (const auto *part : bufferedParts(*view))
        EXPECT_TRUE(part->buffer().isNull()) << part->metaObject()->className();
    EXPECT_EQ(view->overlay(), nullptr);
    EXPECT_EQ(view->chartWindow()->overlay(), nullptr);

    view->setVisible(true);
    QPainter(hosted.host->backBuffer()).fillRect(0, 0, 800, 600, QColor(255, 0, 255));
    view->paint();
    EXPECT_EQ(hosted.backBuffer(), painted);

    view->setVisible(false);
    view->setGeometry(QRect(0, 0, 600, 400));
    view->setVisible(true);
    view->paint();
    for (const auto *part : bufferedParts(*view))
        EXPECT_EQ(part->buffer().size(), part->geometry().size()) << part->metaObject()->className();
    for (const auto *grid : gridParts(*view))
        EXPECT_TRUE(grid->buffer().isNull()) << grid->metaObject()->className();
    ASSERT_NE(view->overlay(), nullptr);
    EXPECT_EQ(view->overlay()->size(), QSize(600, 400));
    // The frames and the button follow the new layout.
    IndicatorsShowViewPtr direct = makeView(QRect(0, 0, 600, 400));
    EXPECT_EQ(overlay(*view), overlay(*direct));
    hosted.panel->removeChild(view);
}

TEST_F(IndicatorsShowViewTest, TheHideButtonFoldsTheListAndBringsTheSplitBack)
{
    kxtest::HostedPanel hosted(QSize(800, 600));
    IndicatorsShowViewPtr view = makeView(QRect(0, 0, 800, 600));
    hosted.panel->addChild(view);
    ASSERT_TRUE(view->leftPress(Qt::LeftButton, QPoint(300, view->chartWindow()->geometry().bottom())));
    view->leftRelease(Qt::NoButton, QPoint(300, 300));
    const QRect split = view->chartWindow()->geometry();

    emit view->hideButton()->sigClicked(0);
    EXPECT_TRUE(view->isListFolded());
    EXPECT_EQ(QRect(0, 0, 800, 600), view->chartWindow()->geometry());
    EXPECT_EQ(1u, view->cells().size());
    EXPECT_FALSE(view->indicatorList()->isVisible());
    const QRect button = view->hideButton()->geometry();
    EXPECT_EQ(599, button.bottom());
    EXPECT_EQ(view->hideButton(), view->children().back());
    // No boundary to drag while folded.
    EXPECT_EQ(canvas::grid::SplitCanvas::NoBoundary, view->hitBoundary(QPoint(300, 300), false));

    emit view->hideButton()->sigClicked(0);
    EXPECT_FALSE(view->isListFolded());
    EXPECT_EQ(split, view->chartWindow()->geometry());
    EXPECT_EQ(split.bottom(), view->indicatorList()->geometry().top());
    EXPECT_EQ(split.bottom(), view->hideButton()->geometry().top());
    EXPECT_EQ(view->hideButton(), view->children().back());
    hosted.panel->removeChild(view);
}

TEST_F(IndicatorsShowViewTest, ANewSourceClearsBothHalvesBeforeRecalculatingThem)
{
    IndicatorsShowViewPtr view = makeView(QRect(0, 0, 800, 600));
    std::vector<std::string> log;
    auto inWindow = std::make_shared<RecordingIndex>("window", log);
    auto inList = std::make_shared<RecordingIndex>("list", log);
    view->chartWindow()->getMainCanvas()->addIndex(inWindow);
    ASSERT_FALSE(view->indicatorList()->panes().empty());
    view->indicatorList()->panes()[0]->addIndex(inList);

    struct Case
    {
        canvas::index::Index *source;
        std::vector<std::string> calls;
    } cases[] = {
        {nullptr, {"window:clear", "list:clear", "window:recalc", "list:recalc"}},
        {inWindow.get(), {"list:recalc"}},
        {inList.get(), {"window:recalc"}},
    };
    for (const Case &c : cases) {
        log.clear();
        view->slotTradeListChange(c.source);
        EXPECT_EQ(c.calls, log);
    }
    // The chart window's signal reaches the slot.
    log.clear();
    emit view->chartWindow()->sigTradeListChange(nullptr);
    EXPECT_EQ(4u, log.size());
}
