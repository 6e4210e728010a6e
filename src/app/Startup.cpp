#include "app/Startup.h"

#include <csignal>
#include <memory>

#include <malloc.h>

#include <QDesktopWidget>
#include <QDialog>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPointer>

#include "app/MainWidget.h"
#include "app/MyApp.h"
#include "app/ProgramEnd.h"
#include "app/ScreenShotsView.h"
#include "canvas/panel/GlobalPanel.h"
#include "canvas/panel/PageServiceCalls.h"
#include "canvas/popview/WebAllowList.h"
#include "canvas/skin/ImageManager.h"
#include "platform/DesktopDpi.h"
#include "ui/manager/ConfigRegistry.h"
#include "ui/manager/KxConfigGlobal.h"
#include "ui/manager/Manager.h"
#include "ui/manager/PathManager.h"
#include "ui/manager/ServiceHostSettings.h"
#include "ui/manager/StartupUtils.h"
#include "ui/manager/WindowUtils.h"
#include "ui/view/loginview/LoginView.h"
#include "ui/view/loginview/Updater.h"

namespace app {

namespace {

// The web pop-ups show the service's own pages only.
void shareWebAllowList()
{
    ui::manager::Manager *services = ui::manager::Manager::instance();
    const ui::manager::KxConfigGlobal *settings = services->configRegistry()->global();
    QStringList hosts {ui::view::loginview::LoginView::serviceWebHost()};
    hosts << ui::manager::ServiceHostSettings::fromSettings(settings).blogHost;
    const QString blog = settings->getValue("kxblog", "server");
    if (!blog.isEmpty())
        hosts << blog;
    canvas::popview::WebAllowList::setShared(canvas::popview::WebAllowList::fromSettings(settings, hosts));
}

} // namespace

void followDesktopScale()
{
    QGuiApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    // Pictures Qt makes for the program (icons, cursors) at the screen's
    // density too.
    QGuiApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
    // A desktop that states its resolution means its scale as it is (144 is
    // 1.5). Without it Qt guesses from the screen's physical size, which is
    // rounded: a screen of 100 dpi stays at 1, not 1.04.
    if (platform::desktopFontDpi() > 0)
        QGuiApplication::setHighDpiScaleFactorRoundingPolicy(
            Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
}

int runKxterminal(int &argc, char **argv)
{
    // Pages hidden give back their window-sized pixel buffers. A fixed
    // threshold keeps such blocks mapped apart, so freeing them lowers the
    // resident size; glibc's moving one would soon keep them in the heap.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
    // A limit on the size of files (ulimit -f) would end the program with
    // SIGXFSZ in the middle of a save, the session's changes lost; ignored,
    // such a write fails as on a full disk: the file stays as it was and the
    // user is told.
    std::signal(SIGXFSZ, SIG_IGN);
    utils::setupSystemCodecs();
    // The main window saves by itself at the session manager's request.
    // Qt's fallback would then ask the session manager for interaction
    // (desktops show the program as holding up the logout) and close every
    // window, ending the program before the session has ended. Without it the
    // session's end reaches the application as a quit event (ProgramEnd).
    QGuiApplication::setFallbackSessionManagementEnabled(false);
    followDesktopScale();
    auto application = std::make_unique<MyApp>(argc, argv);
    auto end = std::make_unique<ProgramEnd>();
    end->watchSignals();
    // The log is configured as the services start: a line logged before
    // that would be lost.
    ui::manager::Manager *services = ui::manager::Manager::instance();
    utils::loadImageFormatPlugins();
    if (services->configRegistry() && services->configRegistry()->global()) {
        canvas::panel::PageServiceCalls::setNoticeIntervalsFrom(*services->configRegistry()->global());
        canvas::panel::GlobalPanel::setTradeDateDelayFrom(*services->configRegistry()->global());
    }
    ui::view::loginview::startUpdater("false", nullptr);
    shareWebAllowList();

    QPointer<ui::view::loginview::LoginView> login = new ui::view::loginview::LoginView(true, nullptr);
    QObject::connect(application.get(), &MyApp::sigMousePress, login.data(),
                     &ui::view::loginview::LoginView::slotMousePress);
    QRect frame(QPoint(0, 0), ui::view::loginview::LoginView::defaultSize());
    frame.moveCenter(utils::availableDesktopRect().center());
    login->setGeometry(frame);
    const int accepted = login->exec();
    if (accepted != QDialog::Accepted || end->endedEarly()) {
        // The services' threads end here too, before the application object.
        delete login.data();
        ui::manager::Manager::release();
        canvas::manager::ImageManager::instance().clear();
        end.reset();
        application.reset();
        return 0;
    }

    utils::generateImageEnumFiles(ui::manager::PathManager::getInstance().imagePath(), QString());

    auto mainWidget = std::make_unique<MainWidget>();
    MyApp::setMainWidget(mainWidget.get());
    end->setMainWidget(mainWidget.get());
    mainWidget->initGeometry();

    auto overlay = std::make_unique<ScreenShotsView>(mainWidget.get());
    overlay->setGeometry(utils::availableDesktopRect());
    QObject::connect(application.get(), &MyApp::sigVis, overlay.get(), &ScreenShotsView::slotVis);
    QObject::connect(mainWidget.get(), &MainWidget::sigVis, overlay.get(), &ScreenShotsView::slotVis);
    QObject::connect(overlay.get(), &ScreenShotsView::sigComplete, application.get(), &MyApp::sigComplete);

    const int result = application->exec();

    ui::manager::Manager::release();
    overlay->hide();
    overlay.reset();
    MyApp::setMainWidget(nullptr);
    end->setMainWidget(nullptr);
    mainWidget.reset();
    // The skin's pictures may only go while the application object exists.
    canvas::manager::ImageManager::instance().clear();
    end.reset();
    application.reset();
    return result;
}

} // namespace app
