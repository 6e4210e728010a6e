#pragma once

#include <memory>

#include <gtest/gtest.h>

#include <QSize>
#include <QString>
#include <QUrl>

#include "MarketSessionFixture.h"
#include "canvas/GlobalCanvasView.h"
#include "canvas/WidgetCanvas.h"
#include "canvas/panel/BasePanel.h"
#include "canvas/panel/GlobalPanel.h"
#include "canvas/panel/KeySmartMgr.h"
#include "canvas/panel/PageServiceCalls.h"
#include "canvas/popview/PopView.h"
#include "support/SignalWaiter.h"

namespace kxtest {

// The main panel in a shown host, as the main window holds it at its
// default size; not activated yet (activating issues its sector request).
inline std::unique_ptr<canvas::WidgetCanvas> showInHost(const std::shared_ptr<canvas::panel::GlobalPanel> &panel,
                                                        const QSize &size = QSize(1024, 768))
{
    auto host = std::make_unique<canvas::WidgetCanvas>();
    host->resize(size);
    host->canvas()->setContent(panel);
    host->canvas()->setVisible(true);
    host->show();
    return host;
}

// The quote pages of a user logged in to the local market, with what the
// main window gives them: the user they show, their service-host calls made
// for that user (the browser opens nothing), and the boxes they would run,
// counted and deleted unanswered. The test makes the panel and its host
// (openPanel); they go before the session does.
class LoggedInPagesTest : public MarketSessionTest
{
protected:
    void SetUp() override
    {
        MarketSessionTest::SetUp();
        if (HasFatalFailure())
            return;
        login();
        if (HasFatalFailure())
            return;
        canvas::panel::GlobalPanel::setDisplayUserSource([] { return QStringLiteral("trader"); });
        canvas::panel::BasePanel::setDialogRunner([this](canvas::popview::PopView *dialog) {
            ++m_boxes;
            dialog->deleteLater();
            return 0;
        });
        canvas::panel::PageServiceCalls::setServices(
            {nullptr, [] { return QStringLiteral("trader"); }, nullptr, [](const QUrl &) { return true; }});
    }
    void TearDown() override
    {
        m_host.reset();
        m_panel.reset();
        // The quick search follows the panel's message centre, which goes now.
        canvas::popview::KeySmartMgr::getInstance().subscribe(nullptr);
        canvas::panel::GlobalPanel::setDisplayUserSource(nullptr);
        canvas::panel::BasePanel::setDialogRunner(nullptr);
        canvas::panel::PageServiceCalls::setServices({});
        MarketSessionTest::TearDown();
    }

    // The panel in its host, activated, once it shows its first page (the
    // market's sector tree, the stock lists' sectors, has come).
    void openPanel()
    {
        m_panel = std::make_shared<canvas::panel::GlobalPanel>(m_center.get());
        m_panel->layout();
        m_host = showInHost(m_panel);
        m_host->canvas()->activate();
        ASSERT_TRUE(waitUntil([&] { return m_panel->currentPage() != nullptr; }));
    }

    std::shared_ptr<canvas::panel::GlobalPanel> m_panel;
    std::unique_ptr<canvas::WidgetCanvas> m_host;
    int m_boxes = 0;
};

} // namespace kxtest
