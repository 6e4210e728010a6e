#pragma once

#include <string>

namespace canvas {
namespace data {

// A shared reference to one stock (market and code), handed out by the
// stock selection: a holder sees every later change of its channel.
class GetCode
{
public:
    GetCode(const std::string &market, const std::string &code);
    virtual ~GetCode();

    // True when either text differs from the stored one.
    bool set(const std::string &market, const std::string &code);
    const std::string &market() const { return m_market; }
    const std::string &code() const { return m_code; }

private:
    std::string m_market;
    std::string m_code;
};

} // namespace data
} // namespace canvas
