#pragma once

#include <memory>

#include "canvas/data/StocklyRequest.h"

namespace canvas {
namespace data {

// A one-point series computed here from the time axis's factor records,
// without a server request.
class StocklyEms250Request : public StocklyRequest
{
    Q_OBJECT

public:
    // Local ids lie below every id of the data manager.
    static constexpr int kLocalIdBase = -65535;

    StocklyEms250Request(std::weak_ptr<command::INotify> owner, bool wholeDay);

    void request() override;
    void unrequest() override;
    bool computed() const { return m_computed; }

protected:
    std::shared_ptr<StocklyRequest> makeClone() const override;

private:
    bool m_computed = false;
};

} // namespace data
} // namespace canvas
