// canvas-post-blog: the micro-blog post view over a page of the client, as
// the screen shows it, into PNG files in the folder given as the only
// argument (scripts/screenshots.sh): with a screenshot's thumbnail below it,
// and with the text of a post the server refused.
#include <cmath>
#include <cstdio>
#include <memory>

#include <log4cxx/logger.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>

#include "canvas/CanvasApplication.h"
#include "canvas/GlobalCanvasView.h"
#include "canvas/PanelCanvas.h"
#include "canvas/WidgetCanvas.h"
#include "canvas/panel/PostMicroBlogging.h"
#include "canvas/popview/ThumbnailsView.h"
#include "control/KxController.h"
#include "support/SignalWaiter.h"
#include "ui/manager/KxBlogDataMgr.h"
#include "ui/manager/PathManager.h"
#include "ui/manager/UserContext.h"
#include "ui/manager/WindowUtils.h"
#include "support/ScreenShooter.h"
#include "KxTestPaths.h"

int main(int argc, char **argv)
{
    canvas::CanvasApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: canvas-post-blog <output folder>\n");
        return 2;
    }
    kxtest::ScreenShooter shooter("canvas-post-blog", QString::fromLocal8Bit(argv[1]));
    ui::manager::PathManager &paths = ui::manager::PathManager::getInstance();
    paths.setRoot(QStringLiteral(KX_BUILD_RUNTIME_DIR));
    QTemporaryDir data;
    ui::manager::UserContext user(data.path() + QLatin1Char('/'));
    user.setUser("trader", "secret");
    paths.setUserContext(&user);

    canvas::WidgetCanvas host;
    auto panel = std::make_shared<canvas::PanelCanvas>();
    panel->setBackgroundImage(117, utils::rectFromEdges(17, 17, 17, 17));
    host.canvas()->setContent(panel);
    host.setGeometry(40, 40, 760, 700);
    host.show();
    if (!QTest::qWaitForWindowExposed(&host, kxtest::kEventTimeoutMs))
        shooter.fail(QStringLiteral("the page was not shown"));

    // Never started: the post waits for a connection that does not come.
    client2::control::KxController controller(log4cxx::Logger::getRootLogger());
    ui::manager::KxBlogDataMgr blog(&controller, nullptr, ui::manager::ServiceLinks());
    canvas::popview::PostMicroBlogging view(&host, QString::fromUtf8("发送微博"), &blog);
    view.buildUi();
    view.move(view.x(), 60);
    view.show();

    // A screenshot as the overlay leaves it.
    const QString shotPath = paths.newImagePath(1);
    QDir().mkpath(QFileInfo(shotPath).path());
    QImage picture(320, 200, QImage::Format_RGB32);
    picture.fill(QColor(24, 32, 48));
    for (int x = 0; x < 320; ++x)
        picture.setPixelColor(x, 100 + int(60 * std::sin(x / 30.0)), QColor(230, 60, 60));
    picture.save(shotPath, "PNG");
    view.slotComplete(true, QRect());
    view.textEdit()->setPlainText(QString::fromUtf8("今天大盘走势平稳，午后量能放大，关注金融板块。"));
    const QRect area = host.geometry().united(view.thumbnail() ? view.thumbnail()->geometry() : QRect());
    shooter.shoot(area, QStringLiteral("post-blog-thumbnail.png"));

    view.slotSendbloging(0);
    auto refused = QSharedPointer<client2::control::blogcommander::KxBlogData>::create();
    refused->success = 0;
    refused->error = QString::fromUtf8("内容重复，请勿重复发送");
    view.recvBlogData(view.postId(), refused);
    shooter.shoot(area, QStringLiteral("post-blog-failure.png"));
    return shooter.allWritten() ? 0 : 1;
}
