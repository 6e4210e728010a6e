// The user's sectors reach the user configuration file after every change
// made through a list's menu or a chart's, written once per event-loop turn; a failed
// write is told once, keeps the previous file whole, and the exit writes
// the change once the folder is writable again.
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include "BrowseSessionFixture.h"
#include "CanvasFixtures.h"
#include "support/TimerOrder.h"
#include "canvas/browse/BrowseList.h"
#include "canvas/index/IndexCanvas.h"
#include "canvas/manager/SectorManager.h"
#include "canvas/manager/StockSelection.h"
#include "canvas/manager/UserConfManager.h"
#include "canvas/manager/UserIndex.h"
#include "canvas/manager/UserPageFile.h"
#include "canvas/manager/UserSectorSaver.h"
#include "canvas/popview/MessageBoxView.h"
#include "support/CapturingAppender.h"
#include "support/FileSizeLimit.h"
#include "support/NoPermissionOverride.h"

namespace {

using canvas::browse::BrowseList;
using canvas::browse::StockPair;
using canvas::browse::StockPairs;
using canvas::manager::SectorManager;
using canvas::manager::UserConfManager;
using canvas::manager::UserSectorSaver;
using kxtest::waitUntil;

const testing::Environment *const kRuntime = testing::AddGlobalTestEnvironment(new kxtest::CanvasRuntime);

// Sets or clears the immutable attribute of a folder: a folder closed to
// writing even for root, who ignores its permissions.
bool setImmutable(const QString &path, bool on)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return false;
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return done;
}

class UserSectorSaverTest : public kxtest::BrowseSessionTest
{
protected:
    void TearDown() override
    {
        if (!m_closedDir.isEmpty())
            openFolder();
        m_list.reset();
        BrowseSessionTest::TearDown();
    }

    // A browse list showing some shares, with the first rows selected.
    void showList(int selected)
    {
        m_list = std::make_shared<BrowseList>();
        m_list->setPage(std::make_shared<kxtest::FixedPage>(1001));
        m_list->setColumns({4, 5}, 132, 32, 28);
        host(m_list, QSize(400, 500));
        const StockPairs sh = shares("SH");
        m_list->showStocks(StockPairs(sh.begin(), sh.begin() + 8));
        // Several rows at once, as a user's shift-click picks them.
        m_list->setStyleFlag(canvas::grid::GridCtrl::StyleSingleSelection, false);
        for (int r = 0; r < selected; ++r)
            m_list->selectRowAt(r, true);
    }

    StockPairs selected() const
    {
        StockPairs stocks;
        for (const auto &key : m_list->getSelectedKeys())
            stocks.emplace_back(key.first == 1 ? "SH" : "SZ", key.second);
        return stocks;
    }

    // The sectors as a fresh start reads them from the file.
    std::string storedSectors() const
    {
        canvas::manager::StockSelection selection;
        UserConfManager fresh(userFile(), &selection);
        return fresh.globalValue("B00011");
    }

    void waitForWrite()
    {
        ASSERT_TRUE(waitUntil([] { return !UserSectorSaver::instance().isPending(); }));
    }

    void closeFolder()
    {
        m_closedDir = QFileInfo(userFile()).absolutePath();
        QFile::setPermissions(m_closedDir, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        if (::geteuid() == 0 && !setImmutable(m_closedDir, true)) {
            openFolder();
            GTEST_SKIP() << "root without the right to close a folder";
        }
    }

    void openFolder()
    {
        if (::geteuid() == 0)
            setImmutable(m_closedDir, false);
        QFile::setPermissions(m_closedDir,
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        m_closedDir.clear();
    }

    std::shared_ptr<BrowseList> m_list;
    QString m_closedDir;
};

TEST_F(UserSectorSaverTest, NewSectorFromTheMenuIsFollowedByAnotherListAndWritten)
{
    showList(3);
    // Without user sectors only the new-sector entry is offered; the menu
    // path ends in this key.
    m_answers = {{QStringLiteral("我的")}};
    m_list->slotEditSector("B00011");
    const std::string code = userSectorNamed("我的");
    ASSERT_EQ(code.substr(0, 1), "M");
    EXPECT_EQ(SectorManager::getInstance().stockList(code), selected());

    // A second list shows the sector and follows it at once.
    auto other = std::make_shared<BrowseList>();
    other->setColumns({4, 5}, 132, 32, 28);
    other->setSector(code);
    EXPECT_EQ(other->rowCount(), 3);

    waitForWrite();
    EXPECT_NE(storedSectors().find(code + "%我的%"), std::string::npos);

    // Each change through the menu reaches the other list and the file.
    struct Step
    {
        std::string key;
        int selected;
        int rows;
    };
    const Step steps[] = {
        {"add_" + code, 5, 5}, // appends what it lacks
        {"del_" + code, 1, 4}, // removes the selected
        {"save_" + code, 2, 2}, // replaces with the selected
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.key);
        m_list->selectRowAt(-1, false);
        showList(step.selected);
        m_list->slotEditSector(step.key);
        EXPECT_EQ(other->rowCount(), step.rows);
        waitForWrite();
        // The file holds as many code-market pairs as the sector.
        const std::string stored = storedSectors();
        const std::size_t at = stored.find(code + "%");
        ASSERT_NE(at, std::string::npos);
        const std::string entry = stored.substr(at, stored.find('~', at) - at);
        EXPECT_EQ(std::count(entry.begin(), entry.end(), '%'), 3 + 2 * step.rows) << entry;
    }

    // Removing from the sector the list shows.
    other->selectRowAt(0, true);
    other->slotEditSector(code);
    EXPECT_EQ(other->rowCount(), 1);
}

TEST_F(UserSectorSaverTest, RefusedNameIsToldAndAskedAgain)
{
    showList(2);
    for (const char *bad : {"坏%名", "坏~名", "坏|名", "坏,名"}) {
        SCOPED_TRACE(bad);
        const std::vector<std::string> before = SectorManager::getInstance().userSectorList();
        m_messages.clear();
        m_answers = {{QString::fromUtf8(bad)}};
        m_list->slotEditSector("B00011");
        EXPECT_EQ(m_messages, std::vector<QString> {QString::fromUtf8(UserSectorSaver::kRefusedNameText)});
        EXPECT_EQ(SectorManager::getInstance().userSectorList(), before);
    }
    m_answers = {{QString::fromUtf8("坏%名")}, {QStringLiteral("好名")}};
    m_list->slotEditSector("B00011");
    EXPECT_EQ(SectorManager::getInstance().stockList(userSectorNamed("好名")), selected());
}

// The message itself, no stand-in: a real box with the text and one OK,
// which closes it; the name is asked for again.
TEST_F(UserSectorSaverTest, TheRefusalIsARealBoxWithItsTextAndOk)
{
    showList(2);
    UserSectorSaver::setNotifier(nullptr);
    const QString refused = QString::fromUtf8(UserSectorSaver::kRefusedNameText);
    ShownBox seen;
    pressInNextBox(seen, QStringLiteral("确定"));
    m_answers = {{QString::fromUtf8("坏%名")}, {QStringLiteral("好名")}};
    m_list->slotEditSector("B00011");
    EXPECT_TRUE(seen.shown);
    EXPECT_EQ(seen.text, refused);
    EXPECT_EQ(seen.buttons, std::vector<QString> {QStringLiteral("确定")});
    EXPECT_EQ(seen.size, canvas::popview::MessageBoxView::boxSize(refused));
    EXPECT_EQ(SectorManager::getInstance().stockList(userSectorNamed("好名")), selected());
}

// The list menu's new sector with the user's own dialogs, no stand-in: the
// name dialog, the refusal box over it, the same name dialog again. Once
// crashed freeing the name dialog, held on the menu's stack, in the box's
// modal loop.
TEST_F(UserSectorSaverTest, ARefusedNewSectorNameInTheRealDialogIsAskedAgain)
{
    showList(2);
    BrowseList::setDialogRunner(nullptr);
    UserSectorSaver::setNotifier(nullptr);
    answerInTurn({{true, QString::fromUtf8("坏%名")}, {false, QStringLiteral("确定")},
                  {true, QStringLiteral("好名")}});
    m_list->slotEditSector("B00011");
    EXPECT_TRUE(kxtest::runTimersDueWithin(50));
    EXPECT_EQ(m_dialogLog,
              (std::vector<QString> {QString::fromUtf8("name:坏%名"),
                                     "box:" + QString::fromUtf8(UserSectorSaver::kRefusedNameText),
                                     QStringLiteral("name:好名")}));
    EXPECT_EQ(SectorManager::getInstance().stockList(userSectorNamed("好名")), selected());
}

// The chart menu's "保存为自定义板块" alike, with the user's own dialogs:
// the name dialog, the refusal box over it, the same name dialog again; and
// the sector is in the file at once, before any exit.
TEST_F(UserSectorSaverTest, AChartsRefusedSectorNameIsAskedAgainAndTheSectorWrittenAtOnce)
{
    canvas::index::IndexCanvasPtr pane = canvas::index::createIndexCanvas();
    pane->setPage(std::make_shared<kxtest::FixedPage>(101));
    auto entry = std::make_shared<canvas::manager::UserIndex>();
    entry->indexs = {"af_main_ds_quote"};
    pane->setIndexGroup(entry);
    host(pane, QSize(600, 400));
    const auto stock = pane->getMainIndex()->firstStockRef();
    ASSERT_TRUE(stock);
    canvas::index::IndexCanvas::setDialogRunner(nullptr);
    UserSectorSaver::setNotifier(nullptr);
    answerInTurn({{true, QString::fromUtf8("坏%名")},
                  {false, QStringLiteral("确定")},
                  {true, QStringLiteral("图表板块")}});
    pane->slotSelectSector("save2sector");
    ASSERT_TRUE(waitUntil([this] { return !userSectorNamed("图表板块").empty(); }));
    EXPECT_EQ(m_dialogLog,
              (std::vector<QString> {QString::fromUtf8("name:坏%名"),
                                     "box:" + QString::fromUtf8(UserSectorSaver::kRefusedNameText),
                                     QStringLiteral("name:图表板块")}));
    const std::string code = userSectorNamed("图表板块");
    EXPECT_EQ(SectorManager::getInstance().stockList(code),
              StockPairs({StockPair(stock->market(), stock->code())}));
    EXPECT_TRUE(waitUntil([&] { return storedSectors().find(code + "%图表板块%") != std::string::npos; }));
}

TEST_F(UserSectorSaverTest, ChangesAreWrittenOncePerTurn)
{
    showList(2);
    m_answers = {{QStringLiteral("一")}};
    m_list->slotEditSector("B00011");
    waitForWrite();
    const QDateTime first = QFileInfo(userFile()).lastModified();
    const QByteArray before = kxtest::readFile(userFile());
    // Several changes in one turn: one write, after them all.
    UserSectorSaver::instance().schedule();
    EXPECT_TRUE(UserSectorSaver::instance().isPending());
    const std::string code = userSectorNamed("一");
    SectorManager::getInstance().renameSector(code, "二");
    UserSectorSaver::instance().schedule();
    SectorManager::getInstance().renameSector(code, "三");
    UserSectorSaver::instance().schedule();
    EXPECT_EQ(kxtest::readFile(userFile()), before);
    waitForWrite();
    EXPECT_NE(storedSectors().find(code + "%三%"), std::string::npos);
    (void)first;
}

TEST_F(UserSectorSaverTest, FailedWriteIsToldOnceKeepsTheFileAndTheExitWritesLater)
{
    showList(2);
    m_answers = {{QStringLiteral("存")}};
    m_list->slotEditSector("B00011");
    waitForWrite();
    const std::string code = userSectorNamed("存");
    const QByteArray written = kxtest::readFile(userFile());
    ASSERT_FALSE(written.isEmpty());
    ASSERT_NO_FATAL_FAILURE(closeFolder());
    if (IsSkipped())
        return;

    // Two changes, two failed writes, one message.
    showList(4);
    m_list->slotEditSector("add_" + code);
    waitForWrite();
    showList(5);
    m_list->slotEditSector("add_" + code);
    waitForWrite();
    EXPECT_EQ(m_messages, std::vector<QString> {QString::fromUtf8(UserSectorSaver::kSaveFailedText)});
    EXPECT_EQ(UserSectorSaver::instance().failureCount() >= 2, true);
    // The previous file is whole; the change is kept in memory.
    EXPECT_EQ(kxtest::readFile(userFile()), written);
    EXPECT_EQ(SectorManager::getInstance().stockList(code).size(), 5u);

    // Writable again: the exit's save writes what changed.
    openFolder();
    m_conf->save();
    const std::string stored = storedSectors();
    const std::size_t at = stored.find(code + "%");
    ASSERT_NE(at, std::string::npos);
    const std::string entry = stored.substr(at, stored.find('~', at) - at);
    EXPECT_EQ(std::count(entry.begin(), entry.end(), '%'), 3 + 2 * 5) << entry;

    // The next change writes again, and tells nothing more.
    showList(6);
    m_list->slotEditSector("add_" + code);
    waitForWrite();
    EXPECT_EQ(m_messages.size(), 1u);
    const std::string again = storedSectors();
    const std::size_t next = again.find(code + "%");
    ASSERT_NE(next, std::string::npos);
    const std::string latest = again.substr(next, again.find('~', next) - next);
    EXPECT_EQ(std::count(latest.begin(), latest.end(), '%'), 3 + 2 * 6) << latest;
}

// A change through the list's menu on a full disk, with the user's own box:
// the box says so once, the log says which file and why, and the file and
// its backup stay exactly as they were.
TEST_F(UserSectorSaverTest, AChangeOnAFullDiskIsToldInTheBoxAndTheLog)
{
    showList(2);
    m_answers = {{QStringLiteral("满盘")}};
    m_list->slotEditSector("B00011");
    waitForWrite();
    // Once more, so that the file has its backup.
    showList(3);
    const std::string code = userSectorNamed("满盘");
    m_list->slotEditSector("add_" + code);
    waitForWrite();
    const QString backup = canvas::manager::backupPathOf(userFile());
    const QByteArray written = kxtest::readFile(userFile());
    const QByteArray kept = kxtest::readFile(backup);
    ASSERT_FALSE(written.isEmpty());
    ASSERT_FALSE(kept.isEmpty());

    UserSectorSaver::setNotifier(nullptr);
    ShownBox seen;
    pressInNextBox(seen, QStringLiteral("确定"));
    kxtest::LogCapture log;
    {
        kxtest::FileSizeLimit full(16);
        ASSERT_TRUE(full.applied());
        showList(5);
        m_list->slotEditSector("add_" + code);
        waitForWrite();
    }
    EXPECT_TRUE(seen.shown);
    EXPECT_EQ(seen.text, QString::fromUtf8(UserSectorSaver::kSaveFailedText));
    const std::string line = "User sectors not written to " + userFile().toStdString() + " (File too large)";
    ASSERT_EQ(log.matching(line).size(), 1u) << line;
    EXPECT_EQ(log.matching(line).front().level, log4cxx::Level::ERROR_INT);
    EXPECT_EQ(kxtest::readFile(userFile()), written);
    EXPECT_EQ(kxtest::readFile(backup), kept);
    EXPECT_EQ(SectorManager::getInstance().stockList(code).size(), 5u);
}

// A change through the list's menu in a folder that may be written but not
// read, so that it cannot be synced once the new file is in place: the box
// and the log say that the sectors were written but not known to be on the
// disk, never that they were not saved, and the file holds them.
TEST_F(UserSectorSaverTest, AChangeWrittenWhereItsFolderCannotBeSyncedIsToldAsWritten)
{
    showList(2);
    m_answers = {{QStringLiteral("半存")}};
    m_list->slotEditSector("B00011");
    waitForWrite();
    const std::string code = userSectorNamed("半存");
    const QString folder = QFileInfo(userFile()).absolutePath();

    UserSectorSaver::setNotifier(nullptr);
    ShownBox seen;
    pressInNextBox(seen, QStringLiteral("确定"));
    kxtest::LogCapture log;
    {
        // As root the permission bits bind only without the override.
        kxtest::NoPermissionOverride asAnyUser;
        ASSERT_TRUE(QFile::setPermissions(folder, QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        showList(4);
        m_list->slotEditSector("add_" + code);
        waitForWrite();
        ASSERT_TRUE(QFile::setPermissions(
            folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    }
    EXPECT_TRUE(seen.shown);
    EXPECT_EQ(seen.text, QString::fromUtf8(UserSectorSaver::kUnconfirmedText));
    const std::string line = "User sectors written to " + userFile().toStdString()
        + ", but not confirmed on the disk (Permission denied)";
    ASSERT_EQ(log.matching(line).size(), 1u) << line;
    EXPECT_EQ(log.matching(line).front().level, log4cxx::Level::ERROR_INT);
    EXPECT_TRUE(log.matching("User sectors not written").empty());
    const std::string stored = storedSectors();
    const std::size_t at = stored.find(code + "%");
    ASSERT_NE(at, std::string::npos);
    const std::string entry = stored.substr(at, stored.find('~', at) - at);
    EXPECT_EQ(std::count(entry.begin(), entry.end(), '%'), 3 + 2 * 4) << entry;
}

} // namespace
