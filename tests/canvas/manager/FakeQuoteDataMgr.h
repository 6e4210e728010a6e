#pragma once

#include <limits>
#include <map>
#include <string>
#include <vector>

#include <QDate>
#include <QDateTime>
#include <QTime>

#include "ui/manager/IKxQuoteDataMgr.h"

namespace kxtest {

// 00:00 of the day at UTC+8, worked out by Qt apart from the code under test.
inline int dayTag(int year, int month, int day)
{
    return int(
        QDateTime(QDate(year, month, day), QTime(0, 0), Qt::OffsetFromUTC, 8 * 3600).toSecsSinceEpoch());
}

// Every weekday from first to last, as day tags.
inline std::vector<int> weekdays(const QDate &first, const QDate &last)
{
    std::vector<int> days;
    for (QDate d = first; d <= last; d = d.addDays(1)) {
        if (d.dayOfWeek() <= 5)
            days.push_back(dayTag(d.year(), d.month(), d.day()));
    }
    return days;
}

// The quote data manager as the canvas side sees it: trade dates and
// reference prices set by the test, requests numbered and noted.
class FakeQuoteDataMgr : public ui::manager::IKxQuoteDataMgr
{
public:
    static constexpr int kUnknown = std::numeric_limits<int32_t>::max();

    int tradeDate = kUnknown;
    std::vector<int32_t> tradeDates;
    // Reference price of every stock; none when negative.
    double referencePrice = -1;
    // Handed back at once by the next requests.
    ui::manager::DailyRows readyRows;
    ui::manager::StocklySeries readySeries;
    // The rows handed back are only what the store held of the table.
    bool readyRowsPartial = false;
    // The series handed back is only what the store held of it.
    bool readySeriesPartial = false;

    int nextId = 0;
    std::vector<ui::manager::DailyRequestParam> dailyRequests;
    std::vector<ui::manager::StocklyRequestParam> stocklyRequests;
    std::vector<int> cancels;

    void loginQuoter(const std::string &, int32_t, const std::string &, const std::string &) override { }
    void logoutQuoter(const std::string &) override { }
    int32_t isWorking() override { return tradeDate == kUnknown ? -1 : 1; }

    void requestDaily(ui::manager::DailyRows &rows, const ui::manager::DailyRequestParam &param,
                      ui::manager::IDailyReceiver *, int *id, bool *complete) override
    {
        dailyRequests.push_back(param);
        *id = ++nextId;
        *complete = !readyRows.empty() && !readyRowsPartial;
        rows = readyRows;
    }
    void requestStockly(ui::manager::StocklySeries &series, const ui::manager::StocklyRequestParam &param,
                        ui::manager::IStocklyReceiver *, ui::manager::IQuoterStocklyAlignment *, int *id,
                        bool *complete) override
    {
        stocklyRequests.push_back(param);
        *id = ++nextId;
        *complete = !readySeries.empty() && !readySeriesPartial;
        series = readySeries;
    }
    void cancelRequest(int id) override { cancels.push_back(id); }

    int32_t getTradeDate(const std::string &market) override { return market == "SH" ? tradeDate : kUnknown; }
    int32_t getLastTradeDate(const std::string &) override { return kUnknown; }
    std::vector<int32_t> getTradeDates(const std::string &market) override
    {
        return market == "SH" ? tradeDates : std::vector<int32_t>();
    }
    std::set<std::string> getStockCodes(const std::string &) override { return {}; }
    std::set<std::string> getSectorCodes() override { return {}; }
    std::set<std::string> getSectorLevel(int32_t) override { return {}; }
    std::set<MarketStock> getSectorStocks(const std::string &) override { return {}; }
    std::set<std::string> getStockSectors(const std::string &, const std::string &) override { return {}; }
    std::set<std::string> getStockSectorsAtLevel(const std::string &, const std::string &, int32_t) override
    {
        return {};
    }
    bool getStockReferenceInfo(const std::string &, const std::string &, StockReferenceInfo &info) override
    {
        if (referencePrice < 0)
            return false;
        info.previousClose = referencePrice;
        return true;
    }
    std::map<std::string, StockReferenceInfo> getStockReferenceInfos(const std::string &) override
    {
        return {};
    }
    bool getSectorInfo(const std::string &, const std::string &, SectorInfo &) override { return false; }
    std::map<std::string, SectorInfo> getSectorInfos(const std::string &) override { return {}; }
    std::string getSectorCodeByName(const std::string &) override { return {}; }

    // Reference data with these trade days, the last one being today.
    void setDays(const std::vector<int> &days)
    {
        tradeDates.assign(days.begin(), days.end());
        tradeDate = days.empty() ? kUnknown : days.back();
    }
};

} // namespace kxtest
