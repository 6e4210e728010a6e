// A commander whose program could not read its data definitions. Its own
// program: definitions once installed stay installed (the market peer
// installs its own as well), so the refused texts come before any good one.

#include "control/quotecommander/QuoteCommander.h"

#include <random>

#include <gtest/gtest.h>

#include "CommanderHarness.h"
#include "control/KxControlModule.h"
#include "peers/FramePeer.h"
#include "peers/MarketPeer.h"
#include "support/SignalWaiter.h"

namespace {

using client2::control::KxControlModule;
using client2::control::quote::QuoteCommander;
using kxpeer::MarketPeer;
using kxtest::CommanderHarness;
namespace quote = client2::control::quote;

// Damaged files end the login at once, with the reason and without a
// connection, however often it is asked for; the shipped file then logs in.
TEST(QuoteCommanderDataDefTest, DamagedDefinitionsEndTheLoginAtOnce)
{
    const std::string shipped = kxtest::shippedDataDef();
    ASSERT_FALSE(shipped.empty());
    std::mt19937 random(20);
    std::string noise(4096, '\0');
    for (char &c : noise)
        c = char(random());
    // A plain listener: it only counts the connections it is offered.
    kxpeer::FramePeer listener;
    ASSERT_TRUE(listener.start());
    listener.setSilent(true);

    struct Case
    {
        const char *name;
        std::string text;
    };
    const Case cases[] = {
        {"empty", std::string()},
        {"cut in half", shipped.substr(0, shipped.size() / 2)},
        {"random bytes", noise},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(KxControlModule::initControlModule(std::string(), c.text));
        CommanderHarness h(CommanderHarness::shortTiming(), CommanderHarness::Definitions::AsInstalled);
        for (int attempt = 0; attempt < 2; ++attempt) {
            h.login(listener.port());
            ASSERT_TRUE(h.events().waitFor("Logouted", attempt + 1))
                << testing::PrintToString(h.events().names());
        }
        // Nothing follows: no connection, no reconnect.
        h.settle();
        EXPECT_EQ(h.events().names(), (std::vector<std::string> {"Logouted", "Logouted"}));
        for (const auto &logout : h.events().entriesNamed("Logouted")) {
            EXPECT_EQ(logout.numbers, std::vector<qint64> {QuoteCommander::DataDefinitionsMissing});
            EXPECT_EQ(logout.text, "data definitions missing or unreadable");
        }
        EXPECT_EQ(h.state(), quote::LOGOUTED);
        EXPECT_EQ(listener.connectionCount(), 0);
    }

    EXPECT_TRUE(KxControlModule::initControlModule(std::string(), shipped));
    MarketPeer peer(std::make_shared<const kxpeer::SyntheticMarket>(), shipped);
    ASSERT_TRUE(peer.start());
    CommanderHarness h(CommanderHarness::shortTiming(), CommanderHarness::Definitions::AsInstalled);
    h.login(peer.port());
    EXPECT_TRUE(h.events().waitFor("Startworking")) << testing::PrintToString(h.events().names());
    EXPECT_EQ(h.events().count("Logouted"), 0);
}

} // namespace
