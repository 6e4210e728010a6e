#pragma once

#include <QVariant>

namespace ui {
namespace manager {

// An intraday leaf waiting at the bridge under its sequence number.
class IStocklyDataNotifiedObject
{
public:
    virtual ~IStocklyDataNotifiedObject() = default;
    // The history answer of seq is in the store.
    virtual void onComplete(int seq) = 0;
    // A real-time point for seq.
    virtual void onValue(int seq, int time, const QVariant &value) = 0;
    // A real-time round that contained seq has ended.
    virtual void onNotify(int seq, int round) = 0;
};

} // namespace manager
} // namespace ui
