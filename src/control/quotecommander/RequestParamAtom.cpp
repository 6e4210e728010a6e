/*
 * Turns a request atom into its two text keys and reads the full one back. The member versions of
 * toString and routeKey hand their fields to the static ones, so a key built from loose values
 * equals one built from an atom. Market and code are written unescaped, so neither may contain the
 * separator of the key it goes into.
 */
#include "control/quotecommander/RequestParamAtom.h"

#include <cstdlib>
#include <vector>

#include "kxlib/StringHelpers.h"

namespace client2 {
namespace control {
namespace quote {

namespace {

constexpr char kSeparator = '|';
constexpr char kRouteSeparator = '=';
constexpr std::size_t kAtomParts = 8;

int toInt(const std::string &part)
{
    return std::atoi(part.c_str());
}

} // namespace

// An atom built this way gives the text "0|||0|0|0|0|0".
RequestParamAtom::RequestParamAtom()
    : type(0)
    , metaId(0)
    , fieldId(0)
    , start(0)
    , end(0)
    , issub(false)
{
}

RequestParamAtom::RequestParamAtom(int type, const std::string &market, const std::string &code, int metaId,
                                   int fieldId, int start, int end, bool issub)
    : type(type)
    , market(market)
    , code(code)
    , metaId(metaId)
    , fieldId(fieldId)
    , start(start)
    , end(end)
    , issub(issub)
{
}

std::string RequestParamAtom::toString() const
{
    return toString(type, market, code, metaId, fieldId, start, end, issub);
}

std::string RequestParamAtom::toString(int type, const std::string &market, const std::string &code,
                                       int metaId, int fieldId, int start, int end, bool issub)
{
    // The order of the parts is a contract with fromString, which reads them by position.
    std::string text = std::to_string(type);
    text += kSeparator;
    text += market;
    text += kSeparator;
    text += code;
    text += kSeparator;
    text += std::to_string(metaId);
    text += kSeparator;
    text += std::to_string(fieldId);
    text += kSeparator;
    text += std::to_string(start);
    text += kSeparator;
    text += std::to_string(end);
    text += kSeparator;
    text += issub ? '1' : '0';
    return text;
}

bool RequestParamAtom::fromString(const std::string &text)
{
    // Empty parts have to survive the split: in "3|SH||5|7|0|10|1" the code is empty, and dropping
    // it would move every later number one place forward.
    const std::vector<std::string> parts = utils::splitKeepingEmpty(text, std::string(1, kSeparator));
    // Checked before the first assignment, so a short text cannot leave the atom half filled.
    if (parts.size() < kAtomParts)
        return false;
    type = toInt(parts[0]);
    market = parts[1];
    code = parts[2];
    metaId = toInt(parts[3]);
    fieldId = toInt(parts[4]);
    start = toInt(parts[5]);
    end = toInt(parts[6]);
    // Any number but 0 counts as true, while toString writes only 1 or 0.
    issub = toInt(parts[7]) != 0;
    return true;
}

std::string RequestParamAtom::routeKey() const
{
    return routeKey(type, market, code, metaId, fieldId);
}

std::string RequestParamAtom::routeKey(int type, const std::string &market, const std::string &code,
                                       int metaId, int fieldId)
{
    // Type 2, market SH, code 600000, meta 5 and field 7 give "2=SH=600000=5=7", whatever the
    // range and the flag are.
    std::string key = std::to_string(type);
    key += kRouteSeparator;
    key += market;
    key += kRouteSeparator;
    key += code;
    key += kRouteSeparator;
    key += std::to_string(metaId);
    key += kRouteSeparator;
    key += std::to_string(fieldId);
    return key;
}

} // namespace quote
} // namespace control
} // namespace client2
