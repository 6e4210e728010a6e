#pragma once

#include <string>
#include <utility>
#include <vector>

#include "RecordingReceiver.h"
#include "ui/manager/quote/KxQuoterStocklyDataMgrImp.h"
#include "ui/manager/quote/KxQuoterdailyDataMgrImp.h"

namespace kxtest {

// A day-bar request of market "SH".
inline ui::manager::DailyRequestParam dailyParam(int type, std::vector<std::string> codes,
                                                 std::vector<ui::manager::DailySubRequest> subs)
{
    ui::manager::DailyRequestParam param;
    param.type = type;
    param.market = "SH";
    param.codes = std::move(codes);
    param.subRequests = std::move(subs);
    return param;
}

// Asks the data manager with the receiver; returns the id (-1 when refused)
// and, when asked for, what came back at once.
inline int requestDaily(ui::manager::KxQuoterdailyDataMgrImp &manager, RecordingReceiver &receiver,
                        const ui::manager::DailyRequestParam &param, ui::manager::DailyRows *rows,
                        bool *complete)
{
    int id = -1;
    const ui::manager::DailyRows got = manager.request(param, &receiver, &id, complete);
    if (rows)
        *rows = got;
    return id;
}

inline int requestStockly(ui::manager::KxQuoterStocklyDataMgrImp &manager, RecordingReceiver &receiver,
                          const ui::manager::StocklyRequestParam &param, ui::manager::StocklySeries *series,
                          bool *complete)
{
    int id = -1;
    const ui::manager::StocklySeries got = manager.request(param, &receiver, nullptr, &id, complete);
    if (series)
        *series = got;
    return id;
}

} // namespace kxtest
