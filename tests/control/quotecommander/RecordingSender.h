/*
 * Test double that turns quote requests into text so a test can compare what was sent, and in what
 * order. Each overridden request method formats its arguments into one space-separated line and
 * appends it to a shared list; nothing leaves the process. The first word tells the kinds of
 * request apart, and the sequence number closes the line after "#".
 */
#pragma once

#include <string>
#include <vector>

#include "control/quotecommander/IRequestSender.h"

namespace kxtest {

inline std::string joinCodes(const std::vector<std::string> &codes)
{
    std::string text;
    // The comma is added only once text has content, so {"600000", "000001"} gives "600000,000001"
    // and an empty list gives an empty string.
    for (const std::string &code : codes)
        text += (text.empty() ? "" : ",") + code;
    return text;
}

// Writes each quote message sent through it as one line.
class RecordingSender : public client2::control::quote::IRequestSender
{
public:
    void requestStockly(const std::string &market, const std::string &code, int metaId, int fieldId,
                        int start, int end, bool issub, int seq) override
    {
        // std::to_string has no bool overload, so issub is promoted to int and shows as 1 or 0.
        sent.push_back("stockly " + market + " " + code + " " + std::to_string(metaId) + " "
                       + std::to_string(fieldId) + " " + std::to_string(start) + " " + std::to_string(end)
                       + " " + std::to_string(issub) + " #" + std::to_string(seq));
    }
    void requestDailyByStockList(const std::string &market, const std::vector<std::string> &codes, int metaId,
                                 int fieldId, int date, bool issub, int seq) override
    {
        sent.push_back("stocks " + market + " " + joinCodes(codes) + " " + std::to_string(metaId) + " "
                       + std::to_string(fieldId) + " " + std::to_string(date) + " " + std::to_string(issub)
                       + " #" + std::to_string(seq));
    }
    void requestDailyBySectorList(const std::string &market, const std::vector<std::string> &sectors,
                                  int metaId, int fieldId, int date, bool issub, int seq) override
    {
        sent.push_back("sectors " + market + " " + joinCodes(sectors) + " " + std::to_string(metaId) + " "
                       + std::to_string(fieldId) + " " + std::to_string(date) + " " + std::to_string(issub)
                       + " #" + std::to_string(seq));
    }

    // Grows in call order and is not emptied here, so a test that checks several steps has to
    // clear it itself.
    std::vector<std::string> sent;
};

} // namespace kxtest
