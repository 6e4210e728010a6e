/*
 * Checks the file that remembers the last index, the last stock and a short status list. A new
 * KxConfigLastSwitchStock starts with defaults, load() lays the file's values over them, and
 * save() writes the state in a fixed form. The state present before load() therefore matters, and
 * some tests change it first on purpose.
 */
#include "ui/manager/KxConfigLastSwitchStock.h"

#include <gtest/gtest.h>

#include <QFile>

#include "UserFileTest.h"
#include "support/CapturingAppender.h"
#include "KxTestPaths.h"

namespace {

using ui::manager::KxConfigLastSwitchStock;
using ui::manager::StockEntry;

class KxConfigLastSwitchStockTest : public kxtest::UserFileTest
{
protected:
    // "market code name" of every status entry.
    static QStringList status(const KxConfigLastSwitchStock &config)
    {
        QStringList out;
        for (const StockEntry &entry : config.getStatusList())
            out << entry.market + " " + entry.code + " " + entry.name;
        return out;
    }
};

// The list starts with four defaults; entries read are appended and the oldest leave from the
// front, so four remain. With two entries read, the first two defaults go. With six, A and B go as
// well, which leaves C to F.
TEST_F(KxConfigLastSwitchStockTest, StatusEntriesPushOutTheOldest)
{
    const struct
    {
        const char *text;
        QStringList expected;
    } cases[] = {
        {"SH-600000-浦发银行;SZ-000001-平安银行;",
         {"SH 000300 沪深300", "SZ 399006 创业板指", "SH 600000 浦发银行", "SZ 000001 平安银行"}},
        {"A-1-a;B-2-b;C-3-c;D-4-d;E-5-e;F-6-f;", {"C 3 c", "D 4 d", "E 5 e", "F 6 f"}},
        // A name with "-" and pieces that are not three parts push out nothing.
        {"SH-600000-A-B;;SZ-1;SH-600036-招商银行",
         {"SZ 399001 深证成指", "SH 000300 沪深300", "SZ 399006 创业板指", "SH 600036 招商银行"}},
        {"", {"SH 000001 上证指数", "SZ 399001 深证成指", "SH 000300 沪深300", "SZ 399006 创业板指"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        putUserFile("last_switch_stock.xml", QByteArray("<switch><status>") + c.text + "</status></switch>");
        KxConfigLastSwitchStock config(user());
        ASSERT_TRUE(config.load());
        EXPECT_EQ(status(config), c.expected);
    }
}

TEST_F(KxConfigLastSwitchStockTest, OnlyWhatTheFileHoldsChanges)
{
    putUserFile("last_switch_stock.xml",
                "<switch version=\"0.1\"><stock market=\"SH\" code=\"600036\"/>"
                "<other/></switch>");
    KxConfigLastSwitchStock config(user());
    EXPECT_EQ(config.flags(), 6);
    // Set before load() so that the name has a value the file does not mention. The file gives
    // market and code only, and the name must survive even though it then belongs to another
    // stock.
    config.setStock(StockEntry("SZ", "000002", "万科A"));
    ASSERT_TRUE(config.load());
    EXPECT_EQ(config.getStock().market, QString("SH"));
    EXPECT_EQ(config.getStock().code, QString("600036"));
    EXPECT_EQ(config.getStock().name, QString("万科A"));
    // The file has no index element, so the default index stays.
    EXPECT_EQ(config.getIndex(), StockEntry("SH", "000001"));

    ASSERT_TRUE(config.save());
    const QByteArray expected = "<switch version=\"0.7.0\">\n"
                                "    <index market=\"SH\" code=\"000001\"/>\n"
                                "    <stock market=\"SH\" code=\"600036\"/>\n"
                                "    <status>SH-000001-上证指数;SZ-399001-深证成指;SH-000300-沪深300;"
                                "SZ-399006-创业板指;</status>\n"
                                "</switch>\n";
    // The version is written as 0.7.0 whatever was read, the unknown element disappears, and the
    // stock's name is not stored. Each status entry ends with a semicolon, including the last.
    EXPECT_EQ(userFile("last_switch_stock.xml"), expected);
    KxConfigLastSwitchStock again(user());
    // The four saved entries push out the four equal defaults, so the list is unchanged and the
    // second save gives the same bytes.
    ASSERT_TRUE(again.load());
    ASSERT_TRUE(again.save());
    EXPECT_EQ(userFile("last_switch_stock.xml"), expected);
}

TEST_F(KxConfigLastSwitchStockTest, AnEmptiedStatusListIsFilledFromTheFile)
{
    putUserFile("last_switch_stock.xml", "<switch><status>SH-1-a;SZ-2-b;</status></switch>");
    KxConfigLastSwitchStock config(user());
    // With the defaults removed there is nothing to push out. Two entries read give a list of two;
    // it is not padded back to four.
    config.setStatusList({});
    ASSERT_TRUE(config.load());
    EXPECT_EQ(status(config), (QStringList {"SH 1 a", "SZ 2 b"}));
}

TEST_F(KxConfigLastSwitchStockTest, MissingOrDamagedFilesKeepTheDefaultsAndAreWrittenAtSave)
{
    kxtest::LogCapture log;
    KxConfigLastSwitchStock config(user());
    // Both an absent file and one that cannot be parsed make load() return false, and neither
    // touches the defaults.
    EXPECT_FALSE(config.load());
    putUserFile("last_switch_stock.xml", "<switch><stock market=\"SZ\"");
    EXPECT_FALSE(config.load());
    EXPECT_TRUE(log.contains("last_switch_stock.xml is damaged"));
    EXPECT_EQ(config.getStock(), StockEntry("SH", "600000"));
    EXPECT_EQ(status(config).size(), 4);

    // The installed default is what a user without the file gets at save.
    ASSERT_TRUE(config.save());
    QFile installed(KX_RUNTIME_DIR "/config/last_switch_stock.xml");
    ASSERT_TRUE(installed.open(QIODevice::ReadOnly));
    const QByteArray installedBytes = installed.readAll();
    // Ties the defaults in the code to the installed file byte by byte. A change to either one has
    // to be made in both.
    EXPECT_EQ(userFile("last_switch_stock.xml"), installedBytes);
    putUserFile("last_switch_stock.xml", installedBytes);
    EXPECT_TRUE(config.load());
}

} // namespace
