#include "kxlib/GbkCodec.h"

#include <gtest/gtest.h>

namespace {

TEST(GbkCodecTest, ConvertsAtTheBoundaryBothWays)
{
    // "中文" in GBK is D6 D0 CE C4 (iconv -t GBK).
    const std::string gbk("\xD6\xD0\xCE\xC4");
    EXPECT_EQ(utils::utf8ToGbk("中文"), gbk);
    EXPECT_EQ(utils::gbkToUtf8(gbk), "中文");
    EXPECT_EQ(utils::fromGbkString(gbk), QString::fromUtf8("中文"));
    EXPECT_EQ(utils::toGbk(QStringLiteral("SH600000")), QByteArray("SH600000"));
}

} // namespace
