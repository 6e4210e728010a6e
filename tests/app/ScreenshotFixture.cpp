/*
 * Sets up what the desktop tests of the screenshot overlay need: an overlay connected to the
 * running application object, and a user whose data lies in a temporary folder. A share request
 * travels from sigShare through sigVis to the overlay's slotVis, and the overlay's result comes
 * back through the application's sigComplete.
 */
#include "ScreenshotFixture.h"

#include <QDir>
#include <QFileInfo>

#include "app/MyApp.h"
#include "canvas/skin/ColorManager.h"
#include "canvas/skin/FontManager.h"
#include "canvas/skin/ImageManager.h"
#include "ui/manager/PathManager.h"
#include "ui/manager/WindowUtils.h"
#include "KxTestPaths.h"

namespace kxtest {

std::unique_ptr<app::ScreenShotsView> wiredOverlay(QWidget *owner)
{
    auto *application = qobject_cast<app::MyApp *>(qApp);
    if (!application)
        return nullptr;
    auto overlay = std::make_unique<app::ScreenShotsView>(owner);
    overlay->setGeometry(utils::availableDesktopRect());
    QObject::connect(application, &app::MyApp::sigVis, overlay.get(), &app::ScreenShotsView::slotVis);
    QObject::connect(overlay.get(), &app::ScreenShotsView::sigComplete, application, &app::MyApp::sigComplete);
    // Captures and is bound to the application alone, so it holds no pointer to an overlay that
    // may be gone; a sigShare(false) is ignored.
    QObject::connect(application, &app::MyApp::sigShare, application, [application](bool on) {
        if (on)
            emit application->sigVis(true);
    });
    return overlay;
}

ScreenshotUser::ScreenshotUser()
{
    ui::manager::PathManager &paths = ui::manager::PathManager::getInstance();
    // The skin managers are first used while the root is the build's tree; only then does the root
    // move to the temporary folder.
    paths.setRoot(QStringLiteral(KX_BUILD_RUNTIME_DIR));
    canvas::manager::ImageManager::instance().pixmap(161);
    canvas::manager::FontManager::instance();
    canvas::manager::ColorManager::instance();
    if (!m_dataDir.isValid())
        return;
    paths.setRoot(m_dataDir.path());
    m_user = std::make_unique<ui::manager::UserContext>(m_dataDir.path() + "/");
    if (!m_user->setUser("xtester", "pw"))
        return;
    paths.setUserContext(m_user.get());
    // The path manager makes the screenshot folder at its first picture in
    // the process, for the user of then.
    m_valid = QDir().mkpath(QFileInfo(paths.newImagePath(0)).absolutePath());
}

ScreenshotUser::~ScreenshotUser()
{
    // Runs before m_user is destroyed, so the path manager is not left with a dangling pointer.
    ui::manager::PathManager::getInstance().setUserContext(nullptr);
}

} // namespace kxtest
