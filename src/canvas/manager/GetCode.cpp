/*
 * Holds a market and code pair that is replaced in place.
 */
#include "canvas/manager/GetCode.h"

namespace canvas {
namespace data {

GetCode::GetCode(const std::string &market, const std::string &code)
    : m_market(market)
    , m_code(code)
{
}

GetCode::~GetCode() = default;

bool GetCode::set(const std::string &market, const std::string &code)
{
    // Compared before the assignments, which would make both sides equal.
    const bool changed = market != m_market || code != m_code;
    m_market = market;
    m_code = code;
    return changed;
}

} // namespace data
} // namespace canvas
