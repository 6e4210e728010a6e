/*
 * Lets code that knows only IRequestSender reach the quote client. The three overrides share one
 * referenced client and keep no other state.
 */
#pragma once

#include <string>
#include <vector>

#include "control/quotecommander/IRequestSender.h"

namespace client2 {
namespace net {
// A declaration is enough here because the class holds only a reference; the source file includes
// the full type.
class KxQuoterClient;
}
namespace control {
namespace quote {

// The quote client as the commander's parts send through it.
class QuoterClientSender : public IRequestSender
{
public:
    explicit QuoterClientSender(net::KxQuoterClient &client);

    void requestStockly(const std::string &market, const std::string &code, int metaId, int fieldId,
                        int start, int end, bool issub, int seq) override;
    void requestDailyByStockList(const std::string &market, const std::vector<std::string> &codes, int metaId,
                                 int fieldId, int date, bool issub, int seq) override;
    void requestDailyBySectorList(const std::string &market, const std::vector<std::string> &sectors,
                                  int metaId, int fieldId, int date, bool issub, int seq) override;

private:
    // Not owned: the client must outlive this object.
    net::KxQuoterClient &m_client;
};

} // namespace quote
} // namespace control
} // namespace client2
