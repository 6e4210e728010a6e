#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QComboBox>
#include <QPainter>
#include <QPixmap>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include "CanvasFixtures.h"
#include "IndexFixtures.h"
#include "canvas/index/CommonDrawer.h"
#include "canvas/index/IndexCanvas.h"
#include "canvas/index/IndexFactory.h"
#include "canvas/PanelCanvas.h"
#include "canvas/button/CheckButton.h"
#include "canvas/index/Label.h"
#include "canvas/index/RefIndex.h"
#include "canvas/popview/MessageBoxView.h"
#include "canvas/popview/PopView.h"
#include "canvas/popview/ReNameView.h"
#include "canvas/popview/TipView.h"
#include "canvas/manager/GetCode.h"
#include "canvas/manager/IndexDefManager.h"
#include "canvas/manager/PageTable.h"
#include "canvas/manager/SectorManager.h"
#include "canvas/manager/StringListHelpers.h"
#include "canvas/manager/TimeAxisManager.h"
#include "canvas/manager/UserConfManager.h"
#include "canvas/manager/UserIndex.h"
#include "canvas/manager/UserSectorSaver.h"
#include "canvas/skin/ColorManager.h"
#include "kxlib/GbkCodec.h"
#include "support/SignalWaiter.h"
#include "ui/manager/WindowUtils.h"

using canvas::index::createIndexCanvas;
using canvas::index::IndexCanvas;
using canvas::index::IndexCanvasPtr;
using canvas::index::IndexPtr;
using canvas::manager::TimeAxisManager;
using canvas::manager::UserIndex;
using kxtest::shownTip;

namespace {

// The colour as a transparent pixmap stores it (alpha premultiplied).
QRgb stored(const QColor &colour)
{
    // Painting one point through a real pixmap applies the same premultiplying and rounding as the
    // pane's own drawing, so the tests can compare pixels exactly, also for half-transparent
    // colours, instead of allowing a tolerance.
    QPixmap pixel(1, 1);
    pixel.fill(Qt::transparent);
    QPainter painter(&pixel);
    painter.setPen(colour);
    painter.drawPoint(0, 0);
    painter.end();
    return pixel.toImage().pixel(0, 0);
}

// An index whose value range is given.
class RangeIndex : public canvas::index::Index
{
public:
    RangeIndex(double min, double max)
        : m_min(min)
        , m_max(max)
    {
    }
    // Reports the fixed range as valid and counts the call, so a test can tell an index that was
    // not asked for its range from one whose range was asked for and then ignored.
    bool calcRange() override
    {
        ++calcs;
        valueRange().min = m_min;
        valueRange().max = m_max;
        return true;
    }
    int calcs = 0;

private:
    double m_min;
    double m_max;
};

// Ten pixels a bar from the plot's left edge: x 100.7 lies at left + 1007.
class TenPixelDrawer : public kxtest::LinearDrawer
{
public:
    using LinearDrawer::LinearDrawer;
    // The inverse of indexToPixel, with a fractional result, so a pointer between two bars gives a
    // fractional bar position: 1007 pixels from the left edge is bar 100.7.
    double pixelToIndex(double x, const QRect &plot) const override { return (x - plot.left()) / 10.0; }
    double indexToPixel(double index, const QRect &plot) const override { return plot.left() + index * 10.0; }
};

// Builds a pane the way a stored entry does: confs[i] holds the parameter text of keys[i]. The
// list may be shorter than keys, and an empty text leaves that index its default parameters. The
// page is set before the group, as the tests that add indexes by hand also do.
IndexCanvasPtr makePane(int page, const std::vector<std::string> &keys,
                        const std::vector<std::string> &confs = {})
{
    IndexCanvasPtr pane = createIndexCanvas();
    pane->setPage(std::make_shared<kxtest::FixedPage>(page));
    auto entry = std::make_shared<UserIndex>();
    entry->indexs = keys;
    entry->confs = confs;
    pane->setIndexGroup(entry);
    return pane;
}

// Reads the ids from the indexes the pane really holds, so tests can set them against the keys in
// its entry; the two lists must stay equal when indexes are added or removed.
std::vector<std::string> keysOf(const IndexCanvas &pane)
{
    std::vector<std::string> keys;
    for (const IndexPtr &index : pane.indexes())
        keys.push_back(index->desc().id);
    return keys;
}

} // namespace

// The top margin depends on the indexes held: 30 when one of them needs a title strip, 2 when none
// does. An unknown key ends the loading but keeps what was added before it, so the pane still has
// a main index and a drawer.
TEST(IndexCanvasTest, FreshPaneAndTheMarginsOfItsIndicatorTitles)
{
    IndexCanvasPtr fresh = createIndexCanvas();
    EXPECT_EQ(utils::rectFromEdges(60, 30, 60, 4), fresh->getBaseMargins());
    EXPECT_EQ(5, fresh->getZoomStep());
    EXPECT_EQ(500, fresh->getDataEnd());
    EXPECT_EQ(0, fresh->getFirst());
    EXPECT_EQ(50, fresh->getLast());
    ASSERT_TRUE(fresh->titleBar());

    struct Case
    {
        // The second key tells the cases apart and therefore labels a failure, so each row needs
        // at least two keys.
        std::vector<std::string> keys;
        int top;
        size_t indexes;
    } cases[] = {
        {{"af_main_cost_dsi", "af_main_float_dsi"}, 2, 2}, // no titles: no title strip
        {{"af_main_cost_dsi", "af_dsi_vol"}, 30, 2},
        {{"af_main_ds_quote", "no_such_index"}, 30, 1}, // stops at the unknown key
    };
    for (const Case &c : cases) {
        IndexCanvasPtr pane = makePane(101, c.keys);
        EXPECT_EQ(c.top, pane->getBaseMargins().top()) << c.keys[1];
        EXPECT_EQ(c.indexes, pane->indexes().size()) << c.keys[1];
        EXPECT_TRUE(pane->getDrawer());
        EXPECT_TRUE(pane->indexes().front()->isMain());
    }
    // The same keys given straight to addIndexes, to see the return value that setIndexGroup does
    // not pass on here: one unknown key makes the whole call report false, although the key before
    // it is valid.
    IndexCanvasPtr pane = createIndexCanvas();
    UserIndex entry;
    entry.indexs = {"af_main_ds_quote", "no_such_index"};
    EXPECT_FALSE(pane->addIndexes(entry));
}

// Parameter texts go to the indexes by position. The first text, 10~20~5, replaces all three
// values of its index, while the empty second text must not be read as an empty or zero parameter
// list.
TEST(IndexCanvasTest, ParameterTextsAreSplitAtTildes)
{
    IndexCanvasPtr pane = makePane(101, {"af_dsi_macd", "af_dsi_rsi"}, {"10~20~5", ""});
    ASSERT_EQ(2u, pane->indexes().size());
    EXPECT_EQ((std::vector<double> {10, 20, 5}), pane->indexes()[0]->desc().params);
    EXPECT_EQ((std::vector<double> {6, 12, 24}), pane->indexes()[1]->desc().params); // defaults kept
}

// Two indexes with ranges 10 to 20 and 5 to 30 show which of them set the scale. The main one
// alone gives 10 to 20; merged, the lowest minimum and the highest maximum give 5 to 30.
TEST(IndexCanvasTest, OnlyTheMainIndexScalesUnlessTheScaleIsShared)
{
    struct Case
    {
        bool choices;
        bool shared;
        double min, max;
    } cases[] = {
        {true, false, 10, 20},
        {true, true, 5, 30},
        {false, false, 5, 30}, // a pane without menu choices merges all
    };
    for (const Case &c : cases) {
        IndexCanvasPtr pane = createIndexCanvas();
        pane->setPage(std::make_shared<kxtest::FixedPage>(101));
        // The test keeps its own pointer to the drawer because calcRange leaves its result there,
        // not in the pane.
        auto drawer = std::make_shared<kxtest::LinearDrawer>(pane.get());
        pane->setDrawer(drawer);
        // The first index added becomes the main one, so the order of these two calls decides
        // which range stands alone in the first case.
        pane->addIndex(std::make_shared<RangeIndex>(10, 20));
        pane->addIndex(std::make_shared<RangeIndex>(5, 30));
        if (c.choices)
            pane->setMenuChoices({{"a", "a"}, {"b", "b"}}, {});
        pane->setSharedScale(c.shared);
        pane->calcRange();
        EXPECT_DOUBLE_EQ(c.min, drawer->getMin()) << c.choices << c.shared;
        EXPECT_DOUBLE_EQ(c.max, drawer->getMax()) << c.choices << c.shared;
    }

    // No valid range: the pivot +- 0.001.
    IndexCanvasPtr empty = createIndexCanvas();
    auto drawer = std::make_shared<kxtest::LinearDrawer>(empty.get());
    empty->setDrawer(drawer);
    // With no index at all the range must still not collapse to zero height, as a scale divides by
    // it; around a pivot of 0 it becomes -0.001 to 0.001.
    empty->calcRange();
    EXPECT_DOUBLE_EQ(-0.001, drawer->getMin());
    EXPECT_DOUBLE_EQ(0.001, drawer->getMax());
}

// This pane has no menu choices, so without a reference it would merge both indexes to 5 to 30.
// Holding a reference switches it to the main index alone, and the reference's own range of 0 to 1
// does not widen the scale either.
TEST(IndexCanvasTest, ReferencesComeOnceAndOnlyTheMainIndexScalesWithThem)
{
    IndexCanvasPtr pane = createIndexCanvas();
    pane->setPage(std::make_shared<kxtest::FixedPage>(101));
    auto drawer = std::make_shared<kxtest::LinearDrawer>(pane.get());
    pane->setDrawer(drawer);
    auto main = std::make_shared<RangeIndex>(10, 20);
    auto other = std::make_shared<RangeIndex>(5, 30);
    pane->addIndex(main);
    pane->addIndex(other);
    auto source = std::make_shared<RangeIndex>(0, 1);

    pane->slotOver(true, source);
    // The repeated call stands for a source that reports being chosen twice; it must not give a
    // second reference, or one switch-off would leave one behind.
    pane->slotOver(true, source);
    EXPECT_EQ(1u, pane->references().size());
    EXPECT_TRUE(pane->hasReferences());
    EXPECT_FALSE(pane->references().front()->isMain());
    pane->calcRange();
    // The second index is not even asked for its range, which a check of the resulting scale alone
    // would not show.
    EXPECT_EQ(0, other->calcs);
    EXPECT_DOUBLE_EQ(10, drawer->getMin());
    EXPECT_DOUBLE_EQ(20, drawer->getMax());

    pane->slotOver(false, source);
    EXPECT_FALSE(pane->hasReferences());
}

// The upper fill takes the last but one id and the lower fill the last: {3, 7} gives 3 above and 7
// below. A single id serves both fills, and an empty list falls back to colour id 1.
TEST(IndexCanvasTest, GradientUsesTheLastTwoColourIdsAndCopesWithShortLists)
{
    const auto &colours = canvas::manager::ColorManager::instance();
    struct Case
    {
        bool upper;
        std::vector<int> ids;
        int expected;
    } cases[] = {
        {false, {3, 7}, 7}, {true, {3, 7}, 3}, {true, {7}, 7}, {false, {7}, 7}, {true, {}, 1}, {false, {}, 1},
    };
    for (const Case &c : cases) {
        IndexCanvasPtr pane = createIndexCanvas();
        // The picture has the size of the plot, so the geometry must be set before the picture is
        // asked for.
        pane->setGeometry(QRect(0, 0, 400, 300));
        QPixmap *picture = pane->gradientPixmap(c.upper, c.ids);
        ASSERT_TRUE(picture);
        EXPECT_EQ(pane->getPlotRect().size(), picture->size());
        // The full colour lies at the top of the upper fill.
        const QImage image = picture->toImage();
        const QColor full = colours.color(c.expected);
        if (c.upper) {
            EXPECT_EQ(stored(full), image.pixel(0, 0)) << c.ids.size();
        } else {
            const int h = image.height();
            // The lower fill is strongest in its last row, which lies one row short of the full
            // height, so the colour there is scaled by (h-1)/h twice. With h = 200 that is 0.995 *
            // 0.995 = 0.990025, and a channel of 255 becomes 252. Alpha is not scaled.
            const double f = double(h - 1) / h * (double(h - 1) / h);
            EXPECT_EQ(stored(QColor(int(full.red() * f), int(full.green() * f), int(full.blue() * f),
                                    full.alpha())),
                      image.pixel(0, h - 1))
                << c.ids.size();
        }
        // Cached until the next geometry change.
        EXPECT_EQ(picture, pane->gradientPixmap(c.upper, {9}));
    }
}

// The pane hands a back-test its signal index and tells whether its main
// index has settings, through the main index alone: an index after it does
// not count, and without a main index nothing happens.
TEST(IndexCanvasTest, TradeParameterAndSettingsAreTheMainIndexs)
{
    // The pane and its main index hold the signal index through weak pointers, so this variable
    // has to keep it alive; otherwise the pointers would expire and the checks below would say
    // nothing.
    const auto signal = std::make_shared<canvas::index::Index>();
    IndexCanvasPtr empty = createIndexCanvas();
    // Without a main index there is nowhere to keep the signal, so the call must be harmless and
    // the parameter must still read as expired.
    empty->setMainTradeParam(signal);
    EXPECT_TRUE(empty->mainTradeParam().expired());
    EXPECT_FALSE(empty->mainIndexHasSettings());

    struct Case
    {
        const char *name;
        const char *main;
        bool settings;
        bool holdsSignal;
    };
    // The second index has parameters and so would count as having settings if it were the main
    // one. The rows that expect false therefore prove that it is not looked at.
    const char *withSettings = R"(<index id="other" type="0" params="5"/>)";
    // The two answers vary independently. A type 102 index takes the signal whether or not it has
    // settings, and counts as having settings through its setting attribute; a type 0 index counts
    // through its parameters and takes no signal.
    const Case cases[] = {
        {"back-test with settings", R"(<index id="t" type="102" setting="1"/>)", true, true},
        {"back-test without settings", R"(<index id="t" type="102"/>)", false, true},
        {"plain index with parameters", R"(<index id="t" type="0" params="12,26"/>)", true, false},
        {"plain index", R"(<index id="t" type="0"/>)", false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        IndexCanvasPtr pane = createIndexCanvas();
        pane->setPage(std::make_shared<kxtest::FixedPage>(101));
        pane->addIndex(canvas::index::createIndex(kxtest::descFromXml(c.main), {}));
        pane->addIndex(canvas::index::createIndex(kxtest::descFromXml(withSettings), {}));
        ASSERT_EQ(2u, pane->indexes().size());
        EXPECT_EQ(c.settings, pane->mainIndexHasSettings());
        pane->setMainTradeParam(signal);
        EXPECT_EQ(c.holdsSignal ? signal : nullptr, pane->mainTradeParam().lock());
        // Read through the pane and through its main index, the signal must be the same object, or
        // null in both places for an index that does not take one.
        EXPECT_EQ(pane->mainTradeParam().lock(), pane->getMainIndex()->getTradeParam().lock());
        EXPECT_TRUE(pane->indexes()[1]->getTradeParam().expired());
    }
}

TEST(IndexCanvasTest, RemovingAnIndexByPositionKeepsTheEntryInStep)
{
    // Two parameter texts for three keys: the volume index has none, so removing an index has to
    // cope with a text list shorter than the key list.
    IndexCanvasPtr pane
        = makePane(101, {"af_main_ds_quote", "af_main_dsi_ma", "af_dsi_vol"}, {"", "5~10~20~60"});
    // Positions past the end and below zero are ignored; neither the indexes nor the entry may
    // change.
    pane->removeIndexAt(5);
    pane->removeIndexAt(-1);
    EXPECT_EQ(3u, pane->indexes().size());
    EXPECT_EQ(3u, pane->getIndexEntry()->indexs.size());

    pane->removeIndexAt(1);
    EXPECT_EQ((std::vector<std::string> {"af_main_ds_quote", "af_dsi_vol"}), keysOf(*pane));
    EXPECT_EQ((std::vector<std::string> {"af_main_ds_quote", "af_dsi_vol"}), pane->getIndexEntry()->indexs);
    // The text of the removed index goes with it, leaving only the empty first one. If 5~10~20~60
    // stayed, it would move to position 1 and be read as the parameters of the volume index.
    EXPECT_EQ(1u, pane->getIndexEntry()->confs.size());
}

// A title line wider than its pane: the piece that runs out is elided, and
// the pointer resting on it shows the whole line from there in a tool tip;
// resting on the first piece, shown whole, shows none, and moving into the
// chart closes it.
TEST(IndexCanvasTest, AnElidedTitleShowsTheWholeLineInAToolTip)
{
    const QString macd = QString::fromUtf8("MACD(12,26,9) DIF: DEA: MACD:");
    const QString kdj = QString::fromUtf8("KDJ(9,3,3) K: D: J:");
    // The widths are chosen around the measured text, so each row elides a different piece. They
    // depend on the font metrics; after a change of title font or spacing they have to be picked
    // again.
    const struct
    {
        std::vector<std::string> keys;
        int width;
        QString tip;
    } cases[] = {
        {{"af_dsi_macd"}, 160, macd}, // the name elided
        {{"af_dsi_macd"}, 230, macd}, // "DEA:" fits, but leaves no room to tell of "MACD:"
        {{"af_dsi_macd"}, 260, macd}, // "MACD:" elided
        {{"af_dsi_macd", "af_dsi_kdj"}, 275, macd + " " + kdj}, // no room to tell of the second label
        {{"af_dsi_macd", "af_dsi_kdj"}, 330, kdj},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.width);
        // The pane is hosted in a panel with 10 pixels to spare on each side, so the mouse moves
        // below reach it through the host's event handling instead of direct calls.
        kxtest::HostedPanel hosted(QSize(c.width + 20, 220));
        IndexCanvasPtr pane = makePane(101, c.keys);
        hosted.place(pane, QRect(10, 10, c.width, 200));
        const QRect title = pane->titleRect();
        QRect elided;
        // Takes the first elided piece in index order, as it may belong to the second label when
        // the first one fits whole.
        for (const IndexPtr &index : pane->indexes()) {
            if (index->label()->elidedBox().isValid() && !elided.isValid())
                elided = index->label()->elidedBox();
        }
        ASSERT_TRUE(elided.isValid());
        ASSERT_TRUE(title.contains(elided.center()));

        const QPoint onName(title.left() + 3, title.center().y());
        QTest::mouseMove(hosted.host.get(), onName);
        // When the name itself is elided, as at width 160, this point already lies on the elided
        // piece and a tip is right, so the check for no tip runs only if that piece starts further
        // right.
        if (elided.left() > onName.x()) {
            // An absent tip cannot be waited for, so the test gives a wrong one 200 ms to appear
            // before it looks.
            QTest::qWait(200);
            EXPECT_EQ(shownTip(), nullptr);
        }
        QTest::mouseMove(hosted.host.get(), elided.center());
        ASSERT_TRUE(kxtest::waitUntil([] { return shownTip() != nullptr; }));
        EXPECT_EQ(shownTip()->textButton()->text(), c.tip);

        QTest::mouseMove(hosted.host.get(), pane->getPlotRect().center());
        EXPECT_TRUE(kxtest::waitUntil([] { return shownTip() == nullptr; }));
    }
}

// The cursor's value box on the left axis hides a value text it would
// cover in part: no piece of the text shows above the box (12.54万 over
// 16.33万 on the volume pane).
TEST(IndexCanvasTest, CursorValueBoxHidesTheAxisTextItWouldCoverInPart)
{
    kxtest::HostedPanel hosted(QSize(420, 260));
    // A plain skin under the pane, as a page has: what is erased shows it.
    hosted.panel->setBackgroundImage(212, QRect(0, 0, 1, 1));
    IndexCanvasPtr pane = createIndexCanvas();
    pane->setPage(std::make_shared<kxtest::FixedPage>(101));
    auto drawer = std::make_shared<canvas::index::CommonDrawer>(pane.get());
    pane->setDrawer(drawer);
    // The top value 163300 is what gives the upper axis text, written as 16.33万.
    pane->addIndex(std::make_shared<RangeIndex>(0, 163300));
    hosted.place(pane, QRect(10, 10, 400, 240));
    const std::vector<QRect> texts = drawer->axisTextBoxes();
    ASSERT_GE(texts.size(), 2u);
    const QRect text = texts.front();
    const QRect plot = pane->getPlotRect();
    // The box comes down from the pointer's row less half its height: its
    // top three rows over the text's bottom three.
    const QPoint pointer(plot.center().x(), text.bottom() - 2 + 12);
    // The pointer is 12 rows below the row where the box should start. With a text bottom of 50
    // the pointer is at 60 and the box starts at 48, covering the text's rows 48, 49 and 50. The
    // assertions after this confirm that overlap, so a changed box height fails here and not in
    // the pixel counts.
    const QRect box = drawer->cursorBox(pointer);
    ASSERT_TRUE(box.intersects(text));
    // Some rows of the text must remain above the box, as those are the rows counted below; with
    // none left the final count would be 0 whatever was drawn.
    ASSERT_GT(box.top(), text.top() + 3);
    // Text shows above the box: pixels unlike the axis's blank left of it.
    const auto marked = [&](const QImage &image) {
        int count = 0;
        for (int y = text.top(); y < box.top(); ++y) {
            // The background is sampled afresh in every row, three pixels left of the text, so a
            // skin that changes from top to bottom is not mistaken for text.
            const QColor blank = image.pixelColor(text.left() - 3, y);
            for (int x = text.left(); x <= text.right(); ++x)
                count += !kxtest::nearColor(image.pixelColor(x, y), blank, 12);
        }
        return count;
    };
    // The count before the overlay proves that there was text to hide; without it the zero
    // afterwards could come from an axis that was not drawn.
    EXPECT_GT(marked(hosted.backBuffer()), 5) << "the text is drawn";
    pane->drawOverlay(pointer);
    EXPECT_EQ(marked(hosted.backBuffer()), 0);
}

// Dragging a rectangle selects the bars under it. A selection that is too short does nothing, one
// below the smallest window is widened to the left, and the pane stops following new bars unless
// the window ends at the data end.
TEST(IndexCanvasTest, ZoomRectangleSetsTheWindow)
{
    // On page 101 the smallest window is 5 bars: bars 100.7 to 103.2 end at bar 103, and 103 - 5
    // gives 98. Bars 1 to 3 would start at -2, so the window is moved to 0 to 5. On page 300 it is
    // 25 bars, and 106 - 25 gives 81. The rows with 0 to 50 show the untouched initial window.
    struct Case
    {
        int page;
        double from, to;
        int first, last;
        bool follow;
    } cases[] = {
        {101, 100.7, 103.2, 98, 103, false}, // widened to 5 bars, keeping its right edge
        {101, 1, 3, 0, 5, false},
        {101, 100, 101, 0, 50, true}, // one bar: nothing
        {300, 100, 106, 81, 106, false}, // zoomStep 5: widened to 25
        {300, 100, 105, 0, 50, true}, // not more than 5 bars
        {101, 90, 100, 90, 100, true}, // ends at the newest bar: still following
    };
    for (const Case &c : cases) {
        IndexCanvasPtr pane = createIndexCanvas();
        pane->setPage(std::make_shared<kxtest::FixedPage>(c.page));
        pane->setGeometry(QRect(0, 0, 1300, 300));
        pane->setDrawer(std::make_shared<TenPixelDrawer>(pane.get()));
        // Only the last row sets the data end to 100, so that its window reaches the newest bar.
        // The others keep the initial end of 500, which their windows do not reach.
        if (c.last == 100)
            pane->setDataEnd(100);
        const int left = pane->getPlotRect().left();
        // The half pixel rounds to the nearest integer: 100.7 * 10 may come out just below 1007 in
        // floating point, and plain truncation would then give 1006.
        const QPoint from(left + int(c.from * 10 + 0.5), 100);
        const QPoint to(left + int(c.to * 10 + 0.5), 150);
        // The press returns false even though it starts the rectangle, so the start has to be read
        // from the rubber band and not from the return value.
        EXPECT_FALSE(pane->leftPress(Qt::LeftButton, from));
        ASSERT_TRUE(pane->rubberBand());
        pane->mouseMove(Qt::LeftButton, to);
        pane->leftRelease(Qt::LeftButton, to);
        EXPECT_FALSE(pane->rubberBand());
        EXPECT_EQ(c.first, pane->getFirst()) << c.page << " " << c.from;
        EXPECT_EQ(c.last, pane->getLast()) << c.page << " " << c.from;
        EXPECT_EQ(c.follow, pane->isFollowing()) << c.page << " " << c.from;
    }

    // No rectangle on an intraday chart.
    IndexCanvasPtr intraday = createIndexCanvas();
    intraday->setGeometry(QRect(0, 0, 1300, 300));
    // The mode has to be set before the press, since the press is what decides whether a rectangle
    // starts.
    intraday->getViewRange()->setIntradayMode();
    intraday->leftPress(Qt::LeftButton, QPoint(400, 100));
    EXPECT_FALSE(intraday->rubberBand());
}

// Some menu ids are handled in the pane, some change the time axis stored per page, and the rest
// are passed on to the owner through sigMenuSelect with the id unchanged.
TEST(IndexCanvasTest, MenuIdsReachTheTimeAxisAndTheOwner)
{
    constexpr int page = 101;
    IndexCanvasPtr pane = makePane(page, {"af_main_ds_quote"});
    auto &axis = TimeAxisManager::getInstance();
    QSignalSpy vol(pane.get(), &IndexCanvas::sigVolVisual);
    QSignalSpy trades(pane.get(), &IndexCanvas::sigTradeListChange);
    QSignalSpy owner(pane.get(), &IndexCanvas::sigMenuSelect);

    pane->slotMenuSelect(1, false);
    // Both calls must emit 1: this item ignores its checked flag, unlike item 60 below, which
    // follows it.
    pane->slotMenuSelect(1, true);
    ASSERT_EQ(2, vol.count());
    EXPECT_EQ(1, vol.at(0).at(0).toInt());
    EXPECT_EQ(1, vol.at(1).at(0).toInt());

    struct AdjustCase
    {
        // The stored mode is the id less 11. The ids are taken out of order so that a mode merely
        // counted up would not pass.
        int id, mode;
    } adjust[] = {{11, 0}, {13, 2}, {12, 1}};
    for (const AdjustCase &c : adjust) {
        pane->slotMenuSelect(c.id, true);
        EXPECT_EQ(c.mode, axis.adjustMode(page)) << c.id;
    }
    EXPECT_EQ(3, trades.count());
    // Ids 14 to 19 select the period kinds 10 to 15. Each choice emits sigTradeListChange once, so
    // the 3 signals from the adjustment modes grow to 9.
    for (int id = 14; id <= 19; ++id) {
        pane->getViewRange()->setBarRange(30, 60);
        pane->slotMenuSelect(id, true);
        EXPECT_EQ(id - 4, axis.periodKind(page)) << id;
    }
    EXPECT_EQ(9, trades.count());
    // Sets the page back to kind 10. The time axis is shared, so the loop's last kind, 15, would
    // otherwise remain for later users of page 101.
    pane->slotMenuSelect(14, true);

    // Ids 21 and 20 work as a pair of alternatives, both sent with true; the id and not the flag
    // gives the value.
    pane->slotMenuSelect(21, true);
    EXPECT_EQ(1, axis.solidUpCandles(page));
    pane->slotMenuSelect(20, true);
    EXPECT_EQ(0, axis.solidUpCandles(page));
    pane->slotMenuSelect(60, true);
    EXPECT_EQ(1, axis.fillCandles(page));
    pane->slotMenuSelect(60, false);
    EXPECT_EQ(0, axis.fillCandles(page));

    pane->slotMenuSelect(3, true);
    EXPECT_TRUE(pane->minSpan());
    pane->slotMenuSelect(24, true);
    EXPECT_TRUE(pane->sharedScale());
    pane->slotMenuSelect(0, false);
    EXPECT_FALSE(pane->getViewRange()->crossHair);

    // takeLast reads the newest signal and removes it, so each id is compared with the signal it
    // has just caused.
    for (int id : {2, 4, 200, 40001}) {
        pane->slotMenuSelect(id, true);
        ASSERT_FALSE(owner.isEmpty());
        EXPECT_EQ(id, owner.takeLast().at(0).toInt());
    }
    // Menu ids of choices that do not exist do nothing.
    pane->slotMenuSelect(10000, true);
    pane->slotMenuSelect(30000, true);
    EXPECT_EQ(1u, pane->indexes().size());
}

TEST(IndexCanvasTest, ChoosingAMainIndicatorReplacesTheOtherMenuChoice)
{
    // The runner takes the place of showing the pop-up, which would otherwise wait for a user. It
    // counts the dialogs and answers 0.
    int dialogs = 0;
    IndexCanvas::setDialogRunner([&](canvas::popview::PopView *dialog) {
        ++dialogs;
        dialog->deleteLater();
        return 0;
    });
    IndexCanvasPtr pane = makePane(101, {"af_main_ds_quote", "af_main_dsi_ema", "af_main_dsi_ma"});
    // Ids from 10000 count the entries offered in the menu, not the positions in this list. BOLL
    // is at position 5 but answers to 10003, so two entries before it do not count; the repeated
    // title MA and the mk_ key are the ones that differ from the rest.
    pane->setMenuChoices({{"主图", "af_main_ds_quote"},
                          {"量", "af_dsi_vol"},
                          {"MA", "af_main_dsi_cyc"},
                          {"MA", "af_main_dsi_ma"},
                          {"X", "mk_main_si_ma"},
                          {"BOLL", "af_main_dsi_boll"}},
                         {{"MACD", "af_dsi_macd"}});
    // The MA index is dropped because it is one of the menu choices, and BOLL takes its place. The
    // EMA index is not among the choices and stays, and so does the main index, although it is
    // listed.
    pane->slotMenuSelect(10003, true);
    EXPECT_EQ((std::vector<std::string> {"af_main_ds_quote", "af_main_dsi_ema", "af_main_dsi_boll"}),
              keysOf(*pane));
    EXPECT_EQ(keysOf(*pane), pane->getIndexEntry()->indexs);
    // BOLL has parameters: its settings pop-up follows.
    EXPECT_EQ(1, dialogs);

    // Switching the choice off removes BOLL without bringing back the MA index it had replaced.
    pane->slotMenuSelect(10003, false);
    EXPECT_EQ((std::vector<std::string> {"af_main_ds_quote", "af_main_dsi_ema"}), keysOf(*pane));

    // Ids from 30000 address the second list. Its entries are added behind the existing indexes
    // and replace none of them.
    pane->slotMenuSelect(30000, true);
    EXPECT_EQ("af_dsi_macd", keysOf(*pane).back());
    pane->slotMenuSelect(30000, false);
    EXPECT_EQ(2u, pane->indexes().size());
    // The runner is static and its lambda refers to a local counter, so it has to be reset before
    // that counter goes out of scope.
    IndexCanvas::setDialogRunner(nullptr);
}

// A page's stored panes may already hold an overlay whose menu value was
// never stored: choosing it keeps the one index, and choosing it off then
// removes it with its key.
TEST(IndexCanvasTest, ChoosingAnOverlayThePaneHoldsAddsNoSecondIndex)
{
    IndexCanvasPtr pane = makePane(102, {"mk_main_si_quote", "mk_main_si_ma"}, {"", "5~10~20~60"});
    pane->setMenuChoices({{"K线", "mk_main_si_quote"}, {"成交量", "mk_main_si_vol"}},
                         {{"MA", "mk_main_si_ma"}});
    pane->slotMenuSelect(30000, true);
    EXPECT_EQ((std::vector<std::string> {"mk_main_si_quote", "mk_main_si_ma"}), keysOf(*pane));
    EXPECT_EQ(keysOf(*pane), pane->getIndexEntry()->indexs);

    // Removal must find the index that came with the stored entry, not only one that was added
    // through the menu.
    pane->slotMenuSelect(30000, false);
    EXPECT_EQ((std::vector<std::string> {"mk_main_si_quote"}), keysOf(*pane));
    EXPECT_EQ(keysOf(*pane), pane->getIndexEntry()->indexs);
    // Once removed, the same id adds the index again, so the check for an index already held must
    // look at the present state of the pane.
    pane->slotMenuSelect(30000, true);
    EXPECT_EQ((std::vector<std::string> {"mk_main_si_quote", "mk_main_si_ma"}), keysOf(*pane));
    EXPECT_EQ(keysOf(*pane), pane->getIndexEntry()->indexs);
}

TEST(IndexCanvasTest, EachPaneAppliesItsOwnLatestParameterChange)
{
    IndexCanvasPtr a = makePane(101, {"af_dsi_macd"});
    IndexCanvasPtr b = makePane(101, {"af_dsi_macd"});
    for (const IndexCanvasPtr &pane : {a, b})
        pane->setVisible(true);

    // Two panes changed 20 ms apart: both apply.
    a->slotParamChange("af_dsi_macd", {10, 20, 5});
    // The wait runs the event loop while the first pane's change may still be pending. If the two
    // panes shared one pending change, the second would overwrite the first, and pane a would keep
    // its old parameters.
    QTest::qWait(20);
    b->slotParamChange("af_dsi_macd", {11, 21, 6});
    EXPECT_TRUE(kxtest::waitUntil([&] {
        return a->indexes()[0]->desc().params == std::vector<double> {10, 20, 5}
            && b->indexes()[0]->desc().params == std::vector<double> {11, 21, 6};
    }));
    EXPECT_EQ((std::vector<double> {10, 20, 5}), a->indexes()[0]->desc().params);
    EXPECT_EQ((std::vector<double> {11, 21, 6}), b->indexes()[0]->desc().params);
    std::vector<double> stored;
    // The applied values must also reach the entry, as a text joined by tildes, or a pane built
    // from that entry would return to the old parameters. Splitting the text again makes the check
    // independent of how the numbers are written.
    canvas::manager::splitToDoubleList(a->getIndexEntry()->confs.at(0), stored, "~");
    EXPECT_EQ((std::vector<double> {10, 20, 5}), stored);

    // One pane changed twice before its timer fires (no event loop runs in
    // between): the later values, applied once.
    int fired = 0;
    // Counting the timer's own signal shows how often a change was applied; the final parameters
    // would be the same after two runs.
    QObject::connect(&a->paramTimer(), &QTimer::timeout, [&] { ++fired; });
    a->slotParamChange("af_dsi_macd", {7, 8, 9});
    a->slotParamChange("af_dsi_macd", {13, 27, 8});
    EXPECT_TRUE(kxtest::waitUntil([&] { return fired >= 1; }));
    // Waits on after the first firing so that a second one, left over from the earlier change,
    // would still be counted.
    QTest::qWait(60);
    EXPECT_EQ(1, fired);
    EXPECT_EQ((std::vector<double> {13, 27, 8}), a->indexes()[0]->desc().params);
}

// "保存为自定义板块": the entered name is checked first; a refused one
// saves nothing, the user is told why and asked again. A saved sector is
// written on the next turn, not at the exit. A user sector chosen from the
// menu gets the stock appended.
TEST(IndexCanvasTest, SavingTheStockToASectorChecksTheName)
{
    auto &sectors = canvas::manager::SectorManager::getInstance();
    auto &saver = canvas::manager::UserSectorSaver::instance();
    // The group the user's sectors hang below, as the server lists it.
    sectors.loadSectors({{"B00011", utils::utf8ToGbk("自选"), {}, {}, 1}});
    IndexCanvasPtr pane = makePane(101, {"af_main_ds_quote"});
    const auto stock = pane->getMainIndex()->firstStockRef();
    ASSERT_TRUE(stock);
    const canvas::manager::StockPair pair {stock->market(), stock->code()};
    std::vector<QString> told;
    // Collects the messages instead of showing them, so that their number and text can be compared
    // for each case.
    canvas::manager::UserSectorSaver::setNotifier(
        [&](QWidget *, const QString &text) { told.push_back(text); });
    const QString refused = QString::fromUtf8(canvas::manager::UserSectorSaver::kRefusedNameText);

    // In every row the number of answers is also the number of dialogs expected: each refused name
    // opens another one, and an accepted name or a cancel ends the series.
    struct Case
    {
        const char *what;
        // One answer a name dialog, nullptr cancels it.
        std::vector<const char *> answers;
        const char *saved; // the sector's name, nullptr for none
        std::vector<QString> told;
    } cases[] = {
        {"accepted", {"chart sector"}, "chart sector", {}},
        {"refused, then cancelled", {"a~b", nullptr}, nullptr, {refused}},
        {"refused twice, then accepted", {"a~b", "a%b", "good name"}, "good name", {refused, refused}},
        {"cancelled", {nullptr}, nullptr, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::string code;
        std::string defaultName;
        // Asks in advance for the code the next new sector will get. The check relies on this code
        // staying the same until a sector is saved under it.
        sectors.newSectorCode(code, defaultName);
        std::size_t dialogs = 0;
        IndexCanvas::setDialogRunner([&](canvas::popview::PopView *dialog) {
            auto *rename = qobject_cast<canvas::popview::ReNameView *>(dialog);
            EXPECT_TRUE(rename);
            // Beyond the last answer the dialog is cancelled. If the pane asked once too often,
            // the loop would therefore end and the dialog count would report it, instead of the
            // test hanging.
            const char *answer = dialogs < c.answers.size() ? c.answers[dialogs] : nullptr;
            ++dialogs;
            if (!rename || !answer)
                return 0;
            // The name goes into the editable combo box, where the pane reads it after the runner
            // returns 1 for accepted; 0 means cancelled.
            rename->combo()->setEditText(QString::fromUtf8(answer));
            return 1;
        });
        told.clear();
        QSignalSpy closed(pane.get(), &IndexCanvas::sigCloseChild);
        pane->slotSelectSector("save2sector");
        EXPECT_EQ(c.answers.size(), dialogs);
        EXPECT_EQ(c.told, told);
        // The signal comes once in all cases, also after a cancel or several refused names, so it
        // cannot be taken as a sign that something was saved.
        EXPECT_EQ(1, closed.count());
        const auto saved = sectors.stockList(code);
        EXPECT_EQ(c.saved != nullptr, !saved.empty());
        // Must be read before the event loop runs again, because the pending write is carried out
        // on its next turn.
        EXPECT_EQ(c.saved != nullptr, saver.isPending());
        EXPECT_TRUE(kxtest::waitUntil([&] { return !saver.isPending(); }));
        if (c.saved) {
            EXPECT_EQ(c.saved, sectors.sectorName(code));
            EXPECT_EQ(pair, saved.front());
            // Chosen again from "添加到自选": the stock is there once, and
            // nothing changed is nothing to write.
            pane->slotSelectSector(code);
            EXPECT_EQ(1u, sectors.stockList(code).size());
            EXPECT_FALSE(saver.isPending());
            // Removes the sector so that the shared manager does not carry it into the next case.
            sectors.deleteSector(code);
        }
    }
    // The stock added to a user sector without it: written as well.
    std::string other;
    std::string otherName;
    sectors.newSectorCode(other, otherName);
    // Saving directly in the manager leaves nothing pending, as the next line confirms, so the
    // pending write seen further down can only come from the menu choice.
    ASSERT_TRUE(sectors.saveSector(other, "other", {}, false));
    ASSERT_FALSE(saver.isPending());
    pane->slotSelectSector(other);
    EXPECT_EQ(std::vector<canvas::manager::StockPair> {pair}, sectors.stockList(other));
    EXPECT_TRUE(saver.isPending());
    EXPECT_TRUE(kxtest::waitUntil([&] { return !saver.isPending(); }));
    sectors.deleteSector(other);
    // Both callbacks are static and refer to locals of this test, so they are reset before those
    // locals go.
    IndexCanvas::setDialogRunner(nullptr);
    canvas::manager::UserSectorSaver::setNotifier(nullptr);
}

// "F5设置" lists the pages of the pane's group with the flags of the global
// setting; the flags chosen are stored where the page table reads them.
TEST(IndexCanvasTest, F5SettingsShowAndStoreTheGroupsCycle)
{
    auto &conf = canvas::manager::UserConfManager::getInstance();
    const std::string key = canvas::manager::f5ConfigKey(101);
    // The setting is global and outlasts the test, so its old value is kept here and put back at
    // the end.
    const std::string before = conf.globalValue(key);
    conf.setGlobalValue(key, "1~0~1");
    IndexCanvasPtr pane = makePane(101, {"af_main_ds_quote"});

    std::vector<QString> texts;
    std::vector<bool> checked;
    // Runs in place of the open dialog: it collects the check buttons, records their state, clicks
    // two of them and confirms. The state is recorded before the clicks, so it shows what was
    // loaded from 1~0~1.
    IndexCanvas::setDialogRunner([&](canvas::popview::PopView *dialog) {
        std::vector<std::shared_ptr<canvas::button::CheckButton>> checks;
        for (const canvas::CanvasPtr &child : dialog->contentPanel()->children()) {
            auto content = std::dynamic_pointer_cast<canvas::PanelCanvas>(child);
            // The check buttons lie one level down, inside panels. A child that is not a panel
            // gives an empty list and is passed over.
            for (const canvas::CanvasPtr &row :
                 content ? content->children() : std::vector<canvas::CanvasPtr>())
                if (auto check = std::dynamic_pointer_cast<canvas::button::CheckButton>(row))
                    checks.push_back(check);
        }
        for (const auto &check : checks) {
            texts.push_back(check->text());
            checked.push_back(check->isChecked());
        }
        // Guards the indexing below: with another number of rows nothing is clicked, and the
        // comparison of the texts reports the difference.
        if (checks.size() == 3u) {
            emit checks[0]->sigClicked(0);
            emit checks[1]->sigClicked(0);
        }
        dialog->slotClickedOk(0);
        return 1;
    });
    pane->slotMenuSelect(23, true);
    IndexCanvas::setDialogRunner(nullptr);

    EXPECT_EQ(
        (std::vector<QString> {QStringLiteral("个股分时"), QStringLiteral("分钟K"), QStringLiteral("日K")}),
        texts);
    EXPECT_EQ((std::vector<bool> {true, false, true}), checked);
    // Menu order 100, 102, 101: the first two flags flipped.
    EXPECT_EQ(0, canvas::manager::isInF5Cycle(100));
    // Starting from 1, 0, 1, the two clicks give 0, 1, 1 in menu order. Page 102 sits at the
    // second place, so a table that read the flags in numeric page order would swap the results
    // expected for 101 and 102 only if their flags differed.
    EXPECT_EQ(1, canvas::manager::isInF5Cycle(102));
    EXPECT_EQ(1, canvas::manager::isInF5Cycle(101));
    conf.setGlobalValue(key, before);
}
