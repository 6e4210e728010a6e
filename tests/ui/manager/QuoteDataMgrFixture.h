#pragma once

// The quote data manager with the real controller over a temporary data
// directory, recording the quote and login messages.
#include <memory>
#include <utility>
#include <vector>

#include <QString>

#include "QuoteServicesFixture.h"
#include "peers/MarketPeer.h"
#include "ui/manager/KxQuoteDataMgrImp.h"
#include "ui/manager/MsgIds.h"

namespace kxtest {

inline std::shared_ptr<const kxpeer::SyntheticMarket> market()
{
    static const auto shared = std::make_shared<const kxpeer::SyntheticMarket>();
    return shared;
}

class QuoteDataMgrTest : public QuoteServicesTest
{
protected:
    void SetUp() override
    {
        QuoteServicesTest::SetUp();
        m_mgr.reset(new ui::manager::KxQuoteDataMgrImp(m_controller, dataDir().toStdString(), links()));
        record(ui::pubdef::MSG_QUOTE);
        record(ui::pubdef::MSG_LOGIN);
        ASSERT_TRUE(m_user->setUser("trader", "secret"));
    }

    void TearDown() override
    {
        // Cut from the commander's signals on the commander's own thread
        // first: Qt 5 leaks a queued call whose receiver is destroyed while
        // another thread is emitting to it.
        QMetaObject::invokeMethod(
            commander(), [this] { QObject::disconnect(commander(), nullptr, m_mgr.get(), nullptr); },
            Qt::BlockingQueuedConnection);
        m_mgr.reset();
        QuoteServicesTest::TearDown();
    }

    // The quote-status messages seen, as (second id, text).
    std::vector<std::pair<int, QString>> statuses() const
    {
        std::vector<std::pair<int, QString>> out;
        for (const SeenMsg &msg : m_recorder.seen) {
            if (msg.id == ui::pubdef::MSG_QUOTE)
                out.emplace_back(msg.secondId, msg.text);
        }
        return out;
    }

    void startLogin()
    {
        int loginDialog = 0;
        ui::pubdef::MsgCenterBaseData start(ui::pubdef::MSG_LOGIN, ui::pubdef::LOGIN_START, &loginDialog);
        m_center->sendMsg(&start);
    }

    std::unique_ptr<ui::manager::KxQuoteDataMgrImp> m_mgr;
};

} // namespace kxtest
