// Its own program: the package key is derived once per process, when the cipher is first used.
#include "cipher/AESCrypt.h"
#include "cipher/CipherSettings.h"

#include <gtest/gtest.h>

#include "support/HexBytes.h"
#include "support/TempDir.h"

namespace {

using kxtest::fromHex;

class AESCryptPassphraseTest : public kxtest::TempDirTest
{
};

TEST_F(AESCryptPassphraseTest, KeyFollowsTheConfiguredPassphrase)
{
    ASSERT_TRUE(kxtest::writeFile(filePath("client.ini"), "[cipher]\npackagePassphrase=open sesame\n"));
    ASSERT_TRUE(net::tool::loadCipherSettings(dirPath()));

    // Key 3B6BBA10...E2FED75E and IV 33A38B0B...3ECFD0A9 of "open sesame" (MD5, no salt, two
    // rounds, computed with Python's hashlib); the cipher text of "A" from `openssl enc`.
    const unsigned char plain[] = {'A'};
    const std::vector<unsigned char> cipher = net::tool::aesEncrypt(plain, 1);
    EXPECT_EQ(cipher, fromHex("3c508e5c1e7825b76514729c4d3582c8"));

    // Loading again later does not change the key of the running cipher.
    net::tool::setPackagePassphrase("");
    EXPECT_EQ(net::tool::aesEncrypt(plain, 1), cipher);
}

} // namespace
