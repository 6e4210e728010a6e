#pragma once

#include <set>
#include <string>
#include <vector>

#include "data/RequestParam.h"
#include "ui/manager/quote/IBaseDailyRequest.h"
#include "ui/manager/quote/IDailyDataNotifiedObject.h"
#include "ui/manager/quote/QuoteRequestTypes.h"

namespace ui {
namespace manager {

// A leaf of a day-bar request tree: one field of the request's stocks on
// one day. It asks the server for every part the store lacks and completes
// when all of them are answered; its real-time increments are filtered to
// the request's stocks.
class QuoterDailyAtomRequest : public IBaseDailyRequest, public IDailyDataNotifiedObject
{
public:
    // The code that stands for every stock of the market in a sector list.
    static const char *const kAllStocks;

    QuoterDailyAtomRequest(int index, IDailyReceiver *root, KxQuoterBridge *bridge,
                           const DailySubRequest &sub, int type, const std::string &market,
                           const std::vector<std::string> &codes);
    ~QuoterDailyAtomRequest() override;

    // Whether the request covers the stock.
    bool contains(const std::string &code) const;

    void onDailyData(int index, int backType, const DailyRows &rows) override;
    void pull(DailyColumn *out) override;
    void collect(DailyRows *out) override;
    void start(DailyRows *out, bool *complete) override;
    void stop() override;

    void onComplete(int seq) override;
    void onData(int seq, const DailyColumn &rows) override;

    const client2::data::RequestSubParam &param() const { return m_param; }
    // The numbers of the server requests open for this leaf.
    const std::set<int> &seqs() const { return m_seqs; }

private:
    void send(const client2::data::RequestParam &part);

    client2::data::RequestSubParam m_param;
    // The first of m_seqs; -1 while none is open.
    int m_seq;
    std::set<int> m_seqs;
    // Those not answered yet.
    std::set<int> m_pending;
    // Ascending, without repeats; empty: every stock.
    std::vector<std::string> m_codeFilter;
};

} // namespace manager
} // namespace ui
