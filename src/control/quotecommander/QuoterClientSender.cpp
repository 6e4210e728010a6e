/*
 * Passes three kinds of quote request straight on to the client given at construction, one client
 * call per method. Arguments go through in the same order and unchanged; nothing is queued,
 * checked or remembered here, and no result comes back to the caller. The sequence number is
 * therefore chosen by whoever calls.
 */
#include "control/quotecommander/QuoterClientSender.h"

#include "net/KxQuoterClient.h"

namespace client2 {
namespace control {
namespace quote {

// Binds the reference only; no request goes out until one of the methods is called.
QuoterClientSender::QuoterClientSender(net::KxQuoterClient &client)
    : m_client(client)
{
}

void QuoterClientSender::requestStockly(const std::string &market, const std::string &code, int metaId,
                                        int fieldId, int start, int end, bool issub, int seq)
{
    m_client.requestStockly(market, code, metaId, fieldId, start, end, issub, seq);
}

void QuoterClientSender::requestDailyByStockList(const std::string &market,
                                                 const std::vector<std::string> &codes, int metaId,
                                                 int fieldId, int date, bool issub, int seq)
{
    m_client.requestDailyByStockList(market, codes, metaId, fieldId, date, issub, seq);
}

void QuoterClientSender::requestDailyBySectorList(const std::string &market,
                                                  const std::vector<std::string> &sectors, int metaId,
                                                  int fieldId, int date, bool issub, int seq)
{
    m_client.requestDailyBySectorList(market, sectors, metaId, fieldId, date, issub, seq);
}

} // namespace quote
} // namespace control
} // namespace client2
