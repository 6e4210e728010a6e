#pragma once

#include "ui/manager/quote/IBaseStocklyRequest.h"

namespace ui {
namespace manager {

// A leaf completes by itself and tells its parent.
class ILeafStocklyRequest : public IBaseStocklyRequest
{
public:
    using IBaseStocklyRequest::IBaseStocklyRequest;

    void complete() override;
    void onChildComplete(int index) override;
};

} // namespace manager
} // namespace ui
