/*
 * Checks how the updater is prepared and launched from the login view: its argument list, the
 * copying of its files into a staging folder, and the start from that folder. The staging and
 * starting tests first call install() to lay out a small installation in the test's temporary
 * folder, then look at the files or processes that result. One test lets the real updater program
 * talk to a local peer. Another holds the single-instance name, so that the start is refused with
 * a message box.
 */
#include "ui/view/loginview/Updater.h"

#include <memory>

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTimer>
#include <QWidget>

#include "canvas/popview/MessageBoxView.h"
#include "peers/update/UpdatePeer.h"
#include "platform/LocalServerGuard.h"
#include "platform/ProcessControl.h"
#include "support/ModalGuard.h"
#include "support/SignalWaiter.h"
#include "support/TempDir.h"
#include "KxUpdaterPaths.h"
#include "KxTestPaths.h"

namespace {

namespace loginview = ui::view::loginview;

class UpdaterTest : public kxtest::TempDirTest
{
protected:
    // Ends in a slash, so file names are appended to it directly. stageDir() has no trailing
    // slash, and names added to it need a leading one, as the entries of stagedUpdaterFiles()
    // have.
    QString installDir() const { return dirPath() + "/install/"; }
    QString stageDir() const { return installDir() + "/update"; }

    // An installation folder with the built updater and its library.
    void install()
    {
        // Creates the installation folder along with config. It has to come first because
        // QFile::copy makes no folders.
        ASSERT_TRUE(QDir().mkpath(installDir() + "config"));
        ASSERT_TRUE(QFile::copy(KX_UPDATER_PROGRAM, installDir() + "kxupdate"));
        ASSERT_TRUE(QFile::copy(KX_UPDATER_NET_LIBRARY, installDir() + "libkxnet.so"));
        ASSERT_TRUE(QFile::copy(KX_BUILD_RUNTIME_DIR "/config/client.log4cxx",
                                installDir() + "config/client.log4cxx"));
    }
};

TEST_F(UpdaterTest, ArgumentsAndStagedFiles)
{
    // The folder is passed twice, and the number 1792 arrives as decimal text.
    EXPECT_EQ(loginview::updaterArguments("/opt/kx/", "false", 1792, "kxterminal"),
              QStringList({"/opt/kx/", "/opt/kx/", "false", "1792", "kxterminal"}));
    EXPECT_EQ(loginview::stagedUpdaterFiles(), QStringList({"/kxupdate", "/libkxnet.so"}));
    EXPECT_EQ(loginview::singleInstanceName(), "LoginViewTest");
}

TEST_F(UpdaterTest, StagingReplacesEveryFileAndNeverKeepsAStaleOne)
{
    install();
    // QFile::copy does not overwrite an existing file, so this planted "old" would survive a
    // staging that merely copied.
    ASSERT_TRUE(kxtest::writeFile(stageDir() + "/kxupdate", "old"));
    EXPECT_TRUE(loginview::stageUpdaterFiles(installDir(), stageDir()));
    EXPECT_EQ(kxtest::readFile(stageDir() + "/kxupdate"), kxtest::readFile(installDir() + "kxupdate"));
    EXPECT_TRUE(QFile::exists(stageDir() + "/libkxnet.so"));

    // A source gone: the staged copy of the last run goes too, and nothing
    // is started from the folder.
    ASSERT_TRUE(QFile::remove(installDir() + "kxupdate"));
    EXPECT_FALSE(loginview::stageUpdaterFiles(installDir(), stageDir()));
    EXPECT_FALSE(QFile::exists(stageDir() + "/kxupdate"));
    EXPECT_FALSE(loginview::startUpdaterFrom(installDir(), "false", nullptr));
}

TEST_F(UpdaterTest, TheStartedUpdaterReachesItsServerAndOutlivesItsParent)
{
    install();
    kxpeer::UpdatePeer peer;
    ASSERT_TRUE(peer.start());
    // Written only after the peer has started, since its port is filled in here.
    ASSERT_TRUE(kxtest::writeFile(installDir() + "config/servers.xml",
                                  QString("<servers><update><agent name=\"u\" ip=\"127.0.0.1\" port=\"%1\"/>"
                                          "</update></servers>")
                                      .arg(peer.port())
                                      .toUtf8()));
    auto parent = std::make_unique<QWidget>();
    ASSERT_TRUE(loginview::startUpdaterFrom(installDir(), "false", parent.get()));
    // A QProcess owned by the widget would be killed along with it, so a frame arriving after this
    // shows the updater runs detached.
    parent.reset();
    EXPECT_TRUE(kxtest::waitUntil([&peer] { return !peer.frames().frames().empty(); }));
    // Whatever is still running of it ends with the test.
    for (qint64 pid : platform::findProcessesByExecutable(stageDir() + "/kxupdate"))
        platform::endProcess(pid, 2000, 2000);
}

TEST_F(UpdaterTest, ARunningUpdaterIsReportedOnTheButtonOnly)
{
    // The box that tells of the running updater, once.
    const kxtest::ModalGuard::Expected modals(canvas::popview::MessageBoxView::staticMetaObject, 1);
    install();
    // Listening on the single-instance name makes it look as if an updater were already running.
    platform::LocalServerGuard running;
    ASSERT_TRUE(running.listen(loginview::singleInstanceName()));
    bool boxShown = false;
    // The box has to be closed from inside startUpdaterFrom(), which returns only after it. The
    // timer repeats every 10 ms, and ticks with no message box open get a null cast and do
    // nothing.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&boxShown] {
        if (auto *box = qobject_cast<canvas::popview::MessageBoxView *>(QApplication::activeModalWidget())) {
            boxShown = true;
            box->done(1);
        }
    });
    closer.start(10);
    EXPECT_FALSE(loginview::startUpdaterFrom(installDir(), "true", nullptr));
    EXPECT_TRUE(boxShown);
    // The refusal comes before staging: nothing was copied.
    EXPECT_FALSE(QFile::exists(stageDir() + "/kxupdate"));
}

} // namespace
