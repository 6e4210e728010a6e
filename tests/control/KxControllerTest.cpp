#include "control/KxController.h"

#include <atomic>
#include <memory>

#include <gtest/gtest.h>

#include <QThread>

#include "control/ControlInstances.h"
#include "control/KxControlModule.h"
#include "control/quotecommander/QuoteCommander.h"
#include "data/KxData.h"
#include "kxlib/KxThreadPool.h"
#include "support/SignalWaiter.h"

namespace {

using client2::control::KxController;
using client2::control::quote::QuoteCommander;

const char *const kDefinitions = R"(<MarketData><DataTypes><DataType id="1" category="int" unit="1"/>
</DataTypes><Structs><Struct id="30" name="MarketStatus" granularity="0"><Fields>
<Field type="1" id="1">TradeDay</Field><Field type="1" id="2">Status</Field></Fields></Struct>
</Structs></MarketData>)";

class ControllerTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        client2::control::KxControlModule::initControlModule(std::string(), kDefinitions);
    }

    // What a controller's deletion hands on to the pool's threads (the quote
    // client's connection, then its socket and timers) is done before the
    // next test: the pool's threads end only with the program.
    void TearDown() override
    {
        const auto pool = client2::control::threadPoolInstance();
        kxtest::drainThreads({pool->threadAt(0), pool->threadAt(1), pool->threadAt(2), pool->threadAt(3)});
    }

    // Deletes the controller in its own thread, as its owner does.
    static bool destroy(KxController *controller)
    {
        auto gone = std::make_shared<std::atomic<bool>>(false);
        QObject::connect(controller, &QObject::destroyed, [gone] { *gone = true; });
        controller->deleteLater();
        return kxtest::waitUntil([gone] { return gone->load(); });
    }
};

TEST_F(ControllerTest, BeforeStartTheCommanderWorksInTheCallersThread)
{
    KxController controller(log4cxx::Logger::getRootLogger());
    QuoteCommander *commander = controller.getQuoteCommander().data();
    EXPECT_EQ(commander->thread(), QThread::currentThread());
    EXPECT_EQ(controller.getDataCommander(), client2::control::dataInstance());

    // The reset runs at once: its signals have come before the call returns.
    std::vector<std::string> seen;
    QObject::connect(
        commander, &QuoteCommander::sigFsmLogouted, commander,
        [&seen](qint32 code, std::string) { seen.push_back("Logouted " + std::to_string(code)); },
        Qt::DirectConnection);
    QObject::connect(
        commander, &QuoteCommander::sigResetFinished, commander, [&seen] { seen.push_back("ResetFinished"); },
        Qt::DirectConnection);
    commander->asyncReset();
    EXPECT_EQ(seen, (std::vector<std::string> {"Logouted 1005", "ResetFinished"}));
    EXPECT_EQ(commander->getState(), client2::control::quote::INIT);
}

TEST_F(ControllerTest, StartPlacesControllerAndCommanderOnAPoolThread)
{
    auto *controller = new KxController(log4cxx::Logger::getRootLogger());
    QuoteCommander *commander = controller->getQuoteCommander().data();
    controller->start();
    QThread *thread = controller->thread();
    EXPECT_NE(thread, QThread::currentThread());
    EXPECT_EQ(commander->thread(), thread);
    bool fromPool = false;
    for (int i = 0; i < 4; ++i)
        fromPool = fromPool || client2::control::threadPoolInstance()->threadAt(i) == thread;
    EXPECT_TRUE(fromPool);

    // Async calls now run in that thread.
    std::atomic<QThread *> ranIn(nullptr);
    QObject::connect(
        commander, &QuoteCommander::sigResetFinished, commander,
        [&ranIn] { ranIn = QThread::currentThread(); }, Qt::DirectConnection);
    commander->asyncReset();
    EXPECT_TRUE(kxtest::waitUntil([&ranIn] { return ranIn.load() != nullptr; }));
    EXPECT_EQ(ranIn.load(), thread);
    EXPECT_TRUE(destroy(controller));
}

// The commander is shared: a holder that outlives the controller keeps a
// living commander instead of one its Qt parent has deleted.
TEST_F(ControllerTest, ACommanderHeldElsewhereOutlivesTheController)
{
    auto *controller = new KxController(log4cxx::Logger::getRootLogger());
    QSharedPointer<QuoteCommander> held = controller->getQuoteCommander();
    controller->start();
    QThread *thread = held->thread();
    ASSERT_TRUE(destroy(controller));
    EXPECT_EQ(held->parent(), nullptr);
    const qint32 first = held->genSeq();
    EXPECT_EQ(held->genSeq(), first + 1);
    // Released in its own thread, as the last holder would.
    QuoteCommander *raw = held.data();
    auto gone = std::make_shared<std::atomic<bool>>(false);
    QObject::connect(raw, &QObject::destroyed, [gone] { *gone = true; });
    QMetaObject::invokeMethod(
        raw, [&held] { held.reset(); }, Qt::BlockingQueuedConnection);
    EXPECT_TRUE(gone->load());
    (void)thread;
}

} // namespace
