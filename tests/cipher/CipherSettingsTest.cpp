/*
 * Checks how the package pass phrase is read from client.ini and what remains when the file gives
 * none. The value is process-wide, so the fixture and each case reset it before the next check.
 */
#include "cipher/CipherSettings.h"

#include <gtest/gtest.h>

#include "support/TempDir.h"
#include "KxTestPaths.h"

namespace {

using namespace net::tool;

class CipherSettingsTest : public kxtest::TempDirTest
{
protected:
    void TearDown() override { setPackagePassphrase(""); }
};

TEST_F(CipherSettingsTest, ShippedFileHoldsTheBuiltInValue)
{
    EXPECT_EQ(packagePassphrase(), "amber, quilt");
    // A different value first, so that the checks below can pass only if loading really replaced
    // it.
    setPackagePassphrase("something else");
    ASSERT_TRUE(loadCipherSettings(QStringLiteral(KX_RUNTIME_DIR "/config")));
    // The comma must not split the value into a list.
    EXPECT_EQ(packagePassphrase(), kDefaultPackagePassphrase);
    EXPECT_EQ(packagePassphrase(), "amber, quilt");
}

TEST_F(CipherSettingsTest, FileValuesAndFallbacks)
{
    const struct
    {
        const char *what;
        const char *content; // null: no file
        bool loaded;
        const char *expected;
    } cases[] = {
        {"no file", nullptr, false, "amber, quilt"},
        {"other value", "[cipher]\npackagePassphrase=\"new, phrase \"\n", true, "new, phrase "},
        {"empty value", "[cipher]\npackagePassphrase=\n", false, "amber, quilt"},
        {"other section", "[net]\npackagePassphrase=x\n", false, "amber, quilt"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        setPackagePassphrase("");
        // Removes what the previous case wrote; the result is ignored because there may be no file
        // yet.
        QFile::remove(filePath("client.ini"));
        if (c.content) {
            ASSERT_TRUE(kxtest::writeFile(filePath("client.ini"), c.content));
        }
        EXPECT_EQ(loadCipherSettings(dirPath()), c.loaded);
        EXPECT_EQ(packagePassphrase(), c.expected);
    }
}

} // namespace
