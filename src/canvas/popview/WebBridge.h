#pragma once

#include <functional>

#include <QObject>
#include <QString>
#include <QUrl>

namespace canvas {
namespace popview {

// The one object a web pop-up publishes to its pages, as "ClientWin". Its
// only callable is message(code, text); it holds nothing a page could use
// otherwise, and a call counts only while the view's main frame shows an
// allow-listed page.
class WebBridge : public QObject
{
    Q_OBJECT

public:
    static constexpr const char *kScriptName = "ClientWin";

    using PageUrl = std::function<QUrl()>;
    using Handler = std::function<void(int code, const QString &text)>;

    // pageUrl: the URL of the main frame at the time of a call; handler gets
    // the calls that pass.
    WebBridge(PageUrl pageUrl, Handler handler, QObject *parent = nullptr);

public slots:
    void message(int code, const QString &text);

protected:
    // A page reaches QObject's deleteLater through the bridge too; the bridge
    // goes only with its view.
    bool event(QEvent *event) override;

private:
    PageUrl m_pageUrl;
    Handler m_handler;
};

} // namespace popview
} // namespace canvas
