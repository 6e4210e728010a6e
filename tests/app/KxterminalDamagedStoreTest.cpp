// kxterminal started on a quote store an earlier run left damaged (as a
// crash of the machine can, the store writing without synchronous writes),
// on a desktop (Xvfb with openbox), logged in to kx-quote-server run as a
// child: it keeps the damaged file aside, makes the store anew without a
// word to the user, and its end (Alt+F4) saves into the new store with no
// box, exit 0.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>

#include "ClientWindows.h"
#include "KxterminalRun.h"
#include "QuoteServerChild.h"
#include "data/DamagedStore.h"
#include "support/SignalWaiter.h"
#include "support/TempDir.h"
#include "support/WindowManager.h"
#include "support/X11Input.h"

namespace {

using kxtest::ClientWindows;
using Shown = kxtest::ClientWindows::Shown;

// X keysyms.
constexpr std::uint32_t kAlt = 0xffe9;
constexpr std::uint32_t kF3 = 0xffc0;
constexpr std::uint32_t kF4 = 0xffc1;
constexpr std::uint32_t kF5 = 0xffc2;

constexpr int kPatienceMs = kxtest::kEventTimeoutMs;

// Where the title bar of the main window is empty, from its top left.
const QPoint kTitle(560, 18);

// One kxterminal on a data folder, with a person's pointer and keys.
class Client
{
public:
    ~Client()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(kPatienceMs);
        }
    }

    // Started and logged in (the start-up's own login), its main window
    // shown.
    void start(const QString &dir, kxtest::QuoteServer &server)
    {
        ASSERT_TRUE(m_input.isValid()) << "the X server has no XTEST";
        kxtest::startKxterminal(m_process, dir, kxtest::terminalEnvironment(dir));
        ASSERT_TRUE(m_process.waitForStarted(kPatienceMs));
        m_windows = std::make_unique<ClientWindows>(m_process.processId());
        ASSERT_TRUE(m_windows->isValid());
        ASSERT_TRUE(kxtest::waitUntil([&] { return kxtest::startPageSubscribed(server); }, kPatienceMs))
            << "the start-up page was not subscribed";
        ASSERT_TRUE(kxtest::waitUntil(
            [&] {
                for (const Shown &window : m_windows->shown())
                    if (window.rect.width() >= 632 && window.rect.height() >= 474)
                        m_main = window;
                return m_main.id != 0;
            },
            kPatienceMs))
            << "the main window did not show";
    }

    // The main window made the active one, by a click on its title bar
    // when it is not.
    bool activate()
    {
        if (m_windows->activeWindow() != m_main.id)
            m_input.click(m_main.rect.topLeft() + kTitle);
        return kxtest::waitUntil([&] { return m_windows->activeWindow() == m_main.id; }, kPatienceMs);
    }

    // Returns once kxterminal (and the window manager) has handled what
    // reached it before.
    bool settle()
    {
        return m_windows->pingProgram(m_main.id, kPatienceMs) && m_windows->pingManager(kPatienceMs);
    }

    // The windows shown besides the main window: a notice, a box.
    int othersShown() const
    {
        int others = 0;
        for (const Shown &window : m_windows->shown())
            others += window.id != m_main.id;
        return others;
    }

    // The modal boxes shown over the main window: the close box.
    int boxesShown() const
    {
        int boxes = 0;
        for (const Shown &window : m_windows->shown())
            boxes += window.id != m_main.id && m_windows->isModal(window.id);
        return boxes;
    }

    kxtest::X11Input &input() { return m_input; }
    QProcess &process() { return m_process; }

private:
    kxtest::X11Input m_input;
    QProcess m_process;
    std::unique_ptr<ClientWindows> m_windows;
    Shown m_main;
};

class KxterminalDamagedStoreTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_root = std::make_unique<QTemporaryDir>();
        s_server = std::make_unique<kxtest::QuoteServer>();
        ASSERT_TRUE(s_root->isValid());
        ASSERT_TRUE(kxtest::serveRuntime(s_root->path(), *s_server)) << "kx-quote-server did not start";
        s_manager = std::make_unique<kxtest::WindowManager>();
        ASSERT_TRUE(s_manager->start()) << "openbox did not take the display";
        // A user's earlier session, ended as usual: its store is the one
        // every case damages.
        s_session = s_root->path() + "/earlier";
        ASSERT_TRUE(kxtest::makeDataFolder(s_session, s_server->port()));
        {
            Client earlier;
            ASSERT_NO_FATAL_FAILURE(earlier.start(s_session, *s_server));
            ASSERT_NO_FATAL_FAILURE(browseThenEnd(earlier));
        }
        ASSERT_GT(kxtest::userStoreRecords(s_session), 0);
        ASSERT_TRUE(QDir(s_session + "/run").removeRecursively());
        ASSERT_TRUE(QFile::remove(kxtest::terminalErrorsPath(s_session)));
        ASSERT_TRUE(kxtest::waitUntil([] { return s_server->subscriptions().empty(); }, kPatienceMs));
    }
    static void TearDownTestSuite()
    {
        s_manager.reset();
        s_server.reset();
        s_root.reset();
    }

    // Pages opened by F5, F4 and F3, then the main window closed with
    // Alt+F4: kxterminal ends by itself with 0, no box asking.
    static void browseThenEnd(Client &client)
    {
        ASSERT_TRUE(client.activate());
        for (const std::uint32_t key : {kF5, kF4, kF3}) {
            client.input().key(key);
            ASSERT_TRUE(client.settle());
        }
        ASSERT_TRUE(client.activate());
        client.input().chord(kAlt, kF4);
        // Ended, or a box came up instead (the close box).
        ASSERT_TRUE(kxtest::waitUntil(
            [&] { return client.process().state() == QProcess::NotRunning || client.boxesShown() > 0; },
            kPatienceMs))
            << "still running";
        ASSERT_EQ(client.boxesShown(), 0) << "a box asked at the end";
        if (client.process().state() != QProcess::NotRunning)
            ASSERT_TRUE(client.process().waitForFinished(kPatienceMs));
        EXPECT_EQ(client.process().exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(client.process().exitCode(), 0);
    }

    static inline std::unique_ptr<QTemporaryDir> s_root;
    static inline std::unique_ptr<kxtest::QuoteServer> s_server;
    static inline std::unique_ptr<kxtest::WindowManager> s_manager;
    static inline QString s_session;
};

// Each damage of the earlier run's store: the start tells nothing, the end
// asks nothing, the new store is whole with what the session fetched, the
// damaged one is kept beside it, and the log warns of it.
TEST_F(KxterminalDamagedStoreTest, ADamagedStoreIsMadeAnewAndTakesTheSessionsQuotes)
{
    // Each damage has its own verdict: a case that stops early leaves the
    // next one to run.
    const auto run = [](const storetest::DamageCase &damage) {
        const QString dir = s_root->path() + "/" + QString::fromLatin1(damage.name).replace(' ', '-');
        ASSERT_TRUE(kxtest::copyTree(s_session, dir));
        const QString store = kxtest::findFile(dir + "/users", "data.dat");
        ASSERT_FALSE(store.isEmpty());
        ASSERT_TRUE(storetest::damageStore(QFile::encodeName(store).toStdString(), damage.damage));
        ASSERT_EQ(kxtest::storedRecords(store), -1) << "not damaged";
        const std::vector<char> damaged = storetest::fileBytes(QFile::encodeName(store).toStdString());

        {
            Client client;
            ASSERT_NO_FATAL_FAILURE(client.start(dir, *s_server));
            ASSERT_TRUE(client.settle());
            EXPECT_EQ(client.othersShown(), 0) << "the start told of the store";
            ASSERT_NO_FATAL_FAILURE(browseThenEnd(client));
        }
        EXPECT_GT(kxtest::storedRecords(store), 0);
        EXPECT_EQ(storetest::fileBytes(QFile::encodeName(store + ".damaged").toStdString()), damaged);
        const QString log = QString::fromUtf8(kxtest::readFile(dir + "/log/client.log"));
        EXPECT_TRUE(log.contains(QRegularExpression("WARN.*Quote store \\S*data\\.dat moved aside as "
                                                    "\\S*data\\.dat\\.damaged")));
        EXPECT_FALSE(log.contains("Quotes not saved"));
        EXPECT_EQ(kxtest::releaseFaultsOf(dir), "");
    };
    for (const storetest::DamageCase &damage : storetest::kDamages) {
        SCOPED_TRACE(damage.name);
        run(damage);
        ASSERT_TRUE(kxtest::waitUntil([] { return s_server->subscriptions().empty(); }, kPatienceMs));
    }
}

} // namespace
