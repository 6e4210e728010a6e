// canvas-popups: the pop-up views over a page of the client, as the screen
// shows them (masks included), into PNG files in the folder given as the
// only argument (scripts/screenshots.sh): the message box in its styles, a
// tool tip over a hovered button, a notice, the name dialog and a web pop-up
// with its title bar over a page served on the loopback.
#include <cstdio>
#include <functional>

#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include "canvas/CanvasApplication.h"
#include "canvas/GlobalCanvasView.h"
#include "canvas/PanelCanvas.h"
#include "canvas/WidgetCanvas.h"
#include "canvas/button/Button.h"
#include "canvas/popview/MessageBoxView.h"
#include "canvas/popview/NoticeView.h"
#include "canvas/popview/ReNameView.h"
#include "canvas/popview/WebAllowList.h"
#include "canvas/popview/WebView.h"
#include "peers/HttpPeer.h"
#include "support/SignalWaiter.h"
#include "ui/manager/PathManager.h"
#include "ui/manager/WindowUtils.h"
#include "support/ScreenShooter.h"
#include "KxTestPaths.h"

using canvas::LayoutItem;
using canvas::popview::MessageBoxView;

namespace {

// A page of the client for the pop-ups to stand on, with a settings button
// that has a tool tip.
struct Page
{
    explicit Page(kxtest::ScreenShooter &shooter)
        : shooter(shooter)
    {
        host.setWindowTitle(QStringLiteral("page"));
        auto panel = std::make_shared<canvas::PanelCanvas>();
        panel->setBackgroundImage(117, utils::rectFromEdges(17, 17, 17, 17));
        settings = canvas::button::createButton(230);
        settings->setTip("设置指标参数", "");
        panel->addItem(LayoutItem(settings, 0, {20, 20, 60, 60, 0, 0}));
        auto list = std::make_shared<canvas::PanelCanvas>();
        list->setBackgroundImage(132, utils::rectFromEdges(14, 14, 14, 14));
        panel->addItem(LayoutItem(list, 4, {0, 0, 40, 120, 40, 40}));
        host.canvas()->setContent(panel);
        host.setGeometry(40, 40, 760, 520);
        host.show();
        if (!QTest::qWaitForWindowExposed(&host, kxtest::kEventTimeoutMs))
            shooter.fail(QStringLiteral("the page was not shown"));
    }

    // What the screen shows of the page's area, pop-ups and masks included.
    bool shoot(const char *file) { return shooter.shoot(host.geometry(), QString::fromUtf8(file), &host); }

    kxtest::ScreenShooter &shooter;
    canvas::WidgetCanvas host;
    canvas::button::ButtonPtr settings;
};

void messageBox(Page &page, int style, const char *text, const char *file)
{
    QPointer<MessageBoxView> box = new MessageBoxView(&page.host, QString::fromUtf8(text));
    box->setButtons(style);
    box->createUi();
    box->showAndRaise();
    page.shoot(file);
    delete box;
}

// A page of the service as the web pop-up shows it; the page names its own
// title and size through the bridge.
const char kServicePage[] = R"(<!DOCTYPE html>
<html><head><meta charset="utf-8"><style>
body { margin: 0; padding: 14px 18px; font-size: 13px; color: #333; background: #fff; }
h3 { margin: 0 0 10px; font-size: 15px; color: #1a5fa8; }
table { border-collapse: collapse; width: 100%; }
td { border-bottom: 1px solid #e4e4e4; padding: 6px 4px; }
td.v { text-align: right; color: #c00; }
</style></head><body>
<h3>账户信息</h3>
<table>
<tr><td>帐号</td><td class="v">demo@example.com</td></tr>
<tr><td>服务级别</td><td class="v">专业版</td></tr>
<tr><td>到期日期</td><td class="v">2027-06-30</td></tr>
<tr><td>剩余短信条数</td><td class="v">120</td></tr>
</table>
<script>ClientWin.message(1, "title=账户信息&size=520,360");</script>
</body></html>)";

void webView(Page &page)
{
    kxpeer::HttpPeer peer;
    if (!peer.start()) {
        page.shooter.fail(QStringLiteral("no loopback HTTP peer"));
        return;
    }
    kxpeer::HttpPeer::Answer answer;
    answer.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("text/html; charset=utf-8")));
    answer.body = kServicePage;
    peer.setAnswer("/account.html", answer);
    canvas::popview::WebAllowList allowed;
    allowed.addOrigin(peer.url("/").toString());
    canvas::popview::WebAllowList::setShared(allowed);

    // The pop-up runs modally once its page is there: the picture is taken
    // inside that loop.
    QPointer<canvas::popview::WebView> view = new canvas::popview::WebView(false, &page.host);
    bool shot = false;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (shot || !view || QApplication::activeModalWidget() != view)
            return;
        shot = true;
        poll.stop();
        page.shoot("web-view.png");
        view->close();
    });
    poll.start();
    view->load(peer.url("/account.html").toString(), QSize(520, 360), &page.host, 4);
    QElapsedTimer clock;
    clock.start();
    while (!shot && clock.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    if (!shot) {
        page.shooter.fail(QStringLiteral("the web pop-up was not shown"));
    }
    delete view;
}

} // namespace

int main(int argc, char **argv)
{
    canvas::CanvasApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: canvas-popups <output folder>\n");
        return 2;
    }
    kxtest::ScreenShooter shooter("canvas-popups", QString::fromLocal8Bit(argv[1]));
    ui::manager::PathManager::getInstance().setRoot(QStringLiteral(KX_BUILD_RUNTIME_DIR));
    Page page(shooter);

    messageBox(page, 0, "正在保存数据,请稍候...", "message-box-style-0.png");
    messageBox(page, 3, "升级程序已在运行.", "message-box-style-3.png");
    messageBox(page, 5, "demo 已经登陆, 请换个帐号登陆.", "message-box-style-5.png");
    messageBox(page, 0x19, "确定要删除自选板块\"科技\"吗?\r\n删除后不能恢复.", "message-box-style-0x19.png");

    // The pointer rests on the settings button until its tip shows.
    const QPoint onButton = page.host.mapToGlobal(page.settings->geometry().center());
    QCursor::setPos(onButton - QPoint(3, 3));
    kxtest::ScreenShooter::settle();
    QCursor::setPos(onButton);
    QTest::qWait(200);
    page.shoot("tool-tip.png");
    QCursor::setPos(page.host.mapToGlobal(QPoint(700, 30)));
    kxtest::ScreenShooter::settle();

    {
        QPointer<canvas::popview::NoticeView> notice = new canvas::popview::NoticeView(&page.host);
        notice->layout();
        notice->setNotice("系统公告",
                          "本周六凌晨两点至六点系统升级维护，期间行情服务暂停。\r\n详情请访问官方网站。",
                          "www.example.com/notice", "\r\n");
        const QRect area = page.host.geometry();
        notice->showAt(QRect(area.right() - 340, area.bottom() - 230, 330, 220));
        notice->showAndRaise();
        page.shoot("notice.png");
        delete notice;
    }

    {
        QPointer<canvas::popview::ReNameView> rename
            = new canvas::popview::ReNameView(&page.host, QString::fromUtf8("请输入名称"), QString());
        rename->setNames({"科技", "医药", "消费"});
        rename->createUi();
        rename->showAndRaise();
        page.shoot("rename-view.png");
        delete rename;
    }

    webView(page);
    return shooter.allWritten() ? 0 : 1;
}
