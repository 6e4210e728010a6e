#include "PopupPage.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "canvas/GlobalCanvasView.h"
#include "kxlib/RamFiles.h"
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
    if (!QTest::qWaitForWindowExposed(&host))
        shooter.fail(QStringLiteral("the page was not shown"));
}

bool logInWithShippedDefinitions()
{
    static QTemporaryDir dataDir;
    static ui::manager::UserContext user(dataDir.path() + "/");
    if (!user.setUser("demo", "pw"))
        return false;
    ui::manager::PathManager::getInstance().setUserContext(&user);
    QFile shipped(QStringLiteral(KX_BUILD_RUNTIME_DIR "/conf/index_desc_qt.xml"));
    if (!shipped.open(QIODevice::ReadOnly))
        return false;
    client2::kxlib::ramMkdir(user.getUserRamPath());
    return client2::kxlib::ramWriteFile(user.getUserRamPath() + "index_desc_qt.xml", shipped.readAll());
}

} // namespace kxtest
