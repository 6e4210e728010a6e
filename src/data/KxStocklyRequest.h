#pragma once

#include <cstdint>
#include <string>

#include "kxlib/KxExport.h"

namespace client2 {
namespace data {

// A plain record of one intraday request, exported with the store for
// callers that keep requests by value.
class KXDATA_EXPORT KxStocklyRequest
{
public:
    KxStocklyRequest();
    KxStocklyRequest(const KxStocklyRequest &other);
    KxStocklyRequest &operator=(const KxStocklyRequest &other);
    ~KxStocklyRequest();

    std::string market;
    std::string code;
    std::int32_t metaId;
    std::int32_t fieldId;
    std::int32_t start;
    std::int32_t end;
};

} // namespace data
} // namespace client2
