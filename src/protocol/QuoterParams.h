#pragma once

#include <string>
#include <vector>

namespace net {
namespace protocal {

// The request records that the quote requests and checkers carry first.

// An intraday series of one stock.
struct QuoterStocklyParam
{
    std::string market;
    std::string code;
    int meta = 0;
    int field = 0;
    int start = 0;
    int end = 0;
    // 1: keep sending real-time updates; 0: one answer.
    unsigned char subscribe = 0;
};

// Day bars of a list of stocks (0x3002) or sectors (0x3003).
struct QuoterDailyParam
{
    std::string market;
    std::vector<std::string> codes;
    int meta = 0;
    int field = 0;
    int start = 0;
    unsigned char subscribe = 0;
};

struct QuoterKeyFrameParam
{
    std::string text;
    int value1 = 0;
    int value2 = 0;
};

} // namespace protocal
} // namespace net
