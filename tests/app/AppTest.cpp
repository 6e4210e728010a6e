#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QSignalSpy>

#include "app/GlobalPanel.h"
#include "app/MainWidget.h"
#include "app/MyApp.h"
#include "canvas/popview/MessageBoxView.h"
#include "canvas/skin/ImageManager.h"
#include "support/SignalWaiter.h"
#include "ui/manager/IMsgReceive.h"
#include "ui/manager/KxMsgCenterMgr.h"
#include "ui/manager/Manager.h"
#include "ui/manager/PathManager.h"
#include "ui/manager/MsgCenterBaseData.h"
#include "ui/manager/MsgIds.h"
#include "ui/manager/WindowUtils.h"
#include "KxTestPaths.h"

namespace {

using app::MainWidget;
using app::MyApp;
using ui::manager::Manager;
namespace pubdef = ui::pubdef;

// The Manager over a copy of the build's runtime tree, without a server.
class Environment : public testing::Environment
{
public:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        QDirIterator it(KX_BUILD_RUNTIME_DIR, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString source = it.next();
            const QString target = m_dir.path() + source.mid(QString(KX_BUILD_RUNTIME_DIR).size());
            ASSERT_TRUE(QDir().mkpath(QFileInfo(target).path()) && QFile::copy(source, target));
        }
        ui::manager::PathManager::getInstance().setRoot(m_dir.path());
        Manager::instance({"kxterminal", m_dir.path()});
    }
    // The services' threads end before the application object goes.
    void TearDown() override
    {
        Manager::release();
        // The skin's pictures go while the application object still exists.
        canvas::manager::ImageManager::instance().clear();
    }

private:
    QTemporaryDir m_dir;
};
const testing::Environment *const g_environment = testing::AddGlobalTestEnvironment(new Environment);

TEST(MyApp, KeyChords)
{
    using Action = MyApp::KeyAction;
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    const Qt::KeyboardModifiers ctrlAlt = Qt::ControlModifier | Qt::AltModifier;
    const struct
    {
        int key;
        Qt::KeyboardModifiers modifiers;
        bool onBubble;
        Action action;
    } cases[] = {
        {Qt::Key_Q, ctrlAlt, false, Action::Share},
        {Qt::Key_Q, ctrlAlt | Qt::ShiftModifier, false, Action::Deliver},
        {Qt::Key_Q, ctrl, true, Action::Deliver},
        {Qt::Key_QuoteLeft, ctrl, false, Action::PutAway},
        {Qt::Key_QuoteLeft, ctrlAlt, true, Action::Deliver},
        {Qt::Key_Escape, Qt::NoModifier, false, Action::Escape},
        {Qt::Key_Escape, Qt::ShiftModifier, true, Action::Escape},
        {Qt::Key_A, Qt::NoModifier, true, Action::Reroute},
        {Qt::Key_A, Qt::NoModifier, false, Action::Deliver},
        {Qt::Key_Return, ctrl, true, Action::Reroute},
    };
    for (const auto &c : cases)
        EXPECT_EQ(MyApp::keyAction(c.key, c.modifiers, c.onBubble), c.action)
            << std::hex << c.key << " " << int(c.modifiers) << " " << c.onBubble;
}

class SystemRecorder : public pubdef::IMsgReceive
{
public:
    SystemRecorder()
    {
        Manager::instance()->msgCenter()->registerReceiver(nullptr, this, pubdef::MSG_SYSTEM, -1, true);
    }
    ~SystemRecorder() { Manager::instance()->msgCenter()->unregisterReceiver(this); }
    bool recvMsg(pubdef::MsgCenterBaseData *msg) override
    {
        secondIds.push_back(msg->secondId);
        return false;
    }
    std::vector<int> secondIds;
};

TEST(MainWidget, BorderZonesAndTheMinimumSize)
{
    MainWidget window;
    window.initGeometry();
    EXPECT_EQ(window.minimumSize(), QSize(632, 474));
    EXPECT_EQ(window.geometry(), [] {
        QRect rect = utils::fitRectToScreen(QRect(0, 0, 1024, 768));
        rect.moveCenter(utils::availableDesktopRect().center());
        return rect;
    }());
    window.setGeometry(100, 100, 800, 600);
    const struct
    {
        QPoint pos;
        int zone;
    } zones[] = {
        {{0, 0}, 0},     {{400, 2}, 1}, {{799, 5}, 2},   {{3, 300}, 3},   {{400, 300}, 4},
        {{797, 300}, 5}, {{1, 599}, 6}, {{400, 594}, 7}, {{799, 599}, 8}, {{800, 300}, -1},
    };
    for (const auto &z : zones)
        EXPECT_EQ(window.zoneAt(z.pos), z.zone) << z.pos.x() << "," << z.pos.y();

    // Dragging the bottom-right corner: allowed down to the minimum, not
    // below it.
    EXPECT_EQ(window.draggedGeometry(8, QPoint(100 + 700, 100 + 500)),
              QRect(QPoint(100, 100), QPoint(800, 600)));
    EXPECT_EQ(window.draggedGeometry(8, QPoint(100 + 600, 100 + 500)), window.geometry());
    EXPECT_EQ(window.draggedGeometry(1, QPoint(0, 300)), window.geometry());
    EXPECT_EQ(window.draggedGeometry(3, QPoint(50, 0)), QRect(QPoint(50, 100), QPoint(899, 699)));
    EXPECT_EQ(window.draggedGeometry(4, QPoint(0, 0)), window.geometry());
}

TEST(MainWidget, MaximiseRestoreAndAClosingThatHappensOnce)
{
    MainWidget window;
    window.initGeometry();
    const QRect normal(120, 80, 700, 500);
    window.setGeometry(normal);
    window.slotWindowsChange(1, nullptr);
    EXPECT_EQ(window.geometry(), utils::availableDesktopRect());
    window.slotWindowsChange(2, nullptr);
    EXPECT_EQ(window.geometry(), normal);
    window.slotWindowsMove(5, -3);
    EXPECT_EQ(window.geometry().topLeft(), normal.topLeft() + QPoint(5, -3));

    SystemRecorder recorder;
    window.show();
    window.slotWindowsChange(3, nullptr);
    EXPECT_TRUE(window.isClosing());
    window.slotWindowsChange(3, nullptr);
    window.slotOut();
    ASSERT_TRUE(kxtest::waitUntil([&] { return !recorder.secondIds.empty(); }));
    kxtest::waitUntil([] { return false; }, 100);
    EXPECT_EQ(recorder.secondIds, std::vector<int>({pubdef::SYSTEM_SAVE_AND_QUIT}));
    EXPECT_FALSE(window.isVisible());
    // Window commands are ignored once the window closes.
    const QRect closed = window.geometry();
    window.slotWindowsChange(1, nullptr);
    EXPECT_EQ(window.geometry(), closed);
}

TEST(GlobalPanel, HandlesItsCommandKindsAndShowsTheAccount)
{
    MainWidget window;
    canvas::panel::GlobalPanel *panel = canvas::panel::GlobalPanel::instance();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->execCommand(0, "SH", "600000"));
    EXPECT_TRUE(panel->execCommand(1, "SH", "000001"));
    EXPECT_TRUE(panel->execCommand(12, "", "61"));
    EXPECT_EQ(panel->lastCommandKind(), 12);
    EXPECT_FALSE(panel->execCommand(10, "", "B00011"));
    EXPECT_TRUE(panel->pageText().contains(QString::fromUtf8("帐号")));

    // The quote status reaches the page; working shows the window once.
    QSignalSpy shown(panel, &canvas::panel::GlobalPanel::sigShow);
    pubdef::MsgCenterBaseData working(pubdef::MSG_QUOTE, pubdef::QUOTE_WORKING, nullptr, 0, 0,
                                      QString::fromUtf8(pubdef::kTextWorking));
    Manager::instance()->msgCenter()->sendMsg(&working);
    Manager::instance()->msgCenter()->sendMsg(&working);
    EXPECT_EQ(shown.count(), 1);
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(panel->pageText().contains(QString::fromUtf8(pubdef::kTextWorking)));
}

} // namespace
