#pragma once

#include <vector>

#include <QSharedPointer>

#include "canvas/manager/SectorManager.h"
#include "control/quotecommander/QuoteInitData.h"
#include "kxlib/GbkCodec.h"

// Sector rows and reference data as the quote commander hands them over,
// small enough to check every node by hand.
namespace kxtest {

inline std::vector<canvas::manager::SectorRow> fixtureSectorRows()
{
    // Names as the server sends them, in GBK.
    const auto gbk = [](const char *utf8) { return utils::utf8ToGbk(utf8); };
    return {
        {"B00001", gbk("行业"), {"B00101", "B00100"}, {}, 1},
        {"B00002", gbk("概念主营"), {"B00200"}, {}, 1},
        {"B00011", gbk("自选"), {}, {}, 1},
        {"B00100", gbk("银行"), {}, {"SH600000", "SH600036"}, 2},
        {"B00101", gbk("地产"), {}, {"SZ000002"}, 2},
        {"B00200", gbk("芯片"), {}, {"SZ000001", "SH600519"}, 2},
    };
}

// Values (last close x fifth value): SH600000 1000, SH600036 2000,
// SZ000002 6000, SH600519 500; SZ000001 has no delivered close.
inline QSharedPointer<client2::control::quote::QuoteInitData> fixtureInitData()
{
    using client2::control::quote::StockReferenceInfo;
    auto data = QSharedPointer<client2::control::quote::QuoteInitData>::create();
    auto stock = [](double close, double fifth) {
        StockReferenceInfo info;
        info.name = utils::utf8ToGbk("股票");
        info.previousClose = close;
        info.value7 = fifth;
        return info;
    };
    data->stocksByMarket["SH"]["600000"] = stock(10, 100);
    data->stocksByMarket["SH"]["600036"] = stock(20, 100);
    data->stocksByMarket["SH"]["600519"] = stock(5, 100);
    data->stocksByMarket["SZ"]["000002"] = stock(30, 200);
    data->stocksByMarket["SZ"]["000001"] = stock(StockReferenceInfo::notDelivered(), 100);
    client2::control::quote::SectorInfo csi300;
    csi300.code = "S00764";
    csi300.name = utils::utf8ToGbk("沪深300");
    data->sectorsByMarket["SH"]["S00764"] = csi300;
    data->stocksBySector["S00764"] = {{"SH", "600000"}, {"SZ", "000002"}};
    return data;
}

} // namespace kxtest
