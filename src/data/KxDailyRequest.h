#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kxlib/KxExport.h"

namespace client2 {
namespace data {

// A plain record of one day-bar request, exported with the store for
// callers that keep requests by value.
class KXDATA_EXPORT KxDailyRequest
{
public:
    KxDailyRequest();
    KxDailyRequest(const KxDailyRequest &other);
    KxDailyRequest &operator=(const KxDailyRequest &other);
    ~KxDailyRequest();

    std::string market;
    std::vector<std::string> codes;
    std::int32_t metaId;
    std::int32_t fieldId;
    std::int32_t date;
};

} // namespace data
} // namespace client2
