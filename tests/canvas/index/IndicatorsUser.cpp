/*
 * Puts one test user in place before the tests run: it points the path manager at the build's
 * runtime folder, logs the user in over a temporary folder, then writes a merged definitions file
 * to the user's in-memory directory.
 */
#include "IndicatorsUser.h"

#include <QFile>
#include <QTemporaryDir>

#include "kxlib/RamFiles.h"
#include "ui/manager/PathManager.h"
#include "ui/manager/UserContext.h"
#include "KxTestPaths.h"

namespace kxtest {

void IndicatorsUser::SetUp()
{
    ui::manager::PathManager::getInstance().setRoot(QStringLiteral(KX_BUILD_RUNTIME_DIR));
    // Both stay until the process ends, as the path manager keeps the user.
    static QTemporaryDir dataDir;
    static ui::manager::UserContext user(dataDir.path() + "/");
    ASSERT_TRUE(user.setUser("indicators", "pw"));
    ui::manager::PathManager::getInstance().setUserContext(&user);

    QFile shipped(QStringLiteral(KX_BUILD_RUNTIME_DIR "/conf/index_desc_qt.xml"));
    QFile fixtures(QStringLiteral(KX_TEST_DATA_DIR "/indicator_fixtures.xml"));
    ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
    ASSERT_TRUE(fixtures.open(QIODevice::ReadOnly));
    QByteArray text = shipped.readAll();
    QByteArray extra = fixtures.readAll();
    // The 6 is the length of the opening root tag, so extra keeps just the fixtures' inner
    // elements and the merged text still has a single root.
    extra = extra.mid(extra.indexOf("<root>") + 6);
    extra.truncate(extra.lastIndexOf("</root>"));
    const int end = text.lastIndexOf("</root>");
    ASSERT_GT(end, 0);
    text.insert(end, extra);
    client2::kxlib::ramMkdir(user.getUserRamPath());
    ASSERT_TRUE(client2::kxlib::ramWriteFile(user.getUserRamPath() + "index_desc_qt.xml", text));
}

QString IndicatorsUser::userFile()
{
    return ui::manager::PathManager::getInstance().userIndexPath();
}

} // namespace kxtest
