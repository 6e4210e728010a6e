/*
 * Checks the update dialog's window layout, its texts and bars, what it paints, and what it shows
 * during a real download. The first three tests build it over a directory without a server list,
 * so no transfer interferes and progress is fed in by calling the dialog's slots directly. The
 * last test writes a list naming a loopback server first, and the same labels and bars are then
 * driven by the exchange. The server is held part-way there, so that a state between start and end
 * can be read reliably.
 */
#include "update/KxUpdateClientDlg.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QProgressBar>

#include "peers/update/UpdatePeer.h"
#include "support/SignalWaiter.h"
#include "support/TempDir.h"
#include "update/KxUpdateManager.h"
#include "update/UpdateLog.h"
#include "UpdateTestSupport.h"

namespace {

using namespace client2::update;

class KxUpdateClientDlgTest : public kxtest::TempDirTest
{
protected:
    // A dialog whose server list is empty: it keeps its first texts and its
    // update ends at once (the end is only recorded here).
    std::unique_ptr<KxUpdateClientDlg> makeDialog(const QString &clientDirectory)
    {
        return std::make_unique<KxUpdateClientDlg>(log4cxx::Logger::getLogger(kUpdateLoggerName), nullptr,
                                                   "/u/kxupdate", "123", "false", clientDirectory,
                                                   dirPath() + "/install", m_test.context);
    }

    // Dialogs are locals of the test bodies, so each is destroyed before this member, whose
    // context it was given.
    kxtest::TestUpdateContext m_test;
};

TEST_F(KxUpdateClientDlgTest, LayoutAndFirstTexts)
{
    auto dialog = makeDialog(dirPath() + "/none/");
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Kovex证券分析系统 - 正在升级 ..."));
    EXPECT_EQ(dialog->fileLabel()->geometry(), QRect(15, 25, 380, 15));
    EXPECT_EQ(dialog->fileBar()->geometry(), QRect(15, 40, 380, 25));
    EXPECT_EQ(dialog->totalLabel()->geometry(), QRect(15, 85, 380, 15));
    EXPECT_EQ(dialog->totalBar()->geometry(), QRect(15, 100, 380, 25));
    EXPECT_EQ(dialog->fileLabel()->text(), QStringLiteral("正在连接到升级服务器..."));
    EXPECT_EQ(dialog->totalLabel()->text(), QStringLiteral("请稍后，即将开始下载..."));
    EXPECT_EQ(dialog->fileBar()->maximum(), 100);
    // QProgressBar reports minimum - 1 until a value is set, so with a minimum of 0 this means no
    // progress has been reported yet.
    EXPECT_EQ(dialog->totalBar()->value(), -1);
    EXPECT_FALSE(dialog->manager()->client());
    // No event loop is run by the test between construction and this check, so the failure has to
    // be recorded by the time the constructor returns.
    EXPECT_EQ(m_test.exitCode(), kExitConnectFailed);

    // The 400x150 window is centred: (1280 - 400) / 2 = 440 and (1024 - 150) / 2 = 437. Odd
    // remainders are cut below: 881 / 2 gives 440 and 751 / 2 gives 375.
    EXPECT_EQ(KxUpdateClientDlg::placement(QRect(0, 0, 1280, 1024)), QRect(440, 437, 400, 150));
    EXPECT_EQ(KxUpdateClientDlg::placement(QRect(0, 0, 1281, 901)), QRect(440, 375, 400, 150));
}

TEST_F(KxUpdateClientDlgTest, ProgressLinesAndBars)
{
    auto dialog = makeDialog(dirPath() + "/none/");
    struct Case
    {
        int count, total, done;
        QString file;
        int fileTotal, fileDone;
        // lower is the text expected in the total label, upper the one in the file label,
        // following their places in the window.
        QString lower, upper;
    };
    // Sizes are divided by 1024 steps and rounded to three decimals: 1000 bytes give 0.977KB and
    // 1005 bytes 0.001MB. The total line switches to the completed text as soon as done equals
    // total, which includes 0 of 0. The leading "/" of a path is left out of the text.
    const Case cases[] = {
        {3, 2097152, 1048576, "/bin/a.dll", 4096, 1024, "共3个文件需要更新,正在下载(1.000MB/2.000MB)...",
         "正在下载\"bin/a.dll\"(1.000KB/4.000KB)..."},
        {3, 2097152, 2097152, "/bin/a.dll", 4096, 4096, "共3个文件需要更新,全部下载完成.",
         "正在下载\"bin/a.dll\"(4.000KB/4.000KB)..."},
        {3, 0, 0, "", 0, 0, "共3个文件需要更新,全部下载完成.", "正在下载\"\"(0.000KB/0.000KB)..."},
        {1, 1005, 5, "/配置/表.txt", 1000, 0, "共1个文件需要更新,正在下载(0.000MB/0.001MB)...",
         "正在下载\"配置/表.txt\"(0.000KB/0.977KB)..."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.lower.toStdString());
        dialog->slotUpdateTips(c.count, c.total, c.done, c.file, c.fileTotal, c.fileDone);
        EXPECT_EQ(dialog->totalLabel()->text(), c.lower);
        EXPECT_EQ(dialog->fileLabel()->text(), c.upper);
        EXPECT_EQ(dialog->totalBar()->maximum(), c.total);
        EXPECT_EQ(dialog->totalBar()->value(), c.done);
        EXPECT_EQ(dialog->fileBar()->maximum(), c.fileTotal);
        EXPECT_EQ(dialog->fileBar()->value(), c.fileDone);
    }

    // The second argument picks the label: 2 the total label, 1 the file label. The call with 3
    // comes last, so the checks below also prove that it overwrites neither.
    dialog->slotFileInfo("lower", 2);
    dialog->slotFileInfo("upper", 1);
    dialog->slotFileInfo("nowhere", 3);
    EXPECT_EQ(dialog->totalLabel()->text(), QStringLiteral("lower"));
    EXPECT_EQ(dialog->fileLabel()->text(), QStringLiteral("upper"));
}

TEST_F(KxUpdateClientDlgTest, BarsPaintWhatTheyShow)
{
    auto dialog = makeDialog(dirPath() + "/none/");
    dialog->resize(KxUpdateClientDlg::kWidth, KxUpdateClientDlg::kHeight);
    dialog->slotUpdateTips(2, 1000, 500, "/a", 100, 100);
    QImage image(dialog->size(), QImage::Format_ARGB32);
    // A QImage made from a size has undefined pixels, so it needs a fill before anything is drawn
    // on it.
    image.fill(Qt::white);
    dialog->render(&image);
    // The lower bar is half filled, the upper one full: the filled part of a
    // bar looks the same in both, the empty part differently.
    const QColor filled = image.pixelColor(15 + 95, 100 + 12);
    // Both bars are 380 wide, so a half fill ends at offset 190. Offsets 95 and 285 lie a quarter
    // and three quarters along, well clear of that edge, and 12 is the middle of the height of 25.
    const QColor empty = image.pixelColor(15 + 285, 100 + 12);
    const QColor upperRight = image.pixelColor(15 + 285, 40 + 12);
    EXPECT_NE(filled, empty);
    EXPECT_EQ(upperRight, filled);
    // Some ink in each label.
    auto hasInk = [&image](const QRect &rect) {
        // The corner pixel is the reference, and one pixel of another colour is enough. right()
        // and bottom() are the last pixels inside a QRect, hence the <= in both loops.
        const QColor background = image.pixelColor(rect.right(), rect.bottom());
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            for (int x = rect.left(); x <= rect.right(); ++x)
                if (image.pixelColor(x, y) != background)
                    return true;
        return false;
    };
    EXPECT_TRUE(hasInk(QRect(15, 25, 200, 15)));
    EXPECT_TRUE(hasInk(QRect(15, 85, 200, 15)));
}

TEST_F(KxUpdateClientDlgTest, ShowsTheDownloadAsItComes)
{
    kxpeer::UpdatePeer peer;
    ASSERT_TRUE(peer.start());
    peer.setEntries({kxpeer::UpdatePeer::entryOf("/bin/a.dll", "hello"),
                     kxpeer::UpdatePeer::entryOf("/readme.txt", QByteArray(1000, 'x'))});
    peer.setHoldAfterPieces(1);
    const QString clientDirectory = dirPath() + "/client/";
    // The port is known only once the server has started, and the list has to exist before the
    // dialog is built, because the update begins during construction.
    ASSERT_TRUE(kxtest::writeServerList(clientDirectory, {{"127.0.0.1", QString::number(peer.port())}}));
    auto dialog = makeDialog(clientDirectory);
    // The single piece let through is the whole of "hello", so the total stops at 5 of 5 + 1000 =
    // 1005 bytes. In the texts 5 bytes round to 0.005KB but to 0.000MB.
    ASSERT_TRUE(kxtest::waitUntil([&dialog] { return dialog->totalBar()->value() == 5; }));
    EXPECT_EQ(dialog->totalLabel()->text(), QStringLiteral("共2个文件需要更新,正在下载(0.000MB/0.001MB)..."));
    EXPECT_EQ(dialog->fileLabel()->text(), QStringLiteral("正在下载\"bin/a.dll\"(0.005KB/0.005KB)..."));
    EXPECT_EQ(dialog->totalBar()->maximum(), 1005);
    peer.release();
    ASSERT_TRUE(kxtest::waitUntil([this] { return m_test.finished(); }));
    EXPECT_EQ(dialog->totalLabel()->text(), QStringLiteral("共2个文件需要更新,全部下载完成."));
}

} // namespace
