#pragma once

#include <functional>
#include <string>
#include <vector>

#include "data/RequestParam.h"
#include "ui/manager/quote/KxQuoterBridge.h"

namespace kxtest {

// The real bridge, recording what the trees ask of it. A test may also make
// the store lack more than it does: missingParts then turns what the store
// lacks into the parts the leaves are given.
class SpyBridge : public ui::manager::KxQuoterBridge
{
public:
    struct Sent
    {
        client2::data::RequestSubParam param;
        bool daily = false;
        int seq = -1;
    };
    using Parts = std::vector<client2::data::RequestParam>;

    using KxQuoterBridge::KxQuoterBridge;

    int requestStockly(const RequestSubParam &param, ui::manager::IStocklyDataNotifiedObject *waiter,
                       int *seq) override
    {
        const int number = KxQuoterBridge::requestStockly(param, waiter, seq);
        sent.push_back({param, false, number});
        return number;
    }
    void requestDaily(const RequestSubParam &param, ui::manager::IDailyDataNotifiedObject *waiter,
                      int *seq) override
    {
        int number = -1;
        KxQuoterBridge::requestDaily(param, waiter, &number);
        if (seq)
            *seq = number;
        sent.push_back({param, true, number});
    }
    void cancel(int seq) override
    {
        cancelled.push_back(seq);
        KxQuoterBridge::cancel(seq);
    }
    Parts genRequestParam(const RequestParam &param) override
    {
        const Parts parts = KxQuoterBridge::genRequestParam(param);
        return missingParts ? missingParts(param, parts) : parts;
    }

    // The sequence numbers sent with a meta, in order.
    std::vector<int> seqsOf(int metaId) const
    {
        std::vector<int> out;
        for (const Sent &s : sent) {
            if (s.param.metaId == metaId)
                out.push_back(s.seq);
        }
        return out;
    }

    std::function<Parts(const RequestParam &, const Parts &)> missingParts;
    std::vector<Sent> sent;
    std::vector<int> cancelled;
};

} // namespace kxtest
