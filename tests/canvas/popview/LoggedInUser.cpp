/*
 * Logs in a test user and puts the shipped indicator definitions into that user's in-memory
 * directory.
 */
#include "LoggedInUser.h"

#include <QFile>
#include <QTemporaryDir>

#include "kxlib/RamFiles.h"
#include "ui/manager/PathManager.h"
#include "ui/manager/UserContext.h"
#include "KxTestPaths.h"

namespace kxtest {

void LoggedInUser::SetUp()
{
    // Both stay until the process ends, as the path manager keeps the user.
    static QTemporaryDir dataDir;
    // Declared after the directory, so it is destroyed before the directory is removed.
    static ui::manager::UserContext user(dataDir.path() + "/");
    ASSERT_TRUE(user.setUser("tester", "pw"));
    ui::manager::PathManager::getInstance().setUserContext(&user);
    QFile shipped(QStringLiteral(KX_BUILD_RUNTIME_DIR "/conf/index_desc_qt.xml"));
    ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
    // The directory has to exist before the file is written into it.
    client2::kxlib::ramMkdir(user.getUserRamPath());
    ASSERT_TRUE(client2::kxlib::ramWriteFile(user.getUserRamPath() + "index_desc_qt.xml", shipped.readAll()));
}

} // namespace kxtest
