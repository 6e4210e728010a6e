#include "control/KxControlModule.h"

#include <atomic>
#include <thread>

#include <gtest/gtest.h>

#include <QThread>

#include "control/ControlInstances.h"
#include "control/quotecommander/RequestParamAtom.h"
#include "data/KxData.h"
#include "data/KxDataHelper.h"
#include "data/RequestParam.h"
#include "data/fast/SeriesCodec.h"
#include "global/Compressor.h"
#include "kxlib/KxException.h"
#include "kxlib/KxThreadPool.h"
#include "support/FloatCompare.h"
#include "control/quotecommander/ColumnGoldens.h"

namespace {

using client2::control::KxControlModule;
using namespace kxtest::columns;

class ControlModuleTest : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(KxControlModule::initDataDefParser(kDefinitions)); }
};

TEST_F(ControlModuleTest, InitialisationStartsThePoolAndSharesTheDefinitions)
{
    KxControlModule::initControlModule(std::string(), kDefinitions);
    const auto pool = client2::control::threadPoolInstance();
    EXPECT_EQ(pool, client2::control::threadPoolInstance());
    for (int i = 0; i < 4; ++i)
        EXPECT_NE(pool->threadAt(i), nullptr) << i;
    EXPECT_EQ(pool->threadAt(4), nullptr);
    // kxcontrol's decoders and the data store read the same definitions.
    EXPECT_EQ(client2::control::dataInstance()->getHelper()->getParser(), getDataDefParser());
    EXPECT_EQ(client2::control::dataInstance(), client2::control::dataInstance());
}

// The server sends its definitions with every login: the text in use is not
// parsed again, while any other text, or a library left holding other
// definitions, brings a fresh install to all of them.
TEST_F(ControlModuleTest, TheDefinitionsInUseAreNotInstalledAgain)
{
    client2::data::KxDataHelper *helper = client2::control::dataInstance()->getHelper();
    const auto first = getDataDefParser();
    EXPECT_TRUE(KxControlModule::initDataDefParser(kDefinitions));
    EXPECT_EQ(getDataDefParser(), first);
    EXPECT_EQ(helper->getParser(), first);

    EXPECT_TRUE(KxControlModule::initDataDefParser(std::string(kDefinitions) + "\n"));
    const auto second = getDataDefParser();
    EXPECT_NE(second, first);
    EXPECT_EQ(helper->getParser(), second);

    EXPECT_TRUE(KxControlModule::initDataDefParser(kDefinitions));
    const auto third = getDataDefParser();
    EXPECT_NE(third, second);
    EXPECT_EQ(helper->getParser(), third);

    // The store given other definitions meanwhile gets the text's own again.
    client2::control::dataInstance()->setParser(second);
    EXPECT_TRUE(KxControlModule::initDataDefParser(kDefinitions));
    EXPECT_EQ(helper->getParser(), getDataDefParser());
    EXPECT_NE(helper->getParser(), second);

    // A text that does not parse leaves the definitions in use.
    const auto inUse = getDataDefParser();
    EXPECT_FALSE(KxControlModule::initDataDefParser("<MarketData>"));
    EXPECT_EQ(getDataDefParser(), inUse);
    EXPECT_TRUE(KxControlModule::initDataDefParser(kDefinitions));
    EXPECT_EQ(getDataDefParser(), inUse);
}

// The module's decoders read with the definitions installed last; the
// columns themselves are the quote commander's decoders, tested beside them.
TEST_F(ControlModuleTest, DecodersReadWithTheInstalledDefinitions)
{
    const Bytes body = join({kCodes, kCodes});
    int pos = 0;
    std::vector<std::string> codes;
    std::vector<std::string> texts;
    // Field 1 of the stock list is no text in these definitions.
    KxControlModule::decompressStockList(body, pos, 1, codes, texts);
    EXPECT_EQ(codes, kCodeValues);
    EXPECT_TRUE(texts.empty());
    pos = 0;
    codes.clear();
    KxControlModule::decompressStockList(body, pos, 2, codes, texts);
    EXPECT_EQ(texts, kCodeValues);
    EXPECT_EQ(std::size_t(pos), body.size());

    pos = 0;
    std::vector<int> dates;
    KxControlModule::decompressTradeList(join({kDayTags, kDayTags}), pos, dates);
    EXPECT_EQ(dates, (std::vector<int> {1704067200, 1704153600, 1704326400}));

    pos = 0;
    std::vector<std::vector<std::string>> lists;
    codes.clear();
    KxControlModule::decompressSectorList(join({kCodes, kTable}), pos, 2, codes, lists);
    EXPECT_EQ(lists.size(), 2u);
    pos = 0;
    std::vector<std::string> names;
    codes.clear();
    KxControlModule::decompressSectorList(body, pos, 1, codes, names);
    EXPECT_EQ(names, kCodeValues);
}

TEST_F(ControlModuleTest, FieldZeroIsTheTimeTagOfEveryMeta)
{
    struct Case
    {
        int meta;
        int unit;
    };
    for (const Case &c : {Case {7, 1}, Case {99999, 86400}}) {
        SCOPED_TRACE(c.meta);
        int category = 0;
        int unit = 0;
        int precision = -1;
        KxControlModule::getFieldDataType(c.meta, 0, category, unit, precision);
        EXPECT_EQ(category, 1);
        EXPECT_EQ(unit, c.unit);
        EXPECT_EQ(precision, 0);
    }
    int category = 0;
    int unit = 0;
    int precision = 0;
    EXPECT_THROW(KxControlModule::getFieldDataType(99999, 5, category, unit, precision),
                 kxexception::KxException);
    KxControlModule::getFieldDataType(20001, 1, category, unit, precision);
    EXPECT_EQ(category, 2);
    EXPECT_EQ(precision, 2);
}

TEST_F(ControlModuleTest, RequestParamCollectsTheCodesOfItsAtoms)
{
    using client2::control::quote::RequestParamAtom;
    client2::data::RequestParam param;
    param.codes = {"000001"};
    EXPECT_FALSE(KxControlModule::getRequestParam({}, param));
    EXPECT_EQ(param.codes, std::vector<std::string> {"000001"});

    const std::vector<RequestParamAtom> atoms = {RequestParamAtom(2, "SZ", "A", 10001, 1, 5, 6, true),
                                                 RequestParamAtom(2, "SZ", "B", 10001, 1, 5, 6, true),
                                                 RequestParamAtom(3, "SH", "C", 10002, 4, 7, 8, false)};
    ASSERT_TRUE(KxControlModule::getRequestParam(atoms, param));
    EXPECT_EQ(param.codes, (std::vector<std::string> {"000001", "A", "B", "C"}));
    EXPECT_EQ(param.type, client2::data::DAILY_SECTORLIST);
    EXPECT_EQ(param.market, "SH");
    EXPECT_EQ(param.metaId, 10002);
    EXPECT_EQ(param.fieldId, 4);
    EXPECT_EQ(param.start, 7);
    EXPECT_EQ(param.end, 8);
}

// Definitions that do not parse are refused: the ones in use stay, in
// kxcontrol and in the data store, and decoding goes on as before.
TEST_F(ControlModuleTest, DefinitionsThatDoNotParseLeaveTheCurrentOnesInPlace)
{
    const auto before = getDataDefParser();
    const auto storeBefore = client2::control::dataInstance()->getHelper()->getParser();
    for (const char *text : {"", "<MarketData><Structs>", "not xml at all"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(KxControlModule::initDataDefParser(text));
        EXPECT_EQ(getDataDefParser(), before);
        EXPECT_EQ(client2::control::dataInstance()->getHelper()->getParser(), storeBefore);
    }
    int pos = 0;
    std::vector<std::string> codes;
    std::vector<double> values;
    KxControlModule::decompressLastClose(join({kCodes, kPrices}), pos, 1, codes, values);
    EXPECT_EQ(values.size(), 3u);
}

// The definitions are replaced while another thread decodes with them: every
// decode sees one whole set of definitions.
TEST_F(ControlModuleTest, DefinitionsCanBeReplacedWhileDecoding)
{
    std::atomic<bool> stop(false);
    std::atomic<int> installs(0);
    std::thread installer([&] {
        while (!stop) {
            KxControlModule::initDataDefParser(kDefinitions);
            ++installs;
        }
    });
    const Bytes body = join({kCodes, kPrices});
    int decodes = 0;
    int failures = 0;
    // Until many replacements have happened under the decodes.
    while (installs < 200 || decodes < 2000) {
        int pos = 0;
        std::vector<std::string> codes;
        std::vector<double> values;
        KxControlModule::decompressLastClose(body, pos, 1, codes, values);
        failures += values.size() == 3 && std::size_t(pos) == body.size() ? 0 : 1;
        ++decodes;
    }
    stop = true;
    installer.join();
    EXPECT_EQ(failures, 0);
}

// Before any definitions are installed a lookup throws instead of reading
// through a missing parser. Run in a fresh process, whose module is empty.
TEST(ControlModuleBeforeInstallTest, LookupsThrowWithoutDefinitions)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            bool threw = false;
            try {
                int category = 0;
                int unit = 0;
                int precision = 0;
                KxControlModule::getFieldDataType(20001, 1, category, unit, precision);
            } catch (const kxexception::KxException &) {
                threw = true;
            }
            int pos = 0;
            std::vector<std::string> codes;
            std::vector<double> values;
            try {
                KxControlModule::decompressLastClose(join({kCodes, kPrices}), pos, 1, codes, values);
            } catch (const kxexception::KxException &) {
                threw = threw && values.empty();
            }
            std::exit(threw ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

} // namespace
