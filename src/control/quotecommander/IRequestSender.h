#pragma once

#include <string>
#include <vector>

namespace client2 {
namespace control {
namespace quote {

// The three quote requests of the commander's parts: the reference loading,
// the request routing and the registry, which sends the recorded requests
// again after a lost connection. The commander passes its quote client
// through this, so each part can be driven without a connection.
class IRequestSender
{
public:
    virtual ~IRequestSender() = default;

    virtual void requestStockly(const std::string &market, const std::string &code, int metaId, int fieldId,
                                int start, int end, bool issub, int seq)
        = 0;
    virtual void requestDailyByStockList(const std::string &market, const std::vector<std::string> &codes,
                                         int metaId, int fieldId, int date, bool issub, int seq)
        = 0;
    virtual void requestDailyBySectorList(const std::string &market, const std::vector<std::string> &sectors,
                                          int metaId, int fieldId, int date, bool issub, int seq)
        = 0;
};

} // namespace quote
} // namespace control
} // namespace client2
