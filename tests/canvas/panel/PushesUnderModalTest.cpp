// The market's pushes reaching the quote pages while a modal box runs over
// them, opened from a call into the main window as a click opens one: the
// pages take the pushes under the box, and nothing they free there is a
// breach of the release rule (the test program fails on any).
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QDialog>
#include <QPointer>
#include <QTimer>

#include "CanvasFixtures.h"
#include "MainPanelHost.h"
#include "MarketSessionFixture.h"
#include "canvas/GlobalCanvasView.h"
#include "canvas/ReleasedCanvases.h"
#include "canvas/WidgetCanvas.h"
#include "canvas/panel/BasePanel.h"
#include "canvas/panel/GlobalPanel.h"
#include "canvas/panel/PageServiceCalls.h"
#include "canvas/popview/PopView.h"
#include "support/ModalGuard.h"

namespace {

using canvas::panel::BasePanel;
using canvas::panel::GlobalPanel;
using client2::control::quote::KxRealTimeDataBase;
using client2::control::quote::QuoteCommander;
using kxtest::waitUntil;

const testing::Environment *const kRuntime = testing::AddGlobalTestEnvironment(new kxtest::CanvasRuntime);

// Push rounds taken under each box.
constexpr int kRounds = 3;
// A round again after this many turns without a push taken.
constexpr int kPollsPerRound = 25;
constexpr int kTurnMs = 10;

class PushesUnderModalTest : public kxtest::LoggedInPagesTest
{
protected:
    PushesUnderModalTest() { installHistoryTable(); }

    void SetUp() override
    {
        LoggedInPagesTest::SetUp();
        if (HasFatalFailure())
            return;
        openPanel();
        if (HasFatalFailure())
            return;
        // Once this slot has run for a push, the pages have taken it: the
        // bridge's own slot was connected first.
        QObject::connect(m_controller->getQuoteCommander().data(), &QuoteCommander::sigRealTime, &m_pushWatch,
                         [this](QSharedPointer<KxRealTimeDataBase>) { ++m_pushesTaken; });
    }

    void show(int pageId)
    {
        m_panel->showPage(pageId - pageId % 100, pageId % 100);
        m_panel->setGeometry(m_panel->geometry());
        m_panel->setVisible(true);
        m_panel->activate();
        ASSERT_EQ(m_panel->currentPage()->pageIdOfPanel(), pageId);
        // Its subscriptions in place: a push of the market has reached it.
        const int taken = m_pushesTaken;
        int polls = 0;
        ASSERT_TRUE(waitUntil([&] {
            if (polls++ % kPollsPerRound == 0)
                m_peer->pushRound();
            return m_pushesTaken > taken;
        })) << "page " << pageId;
    }

    // From a call into the main window, runs the box; its own loop takes
    // pushes of the market until kRounds rounds have come through, then it
    // closes. How many came through.
    int pushUnder(QDialog &box)
    {
        int rounds = 0;
        bool returned = false;
        QMetaObject::invokeMethod(
            m_host.get(),
            [&] {
                const kxtest::ModalGuard::Expected expected(*box.metaObject(), 1);
                int taken = m_pushesTaken;
                int waited = 0;
                QTimer turn;
                turn.setInterval(kTurnMs);
                // A round that found the page's subscriptions still on
                // their way pushes nothing: another follows after a while.
                // The box gives up after the default bound's worth of turns.
                QObject::connect(&turn, &QTimer::timeout, &box, [&] {
                    if (m_pushesTaken > taken) {
                        taken = m_pushesTaken;
                        waited = 0;
                        if (++rounds == kRounds) {
                            turn.stop();
                            box.done(0);
                            return;
                        }
                    } else if (waited * kTurnMs > kxtest::kEventTimeoutMs) {
                        turn.stop();
                        box.done(0);
                        return;
                    }
                    if (waited++ % kPollsPerRound == 0)
                        m_peer->pushRound();
                });
                turn.start();
                box.exec();
                returned = true;
            },
            Qt::QueuedConnection);
        EXPECT_TRUE(waitUntil([&] { return returned; }));
        return rounds;
    }

    QObject m_pushWatch;
    int m_pushesTaken = 0;
};

struct BoxCase
{
    const char *name;
    std::function<std::unique_ptr<QDialog>(QWidget *owner)> make;
};

TEST_F(PushesUnderModalTest, EveryPageTakesPushesUnderABoxAndFreesNothingTheBoxsCallerMayRunIn)
{
    const std::vector<BoxCase> boxes {
        {"Qt's dialog", [](QWidget *owner) { return std::make_unique<QDialog>(owner); }},
        {"the program's pop-up",
         [](QWidget *owner) {
             auto popup = std::make_unique<canvas::popview::PopView>(owner);
             popup->resize(300, 200);
             return std::unique_ptr<QDialog>(std::move(popup));
         }},
    };
    for (const int pageId : {201, 203, 202, 200, 100, 102, 101}) {
        show(pageId);
        if (HasFatalFailure())
            return;
        for (const BoxCase &box : boxes) {
            SCOPED_TRACE(std::string(box.name) + " over page " + std::to_string(pageId));
            std::unique_ptr<QDialog> made = box.make(m_host.get());
            EXPECT_EQ(pushUnder(*made), kRounds);
            made.reset();
            kxtest::processReleases();
            EXPECT_EQ(canvas::pendingReleases(), 0u);
        }
    }
}

} // namespace
