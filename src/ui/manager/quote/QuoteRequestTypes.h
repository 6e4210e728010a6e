#pragma once

#include <string>
#include <vector>

// What the GUI's data requests ask the quote data managers for.
namespace ui {
namespace manager {

// One field of a day-bar request.
struct DailySubRequest
{
    int metaId = 0;
    int fieldId = 0;
    // Day time tag (00:00 UTC+8 in seconds).
    int date = 0;
    // Asks for real-time increments as well.
    bool subscribe = false;
};

// A day-bar request: type 2 by stock list, 3 by sector list (the request
// types of RequestParam); for type 3 the code "XXXXXX" means every stock of
// the market.
struct DailyRequestParam
{
    int type = 2;
    std::string market;
    std::vector<std::string> codes;
    std::vector<DailySubRequest> subRequests;
};

// One series of an intraday request.
struct StocklySubParam
{
    std::string market;
    std::string code;
    int metaId = 0;
    int fieldId = 0;
    bool subscribe = false;
};

// An intraday request over one range; a negative start -n means the last n
// points up to the end.
struct StocklyRequestParam
{
    int start = 0;
    int end = 0;
    std::vector<StocklySubParam> subParams;
};

} // namespace manager
} // namespace ui
