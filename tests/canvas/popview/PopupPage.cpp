/*
 * Carries a pop-up screenshot program from its arguments to its exit code. runPopupScreenshots
 * creates the application, sets the runtime root, logs the user in and runs prepare, then puts up
 * a PopupPage and passes it to shots. The page and the shots report to one ScreenShooter, which
 * has the last word on the result. The exit code is 2 without an output folder and 1 when the
 * login fails or not all pictures were written.
 */
#include "PopupPage.h"

#include <cstdio>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "canvas/CanvasApplication.h"
#include "canvas/GlobalCanvasView.h"
#include "kxlib/RamFiles.h"
#include "support/SignalWaiter.h"
#include "ui/manager/PathManager.h"
#include "ui/manager/UserContext.h"
#include "ui/manager/WindowUtils.h"
#include "KxTestPaths.h"

namespace kxtest {

PopupPage::PopupPage(ScreenShooter &shooter)
    : shooter(shooter)
{
    panel->setBackgroundImage(117, utils::rectFromEdges(17, 17, 17, 17));
    host.canvas()->setContent(panel);
    host.setGeometry(40, 40, 760, 620);
    host.show();
    if (!QTest::qWaitForWindowExposed(&host, kxtest::kEventTimeoutMs))
        shooter.fail(QStringLiteral("the page was not shown"));
}

bool logInWithShippedDefinitions()
{
    static QTemporaryDir dataDir;
    // The path manager is handed a pointer to this user, so both objects are static and outlive
    // the call.
    static ui::manager::UserContext user(dataDir.path() + "/");
    if (!user.setUser("demo", "pw"))
        return false;
    ui::manager::PathManager::getInstance().setUserContext(&user);
    QFile shipped(QStringLiteral(KX_BUILD_RUNTIME_DIR "/conf/index_desc_qt.xml"));
    if (!shipped.open(QIODevice::ReadOnly))
        return false;
    // The folder has to exist in memory before the definitions are written into it.
    client2::kxlib::ramMkdir(user.getUserRamPath());
    return client2::kxlib::ramWriteFile(user.getUserRamPath() + "index_desc_qt.xml", shipped.readAll());
}

int runPopupScreenshots(int argc, char **argv, const char *program,
                        const std::function<void(PopupPage &)> &shots, const std::function<void()> &prepare)
{
    canvas::CanvasApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", program);
        return 2;
    }
    ScreenShooter shooter(program, QString::fromLocal8Bit(argv[1]));
    ui::manager::PathManager::getInstance().setRoot(QStringLiteral(KX_BUILD_RUNTIME_DIR));
    if (!logInWithShippedDefinitions()) {
        std::fprintf(stderr, "%s: no user for the definitions and page settings\n", program);
        return 1;
    }
    // Calling an empty std::function throws, and prepare is empty by default.
    if (prepare)
        prepare();
    PopupPage page(shooter);
    shots(page);
    return shooter.allWritten() ? 0 : 1;
}

} // namespace kxtest
