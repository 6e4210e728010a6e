/*
 * Runs a web pop-up from load to close. load checks the list, puts up the placeholder and starts
 * the page in the hidden main view; slotLoadFinished swaps the two and queues runModal, which
 * blocks until the pop-up closes. Messages from the page arrive through the bridge in message, and
 * scripts go the other way through a timer. m_loadAnchor decides whether a finished load shows
 * anything, m_placeholderShown whether a swap is due, and m_shownOnce whether a modal run is
 * already under way or unwanted. The web views do not exist before the first accepted load.
 */
#include "canvas/popview/WebView.h"

#include <QContextMenuEvent>
#include <QCursor>
#include <QMenu>
#include <QRegularExpression>
#include <QTimer>
#include <QWebFrame>
#include <QWebSettings>
#include <QWebView>

#include "canvas/BarCanvas.h"
#include "canvas/GlobalCanvasView.h"
#include "canvas/PanelCanvas.h"
#include "canvas/ReleasedCanvases.h"
#include "canvas/WidgetCanvas.h"
#include "canvas/WindowGate.h"
#include "canvas/button/Button.h"
#include "canvas/popview/WebAccessManager.h"
#include "canvas/popview/WebAllowList.h"
#include "canvas/popview/WebBridge.h"
#include "canvas/popview/WebMessageText.h"
#include "canvas/popview/WebPage.h"
#include "kxlib/KxLogger.h"
#include "ui/manager/PathManager.h"
#include "ui/manager/StartupUtils.h"
#include "ui/manager/UserContext.h"
#include "ui/manager/WindowUtils.h"

namespace canvas {
namespace popview {

namespace {

using client2::kxlib::KxLogger;

constexpr int kTitleFlags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
constexpr int kCentredMode = 4;

// Remote pages run script for the bridge and nothing else: no plug-ins, no
// Java, no reach from local content into files or the network.
void restrict(QWebSettings *settings, bool script)
{
    settings->setAttribute(QWebSettings::JavascriptEnabled, script);
    settings->setAttribute(QWebSettings::PluginsEnabled, false);
    settings->setAttribute(QWebSettings::JavaEnabled, false);
    settings->setAttribute(QWebSettings::XSSAuditingEnabled, true);
    settings->setAttribute(QWebSettings::LocalContentCanAccessFileUrls, false);
    settings->setAttribute(QWebSettings::LocalContentCanAccessRemoteUrls, false);
    settings->setAttribute(QWebSettings::JavascriptCanOpenWindows, false);
    settings->setAttribute(QWebSettings::JavascriptCanAccessClipboard, false);
}

} // namespace

std::map<QString, WebView *> &WebView::registry()
{
    // The map holds plain pointers and owns nothing, so a view must leave it before it is gone;
    // the destructor sees to that.
    static std::map<QString, WebView *> views;
    return views;
}

WebView::WebView(bool keyed, QWidget *parent, Qt::WindowFlags flags, bool hasTitle)
    : PopView(parent, flags)
    , m_hasTitle(hasTitle)
{
    m_persistent = keyed;
    createUi();
    // A keyed view shown, closed and loaded again is shown again.
    connect(this, &QDialog::finished, this, [this] { m_shownOnce = false; });
}

WebView::~WebView()
{
    // Searched by value, not by key: a view may stand under several keys, and its old key may by
    // now belong to another view.
    auto &views = registry();
    for (auto it = views.begin(); it != views.end();)
        it = it->second == this ? views.erase(it) : std::next(it);
    // The web views go first, so that nothing they send on their way out
    // reaches a pop-up half destroyed.
    m_webCanvas->setSubWidget(nullptr, QSize());
    if (m_mainView) {
        disconnect(m_mainView, nullptr, this, nullptr);
        disconnect(m_mainView->page()->mainFrame(), nullptr, this, nullptr);
    }
    delete m_mainView;
    delete m_placeholderView;
}

void WebView::createUi()
{
    setMargins(0, 0, 0, 0);
    m_webCanvas = std::make_shared<PanelCanvas>();
    m_bodyPanel = m_webCanvas;
    if (!m_hasTitle) {
        m_contentPanel->addItem(LayoutItem(m_webCanvas, 4, {}));
        return;
    }
    m_titleBar = createBarCanvas();
    m_titleBar->setActions({});
    m_titleBar->setMovable(true);
    m_titleBar->setFontId(kTitleFontId);
    setTitle(QString::fromUtf8("参数精灵"));
    m_contentPanel->addItem(LayoutItem(m_titleBar, 2, {0, 27, 25, 1, 30, 0}));
    connect(m_titleBar.get(), &TitleCanvas::sigWindowsChange, this, &PopView::slotWindowsChange);
    connect(m_titleBar.get(), &TitleCanvas::sigWindowsMove, this, &PopView::slotWindowsMove);
    m_contentPanel->addItem(LayoutItem(m_webCanvas, 4, {0, 0, 10, 40, 18, 12}));
    auto closeArea = button::createButton(-1, -1, -1);
    m_contentPanel->addItem(LayoutItem(closeArea, 2, {25, 25, 0, 0, 1, 0}));
    connect(closeArea.get(), &button::Button::sigClicked, this, &PopView::slotClicked);
}

void WebView::createViews()
{
    const QUrl blankPage = QUrl::fromLocalFile(ui::manager::PathManager::getInstance().webBackgroundPath());
    m_placeholderView = new QWebView(widgetCanvas());
    m_placeholderView->page()->setNetworkAccessManager(
        new WebAccessManager(false, blankPage, m_placeholderView->page()));
    restrict(m_placeholderView->settings(), false);

    m_mainView = new QWebView(widgetCanvas());
    auto *page = new WebPage(m_mainView);
    page->setNetworkAccessManager(new WebAccessManager(true, QUrl(), page));
    m_mainView->setPage(page);
    m_mainView->hide();
    m_placeholderView->installEventFilter(this);
    m_mainView->installEventFilter(this);
    connect(m_mainView, &QWebView::loadFinished, this, &WebView::slotLoadFinished);
    connect(page->mainFrame(), &QWebFrame::javaScriptWindowObjectCleared, this, &WebView::slotJava);

    // One bridge serves all pages of the view, so it gets a function that reads the current URL
    // rather than a URL fixed now.
    m_bridge = new WebBridge([this] { return mainFrameUrl(); },
                             [this](int code, const QString &text) { message(code, text); }, this);
}

void WebView::load(const QString &url, const QSize &size, QWidget *anchor, int mode)
{
    const QUrl target(url);
    // Refused before any member changes, so an earlier page, anchor and placement stay as they
    // were.
    if (!WebAllowList::shared().allows(target)) {
        KxLogger::logStandardFile(client2::kxlib::LOG_WARN,
                                  "Web pop-up: %s is not on the allow-list; not loaded",
                                  WebAllowList::originOf(target).toUtf8().constData());
        return;
    }
    // Set before the load starts, since slotLoadFinished and slotShowWeb read these; the flag
    // makes the swap due again when a view is reused.
    m_placeholderShown = true;
    m_loadAnchor = anchor;
    m_loadMode = mode;
    if (!m_mainView)
        createViews();

    m_mainView->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    m_placeholderView->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    m_mainView->hide();
    m_webCanvas->setSubWidget(m_placeholderView, QSize(0, 0));
    m_webCanvas->setGeometry(m_webCanvas->geometry());
    placeNear(size, anchor, mode);

    // The settings are in place before the page is loaded, so they hold from its first script on.
    restrict(m_mainView->settings(), true);
    m_placeholderView->load(QUrl::fromLocalFile(ui::manager::PathManager::getInstance().webBackgroundPath()));
    m_mainView->load(target);

    // Without an anchor the page still loads, but slotLoadFinished returns early, so the main view
    // stays hidden and no modal run starts.
    if (anchor)
        widgetCanvas()->canvas()->setVisible(true);
    else
        hide();
}

void WebView::setTitle(const QString &title)
{
    if (!m_titleBar)
        return;
    m_titleText = title;
    m_titleBar->setText(title, -1, 0, kTitleFlags);
    if (m_titleBar->isVisible())
        m_titleBar->update();
}

void WebView::placeNear(const QSize &size, QWidget *anchor, int mode)
{
    m_placeSize = size;
    m_placeAnchor = anchor;
    m_placeMode = mode;
    if (!anchor)
        return;
    QSize target = size.width() > 0 && size.height() > 0 ? size : this->size();
    const QRect desktop = utils::availableDesktopRect();
    // boundedTo cuts width and height separately: 2500 by 600 on a 1920 by 1040 desktop becomes
    // 1920 by 600.
    if (desktop.isValid())
        target = target.boundedTo(desktop.size());
    QRect frame(QCursor::pos(), target);
    const QRect anchorRect(anchor->mapToGlobal(QPoint(0, 0)), anchor->size());
    // An anchor of 800 by 600 at (100, 100) has its centre at (499, 399), so a 400 by 300 pop-up
    // lands at (300, 250).
    if (mode == kCentredMode)
        frame.moveCenter(anchorRect.center());
    else
        utils::moveRectInside(anchorRect, frame);
    setGeometry(frame);
}

void WebView::replace()
{
    placeNear(m_placeSize, m_placeAnchor, m_placeMode);
}

void WebView::evaluateLater(const QString &script)
{
    // The timer evaluates what m_script holds when it fires, in the page shown then, not
    // necessarily the text given here.
    m_script = script;
    QTimer::singleShot(m_evaluateDelayMs, this, &WebView::slotLocation);
}

bool WebView::evaluateCallLater(const QString &function, qint64 argument)
{
    const QString call = scriptCall(function, argument);
    if (call.isEmpty()) {
        KxLogger::logStandardFile(client2::kxlib::LOG_WARN, "Web pop-up: no page function named \"%s\"",
                                  function.left(64).toUtf8().constData());
        return false;
    }
    evaluateLater(call);
    return true;
}

QString WebView::scriptCall(const QString &function, qint64 argument)
{
    // At most 128 characters and no dot, bracket or quote: "showNotice" with 42 gives
    // "showNotice(42)", while "a.b" gives an empty text.
    static const QRegularExpression name(QStringLiteral("^[A-Za-z_$][A-Za-z0-9_$]{0,127}$"));
    if (!name.match(function).hasMatch())
        return QString();
    // The checked name has no "%", so the second arg can only fill the pattern's own %2.
    return QStringLiteral("%1(%2)").arg(function).arg(argument);
}

void WebView::registerKey(const QString &key)
{
    if (m_persistent)
        registry()[key] = this;
}

WebView *WebView::find(const QString &key)
{
    // find, not operator[], which would enter a null view that focusVisible then follows.
    const auto it = registry().find(key);
    return it == registry().end() ? nullptr : it->second;
}

WebView *WebView::instance(const QString &key)
{
    if (WebView *view = find(key))
        return view;
    auto *view = new WebView(true, nullptr, Qt::WindowFlags(), true);
    view->registerKey(key);
    return view;
}

void WebView::remove(const QString &key)
{
    const auto it = registry().find(key);
    if (it == registry().end())
        return;
    WebView *view = it->second;
    // Out of the map before the release, so that find no longer hands out a view that is on its
    // way out.
    registry().erase(it);
    view->release();
}

WebView *WebView::focusVisible()
{
    for (const auto &entry : registry()) {
        if (entry.second->isVisible()) {
            entry.second->activateWindow();
            entry.second->setFocus();
            return entry.second;
        }
    }
    return nullptr;
}

void WebView::slotLoadFinished(bool ok)
{
    // Null when load got no anchor, and also when the anchor was destroyed while the page loaded.
    if (!m_loadAnchor)
        return;
    if (!ok) {
        // A page that never showed closes its pop-up; a later failure
        // leaves what is shown.
        if (!m_shownOnce)
            slotClickedCancel(0);
        return;
    }
    slotShowWeb();
    QWebFrame *frame = m_mainView->page()->mainFrame();
    frame->setScrollBarPolicy(Qt::Vertical, Qt::ScrollBarAlwaysOff);
    frame->setScrollBarPolicy(Qt::Horizontal, Qt::ScrollBarAlwaysOff);
    // A further page loaded into an open pop-up is swapped in above without a second modal loop.
    if (m_shownOnce)
        return;
    // Set now, not in runModal, so that another load finishing before the queued call runs does
    // not queue a second one.
    m_shownOnce = true;
    // The modal loop starts once the engine has finished delivering the
    // load: a pop-up closed or destroyed in it is then never returned to
    // inside the engine.
    QMetaObject::invokeMethod(this, &WebView::runModal, Qt::QueuedConnection);
}

void WebView::runModal()
{
    dimParent();
    // The pop-up may be destroyed inside exec; self is then null and no member may be touched.
    QPointer<WebView> self(this);
    exec();
    // Its own run: a pop-up that no key keeps goes once closed.
    if (self && !m_persistent)
        release();
}

bool WebView::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::ContextMenu || (watched != m_mainView && watched != m_placeholderView))
        return PopView::eventFilter(watched, event);
    // What QWebView does with the event, the menu shown only when it may come
    // up.
    auto *view = static_cast<QWebView *>(watched);
    auto *asked = static_cast<QContextMenuEvent *>(event);
    // A script of the page may take the event for a menu of its own.
    if (view->page()->swallowContextMenuEvent(asked))
        return true;
    view->page()->updatePositionDependentActions(asked->pos());
    QPointer<QMenu> menu = view->page()->createStandardContextMenu();
    if (menu && WindowGate::mayShow(menu)) {
        const HandlerScope entry(this);
        menu->exec(asked->globalPos());
    }
    delete menu.data();
    // Handled even when no menu came up; passing it on would let QWebView show one past the gate.
    return true;
}

void WebView::slotJava()
{
    QWebFrame *frame = m_mainView->page()->mainFrame();
    if (!WebAllowList::shared().allows(frame->url())) {
        KxLogger::logStandardFile(client2::kxlib::LOG_INFO, "Web pop-up: no bridge for a page of %s",
                                  WebAllowList::originOf(frame->url()).toUtf8().constData());
        return;
    }
    // The window object is new after each clearing, so the bridge is added each time. By default
    // Qt keeps ownership: the script engine's collector does not delete it.
    frame->addToJavaScriptWindowObject(QLatin1String(WebBridge::kScriptName), m_bridge);
}

void WebView::message(int code, const QString &text)
{
    switch (code) {
    case 0:
        slotClickedCancel(0);
        break;
    case 1: {
        const WebMessageFields fields = parseWebMessageText(text);
        if (fields.hasTitle)
            setTitle(fields.title);
        // The new size is placed by the anchor and mode of the last load, so a pop-up without an
        // anchor does not move.
        if (fields.hasSize && fields.sizeValid)
            placeNear(fields.size, m_loadAnchor, m_loadMode);
        else if (fields.hasSize)
            KxLogger::logStandardFile(client2::kxlib::LOG_WARN,
                                      "Web pop-up: a page asked for an unusable size");
        break;
    }
    case 2:
        // http and https only; openUrlExternally refuses and logs the rest.
        utils::openUrlExternally(QUrl::fromUserInput(text));
        break;
    case 3: {
        if (!ui::manager::UserContext::isValidAccountName(text)) {
            KxLogger::logStandardFile(client2::kxlib::LOG_WARN,
                                      "Web pop-up: a page asked to log in with an unusable account name");
            break;
        }
        // A receiver of sigLogin may destroy this pop-up before emit returns, so it is closed only
        // if it still exists.
        QPointer<WebView> alive(this);
        emit sigLogin(text.toStdString(), std::string());
        if (alive)
            slotClickedCancel(0);
        break;
    }
    default:
        break;
    }
}

void WebView::slotLocation()
{
    if (m_mainView && !m_script.isEmpty())
        m_mainView->page()->mainFrame()->evaluateJavaScript(m_script);
}

void WebView::slotShowWeb()
{
    // Does nothing when the page navigates or reloads inside the view, since the main view is
    // already up.
    if (!m_placeholderShown)
        return;
    m_placeholderShown = false;
    // Read before the placeholder is hidden and replaced, since the main view takes over exactly
    // this place.
    const QRect place = m_placeholderView->geometry();
    m_placeholderView->hide();
    m_webCanvas->setSubWidget(m_mainView, QSize(0, 0));
    m_webCanvas->setGeometry(m_webCanvas->geometry());
    m_mainView->setGeometry(place);
    m_mainView->show();
}

QUrl WebView::mainFrameUrl() const
{
    return m_mainView ? m_mainView->page()->mainFrame()->url() : QUrl();
}

} // namespace popview
} // namespace canvas
