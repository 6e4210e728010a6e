// The receive path of one quote frame (cut from the stream, checksum,
// decipher, inflate, parse, queued hand-over to the client's slot) beside the
// sum of the raw primitives on the same bytes (CRC, EVP, zlib, one copy), in
// the same run. The "ratio" counter (ours / reference rate) is the figure to
// watch, held to 0.5; frames_per_s and MB_per_s give the path's own
// throughput, bare_handover_per_s the rate of a bare queued call carrying
// the frame to the client's thread, and handover_bound the ratio that the
// reference's work plus that one call would reach.
#include <chrono>
#include <cstring>
#include <vector>

#include <benchmark/benchmark.h>
#include <boost/crc.hpp>
#include <openssl/evp.h>
#include <zlib.h>

#include <QCoreApplication>
#include <QMetaObject>

#include "cipher/AESCrypt.h"
#include "kxlib/ZlibHelpers.h"
#include "net/FrameCutter.h"
#include "net/KxQuoterClient.h"
#include "protocol/BytePrimitives.h"
#include "protocol/Crc16.h"
#include "protocol/NetPackage.h"
#include "support/GoalReport.h"

namespace {

using Clock = std::chrono::steady_clock;
using Bytes = std::vector<unsigned char>;

// Key and IV of the built-in pass phrase, for the raw loop.
const unsigned char kKey[32]
    = {0x20, 0xAE, 0xE0, 0x26, 0xCD, 0x4C, 0x52, 0x3B, 0x43, 0xE1, 0xFB, 0xF2, 0x6A, 0x2D, 0x88, 0x52,
       0xD8, 0x58, 0x1E, 0x77, 0x08, 0xA7, 0x87, 0xCD, 0x7B, 0x2D, 0x8C, 0x24, 0x0D, 0x2C, 0x93, 0x83};
const unsigned char kIv[16]
    = {0x22, 0x56, 0x11, 0x71, 0x57, 0x32, 0xA3, 0xD5, 0xA2, 0x74, 0x2E, 0x7A, 0xE9, 0xCB, 0xA7, 0xB0};

// A history answer of about the given payload size, zipped behind the marker
// and enciphered as the server sends it.
Bytes historyFrame(std::size_t payloadSize)
{
    Bytes block(payloadSize - 8);
    for (std::size_t i = 0; i < block.size(); ++i)
        block[i] = static_cast<unsigned char>((i * 7) % 23 + (i / 64) % 5);
    Bytes plain;
    int pos = net::writeInt32BE(plain, 0, 42u);
    net::writeBytes(plain, pos, block);
    net::NetPackage package;
    utils::compressWithMarker(plain, package.payload);
    package.payload
        = net::tool::AESCrypt::instance()->encrypt(package.payload.data(), int(package.payload.size()));
    package.header.type = 0x4001;
    package.header.compression = net::CompressionZlib;
    package.header.encryption = net::EncryptionClient;
    package.header.checksum = net::crc16(package.payload);
    return package.toVector();
}

// Exposes the client's slot to the queued call below.
class Client : public client2::net::KxQuoterClient
{
public:
    int delivered = 0;
    Client()
    {
        // By reference: a copy made here would be the benchmark's, not the path's.
        QObject::connect(this, &KxQuoterClient::sigHistoryPackage,
                         [this](qint32, const std::vector<quint8> &block) {
                             benchmark::DoNotOptimize(block.data());
                             ++delivered;
                         });
    }
};

void BM_ReceiveFrame(benchmark::State &state)
{
    const Bytes frame = historyFrame(std::size_t(state.range(0)));
    Client client;
    client2::net::FrameCutter cutter;
    // The connection's own hand-over to the client's thread.
    const client2::net::FrameCutter::Sink handOver
        = [&client](Bytes &body) { client.onPackageReceived(body); };

    const Clock::time_point start = Clock::now();
    for (auto _ : state) {
        cutter.feed(frame.data(), frame.size(), handOver);
        // All receivers: only then does Qt drop the delivered entries from its list.
        QCoreApplication::sendPostedEvents();
    }
    const double oursSeconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (client.delivered != int(state.iterations()))
        state.SkipWithError("frames were lost on the way");

    // The same work with the bare libraries: copy the body out of the
    // stream, CRC, decipher, inflate.
    const Bytes cipher(frame.begin() + 12, frame.end());
    Bytes body(frame.size() - 4);
    Bytes plain(cipher.size() + 32);
    Bytes inflated(std::size_t(state.range(0)) * 2 + 64);
    const Clock::time_point refStart = Clock::now();
    for (benchmark::IterationCount i = 0; i < state.iterations(); ++i) {
        std::memcpy(body.data(), frame.data() + 4, body.size());
        boost::crc_optimal<16, 0x1021, 0xFFFF, 0, false, false> crc;
        crc.process_bytes(cipher.data(), cipher.size());
        benchmark::DoNotOptimize(crc.checksum());
        EVP_CIPHER_CTX *ctx = EVP_CIPHER_CTX_new();
        int n = 0;
        int last = 0;
        EVP_DecryptInit_ex(ctx, EVP_aes_256_cbc(), nullptr, kKey, kIv);
        EVP_DecryptUpdate(ctx, plain.data(), &n, cipher.data(), int(cipher.size()));
        EVP_DecryptFinal_ex(ctx, plain.data() + n, &last);
        EVP_CIPHER_CTX_free(ctx);
        uLongf room = uLongf(inflated.size());
        uncompress(inflated.data(), &room, plain.data() + utils::zipMarkerLength,
                   uLong(std::size_t(n + last) - utils::zipMarkerLength));
        benchmark::DoNotOptimize(inflated.data());
    }
    const double refSeconds = std::chrono::duration<double>(Clock::now() - refStart).count();

    // The floor the hand-over sets: a bare queued call carrying the body to
    // the client's thread, measured the same way.
    QObject receiver;
    std::size_t carried = 0;
    const Clock::time_point postStart = Clock::now();
    for (benchmark::IterationCount i = 0; i < state.iterations(); ++i) {
        Bytes copy(frame.begin() + 4, frame.end());
        QMetaObject::invokeMethod(
            &receiver, [&carried, copy = std::move(copy)] { carried += copy.size(); }, Qt::QueuedConnection);
        QCoreApplication::sendPostedEvents();
    }
    const double postSeconds = std::chrono::duration<double>(Clock::now() - postStart).count();
    benchmark::DoNotOptimize(carried);

    const double frames = double(state.iterations());
    state.counters["bare_handover_per_s"] = postSeconds > 0 ? frames / postSeconds : 0;
    // The best "ratio" a path can reach that does the reference's work and
    // hands each frame over once: reference time / (reference + hand-over).
    state.counters["handover_bound"]
        = refSeconds + postSeconds > 0 ? refSeconds / (refSeconds + postSeconds) : 0;
    const double oursRate = oursSeconds > 0 ? frames / oursSeconds : 0;
    const double refRate = refSeconds > 0 ? frames / refSeconds : 0;
    state.counters["frames_per_s"] = oursRate;
    state.counters["MB_per_s"] = oursRate * double(frame.size()) / 1e6;
    state.counters["ref_frames_per_s"] = refRate;
    kxbench::reportGoal(state, refRate > 0 ? oursRate / refRate : 0, kxbench::Goal::AtLeast, 0.5);
}
BENCHMARK(BM_ReceiveFrame)->Arg(200)->Arg(16 * 1024);

} // namespace
