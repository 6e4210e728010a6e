// canvas-popups: the pop-up views over a page of the client, as the screen
// shows them (masks included), into PNG files in the folder given as the
// only argument (scripts/screenshots.sh): the message box in its styles, a
// tool tip over a hovered button, a notice and the name dialog.
#include <cstdio>
#include <functional>

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QPointer>
#include <QScreen>
#include <QTest>

#include "canvas/GlobalCanvasView.h"
#include "canvas/PanelCanvas.h"
#include "canvas/WidgetCanvas.h"
#include "canvas/button/Button.h"
#include "canvas/popview/MessageBoxView.h"
#include "canvas/popview/NoticeView.h"
#include "canvas/popview/ReNameView.h"
#include "ui/manager/PathManager.h"
#include "ui/manager/WindowUtils.h"
#include "KxTestPaths.h"

using canvas::LayoutItem;
using canvas::popview::MessageBoxView;

namespace {

QString outputDir;
bool allWritten = true;

// A page of the client for the pop-ups to stand on, with a settings button
// that has a tool tip.
struct Page
{
    Page()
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
        if (!QTest::qWaitForWindowExposed(&host))
            std::fprintf(stderr, "canvas-popups: the page was not shown\n");
    }

    canvas::WidgetCanvas host;
    canvas::button::ButtonPtr settings;
};

void settle()
{
    for (int i = 0; i < 10; ++i) {
        QApplication::processEvents();
        QTest::qWait(20);
    }
}

// What the screen shows of the page's area, pop-ups and masks included.
void shoot(Page &page, const char *name)
{
    settle();
    QScreen *screen = QGuiApplication::primaryScreen();
    const QRect area = page.host.geometry();
    QPixmap shot = screen->grabWindow(0, area.x(), area.y(), area.width(), area.height());
    if (shot.isNull())
        shot = page.host.grab();
    const QString path = QDir(outputDir).filePath(QString::fromUtf8(name));
    if (!shot.save(path)) {
        std::fprintf(stderr, "canvas-popups: cannot write %s\n", qPrintable(path));
        allWritten = false;
    }
}

void messageBox(Page &page, int style, const char *text, const char *file)
{
    QPointer<MessageBoxView> box = new MessageBoxView(&page.host, QString::fromUtf8(text));
    box->setButtons(style);
    box->createUi();
    box->showAndRaise();
    shoot(page, file);
    delete box;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: canvas-popups <output folder>\n");
        return 2;
    }
    outputDir = QString::fromLocal8Bit(argv[1]);
    ui::manager::PathManager::getInstance().setRoot(QStringLiteral(KX_BUILD_RUNTIME_DIR));
    Page page;

    messageBox(page, 0, "正在保存数据,请稍候...", "message-box-style-0.png");
    messageBox(page, 3, "升级程序已在运行.", "message-box-style-3.png");
    messageBox(page, 5, "demo 已经登陆, 请换个帐号登陆.", "message-box-style-5.png");
    messageBox(page, 0x19, "确定要删除自选板块\"科技\"吗?\r\n删除后不能恢复.", "message-box-style-0x19.png");

    // The pointer rests on the settings button until its tip shows.
    const QPoint onButton = page.host.mapToGlobal(page.settings->geometry().center());
    QCursor::setPos(onButton - QPoint(3, 3));
    settle();
    QCursor::setPos(onButton);
    QTest::qWait(200);
    shoot(page, "tool-tip.png");
    QCursor::setPos(page.host.mapToGlobal(QPoint(700, 30)));
    settle();

    {
        QPointer<canvas::popview::NoticeView> notice = new canvas::popview::NoticeView(&page.host);
        notice->layout();
        notice->setNotice("系统公告",
                          "本周六凌晨两点至六点系统升级维护，期间行情服务暂停。\r\n详情请访问官方网站。",
                          "www.example.com/notice", "\r\n");
        const QRect area = page.host.geometry();
        notice->showAt(QRect(area.right() - 340, area.bottom() - 230, 330, 220));
        notice->showAndRaise();
        shoot(page, "notice.png");
        delete notice;
    }

    {
        QPointer<canvas::popview::ReNameView> rename
            = new canvas::popview::ReNameView(&page.host, QString::fromUtf8("请输入名称"), QString());
        rename->setNames({"科技", "医药", "消费"});
        rename->createUi();
        rename->showAndRaise();
        shoot(page, "rename-view.png");
        delete rename;
    }
    return allWritten ? 0 : 1;
}
