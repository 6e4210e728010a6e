#pragma once

#include <string>

#include "control/quotecommander/QuoteInitData.h"
#include "data/RequestParam.h"

namespace client2 {
namespace control {
namespace quote {

class IRequestSender;
class KxRequestRegistry;

// Turns an accepted quote request into its message to the quote server, by
// route type (1 intraday, 2 day bars by stock list, 3 day bars by sector)
// and subscription flag. A subscription also registers each series it
// covers, so that later real-time packages find it; a second subscriber of
// an intraday series follows the first instead of asking again. Used only
// in the commander's thread.
class QuoteRequestRouter
{
public:
    QuoteRequestRouter(KxRequestRegistry &registry, IRequestSender &sender);

    // seq names the request, sendSeq the number sent with it; the markets
    // give the sectors a sector subscription walks. True when the request
    // joined a series whose history is already in the store: the caller
    // tells it at once. Nothing is sent for a type outside the three, nor for
    // an intraday request without a code.
    bool syncRequestAux(int seq, int sendSeq, const data::RequestParam &param, bool subscribe, int type,
                        const MarketTable &markets);

private:
    void syncRequestHistoryStocklyAux(int sendSeq, const data::RequestParam &param);
    void syncRequestHistoryDailyAux(int sendSeq, const data::RequestParam &param, int type);
    bool syncRequestRealTimeStocklyAux(int seq, int sendSeq, const data::RequestParam &param);
    void syncRequestRealTimeDailyByStockListAux(int seq, int sendSeq, const data::RequestParam &param);
    void syncRequestRealTimeDailyBySectorListAux(int seq, int sendSeq, const data::RequestParam &param,
                                                 const MarketTable &markets);
    // Registers one series of subscription seq; true when it joined a leader.
    bool registerSeries(int type, const data::RequestParam &param, const std::string &code, int seq,
                        bool &answered);

    KxRequestRegistry &m_registry;
    IRequestSender &m_sender;
};

} // namespace quote
} // namespace control
} // namespace client2
