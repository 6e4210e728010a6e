// kx-store-at-exit: a program that keeps the process's data store to its end,
// as the client programs do.
//
//   kx-store-at-exit write DIR [--without-application]
//       fills the store on DIR with a day's minutes and a few day bars, prints
//       their checksums and returns from main without saving: the store is
//       saved on the way out (by the application object's end, or without one
//       by the store's own destructor at exit).
//   kx-store-at-exit read DIR
//       opens the store on DIR and prints what it reads back and its
//       checksums.
//
// Each printed line is "<name> <value>"; exit code 2 for an unusable command
// line or definitions that do not parse.

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QFile>

#include "control/ControlInstances.h"
#include "control/KxControlModule.h"
#include "data/KxData.h"
#include "data/RequestParam.h"
#include "data/TStocklyDataItem.h"

namespace {

using client2::data::RequestParam;
using client2::data::TStocklyDataItem;

// 2024-03-01 00:00 at UTC+8: a day long past, so nothing of it is real-time.
constexpr int kDay = 1709222400;
constexpr int kOpen = kDay + 9 * 3600 + 30 * 60;
constexpr int kMinutes = 240;
const std::vector<std::string> kCodes = {"600000", "600001", "600002"};

RequestParam prices()
{
    return RequestParam("SH", "600000", 1, 1, kDay, kDay + 86399);
}

RequestParam volumes()
{
    return RequestParam("SH", "600000", 1, 2, kDay, kDay + 86399);
}

RequestParam closes()
{
    return RequestParam(client2::data::DAILY_STOCKLIST, "SH", kCodes, 10001, 4, kDay);
}

std::string hexOf(const std::string &bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

void printChecksums(client2::data::KxData &data)
{
    std::printf("checksum-prices %s\n", hexOf(data.getChecksum(prices())).c_str());
    std::printf("checksum-volumes %s\n", hexOf(data.getChecksum(volumes())).c_str());
    std::printf("checksum-closes %s\n", hexOf(data.getChecksum(closes())).c_str());
}

void fill(client2::data::KxData &data)
{
    std::vector<TStocklyDataItem<double>> pricePoints;
    std::vector<TStocklyDataItem<int>> volumePoints;
    for (int i = 0; i < kMinutes; ++i) {
        pricePoints.emplace_back(kOpen + 60 * i, 10.0 + 0.01 * (i % 37));
        volumePoints.emplace_back(kOpen + 60 * i, 100 * (i + 1));
    }
    data.onHistoryData(prices(), pricePoints);
    data.onHistoryData(volumes(), volumePoints);
    std::map<std::string, double> closeValues;
    for (std::size_t i = 0; i < kCodes.size(); ++i)
        closeValues[kCodes[i]] = 20.5 + static_cast<double>(i);
    data.onHistoryData(closes(), closeValues);
}

void printContents(client2::data::KxData &data)
{
    std::vector<TStocklyDataItem<double>> pricePoints;
    std::vector<TStocklyDataItem<int>> volumePoints;
    std::vector<std::pair<std::string, double>> closeValues;
    data.requestData(prices(), pricePoints);
    data.requestData(volumes(), volumePoints);
    data.requestData(closes(), closeValues);
    std::string text;
    for (const auto &point : pricePoints)
        text += std::to_string(point.time) + ":" + std::to_string(point.value) + ",";
    std::printf("prices %s\n", text.c_str());
    text.clear();
    for (const auto &point : volumePoints)
        text += std::to_string(point.time) + ":" + std::to_string(point.value) + ",";
    std::printf("volumes %s\n", text.c_str());
    text.clear();
    for (const auto &close : closeValues)
        text += close.first + ":" + std::to_string(close.second) + ",";
    std::printf("closes %s\n", text.c_str());
}

std::string definitions()
{
    QFile file(KX_RUNTIME_DIR "/config/DataDef.xml");
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3 || (std::strcmp(argv[1], "write") != 0 && std::strcmp(argv[1], "read") != 0)) {
        std::fprintf(stderr, "usage: kx-store-at-exit write|read DIR [--without-application]\n");
        return 2;
    }
    const bool writing = std::strcmp(argv[1], "write") == 0;
    const std::string dir = std::string(argv[2]) + "/";
    const bool withApplication = !(argc > 3 && std::strcmp(argv[3], "--without-application") == 0);
    std::unique_ptr<QCoreApplication> app;
    if (withApplication)
        app = std::make_unique<QCoreApplication>(argc, argv);

    using client2::control::KxControlModule;
    const std::string text = definitions();
    if (writing && withApplication) {
        // As the client starts: the pool's threads run, the store is open.
        if (!KxControlModule::initControlModule(dir, text))
            return 2;
    } else {
        if (!KxControlModule::initDataDefParser(text))
            return 2;
        client2::control::dataInstance()->init(dir);
    }
    client2::data::KxData &data = *client2::control::dataInstance();
    if (writing)
        fill(data);
    else
        printContents(data);
    // Digests on this thread before its end: the thread's digest context is
    // made now, after the store.
    printChecksums(data);
    std::fflush(stdout);
    return 0;
}
