#pragma once

#include <map>
#include <memory>
#include <string>

#include <QPointer>
#include <QSize>
#include <QString>
#include <QUrl>

#include "canvas/popview/PopView.h"

class QWebView;

namespace canvas {

class BarCanvas;

namespace popview {

class WebBridge;

// The pop-up that shows a page of the service: account and parameter pages,
// notice bubbles, the login-by-web page. A placeholder view shows the local
// blank page at once; the main view loads the page and takes the
// placeholder's place when it has loaded, and the pop-up then runs modally
// (once while it is open). Pages call the client through the bridge
// "ClientWin" (message codes 0 close, 1 title and size, 2 open a web address
// in the desktop's browser, 3 log in), the client calls pages with
// evaluateLater. Only allow-listed pages (WebAllowList::shared) are shown
// and reach the bridge.
//
// Keyed views live in a process-wide registry, one per key, and are hidden,
// not deleted, when they close; remove deletes them.
class WebView : public PopView
{
    Q_OBJECT

public:
    static constexpr int kTitleFontId = 15;
    static constexpr int kEvaluateDelayMs = 100;

    explicit WebView(bool keyed = false, QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags(),
                     bool hasTitle = true);
    ~WebView() override;

    // Shows the URL: the placeholder at once, the page when it has loaded.
    // An URL off the allow-list opens nothing and is logged. With an anchor
    // the pop-up is placed there (placeNear) and shown modally after the
    // first successful load; without one it stays hidden.
    void load(const QString &url, const QSize &size, QWidget *anchor, int mode);
    void setTitle(const QString &title);
    // A rectangle of the size at the pointer moved inside the anchor's
    // global rectangle; mode 4: centred on the anchor. A size without area
    // keeps the current one; one larger than the available desktop is cut
    // to it. Nothing without an anchor.
    void placeNear(const QSize &size, QWidget *anchor, int mode);
    // placeNear with the last placement's arguments.
    void replace();
    // Evaluates constant script text in the page a moment later; the result
    // is ignored.
    void evaluateLater(const QString &script);
    // "function(argument)" evaluated later: the way to pass a value the
    // server sent (a notice id) to a page function. A function name that is
    // no plain script name is refused.
    bool evaluateCallLater(const QString &function, qint64 argument);
    void setEvaluateDelay(int ms) { m_evaluateDelayMs = ms; }

    // Enters a keyed view under the key (a later view under the same key
    // takes the entry).
    void registerKey(const QString &key);
    static WebView *find(const QString &key);
    // The registered view, else a new keyed view with a title, registered.
    static WebView *instance(const QString &key);
    // Unregisters the view and deletes it later.
    static void remove(const QString &key);
    // Focuses the first visible registered view (in key order) and returns
    // it; null when none is visible.
    static WebView *focusVisible();

    QWebView *mainView() const { return m_mainView; }
    QWebView *placeholderView() const { return m_placeholderView; }
    std::shared_ptr<BarCanvas> titleBar() const { return m_titleBar; }
    bool placeholderShown() const { return m_placeholderShown; }
    bool shownOnce() const { return m_shownOnce; }
    // Marked shown, the view does not pop up when its page has loaded (a
    // page preloaded hidden); marked not shown, it pops up again.
    void setShownOnce(bool shown) { m_shownOnce = shown; }
    bool isKeyed() const { return m_persistent; }
    QString title() const { return m_titleText; }

    // "name(argument)"; empty when the name is no plain script name.
    static QString scriptCall(const QString &function, qint64 argument);

signals:
    void sigLogin(const std::string &account, const std::string &password);
    void sigShowWeb();

public slots:
    void slotLoadFinished(bool ok);
    // Publishes the bridge to a new page of the main frame when the page is
    // allow-listed.
    void slotJava();
    // What the bridge passes on from an allow-listed page.
    void message(int code, const QString &text);
    void slotLocation();
    void slotShowWeb();

protected:
    // A web view's context menu asks the window gate as the program's own
    // windows do.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createUi();
    void createViews();
    void runModal();
    QUrl mainFrameUrl() const;

    QWebView *m_mainView = nullptr;
    QWebView *m_placeholderView = nullptr;
    std::shared_ptr<BarCanvas> m_titleBar;
    std::shared_ptr<PanelCanvas> m_webCanvas;
    WebBridge *m_bridge = nullptr;
    QPointer<QWidget> m_loadAnchor;
    int m_loadMode = 0;
    bool m_shownOnce = false;
    bool m_placeholderShown = false;
    bool m_hasTitle;
    QString m_titleText;
    QString m_script;
    int m_evaluateDelayMs = kEvaluateDelayMs;
    QSize m_placeSize;
    QPointer<QWidget> m_placeAnchor;
    int m_placeMode = 0;

    static std::map<QString, WebView *> &registry();
};

} // namespace popview
} // namespace canvas
