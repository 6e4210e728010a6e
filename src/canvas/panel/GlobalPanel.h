#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <QKeyEvent>
#include <QPointer>
#include <QString>
#include <QUrl>

#include "canvas/PanelCanvas.h"
#include "canvas/manager/PageTable.h"
#include "canvas/panel/PageGroup.h"
#include "canvas/popview/MessageBoxView.h"
#include "ui/manager/IHttpReceive.h"
#include "ui/manager/IMsgReceive.h"
#include "ui/manager/quote/IDailyReceiver.h"

namespace ui {
namespace manager {
class KxConfigGlobal;
class KxMsgCenterMgr;
}
} // namespace ui

namespace canvas {
class TitleCanvas;
namespace data {
class DailyRequest;
}

namespace panel {

class BasePanel;
class ServiceNotices;

// The main window's root content: the quote pages of the stock group (100)
// and the index group (200), made on first use and kept, the title item they
// share, the keys F3 to F5, the quick-search commands and the quote status.
// Its sector request's first answer (or, without one, the time-out) shows
// page 201 and the main window. One per process; GUI thread only.
class GlobalPanel : public PanelCanvas,
                    public ui::pubdef::IMsgReceive,
                    public ui::manager::IDailyReceiver,
                    public ui::manager::IHttpReceive
{
    Q_OBJECT

public:
    using PageFactory
        = std::function<std::shared_ptr<BasePanel>(int pageId, const manager::PageDefinition &, int channel)>;
    using StockList = std::vector<std::pair<std::string, std::string>>;

    // How long the window waits for the sector answer before showing page
    // 201 without it.
    static constexpr int kSectorTimeoutMs = 10000;
    // The trading day's change is announced to the pages this much later.
    static constexpr int kTradeDateDelayMs = 60000;

    // The message centre is the Manager's unless given.
    explicit GlobalPanel(ui::manager::KxMsgCenterMgr *center = nullptr);
    ~GlobalPanel() override;

    // The process's panel; null before it is made and after it is gone.
    static GlobalPanel *instance();
    // Where pages come from (the quote pages unless set); an empty
    // function restores that.
    static void setPageFactory(PageFactory factory);
    // The account the greeting names (the user context's unless set).
    static void setDisplayUserSource(std::function<QString()> source);

    // For panels laid out from now on.
    static void setSectorTimeout(int ms);
    void setTradeDateDelay(int ms) { m_tradeDateDelayMs = ms; }
    // For panels made from now on: the delay from client.ini's [quote]
    // tradeDayDelayMs where it is a positive number.
    static void setTradeDateDelayFrom(const ui::manager::KxConfigGlobal &settings);

    void layout() override;
    bool keyPress(int key, const QString &text, quint32 nativeScanCode, quint32 nativeModifiers,
                  const QPoint &cursorPos, bool autoRepeat) override;
    bool execCommand(int kind, const std::string &market, const std::string &code) override;
    void collectRects(std::vector<QRect> &rects) override;
    void collectText(const QRect &globalRect, QString &text) override;

    bool recvMsg(ui::pubdef::MsgCenterBaseData *msg) override;
    void onDailyData(int id, int backType, const ui::manager::DailyRows &rows) override;
    // Answers of the service hosts, on the GUI thread; they reach
    // slotHttpContent queued.
    void recvHttpData(QUrl url, QString body) override;
    void recvHttpError(QUrl url, int error) override;

    void showPage(int group, int index);
    void showPageByIndex(int group, int index);
    int currentPageId() const;
    int currentGroup() const { return m_currentGroup; }
    std::shared_ptr<BasePanel> currentPage() const { return m_currentPage; }
    std::shared_ptr<BasePanel> cachedPage(int pageId) const;
    std::size_t cachedPageCount() const { return m_pageCache.size(); }
    PageGroup &pageGroup(int group) { return m_pageGroups[group]; }

    std::shared_ptr<TitleCanvas> titleItem() const { return m_titleItem; }
    QString quoteStatus() const { return m_quoteStatus; }
    void setBrowseStocks(const StockList &stocks);
    StockList &browseStocks() { return m_browseStocks; }
    std::shared_ptr<data::DailyRequest> sectorRequest() const { return m_sectorRequest; }
    // The reconnect box while it is open.
    popview::MessageBoxView *reconnectBox() const { return m_reconnectBox; }
    QString reconnectText() const { return m_reconnectText; }
    // The service-host requests and notices (set its services before layout).
    ServiceNotices &serviceNotices() { return *m_notices; }

signals:
    void sigShow();
    void sigMainProcess(int type);
    void sigHttpContent(QUrl url, QString content);

public slots:
    void slotPageNotify(int, int group);
    void slotPreKeyDown(unsigned int key, const QString &text, unsigned int modifiers, bool &consumed);
    void slotSides(int side);
    void slotIndicator(int, int pageId);
    void slotTradeDateChange();
    void slotKeyPress(QKeyEvent *event, bool &);
    void slotWithdrawFocus();
    void slotNono(int kind);
    void slotHttpContent(QUrl url, QString content);
    void slotChangeUser();
    void slotInspectionsBubble();
    void slotCheckTimer();
    void slotRequestAuguest();

private:
    void showGreeting();
    void showFirstPage();
    void showReconnectBox(const QString &reason);
    // The reconnect box answered: the login dialog for the account of the
    // session that ended.
    void loginAgain();
    void refreshPageTexts();

    std::shared_ptr<TitleCanvas> m_titleItem;
    std::map<int, PageGroup> m_pageGroups;
    int m_currentGroup = 200;
    std::map<std::pair<int, int>, std::shared_ptr<BasePanel>> m_pageCache;
    std::shared_ptr<BasePanel> m_currentPage;
    std::vector<int> m_groupOrder;
    StockList m_browseStocks;
    std::shared_ptr<data::DailyRequest> m_sectorRequest;
    QString m_quoteStatus;
    bool m_reconnectPending = false;
    QPointer<popview::MessageBoxView> m_reconnectBox;
    QString m_reconnectText;
    int m_tradeDateDelayMs;
    // The trade date moved with the last reference data: the next start of
    // the pages moves them to it.
    bool m_tradeDayMoved = false;
    ui::manager::KxMsgCenterMgr *m_msgCenter = nullptr;
    std::unique_ptr<ServiceNotices> m_notices;
};

} // namespace panel
} // namespace canvas
