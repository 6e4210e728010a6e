#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <QCalendarWidget>
#include <QDate>
#include <QRect>
#include <QString>
#include <QUrl>

#include "canvas/ElapsedTimer.h"
#include "canvas/IGetRect.h"
#include "canvas/PanelCanvas.h"
#include "canvas/index/IDrawer.h"
#include "canvas/manager/PageTable.h"
#include "canvas/panel/PageChildren.h"
#include "ui/manager/IHttpReceive.h"

namespace canvas {
namespace browse {
class BrowseList;
}
class TitleCanvas;
namespace button {
class Button;
}
namespace manager {
class UserPage;
}
namespace popview {
class PopView;
class PostMicroBlogging;
} // namespace popview
namespace index {
class BaseBar;
class Drawer;
class IndexCanvas;
class IndexMain;
class Index;
class IndicatorsShowView;
} // namespace index

namespace panel {

class MainChartRelay;
class PageDates;
class PageDialogs;
class PageServiceCalls;
class PageToggles;
class SidePartSplitter;
class StockSwitcher;

// The place of the small indicator-list toggle window: the size of its
// picture, centred at the bottom of the chart view.
class GetRefRect : public IGetRect
{
public:
    explicit GetRefRect(std::shared_ptr<Canvas> chartView);
    QRect getRect() override;

private:
    std::shared_ptr<Canvas> m_chartView;
};

// The common base of the quote pages: the chrome around the content, the
// stock list, chart view, side part and period bar, the money-flow and
// browse windows that replace the content while open, switching the stock
// and the date, the side part's splitter, and the entries that leave the
// quote display (the service host, login, the daily notice, sharing).
// GUI thread only; HTTP answers are re-emitted to it.
class BasePanel : public PanelCanvas, public ui::manager::IHttpReceive
{
    Q_OBJECT

public:
    using CodeFilter = std::function<bool(const QString &market, const QString &code)>;
    using Stock = std::pair<std::string, std::string>;
    // Runs a modal pop-up (login dialog, message box); tests replace it.
    using DialogRunner = std::function<int(popview::PopView *dialog)>;

    enum Flags { HasPeriodBar = 1, HasSidePart = 2 };
    static constexpr int kActivationDelayMs = 5;

    BasePanel(int pageId, manager::PageDefinition definition, int stockChannel);
    ~BasePanel() override;

    static void setDialogRunner(DialogRunner runner);
    static int runDialog(popview::PopView *dialog);

    int stockChannel() const { return m_stockChannel; }
    int pageIdOfPanel() const { return m_pageId; }
    const manager::PageDefinition &definition() const { return m_definition; }
    void setCodeFilter(CodeFilter filter) { m_codeFilter = std::move(filter); }
    const CodeFilter &codeFilter() const { return m_codeFilter; }
    void setOverlayDefinition(const manager::PageDefinition &overlays) { m_overlays = overlays; }
    const manager::PageDefinition &overlayDefinition() const { return m_overlays; }
    void setTitleItem(const std::shared_ptr<TitleCanvas> &title);
    // -1 without the toggle; otherwise the state, set when it differs.
    int setMagicChecked(bool checked);
    int setBrowseChecked(bool checked);
    bool isMagicChecked() const;
    bool isBrowseChecked() const;

    // The stock list hidden or shown, and the sector it shows (kept when
    // empty).
    void showRanking(bool hidden, const std::string &sector);
    std::string rankingSector() const;
    std::string nextRankingSector(const std::vector<std::string> &sectors) const;

    void refreshStock();
    void setStock(int origin, const Stock &stock);
    void moveStock(int delta);
    void openLoginDialog(bool autoLogin);
    // The login dialog with an account and password filled in, not stored;
    // it logs in at once with autoLogin.
    void openLoginDialogFor(const QString &account, const QString &password, bool autoLogin = false);
    int loginRequests() const { return m_loginRequests; }
    void showGuestMessage(const QString &text);
    void showPostWindow();
    // The process's micro-blog post window, once a page made it.
    static popview::PostMicroBlogging *postWindow();
    QString lastGuestText() const { return m_lastGuestText; }
    QString buildParamsUrl(const QString &callUrl) const;

    void placePriceHeader(const std::shared_ptr<Canvas> &item);
    void placePeriodBar(const std::shared_ptr<Canvas> &item, int leftWidth, int otherWidth);

    // The parts, for the main panel and the tests.
    std::shared_ptr<browse::BrowseList> stockList() const { return m_children->stockList(); }
    std::shared_ptr<index::IndicatorsShowView> chartView() const { return m_children->chartView(); }
    std::shared_ptr<index::IndexMain> mainPane() const;
    std::shared_ptr<index::IndexCanvas> mainChart() const;
    std::shared_ptr<index::BaseBar> periodBar() const { return m_children->periodBar(); }
    std::shared_ptr<Canvas> sidePart() const { return m_children->sidePart(); }
    std::shared_ptr<button::Button> indexListToggle() const { return m_children->indexListToggle(); }
    std::shared_ptr<button::Button> rightToggle() const { return m_children->rightToggle(); }
    std::shared_ptr<button::Button> indicatorToggle() const { return m_children->indicatorToggle(); }
    std::shared_ptr<button::Button> magicToggle() const { return m_children->magicToggle(); }
    std::shared_ptr<button::Button> browseToggle() const { return m_children->browseToggle(); }
    std::shared_ptr<button::Button> noticeButton() const { return m_children->nonoButton(); }
    std::shared_ptr<Canvas> sectorNameBox() const;
    // All the children the page built, under their own names.
    PageChildren &children() const { return *m_children; }
    static std::shared_ptr<Canvas> magicPlaceholder();
    static std::shared_ptr<Canvas> browsePlaceholder();
    // The panels the two shared windows show (empty until first opened).
    static std::shared_ptr<PanelCanvas> magicWindowPanel();
    static std::shared_ptr<PanelCanvas> browseWindowPanel();
    PageServiceCalls &serviceCalls() const { return *m_services; }
    int rightWidth() const { return m_rightWidth; }
    int pageFlags() const { return m_pageFlags; }
    bool pendingActivation() const { return m_pendingActivation; }
    const std::vector<int> &dayList() const { return m_dayList; }
    QRect titleStrip() const { return m_titleStrip; }
    QCalendarWidget *datePicker() const;
    // Whether the item's canvas is placed in the page now.
    bool isPlaced(const std::shared_ptr<Canvas> &canvas) const;
    const LayoutItem *placement(const std::shared_ptr<Canvas> &canvas) const;
    manager::UserPage &userPage() const;

    void setGeometry(const QRect &rect) override;
    bool keyRelease(int key, quint32 nativeScanCode, quint32 nativeModifiers, const QPoint &cursorPos,
                    bool autoRepeat) override;
    int getCursor(const QPoint &pos) override;
    bool mouseMove(Qt::MouseButtons buttons, const QPoint &pos) override;
    bool leftPress(Qt::MouseButtons buttons, const QPoint &pos) override;
    bool leftDoubleClick(Qt::MouseButtons buttons, const QPoint &pos) override;
    bool execCommand(int command, const std::string &market, const std::string &code) override;
    void notifyChildren(const std::string &key, int value) override;
    void collectRects(std::vector<QRect> &rects) override;
    void collectText(const QRect &globalRect, QString &text) override;
    void layout() override;
    void setVisible(bool visible) override;

    void recvHttpData(QUrl url, QString body) override;
    void recvHttpError(QUrl url, int error) override;

    virtual void buildChildren();
    virtual std::shared_ptr<browse::BrowseList> createBrowseList();
    virtual std::shared_ptr<Canvas> createSidePanel();
    virtual std::shared_ptr<index::IndicatorsShowView> createIndicatorsView();
    virtual std::shared_ptr<index::BaseBar> createPeriodBar();
    virtual void onBarSelect(int position, int id);

signals:
    void sigHttpContent(QUrl url, QString content);
    void sigClear();
    void sigPageNotify(int, int);
    void sigSides(int);
    void sigMenuSelect(int, bool);
    void sigIndicator(int, int);
    void sigCloseLogin();
    void sigRefDrawer(canvas::index::DrawerPtr drawer);
    void sigDateChange(int);
    void sigTradeListChange(canvas::index::Index *index);
    void sigDestorySpliterBar(int);
    void sigVis(bool);
    void sigNono(int);

public slots:
    void slotNavigation(int, int item);
    void slotHttpContent(QUrl url, QString body);
    void slotMainProcess(int type);
    void slotTitle();
    void slotCoins(int n);
    void slotSides(int id);
    void slotFunctionMap(int);
    void slotSkin(int);
    void slotIndicator(int a, int b);
    void slotNono(int);
    void slotSectorSelect(int);
    void slotRightPosChange(int delta);
    void slotLogin(std::string account, std::string password);
    void slotSubscriber(std::string code, std::string detail);
    void slotIndexListShow(int);
    void slotIndexShow(int);
    void slotSelectChange(int row, std::pair<int, std::string> key);
    void slotSelect(int position, int id);
    void slotClear();
    void slotBrowseShow(int);
    void slotRightShow(int);
    void slotRequest();
    void slotDateClicked(const QDate &day);
    void slotMagicShow(int);
    void slotShare(bool on);
    void slotEditSector(int);
    void slotLayout();
    void slotVisMagic(bool on);

protected:
    void setPageFlag(int bit, bool on);
    void setRightWidth(int width) { m_rightWidth = width; }
    void setDayList(const std::vector<int> &days) { m_dayList = days; }
    void setPendingActivation(bool on) { m_pendingActivation = on; }
    // The page's id holder handed to the page and all its children.
    void givePageToChildren();
    // Whether a key at pos is one the page looks at: inside the page and the
    // main chart pane.
    bool keyInMainPane(const QPoint &pos) const;
    // Common key handling of the pages: PageUp / PageDown step the stock.
    bool stepStockKey(int key);
    void restorePeriod(int storedId);
    void relayMainChart(bool withDrawer);
    void resetMainDrawer();

private:
    void runLoginDialog(bool autoLogin, const QString &account, const QString &password);
    // In the title's strip, outside the bar: the bar takes the pointer there.
    bool onTitleStripBesideItsBar(const QPoint &pos) const;

    int m_pageId;
    manager::PageDefinition m_definition;
    manager::PageDefinition m_overlays;
    int m_stockChannel;
    int m_pageFlags = HasPeriodBar;
    int m_margins[4] = {0, 66, 0, 32};
    int m_rightWidth = 256;
    CodeFilter m_codeFilter;
    std::vector<int> m_dayList;
    bool m_pendingActivation = false;
    bool m_laidOut = false;
    std::shared_ptr<TitleCanvas> m_titleItem;
    QRect m_titleStrip;
    QRect m_lastGeometry;
    int m_loginRequests = 0;
    QString m_lastGuestText;

    // Declared first of the helpers: the children outlive the helpers that
    // use them.
    std::unique_ptr<PageChildren> m_children;
    std::unique_ptr<PageServiceCalls> m_services;
    std::unique_ptr<PageToggles> m_toggles;
    std::unique_ptr<MainChartRelay> m_mainChart;
    std::unique_ptr<StockSwitcher> m_stocks;
    std::unique_ptr<PageDialogs> m_dialogs;
    std::unique_ptr<PageDates> m_dates;
    std::unique_ptr<SidePartSplitter> m_splitter;
};

} // namespace panel
} // namespace canvas
