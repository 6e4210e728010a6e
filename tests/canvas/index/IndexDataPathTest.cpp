// A plain chart index of the shipped intraday price definition against the
// real commander and the local quote peer: what it shows is what the market
// holds, and a push moves its last point.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <boost/any.hpp>

#include "CanvasFixtures.h"
#include "IndexFixtures.h"
#include "MarketSessionFixture.h"
#include "canvas/index/Index.h"
#include "canvas/index/IndexFactory.h"
#include "canvas/manager/DataManager.h"
#include "canvas/manager/IndexDefManager.h"
#include "canvas/manager/StockSelection.h"
#include "canvas/skin/ColorManager.h"
#include "peers/MarketPeer.h"
#include "support/FloatCompare.h"
#include "ui/manager/KxQuoteDataMgrImp.h"
#include "ui/manager/TradingTime.h"
#include "KxTestPaths.h"

namespace {

using canvas::manager::DataManager;
using kxtest::waitUntil;

// The namespace-scope constant makes the registration run during static initialisation, before
// main starts the tests. GoogleTest takes ownership of the environment, so the pointer must not be
// deleted.
const testing::Environment *const kRuntime = testing::AddGlobalTestEnvironment(new kxtest::CanvasRuntime);

// A field value may hold an int or a double. any_cast does not convert between them but throws on
// a mismatch, hence the type test first.
double asDouble(const boost::any &value)
{
    if (value.type() == typeid(int))
        return boost::any_cast<int>(value);
    return boost::any_cast<double>(value);
}

const std::string kCode = "600003";
constexpr int kChannel = 1000;
constexpr int kPage = 2101;

class IndexDataPathTest : public kxtest::MarketSessionTest
{
};

TEST_F(IndexDataPathTest, PriceAgainstThePreviousCloseAndAPushMovesTheLastPoint)
{
    ASSERT_NO_FATAL_FAILURE(login());

    canvas::manager::IndexDefManager definitions(QStringLiteral(KX_BUILD_RUNTIME_DIR)
                                                 + QStringLiteral("/conf/index_desc_qt.xml"));
    const auto &desc = definitions.find("rt_main_ms_quote");
    ASSERT_TRUE(desc.isValid());
    // The channel needs its stock before createIndex runs, because a slot without a stock yields
    // no request.
    canvas::manager::StockSelection::getInstance().setStock(kChannel, "SH", kCode);

    kxtest::TestPane pane(kPage);
    const auto range = pane.getViewRange();
    range->setIntradayMode();
    range->first = 0;
    // Bars 0 to 240 are the 241 minute bars of one day, so the drawer gives each bar a 241st of
    // the plot width.
    range->last = 240;
    const canvas::index::IndexPtr chart = canvas::index::createIndex(desc, {kChannel, kChannel});
    auto drawer = std::make_shared<kxtest::LinearDrawer>(&pane);
    chart->setViewRange(range);
    chart->setDrawer(drawer);
    chart->setRequestValue(kPage);
    ASSERT_EQ(2u, chart->getDataSet(0).requests.size());
    EXPECT_EQ("SH" + kCode + "rt_main_ms_quote", chart->stockParamKey());
    chart->start();

    // Held by reference, so that the waits below see points merged in later.
    auto &results = chart->getDataSet(0).results;
    ASSERT_TRUE(waitUntil([&] { return !results.empty(); }));
    // Both requests must have their subscription open before the first push.
    ASSERT_TRUE(waitUntil([&] { return m_peer->openSubscriptions().size() >= 2; }));

    // Pushes: the last point follows the clock with the market's price,
    // until the line has a few minutes.
    for (int i = 0; i < 40 && (i < 1 || results.size() < 4); ++i) {
        const int lastTime = results.back().time;
        const int round = m_peer->pushRound();
        const qint32 tick = m_peer->tickTime(round);
        // The new tick must be later than the old last point; otherwise the wait below could be
        // met by the point already there.
        ASSERT_GT(tick, lastTime);
        ASSERT_TRUE(waitUntil([&] { return results.back().time == tick; })) << i;
        EXPECT_TRUE(
            kxtest::nearlyEqual(asDouble(m_peer->fieldValue(1, 1, kCode, tick)), results.back().values[0]));
    }
    EXPECT_TRUE(pane.testFlag(canvas::Canvas::FlagDirty));
    ASSERT_GE(results.size(), 4u);

    // The previous close is the reference and the third line.
    double preClose = 0;
    // An unknown code leaves preClose at 0, which the assertion after the loop catches before 0 is
    // used as a reference.
    for (const auto &stock : m_peer->market().stocks("SH"))
        if (stock.code == kCode)
            preClose = stock.previousClose;
    ASSERT_GT(preClose, 0);
    EXPECT_TRUE(kxtest::nearlyEqual(preClose, chart->getRefValue()))
        << preClose << " " << chart->getRefValue();
    // Each point holds three values in line order: field 1 (the price), field 4 and the previous
    // close. Its key is the trading offset of its time at a granularity of 60 seconds.
    for (const auto &point : results) {
        ASSERT_EQ(3u, point.values.size());
        EXPECT_EQ(utils::timeToTradeOffset(point.time, 60), point.key);
        EXPECT_TRUE(
            kxtest::nearlyEqual(asDouble(m_peer->fieldValue(1, 1, kCode, point.time)), point.values[0]))
            << point.time;
        EXPECT_TRUE(
            kxtest::nearlyEqual(asDouble(m_peer->fieldValue(1, 4, kCode, point.time)), point.values[1]));
        EXPECT_TRUE(kxtest::nearlyEqual(preClose, point.values[2]));
    }

    // Painted: the price line ends at the last point, on its side of the
    // previous close.
    ASSERT_TRUE(chart->calcRange());
    // The range is taken to include the previous close and then widened by its own span on both
    // sides. With 9 and 11 the drawer gets 7 to 13, so both lines fall in the middle third of the
    // plot.
    const double low = std::min(chart->valueRange().min, preClose);
    const double high = std::max(chart->valueRange().max, preClose);
    drawer->setRange(low - (high - low), high + (high - low), nullptr);
    QImage image(400, 300, QImage::Format_RGB32);
    image.fill(Qt::black);
    {
        // The inner block ends the painter before the pixels are read.
        QPainter painter(&image);
        QRect plot = pane.getPlotRect();
        chart->paint(&painter, &plot);
    }
    const auto &last = results.back();
    const int bar = chart->getDataSet(0).timeToIndex(last.key);
    const int x = static_cast<int>(drawer->indexToPixel(bar, pane.getPlotRect()));
    const int y = static_cast<int>(drawer->valueToPixel(last.values[0], pane.getPlotRect()));
    const QColor line = canvas::manager::ColorManager::instance().color(desc.drawerDesc.clrs.at(0));
    bool found = false;
    // The line reaches the last point from the left, so the search covers x-3 to x and two rows
    // either way, 20 pixels at most, and stops at the first match.
    for (int dx = -3; dx <= 0 && !found; ++dx)
        for (int dy = -2; dy <= 2 && !found; ++dy)
            found = image.pixelColor(x + dx, y + dy) == line;
    EXPECT_TRUE(found) << x << "," << y;
    const int refY = static_cast<int>(drawer->valueToPixel(preClose, pane.getPlotRect()));
    // Pixel rows grow downwards, so a price above the previous close must have the smaller y.
    EXPECT_EQ(last.values[0] > preClose, y < refY);

    chart->stop();
}

} // namespace
