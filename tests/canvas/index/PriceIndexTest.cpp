// The price header: its change text and reference rules, and the header
// against the real commander and the local quote peer (title, reference and
// latest price as the market holds them, a push, a new stock on the channel).
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include <boost/any.hpp>

#include "CanvasFixtures.h"
#include "MarketSessionFixture.h"
#include "canvas/index/PriceIndex.h"
#include "canvas/manager/DataManager.h"
#include "canvas/manager/StockSelection.h"
#include "peers/MarketPeer.h"
#include "support/FloatCompare.h"
#include "ui/manager/KxQuoteDataMgrImp.h"
#include "KxTestPaths.h"

namespace {

using canvas::index::PriceIndex;
using canvas::manager::DataManager;
using kxtest::waitUntil;

TEST(PriceIndexTextTest, ChangeText)
{
    struct Case
    {
        double last;
        double reference;
        const char *text;
    };
    const Case cases[]
        = {{10.5, 10.0, "+5.00%"}, {10.0, 10.0, "0.00%"}, {9.0, 10.0, "-10.00%"}, {20.0, 10.0, "+100.00%"},
           // An unchanged price, or one changed by less than the last decimal: no sign.
           {10.0, 10.0000001, "0.00%"}, {10.0000001, 10.0, "0.00%"}, {10.001, 10.0, "+0.01%"},
           {9.999, 10.0, "-0.01%"}};
    for (const Case &c : cases)
        EXPECT_EQ(PriceIndex::changeText(c.last, c.reference), QString::fromUtf8(c.text)) << c.text;
}

TEST(PriceIndexTextTest, OneNumberAloneStandsForBoth)
{
    PriceIndex header(1);
    header.setRefPrice(12.5);
    EXPECT_EQ(header.lastPrice(), 12.5);
    header.layout();
    EXPECT_EQ(header.refPrice(), 0);
    header.setLastPrice(8);
    EXPECT_EQ(header.refPrice(), 8);
}

double asDouble(const boost::any &value)
{
    if (value.type() == typeid(int))
        return boost::any_cast<int>(value);
    return boost::any_cast<double>(value);
}

constexpr int kChannel = 1001;
constexpr int kPage = 100;

class PriceIndexDataPathTest : public kxtest::MarketSessionTest
{
protected:
    const kxpeer::SyntheticStock &stock(const std::string &code) const
    {
        for (const auto &s : m_peer->market().stocks("SH"))
            if (s.code == code)
                return s;
        static const kxpeer::SyntheticStock none;
        return none;
    }
};

TEST_F(PriceIndexDataPathTest, ShowsTheMarketsNumbersAndFollowsTheChannel)
{
    ASSERT_NO_FATAL_FAILURE(login());

    auto &selection = canvas::manager::StockSelection::getInstance();
    selection.setStock(kChannel, "SH", "600003");
    auto header = std::make_shared<PriceIndex>(kChannel);
    header->setPage(std::make_shared<kxtest::FixedPage>(kPage));
    header->activate();
    ASSERT_EQ(header->requests().size(), 2u);
    EXPECT_EQ(header->title(),
              DataManager::getInstance().stockName("SH", "600003") + QStringLiteral("(600003)"));
    EXPECT_FALSE(DataManager::getInstance().stockName("SH", "600003").isEmpty());

    const double preClose = stock("600003").previousClose;
    ASSERT_GT(preClose, 0);
    ASSERT_TRUE(waitUntil([&] { return kxtest::nearlyEqual(header->refPrice(), preClose); }))
        << header->refPrice() << " " << preClose;
    ASSERT_TRUE(waitUntil([&] { return m_peer->openSubscriptions().size() >= 1; }));

    // A push: the latest price is the market's at the new tick.
    const int round = m_peer->pushRound();
    const double pushed = asDouble(m_peer->fieldValue(1, 1, "600003", m_peer->tickTime(round)));
    ASSERT_TRUE(waitUntil([&] { return kxtest::nearlyEqual(header->lastPrice(), pushed); }))
        << header->lastPrice() << " " << pushed;
    EXPECT_EQ(PriceIndex::changeText(header->lastPrice(), header->refPrice()),
              PriceIndex::changeText(pushed, preClose));

    // A second request makes nothing new.
    header->requestStock("SH", "600003");
    EXPECT_EQ(header->requests().size(), 2u);

    // Another stock on the channel: the header starts over and refills.
    selection.setStock(kChannel, "SH", "600004");
    ASSERT_TRUE(header->refreshRequests());
    EXPECT_EQ(header->title(),
              DataManager::getInstance().stockName("SH", "600004") + QStringLiteral("(600004)"));
    const double otherClose = stock("600004").previousClose;
    ASSERT_GT(otherClose, 0);
    header->activate();
    ASSERT_TRUE(waitUntil([&] { return kxtest::nearlyEqual(header->refPrice(), otherClose); }))
        << header->refPrice() << " " << otherClose;
    header->deactivate();
}

} // namespace
