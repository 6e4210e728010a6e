// kxterminal started on a quote store an earlier run left damaged (as a
// crash of the machine can, the store writing without synchronous writes),
// on a desktop (Xvfb with openbox), logged in to kx-quote-server run as a
// child: it keeps the damaged file aside, makes the store anew without a
// word to the user, and its end (Alt+F4) saves into the new store with no
// box, exit 0.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DesktopTest.h"
#include "KxterminalRun.h"
#include "data/DamagedStore.h"
#include "support/SignalWaiter.h"
#include "support/TempDir.h"

namespace {

using kxtest::DesktopClient;

class KxterminalDamagedStoreTest : public kxtest::DesktopTest
{
protected:
    static void SetUpTestSuite()
    {
        // A user's earlier session, ended as usual: its store is the one
        // every case damages.
        ASSERT_NO_FATAL_FAILURE(startAfterAnEarlierSession());
        ASSERT_GT(kxtest::userStoreRecords(s_session), 0);
    }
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
            // Its end checks that it reports no release fault.
            DesktopClient client;
            ASSERT_NO_FATAL_FAILURE(client.start(dir, *s_server));
            ASSERT_TRUE(client.settle());
            EXPECT_EQ(client.others().size(), 0u) << "the start told of the store";
            ASSERT_NO_FATAL_FAILURE(client.openPages());
            ASSERT_NO_FATAL_FAILURE(client.endWithoutBox());
        }
        EXPECT_GT(kxtest::storedRecords(store), 0);
        EXPECT_EQ(storetest::fileBytes(QFile::encodeName(store + ".damaged").toStdString()), damaged);
        const QString log = QString::fromUtf8(kxtest::readFile(dir + "/log/client.log"));
        EXPECT_TRUE(log.contains(QRegularExpression("WARN.*Quote store \\S*data\\.dat moved aside as "
                                                    "\\S*data\\.dat\\.damaged")));
        EXPECT_FALSE(log.contains("Quotes not saved"));
    };
    for (const storetest::DamageCase &damage : storetest::kDamages) {
        SCOPED_TRACE(damage.name);
        run(damage);
        ASSERT_TRUE(serverFreed());
    }
}

} // namespace
