/*
 * Tests the login settings window: the wording of speeds, the server page with its ticks and
 * probe, and the proxy form. The server tests put two loopback peers into the server list of the
 * shared Manager, so their fixture saves that list and puts it back around each test. Windows of
 * those tests are built by open(), which shortens the probe's time-out before showing them. Each
 * window is ended through its cancel or OK slot, as a user would, and the tests then look at what
 * stayed in the list, the file or the proxy record.
 */
#include "ui/view/loginview/LoginSetting.h"

#include <memory>

#include <gtest/gtest.h>

#include <QFile>
#include <QPointer>

#include "canvas/EditCanvas.h"
#include "canvas/button/Button.h"
#include "canvas/button/CheckButton.h"
#include "canvas/grid/CheckItem.h"
#include "canvas/grid/GridCtrl.h"
#include "canvas/index/ImageBar.h"
#include "net/KxSpeedClient.h"
#include "peers/SpeedPeer.h"
#include "support/SignalWaiter.h"
#include "ui/manager/ConfigRegistry.h"
#include "ui/manager/KxConfigServerList.h"
#include "ui/manager/Manager.h"
#include "ui/view/loginview/KxOptimizeServerClient.h"

namespace {

using canvas::grid::GridCtrl;
using ui::manager::Manager;
using ui::manager::ProxyInfo;
using ui::view::loginview::LoginSetting;

// Each class includes its upper limit: 100, 300, 500 and 1000 are tested together with the next
// millisecond. 100 is still in the first class and 101 in the second. -1, the speed of a server
// without a good answer, has a text without a number.
TEST(LoginSetting, SpeedTexts)
{
    const struct
    {
        int ms;
        const char *text;
    } cases[] = {
        {-1, "未知"},         {0, "很快(0)"},       {100, "很快(100)"}, {101, "较快(101)"},
        {300, "较快(300)"},   {301, "较慢(301)"},   {500, "较慢(500)"}, {501, "很慢(501)"},
        {1000, "很慢(1000)"}, {1001, "极慢(1001)"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(LoginSetting::speedText(c.ms), QString::fromUtf8(c.text)) << c.ms;
}

// The settings over a server list of their own: one server answering, one
// silent, each probed with a short time-out.
class LoginSettingServers : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_answering.start() && m_silent.start());
        // The answer has to name an address of the list, or the probe would count it as a failure.
        // The port may differ from the listed one.
        m_answering.setAnswer("t1", "t2", "127.0.0.1", 9999);
        ui::manager::KxConfigServerList *list = Manager::instance()->configRegistry()->serverList();
        m_saved = list->getServers("free");
        // Ticks are kept in the list apart from the servers, so both are saved and both are put
        // back.
        m_savedTicks = list->getCheckedServers("free");
        list->setServers("free", {server("快", m_answering.port()), server("静", m_silent.port())});
        // Starts every test without ticks, whatever an earlier one left behind.
        list->setCheckedServers("free", {});
    }
    void TearDown() override
    {
        ui::manager::KxConfigServerList *list = Manager::instance()->configRegistry()->serverList();
        list->setServers("free", m_saved);
        list->setCheckedServers("free", m_savedTicks);
        // The window writes ticks to disk at once, so restoring the list in memory alone would
        // leave this test's ticks in the file.
        list->saveCheckedServers();
    }

    static ui::manager::ServerItem server(const char *name, quint16 port)
    {
        ui::manager::ServerItem item;
        item.name = QString::fromUtf8(name);
        item.title = item.name;
        item.group = "free";
        item.ip = "127.0.0.1";
        item.port = port;
        item.checked = false;
        return item;
    }

    // Built, with the probe's clients giving up after 300 ms.
    QPointer<LoginSetting> open(ProxyInfo *proxy)
    {
        QPointer<LoginSetting> setting = new LoginSetting(proxy, nullptr);
        setting->setGeometry(QRect(QPoint(50, 50), LoginSetting::defaultSize()));
        // Set before show(), so that the probe's clients are made here with the short time-out.
        setting->probe()->setClientFactory([](QObject *parent) {
            auto *client = new client2::net::KxSpeedClient(parent);
            client2::net::KxNetTiming timing;
            // The silent peer never answers, so only the time-out ends its probe. The other
            // timings keep their defaults.
            timing.speedTimeoutMs = 300;
            client->setTiming(timing);
            return client;
        });
        setting->show();
        return setting;
    }

    // Finds the row by the server's name in column 0, so that no test depends on the order of
    // rows. The column is translated by getColumnPos() to its place in the grid. Gives null when
    // no row has that name, which callers must check.
    static canvas::gridItem::BaseItemPtr cellOf(LoginSetting *setting, const char *name, int column)
    {
        GridCtrl *grid = setting->grid();
        const int row = grid->findRow({0, QString::fromUtf8(name).toStdString()});
        return row < 0 ? nullptr : grid->cellAt(row, grid->getColumnPos(column));
    }

    static bool isTicked(LoginSetting *setting, const char *name)
    {
        const auto cell = cellOf(setting, name, 0);
        // The type is checked before the static_cast, which checks nothing itself. A missing row
        // or another kind of cell reads as not ticked.
        return cell && cell->getType() == canvas::gridItem::CheckItemType
            && static_cast<const canvas::gridItem::CheckItem &>(*cell).checked() != 0;
    }

    // A point in the cell the grid's own hit test gives for (row of name, column).
    static QPoint pointOf(LoginSetting *setting, const char *name, int column)
    {
        // Walks over the grid in steps of 4 by 2 pixels and returns the first point that hits the
        // wanted cell. Asking the grid itself keeps row heights and column widths out of the
        // tests. A result of (-1, -1) means that no point matched, and it must be ruled out before
        // pressing there.
        GridCtrl *grid = setting->grid();
        const std::pair<int, int> wanted(grid->findRow({0, QString::fromUtf8(name).toStdString()}),
                                         grid->getColumnPos(column));
        const QRect area = grid->geometry();
        for (int y = area.top(); y <= area.bottom(); y += 2) {
            for (int x = area.left(); x <= area.right(); x += 4) {
                if (grid->hitTestCell(QPoint(x, y)) == wanted)
                    return QPoint(x, y);
            }
        }
        return QPoint(-1, -1);
    }

    QString speedOf(LoginSetting *setting, const char *name)
    {
        const auto cell = cellOf(setting, name, 2);
        // A missing row gives a text of its own, so it cannot be mistaken for an empty cell.
        return cell ? cell->text() : QString("<none>");
    }

    // A speed that was measured: the text of some time in milliseconds (the
    // class it falls in depends on the machine's load).
    static bool measured(const QString &text)
    {
        const int open = text.indexOf('(');
        bool ok = false;
        // Takes the digits between the brackets. In "很快(12)" the bracket is at 2 and the length is
        // 6, so 6 - 2 - 2 = 2 characters are read from position 3, giving 12. Without a bracket ok
        // stays false.
        const int ms = open < 0 ? -1 : text.mid(open + 1, text.size() - open - 2).toInt(&ok);
        // Turning the number back into text also checks the class: "很快(400)" would fail, since 400
        // belongs to "较慢".
        return ok && ms >= 0 && LoginSetting::speedText(ms) == text;
    }

    kxpeer::SpeedPeer m_answering {kxpeer::SpeedPeer::Mode::Answer};
    kxpeer::SpeedPeer m_silent {kxpeer::SpeedPeer::Mode::Silent};
    QVector<ui::manager::ServerItem> m_saved;
    QVector<ui::manager::ServerItem> m_savedTicks;
};

TEST_F(LoginSettingServers, ProbesEveryServerAndTheButtonComesBackAfterTheTimeOut)
{
    ProxyInfo proxy;
    QPointer<LoginSetting> setting = open(&proxy);
    EXPECT_EQ(setting->grid()->rowCount(), 2);
    // The button is first awaited as disabled. Waiting only for the enabled state could succeed
    // before the probe had begun, and the speeds would be read too early.
    ASSERT_TRUE(kxtest::waitUntil([&] { return !setting->preferredButton()->isEnabled(); }));
    EXPECT_EQ(setting->preferredButton()->text(), QString::fromUtf8("正在测速..."));
    // The button comes back only when the silent server has been given up as well, about 300 ms
    // after its start.
    ASSERT_TRUE(kxtest::waitUntil([&] { return setting->preferredButton()->isEnabled(); }));
    EXPECT_EQ(setting->preferredButton()->text(), QString::fromUtf8("优选服务器"));
    EXPECT_TRUE(measured(speedOf(setting, "快"))) << qPrintable(speedOf(setting, "快"));
    EXPECT_EQ(speedOf(setting, "静"), QString::fromUtf8("未知"));

    // The proxy tab and back: the same rows, nothing added.
    setting->slotPageChange(0, 1);
    EXPECT_EQ(setting->shownPage(), 1);
    setting->slotPageChange(0, 0);
    // Coming back must not append the servers a second time, and the measured speeds must still be
    // there.
    EXPECT_EQ(setting->grid()->rowCount(), 2);
    EXPECT_TRUE(measured(speedOf(setting, "快"))) << qPrintable(speedOf(setting, "快"));
    setting->slotCancel(0);
}

TEST_F(LoginSettingServers, TicksAreSavedAtOnceAndStayAfterCancel)
{
    ProxyInfo proxy;
    QPointer<LoginSetting> setting = open(&proxy);
    // Ticks through the slot, with the row's key of column and name, so this test needs no
    // coordinates.
    setting->slotCheck({0, "静"}, true);
    // Cancel does not take ticks back: they were stored when they were set.
    setting->slotCancel(0);
    ui::manager::KxConfigServerList *list = Manager::instance()->configRegistry()->serverList();
    ASSERT_EQ(list->getCheckedServers("free").size(), 1);
    EXPECT_EQ(list->getCheckedServers("free")[0].name, QString::fromUtf8("静"));
    // The file itself is read, because the list in memory would look right even if nothing had
    // been written.
    QFile saved(Manager::instance()->dataDir() + "users/checkedservers.xml");
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(saved.readAll());
    EXPECT_TRUE(text.contains(QString::fromUtf8("静")));
    // Only ticked servers are in the file; an unticked one is left out, not stored as off.
    EXPECT_FALSE(text.contains(QString::fromUtf8("快")));

    // A second window over the same list must show the stored ticks.
    QPointer<LoginSetting> again = open(&proxy);
    EXPECT_TRUE(isTicked(again, "静"));
    EXPECT_FALSE(isTicked(again, "快"));
    again->slotCancel(0);
}

// What a user does: a press on a tick box toggles it and saves at once; a
// press on the proxy tab shows the proxy page.
TEST_F(LoginSettingServers, PressingATickSavesItAndTheTabsSwitchPages)
{
    ProxyInfo proxy;
    QPointer<LoginSetting> setting = open(&proxy);
    ui::manager::KxConfigServerList *list = Manager::instance()->configRegistry()->serverList();
    const QPoint tick = pointOf(setting, "静", 0);
    // Stops here if the cell was not found, since a press outside the grid would prove nothing.
    ASSERT_NE(tick, QPoint(-1, -1));
    EXPECT_TRUE(setting->grid()->leftPress(Qt::LeftButton, tick));
    EXPECT_TRUE(isTicked(setting, "静"));
    EXPECT_FALSE(isTicked(setting, "快"));
    ASSERT_EQ(list->getCheckedServers("free").size(), 1);
    EXPECT_EQ(list->getCheckedServers("free")[0].name, QString::fromUtf8("静"));
    // The second press on the same point takes the tick away again, and the stored ticks become
    // empty with it.
    setting->grid()->leftPress(Qt::LeftButton, tick);
    EXPECT_FALSE(isTicked(setting, "静"));
    EXPECT_TRUE(list->getCheckedServers("free").isEmpty());

    canvas::index::ImageBar *bar = setting->tabBar();
    ASSERT_EQ(bar->items().size(), 2u);
    // Page 1 comes first because page 0 is the one shown at the start. In this order each press
    // has to switch.
    for (int page : {1, 0}) {
        const QRect tab = bar->items()[static_cast<std::size_t>(page)].getRect();
        ASSERT_TRUE(tab.isValid());
        bar->leftPress(Qt::LeftButton, tab.center());
        EXPECT_EQ(setting->shownPage(), page);
        // The page and the mark on the bar are separate states and must agree after each press.
        EXPECT_EQ(bar->currentId(), page);
    }
    // A page chosen in code shows on the bar too.
    setting->slotPageChange(0, 1);
    EXPECT_EQ(bar->currentId(), 1);
    EXPECT_EQ(setting->grid()->rowCount(), 2);
    setting->slotCancel(0);
}

TEST(LoginSettingProxy, FormEnablingAndTheRecord)
{
    // (use proxy, validate) -> type, address and validate enabled; user and
    // password enabled.
    const struct
    {
        bool useProxy;
        bool validate;
        bool formEnabled;
        bool userEnabled;
    } cases[] = {
        {false, false, false, false},
        {false, true, false, true},
        {true, false, true, false},
        {true, true, true, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.useProxy << c.validate);
        ProxyInfo proxy;
        proxy.useProxy = c.useProxy;
        // The type must not be 0 here, as that alone would read as no proxy. With 7 the outcome
        // depends on the two flags only.
        proxy.type = 7;
        proxy.validate = c.validate;
        QPointer<LoginSetting> setting = new LoginSetting(&proxy, nullptr);
        setting->slotPageChange(0, 1);
        // Type, address and the validate box follow the use of a proxy, while user and password
        // follow validate alone. With no proxy but validate set, the user fields are therefore
        // enabled although the box itself is not.
        EXPECT_EQ(setting->check(LoginSetting::kSocks5Id)->isEnabled(), c.formEnabled);
        EXPECT_EQ(setting->check(LoginSetting::kValidateId)->isEnabled(), c.formEnabled);
        EXPECT_EQ(setting->edit(LoginSetting::kAddressId)->isEnabled(), c.formEnabled);
        EXPECT_EQ(setting->edit(LoginSetting::kPortId)->isEnabled(), c.formEnabled);
        EXPECT_EQ(setting->edit(LoginSetting::kUserId)->isEnabled(), c.userEnabled);
        EXPECT_EQ(setting->edit(LoginSetting::kPasswordId)->isEnabled(), c.userEnabled);
        EXPECT_EQ(setting->edit(LoginSetting::kPasswordId)->echoMode(), QLineEdit::Password);
        setting->slotCancel(0);
    }

    // A record of type 0 reads as no proxy; the form goes to the record on OK
    // only.
    ProxyInfo proxy;
    proxy.useProxy = true;
    // The record contradicts itself on purpose: the flag says yes, the type says none, and the
    // type wins.
    proxy.type = 0;
    QPointer<LoginSetting> setting = new LoginSetting(&proxy, nullptr);
    setting->slotPageChange(0, 1);
    EXPECT_FALSE(setting->check(LoginSetting::kUseProxyId)->isChecked());
    // An id without a check box gives null, so a caller using ids from elsewhere must test the
    // result.
    EXPECT_EQ(setting->check(11), nullptr);
    setting->check(LoginSetting::kUseProxyId)->setChecked(true, false);
    setting->check(LoginSetting::kHttpId)->setChecked(true, false);
    setting->edit(LoginSetting::kAddressId)->setText("10.0.0.1");
    setting->edit(LoginSetting::kPortId)->setText("8080");
    setting->slotCancel(0);
    // The form was filled in completely before the cancel, yet the record still has its old type.
    EXPECT_EQ(proxy.type, 0);

    // A new window starts from the unchanged record, so everything is entered again before OK.
    setting = new LoginSetting(&proxy, nullptr);
    setting->slotPageChange(0, 1);
    setting->check(LoginSetting::kUseProxyId)->setChecked(true, false);
    setting->check(LoginSetting::kHttpId)->setChecked(true, false);
    setting->edit(LoginSetting::kAddressId)->setText("10.0.0.1");
    setting->edit(LoginSetting::kPortId)->setText("8080");
    setting->slotOK(0);
    EXPECT_TRUE(proxy.useProxy);
    // The HTTP choice is stored as type 7, and the port stays text as typed.
    EXPECT_EQ(proxy.type, 7);
    EXPECT_EQ(proxy.addr, "10.0.0.1");
    EXPECT_EQ(proxy.port, "8080");
}

} // namespace
