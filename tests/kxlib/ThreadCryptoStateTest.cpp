// A thread that used the crypto library gives back what the library keeps
// for it before anyone waiting for the thread goes on. Every allocation
// OpenSSL makes in this program is recorded with the thread that made it, so
// the tests can see what a thread still holds.
#include "kxlib/KxThreadPool.h"

#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include <gtest/gtest.h>

#include <openssl/crypto.h>

#include <QObject>
#include <QThread>

#include "cipher/AESCrypt.h"
#include "cipher/KxCrypt.h"
#include "cipher/Sha1Digest.h"
#include "cipher/ThreadState.h"
#include "support/SignalWaiter.h"

namespace {

struct AllocationBook
{
    std::mutex lock;
    std::unordered_map<void *, std::thread::id> owners;
};

// Never freed: OpenSSL frees its last blocks at exit, after static objects are
// gone.
AllocationBook &book()
{
    static AllocationBook *const instance = new AllocationBook;
    return *instance;
}

void *recordedMalloc(std::size_t size, const char *, int)
{
    void *block = std::malloc(size);
    if (block) {
        std::lock_guard<std::mutex> locker(book().lock);
        book().owners[block] = std::this_thread::get_id();
    }
    return block;
}

void *recordedRealloc(void *old, std::size_t size, const char *, int)
{
    void *block = std::realloc(old, size);
    if (block || size == 0) {
        std::lock_guard<std::mutex> locker(book().lock);
        book().owners.erase(old);
        if (block)
            book().owners[block] = std::this_thread::get_id();
    }
    return block;
}

void recordedFree(void *block, const char *, int)
{
    if (block) {
        std::lock_guard<std::mutex> locker(book().lock);
        book().owners.erase(block);
    }
    std::free(block);
}

// Before main, so that OpenSSL has allocated nothing yet.
const bool g_recording = CRYPTO_set_mem_functions(recordedMalloc, recordedRealloc, recordedFree) == 1;

std::size_t blocksHeldBy(std::thread::id thread)
{
    std::lock_guard<std::mutex> locker(book().lock);
    std::size_t count = 0;
    for (const auto &entry : book().owners)
        count += entry.second == thread ? 1 : 0;
    return count;
}

// Everything a client thread does with the library: a key pair made and used
// (random generators, blinding), a package deciphered, a digest taken and an
// error raised and cleared.
void useTheCryptoLibrary()
{
    std::vector<unsigned char> modulus(256);
    std::vector<unsigned char> exponent(256);
    kxcipher::RsaKeyBuffers buffers;
    buffers.modulus = modulus.data();
    buffers.modulusLength = static_cast<std::int32_t>(modulus.size());
    buffers.exponent = exponent.data();
    buffers.exponentLength = static_cast<std::int32_t>(exponent.size());
    EVP_PKEY *pair = nullptr;
    ASSERT_EQ(kxcipher::KxCrypt::generateRsaKey(buffers, pair), kxcipher::kCryptOk);

    EVP_PKEY *encrypting = nullptr;
    ASSERT_EQ(kxcipher::KxCrypt::makeRsaKey(modulus.data(), buffers.modulusLength, exponent.data(),
                                            buffers.exponentLength, encrypting),
              kxcipher::kCryptOk);
    const std::string secret = "session key";
    unsigned char sealed[256] = {};
    int sealedLength = sizeof sealed;
    ASSERT_EQ(kxcipher::KxCrypt::rsaEncrypt(reinterpret_cast<const unsigned char *>(secret.data()),
                                            static_cast<int>(secret.size()), sealed, sealedLength,
                                            encrypting),
              kxcipher::kCryptOk);
    unsigned char opened[256] = {};
    int openedLength = sizeof opened;
    ASSERT_EQ(kxcipher::KxCrypt::rsaDecrypt(opened, openedLength, sealed, sealedLength, pair),
              kxcipher::kCryptOk);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(opened), static_cast<std::size_t>(openedLength)),
              secret);

    const auto cipher = net::tool::AESCrypt::instance();
    const std::string plain = "a package";
    std::vector<unsigned char> bytes = cipher->encrypt(reinterpret_cast<const unsigned char *>(plain.data()),
                                                       static_cast<int>(plain.size()));
    ASSERT_TRUE(cipher->decryptInPlace(bytes));
    std::vector<unsigned char> broken(16, 0x5a);
    EXPECT_FALSE(cipher->decryptInPlace(broken));

    EXPECT_EQ(sha1Digest("abc", 3).size(), static_cast<std::size_t>(kSha1HashSize));
}

class ThreadCryptoStateTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(g_recording) << "OpenSSL allocated before the test could watch it";
        // The library's shared tables and caches are filled once, here, so
        // that what a thread still holds afterwards is its own.
        useTheCryptoLibrary();
    }
};

TEST_F(ThreadCryptoStateTest, ReleasingGivesBackEverythingTheThreadHeld)
{
    std::size_t heldBefore = 0;
    std::size_t heldAfter = 0;
    std::thread worker([&] {
        useTheCryptoLibrary();
        heldBefore = blocksHeldBy(std::this_thread::get_id());
        kxcipher::releaseThreadState();
        heldAfter = blocksHeldBy(std::this_thread::get_id());
        // Used again after the release, the library makes what it needs anew.
        useTheCryptoLibrary();
        kxcipher::releaseThreadState();
    });
    worker.join();
    EXPECT_GT(heldBefore, 0u);
    EXPECT_EQ(heldAfter, 0u);
}

// Holds a pool thread in its ending, after wait() has returned for it, until
// the test lets it go: the moment a process may exit while the thread is
// still being torn down.
struct EndingGate
{
    ~EndingGate()
    {
        std::unique_lock<std::mutex> locker(lock);
        opened.wait(locker, [this] { return open; });
    }
    static std::mutex lock;
    static std::condition_variable opened;
    static bool open;
};
std::mutex EndingGate::lock;
std::condition_variable EndingGate::opened;
bool EndingGate::open = false;

TEST_F(ThreadCryptoStateTest, APoolThreadHasGivenItBackWhenStopReturns)
{
    client2::kxlib::KxThreadPool pool;
    pool.setThreadCount(1);
    pool.start();
    // Lives in the pool thread and goes with it.
    auto *worker = new QObject;
    worker->moveToThread(pool.threadAt(0));
    std::mutex idLock;
    std::thread::id workerId;
    bool used = false;
    QMetaObject::invokeMethod(
        worker,
        [&] {
            thread_local EndingGate gate;
            (void)gate;
            useTheCryptoLibrary();
            std::lock_guard<std::mutex> locker(idLock);
            workerId = std::this_thread::get_id();
            used = true;
            worker->deleteLater();
        },
        Qt::QueuedConnection);
    ASSERT_TRUE(kxtest::waitUntil([&] {
        std::lock_guard<std::mutex> locker(idLock);
        return used;
    }));

    pool.stop();
    EXPECT_EQ(blocksHeldBy(workerId), 0u);

    {
        std::lock_guard<std::mutex> locker(EndingGate::lock);
        EndingGate::open = true;
    }
    EndingGate::opened.notify_all();
}

} // namespace
