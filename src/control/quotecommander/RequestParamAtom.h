#pragma once

#include <string>

namespace client2 {
namespace control {
namespace quote {

// One series of one request. Its text is the key under which the registry
// merges subscriptions to the same series; its route key leaves out start,
// end and flag, because real-time packages name only the series.
struct RequestParamAtom
{
    RequestParamAtom();
    RequestParamAtom(int type, const std::string &market, const std::string &code, int metaId, int fieldId,
                     int start, int end, bool issub);

    // "type|market|code|meta|field|start|end|flag", the flag as 1 or 0.
    std::string toString() const;
    static std::string toString(int type, const std::string &market, const std::string &code, int metaId,
                                int fieldId, int start, int end, bool issub);
    // Reads a text back; with fewer than eight parts it fails and leaves the
    // atom as it was. Numbers read as atoi does; further parts are ignored.
    bool fromString(const std::string &text);

    // "type=market=code=meta=field".
    std::string routeKey() const;
    static std::string routeKey(int type, const std::string &market, const std::string &code, int metaId,
                                int fieldId);

    int type;
    std::string market;
    std::string code;
    int metaId;
    int fieldId;
    int start;
    int end;
    bool issub;
};

} // namespace quote
} // namespace control
} // namespace client2
