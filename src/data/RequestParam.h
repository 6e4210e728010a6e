#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kxlib/KxExport.h"

namespace client2 {
namespace data {

enum REQUEST_TYPE : std::int32_t { STOCKLY = 1, DAILY_STOCKLIST = 2, DAILY_SECTORLIST = 3 };

// One quote request. start and end are times (seconds, or a YYYYMMDD date)
// or, on one side, a negative count of items.
class KXDATA_EXPORT RequestParam
{
public:
    RequestParam();
    // An intraday request of one stock.
    RequestParam(const std::string &market, const std::string &code, int metaId, int fieldId, int start,
                 int end);
    // A day-bar request of one day: start and end both take the date.
    RequestParam(REQUEST_TYPE type, const std::string &market, const std::vector<std::string> &codes,
                 int metaId, int fieldId, int date);

    // Negative, zero or positive; orders by type, meta, field, start, end,
    // market, the number of codes and then the codes.
    int compare(const RequestParam &other) const;
    bool operator<(const RequestParam &other) const { return compare(other) < 0; }
    bool operator==(const RequestParam &other) const { return compare(other) == 0; }

    std::string toString() const;

    REQUEST_TYPE type;
    std::string market;
    std::vector<std::string> codes;
    std::int32_t metaId;
    std::int32_t fieldId;
    std::int32_t start;
    std::int32_t end;
};

// A request together with whether it subscribes to real-time updates.
class KXDATA_EXPORT RequestSubParam : public RequestParam
{
public:
    RequestSubParam();
    RequestSubParam(const RequestParam &param);
    RequestSubParam(const RequestParam &param, bool issub);

    // The requests first, then not subscribing before subscribing.
    int compare(const RequestSubParam &other) const;
    bool operator<(const RequestSubParam &other) const { return compare(other) < 0; }
    bool operator==(const RequestSubParam &other) const { return compare(other) == 0; }

    std::string toString() const;

    bool issub;
};

} // namespace data
} // namespace client2
