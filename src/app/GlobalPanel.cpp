/*
 * Shows the account and quote status as the text of one page button, next to a title bar, and
 * signals when the window may appear. Construction subscribes to quote messages and layout() then
 * builds the items. A quote message updates the stored status and the page text; the working
 * state, found by layout() or received later, leads to sigShow().
 */
#include "app/GlobalPanel.h"

#include <QTimer>

#include "canvas/TitleCanvas.h"
#include "canvas/button/Button.h"
#include "ui/manager/IKxQuoteDataMgr.h"
#include "ui/manager/KxMsgCenterMgr.h"
#include "ui/manager/Manager.h"
#include "ui/manager/MsgCenterBaseData.h"
#include "ui/manager/MsgIds.h"
#include "ui/manager/UserContext.h"
#include "ui/manager/VersionInfo.h"

namespace canvas {
namespace panel {

namespace {

GlobalPanel *g_panel = nullptr;

} // namespace

GlobalPanel::GlobalPanel()
{
    g_panel = this;
    setFontId(18);
    m_msgCenter = ui::manager::Manager::instance()->msgCenter();
    m_msgCenter->registerReceiver(this, this, ui::pubdef::MSG_QUOTE, -1, false);
}

GlobalPanel::~GlobalPanel()
{
    // Through the centre itself: after the services' release, asking the
    // Manager would start them again.
    m_msgCenter->unregisterReceiver(this);
    // A panel built later has taken over the pointer; its entry must survive this one's end.
    if (g_panel == this)
        g_panel = nullptr;
}

GlobalPanel *GlobalPanel::instance()
{
    return g_panel;
}

void GlobalPanel::layout()
{
    // A second call would add the items again.
    if (m_titleBar)
        return;
    m_titleBar = std::make_shared<TitleCanvas>();
    m_titleBar->setFontId(TitleCanvas::kTitleFontId);
    m_titleBar->setMovable(true);
    m_titleBar->setText(utils::getProductTitle(), 1, 0,
                        Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine);
    m_titleBar->layout();
    addItem(LayoutItem(m_titleBar, 1, {0, 30, 0, 0, 0, 0}));

    m_page = button::createButton(-1, -1, -1);
    m_page->setFontId(18);
    m_page->setStyle(0, button::Button::StyleArrowCursor);
    addItem(LayoutItem(m_page, 4, {0, 0, 0, 30, 0, 0}));
    refreshPage();

    // The window appears once the data flows; after a login that is already
    // the case.
    if (ui::manager::Manager::instance()->quoteDataMgr()->isWorking() == 1) {
        m_status = QString::fromUtf8(ui::pubdef::kTextWorking);
        refreshPage();
        // Deferred to the event loop, so a caller can still connect to sigShow() after layout()
        // returns; with this as context, the call is dropped if the panel dies first.
        QTimer::singleShot(0, this, [this] {
            m_shown = true;
            emit sigShow();
        });
    }
}

QString GlobalPanel::pageText() const
{
    return m_page ? m_page->text() : QString();
}

void GlobalPanel::refreshPage()
{
    // A message can come before layout(); its status stays in m_status and layout() shows it.
    if (!m_page)
        return;
    const QString account = ui::manager::Manager::instance()->userContext()->getUserName();
    // Both values go in with one arg() call, so a "%2" inside the account name stays as text.
    m_page->setText(QString::fromUtf8("帐号: %1    行情: %2").arg(account, m_status), true);
}

void GlobalPanel::collectRects(std::vector<QRect> &rects)
{
    // The current page's; there is one page here.
    if (m_page)
        m_page->collectRects(rects);
}

bool GlobalPanel::execCommand(int kind, const std::string &first, const std::string &second)
{
    if (PanelCanvas::execCommand(kind, first, second))
        return true;
    // Negative kinds pass too: -1 and 12 are kept, 5 is refused.
    if (kind != 0 && kind != 1 && kind != 12 && kind >= 0)
        return false;
    m_lastKind = kind;
    return true;
}

bool GlobalPanel::recvMsg(ui::pubdef::MsgCenterBaseData *msg)
{
    if (msg->id != ui::pubdef::MSG_QUOTE)
        return false;
    // An empty text keeps the previous status.
    if (!msg->text.isEmpty())
        m_status = msg->text;
    refreshPage();
    if (msg->secondId == ui::pubdef::QUOTE_WORKING && !m_shown) {
        m_shown = true;
        emit sigShow();
    }
    return false;
}

void GlobalPanel::slotPreKeyDown(unsigned int, const QString &, unsigned int, bool &) { }

} // namespace panel
} // namespace canvas
