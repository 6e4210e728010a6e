// The registry as a deliverable sees it: this program names no message class,
// so every entry must come from the registry itself and not from object files
// that the linker happened to keep.
#include "protocol/ProtocalHelper.h"

#include <cstring>
#include <thread>

#include <gtest/gtest.h>

namespace {

using net::protocal::ProtocalHelper;

TEST(ProtocalRegistryTest, HoldsExactlyTheProtocolsNumbers)
{
    const std::vector<std::uint16_t> expected
        = {0x0001, 0x0002, 0x0024, 0x1001, 0x1034, 0x1039, 0x3001, 0x3002,
           0x3003, 0x3004, 0x3010, 0x3021, 0x3022, 0x3023, 0x4021};
    std::vector<std::uint16_t> numbers;
    for (const auto &entry : ProtocalHelper::registry()) {
        numbers.push_back(entry.first);
        // Names the entry's number in any failure message from the checks below.
        SCOPED_TRACE(entry.first);
        ASSERT_NE(entry.second, nullptr);
        EXPECT_EQ(entry.second->protocolNum(), entry.first);
        const net::protocal::ProtocalBaseDataPtr message = entry.second->create();
        ASSERT_TRUE(message);
        EXPECT_EQ(message->protocolNum(), entry.first);
        // Identity counts here: the message and the lookup must both lead back to this very entry,
        // not to an equal one.
        EXPECT_EQ(message->clazz(), entry.second);
        EXPECT_EQ(ProtocalHelper::forProtocalNum(entry.first), entry.second);
    }
    // Vector equality includes order, so the registry has to iterate in ascending number order
    // with no number missing or added.
    EXPECT_EQ(numbers, expected);
}

TEST(ProtocalRegistryTest, UnknownNumbersThrowWithoutEnteringAnything)
{
    // The second attempt would end differently if the first failed lookup had left an entry
    // behind.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            ProtocalHelper::forProtocalNum(0x7777);
            ADD_FAILURE() << "no exception";
        } catch (const char *text) {
            EXPECT_STREQ(text, "forProtocalNum can't find num!");
        }
    }
    EXPECT_EQ(ProtocalHelper::registry().count(0x7777), 0u);
    EXPECT_EQ(ProtocalHelper::registry().size(), 15u);
}

TEST(ProtocalRegistryTest, LookupsFromSeveralThreadsLeaveTheRegistryAlone)
{
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t] {
            for (int n = 0; n < 2000; ++n) {
                // Each thread asks for its own 2000 numbers. The highest is 0x5000 + 3 * 2000 +
                // 1999 = 28479, which fits 16 bits and lies above every registered number.
                const unsigned short num = static_cast<unsigned short>(0x5000 + t * 2000 + n);
                try {
                    ProtocalHelper::forProtocalNum(num);
                } catch (const char *) {
                }
                // This lookup stands outside the try block, so an exception for a registered
                // number would end the whole program.
                ProtocalHelper::forProtocalNum(0x1034);
            }
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    EXPECT_EQ(ProtocalHelper::registry().size(), 15u);
}

} // namespace
