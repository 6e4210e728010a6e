#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "control/quotecommander/SectorInfo.h"
#include "control/quotecommander/StockReferenceInfo.h"
#include "ui/manager/quote/QuoteDataTypes.h"
#include "ui/manager/quote/QuoteRequestTypes.h"

namespace ui {
namespace manager {

class IDailyReceiver;
class IQuoterStocklyAlignment;
class IStocklyReceiver;

// The GUI's front end to the quote connection, as pages, canvases and the
// login dialog see it. Markets and codes are narrow texts such as "SH" and
// "600000". The look-ups answer from the reference data of the last
// connection that worked; before the first one they answer empty.
class IKxQuoteDataMgr
{
public:
    using StockReferenceInfo = client2::control::quote::StockReferenceInfo;
    using SectorInfo = client2::control::quote::SectorInfo;
    using MarketStock = std::pair<std::string, std::string>;

    virtual ~IKxQuoteDataMgr() = default;

    // Logs in to ip:port; no usable address or port ends the attempt at once
    // as a logout with code 1007.
    virtual void loginQuoter(const std::string &ip, int32_t port, const std::string &account,
                             const std::string &password)
        = 0;
    virtual void logoutQuoter(const std::string &reason) = 0;
    // -1 not logged in, 0 loading the reference data, 1 working.
    virtual int32_t isWorking() = 0;

    // Numbers the request, starts it and fills rows (series) with what the
    // store already holds; later answers go to the receiver under the id.
    virtual void requestDaily(DailyRows &rows, const DailyRequestParam &param, IDailyReceiver *receiver,
                              int *id, bool *complete)
        = 0;
    // A null alignment selects the default one.
    virtual void requestStockly(StocklySeries &series, const StocklyRequestParam &param,
                                IStocklyReceiver *receiver, IQuoterStocklyAlignment *alignment, int *id,
                                bool *complete)
        = 0;
    // Ids are shared by both kinds: the intraday manager first, then the
    // day-bar manager.
    virtual void cancelRequest(int id) = 0;

    // Trade days are Unix times of the day's first second at UTC+8; the
    // largest 32-bit value when the market is unknown.
    virtual int32_t getTradeDate(const std::string &market) = 0;
    virtual int32_t getLastTradeDate(const std::string &market) = 0;
    virtual std::vector<int32_t> getTradeDates(const std::string &market) = 0;
    virtual std::set<std::string> getStockCodes(const std::string &market) = 0;
    virtual std::set<std::string> getSectorCodes() = 0;
    // Level 1 are the sectors right below the root, level 2 those below them.
    virtual std::set<std::string> getSectorLevel(int32_t level) = 0;
    // The stocks of the sector and of the sectors below it.
    virtual std::set<MarketStock> getSectorStocks(const std::string &sector) = 0;
    // The sectors holding the stock directly or through a sector below them.
    virtual std::set<std::string> getStockSectors(const std::string &market, const std::string &code) = 0;
    virtual std::set<std::string> getStockSectorsAtLevel(const std::string &market, const std::string &code,
                                                         int32_t level)
        = 0;
    // False, with info untouched, when market or code is unknown.
    virtual bool getStockReferenceInfo(const std::string &market, const std::string &code,
                                       StockReferenceInfo &info)
        = 0;
    virtual std::map<std::string, StockReferenceInfo> getStockReferenceInfos(const std::string &market) = 0;
    virtual bool getSectorInfo(const std::string &market, const std::string &sector, SectorInfo &info) = 0;
    virtual std::map<std::string, SectorInfo> getSectorInfos(const std::string &market) = 0;
    virtual std::string getSectorCodeByName(const std::string &name) = 0;
};

} // namespace manager
} // namespace ui
