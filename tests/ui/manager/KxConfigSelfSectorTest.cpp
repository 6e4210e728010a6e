/*
 * Tests the user's own stock sectors held by KxConfigSelfSector: reading and writing
 * self_sector.xml, handing out sector codes, adding and removing stocks, and the messages and
 * server posts this causes. Changes made through a config travel over the message centre to the
 * Announcements receiver, which the fixture registers before each test, and posts end in a
 * RecordingPoster. The code counter is static and outlives each config, so tests compare against
 * its current value or a lower bound instead of a fixed number.
 */
#include "ui/manager/KxConfigSelfSector.h"

#include <gtest/gtest.h>

#include "UserFileTest.h"
#include "ui/manager/IBlogDataPoster.h"
#include "ui/manager/IMsgReceive.h"
#include "ui/manager/KxMsgCenterMgr.h"
#include "ui/manager/MsgCenterBaseData.h"
#include "ui/manager/MsgIds.h"

namespace {

using ui::manager::KxConfigSelfSector;
using ui::manager::StockEntry;

// Notes every self-defined-sector message as "second id:text".
class Announcements : public ui::pubdef::IMsgReceive
{
public:
    bool recvMsg(ui::pubdef::MsgCenterBaseData *msg) override
    {
        seen << QStringLiteral("%1:%2").arg(msg->secondId).arg(msg->text);
        senders << msg->sender;
        return false;
    }

    QStringList seen;
    QList<void *> senders;
};

class RecordingPoster : public ui::manager::IBlogDataPoster
{
public:
    // The whole request is expected in the path, so the text has to be empty, yet the caller still
    // has to pass a place for the id.
    void postData(const QString &path, const QString &text, int *outId) override
    {
        paths << path;
        EXPECT_TRUE(text.isEmpty());
        EXPECT_NE(outId, nullptr);
    }

    QStringList paths;
};

class KxConfigSelfSectorTest : public kxtest::UserFileTest
{
protected:
    void SetUp() override
    {
        UserFileTest::SetUp();
        m_msgCenter.registerReceiver(nullptr, &announcements, ui::pubdef::MSG_SELFSECTOR, -1, false);
    }

    static QStringList codes(const QVector<StockEntry> *stocks)
    {
        QStringList out;
        for (const StockEntry &stock : *stocks)
            out << stock.market + stock.code;
        return out;
    }

    ui::manager::KxMsgCenterMgr m_msgCenter;
    Announcements announcements;
};

TEST_F(KxConfigSelfSectorTest, ReadsSectorsRaisesTheCounterAndWritesTheNormalForm)
{
    putUserFile(
        "self_sector.xml",
        "<sectors>\n"
        "  <sector code=\"S50010\" name=\"银行\"><stock market=\"SH\" code=\"600036\" name=\"招商银行\"/>"
        "<stock market=\"SZ\" code=\"000001\"/><note/></sector>\n"
        "  <sector code=\"M00001\" name=\"旧\" extra=\"x\"/>\n"
        "  <sector code=\"M1\" name=\"丢弃\"/>\n"
        "  <sector name=\"无代码\"/>\n"
        "  <sector code=\"S7\" name=\"短\"/>\n"
        "  <sector code=\"S50003\" name=\"银行\"><stock market=\"SH\" code=\"601398\"/></sector>\n"
        "  <sector code=\"S50003\" name=\"我的关注\"/>\n"
        "</sectors>\n");
    KxConfigSelfSector config(user(), &m_msgCenter);
    EXPECT_EQ(config.flags(), 6);
    ASSERT_TRUE(config.load());
    // Only a lower bound can be checked: the counter is shared by the whole process and another
    // test may have raised it above the 50010 of this file.
    EXPECT_GE(KxConfigSelfSector::selfSectorCounter(), 50010);
    // The later sector of a name wins; M1 and the empty code are dropped.
    EXPECT_EQ(config.getSectors().keys(), (QStringList {"我的关注", "旧", "短", "银行"}));
    EXPECT_EQ(codes(config.getStocks("银行")), QStringList {"SH601398"});
    EXPECT_EQ(config.getStocks("丢弃"), nullptr);

    ASSERT_TRUE(config.save());
    // Sectors come out in name order and not in file order: 我 (U+6211), 旧 (U+65E7), 短 (U+77ED), 银
    // (U+94F6). The extra attribute and the note element are gone, and a sector without stocks
    // becomes a single tag. S50003 appears twice because only names have to be unique, not codes.
    const QByteArray expected = "<sectors>\n"
                                "    <sector code=\"S50003\" name=\"我的关注\"/>\n"
                                "    <sector code=\"M00001\" name=\"旧\"/>\n"
                                "    <sector code=\"S7\" name=\"短\"/>\n"
                                "    <sector code=\"S50003\" name=\"银行\">\n"
                                "        <stock market=\"SH\" code=\"601398\"/>\n"
                                "    </sector>\n"
                                "</sectors>\n";
    EXPECT_EQ(userFile("self_sector.xml"), expected);
    // Reading and saving the normal form again has to yield the same bytes; neither step needs a
    // message centre.
    KxConfigSelfSector again(user(), nullptr);
    ASSERT_TRUE(again.load());
    ASSERT_TRUE(again.save());
    EXPECT_EQ(userFile("self_sector.xml"), expected);
}

TEST_F(KxConfigSelfSectorTest, ANewSectorTakesTheNextCodeAboveTheCounter)
{
    putUserFile("self_sector.xml", "<sectors><sector code=\"S50004\" name=\"a\"/></sectors>");
    KxConfigSelfSector config(user(), &m_msgCenter);
    ASSERT_TRUE(config.load());
    // Lower numbers than the counter's leave it as it is.
    const int32_t counter = KxConfigSelfSector::selfSectorCounter();
    // The next codes are worked out from this value and not from 50004. If an earlier test left
    // the counter at 50010, the two new sectors get S50011 and S50012.
    EXPECT_GE(counter, 50004);

    ASSERT_TRUE(config.addStock("新板块", StockEntry("SH", "600000")));
    EXPECT_EQ(config.getSectors()["新板块"].code, QStringLiteral("S%1").arg(counter + 1));
    EXPECT_EQ(KxConfigSelfSector::selfSectorCounter(), counter + 1);
    ASSERT_TRUE(config.addStock("再一个", StockEntry("SH", "600000")));
    EXPECT_EQ(config.getSectors()["再一个"].code, QStringLiteral("S%1").arg(counter + 2));
    EXPECT_EQ(announcements.seen, (QStringList {"1:新板块", "1:再一个"}));
    EXPECT_EQ(announcements.senders.front(), &config);

    // A file with higher numbers raises it further.
    putUserFile(
        "self_sector.xml",
        QStringLiteral("<sectors><sector code=\"S%1\" name=\"b\"/></sectors>").arg(counter + 40).toUtf8());
    ASSERT_TRUE(config.load());
    ASSERT_TRUE(config.addStock("第三", StockEntry("SZ", "000001")));
    EXPECT_EQ(config.getSectors()["第三"].code, QStringLiteral("S%1").arg(counter + 41));
}

TEST_F(KxConfigSelfSectorTest, AddingPastThirtyDropsTheOldestAndDuplicatesAreRefused)
{
    KxConfigSelfSector config(user(), &m_msgCenter);
    // The codes run from 600000 to 600030. The 31st add pushes out 600000, which leaves 600001 in
    // front and 600030 at the back.
    for (int i = 0; i < 31; ++i)
        ASSERT_TRUE(config.addStock("自选", StockEntry("SH", QString::number(600000 + i))));
    const QVector<StockEntry> *stocks = config.getStocks("自选");
    ASSERT_EQ(stocks->size(), 30);
    EXPECT_EQ(stocks->front().code, QString("600001"));
    EXPECT_EQ(stocks->back().code, QString("600030"));

    announcements.seen.clear();
    // Same market and code under another name is the same stock.
    EXPECT_FALSE(config.addStock("自选", StockEntry("SH", "600010", "另一个名字")));
    EXPECT_EQ(stocks->size(), 30);
    EXPECT_TRUE(announcements.seen.isEmpty());
    // The market is part of a stock's identity, so SZ600010 is accepted although SH600010 is
    // listed.
    EXPECT_TRUE(config.addStock("自选", StockEntry("SZ", "600010")));
}

TEST_F(KxConfigSelfSectorTest, RemovingTakesEveryCopyAndAnnouncesEach)
{
    // The double entry has to come from a file: addStock() refuses duplicates, whereas load()
    // keeps both copies.
    putUserFile("self_sector.xml",
                "<sectors><sector code=\"S50001\" name=\"a\">"
                "<stock market=\"SH\" code=\"600000\"/><stock market=\"SH\" code=\"600000\"/>"
                "<stock market=\"SZ\" code=\"000002\"/></sector></sectors>");
    KxConfigSelfSector config(user(), &m_msgCenter);
    ASSERT_TRUE(config.load());

    // Removing from an unknown sector, or a stock that is not listed, counts as success and sends
    // no message.
    EXPECT_TRUE(config.removeStock("没有", StockEntry("SH", "600000")));
    EXPECT_TRUE(config.removeStock("a", StockEntry("SH", "601000")));
    EXPECT_TRUE(announcements.seen.isEmpty());

    EXPECT_TRUE(config.removeStock("a", StockEntry("SH", "600000")));
    EXPECT_EQ(codes(config.getStocks("a")), QStringList {"SZ000002"});
    EXPECT_EQ(announcements.seen, (QStringList {"2:", "2:"}));
}

TEST_F(KxConfigSelfSectorTest, WatchListChangesGoToTheServerFirst)
{
    RecordingPoster poster;
    KxConfigSelfSector config(user(), &m_msgCenter);
    const StockEntry stock("SH", "600000");

    // Without a poster only the local list changes.
    EXPECT_TRUE(config.subscribeStock(stock));
    EXPECT_EQ(codes(config.getStocks("我的关注")), QStringList {"SH600000"});

    config.setBlogPoster(&poster);
    // Already listed: the server is told all the same.
    EXPECT_FALSE(config.subscribeStock(stock));
    EXPECT_TRUE(config.unsubscribeStock(stock));
    EXPECT_TRUE(config.getStocks("我的关注")->isEmpty());
    // A code cannot bring query items of its own.
    config.subscribeStock(StockEntry("SH", "600000&user_id=1"));
    // The & and = inside the code are percent-encoded as %26 and %3D, so they stay part of
    // stock_val and form no separate user_id item.
    EXPECT_EQ(poster.paths,
              (QStringList {"/subscribe_stock?stock_val=SH600000", "/unsubscribe_stock?stock_val=SH600000",
                            "/subscribe_stock?stock_val=SH600000%26user_id%3D1"}));
}

TEST_F(KxConfigSelfSectorTest, AFileWithoutTheRootChangesNothing)
{
    KxConfigSelfSector config(user(), nullptr);
    config.addStock("a", StockEntry("SH", "600000"));
    // A well-formed file with another root returns true, a cut one returns false, and in both
    // cases sector a from memory survives.
    putUserFile("self_sector.xml", "<other/>");
    EXPECT_TRUE(config.load());
    putUserFile("self_sector.xml", "<sectors");
    EXPECT_FALSE(config.load());
    EXPECT_EQ(config.getSectors().keys(), QStringList {"a"});
}

} // namespace
