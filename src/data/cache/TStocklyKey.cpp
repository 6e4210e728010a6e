/*
 * Builds the key of an intraday series and turns it into three forms: a view for ordering, a text
 * for the store's rows and bytes for records.
 */
#include "data/cache/TStocklyKey.h"

#include "data/cache/KeyText.h"

namespace client2 {
namespace data {

// The numbers have no initialisers in the class, so they are zeroed here.
TStocklyKey::TStocklyKey()
    : metaId(0)
    , fieldId(0)
    , date(0)
{
}

TStocklyKey::TStocklyKey(const std::string &market, const std::string &code, int metaId, int fieldId,
                         int date)
    : market(market)
    , code(code)
    , metaId(metaId)
    , fieldId(fieldId)
    , date(date)
{
}

int TStocklyKey::compare(const TStocklyKey &other) const
{
    // Views spare copying the texts; meta 1 of market "B" sorts before meta 2 of market "A".
    return compareKeys(view(), other.view());
}

std::string TStocklyKey::toString() const
{
    // Every save pass builds one per changed entry: appended in place, no
    // format string to parse.
    std::string text;
    // The 4 is for the dashes between five fields.
    text.reserve(market.size() + code.size() + 3 * kKeyNumberDigits + 4);
    text += market;
    text += '-';
    text += code;
    appendKeyNumber(text, metaId);
    appendKeyNumber(text, fieldId);
    appendKeyNumber(text, date);
    return text;
}

void TStocklyKey::encode(RecordBytes &bytes, std::int32_t &pos) const
{
    encodeRecord(market, bytes, pos);
    encodeRecord(code, bytes, pos);
    encodeRecord(metaId, bytes, pos);
    encodeRecord(fieldId, bytes, pos);
    encodeRecord(date, bytes, pos);
}

bool TStocklyKey::decode(const RecordBytes &bytes, std::int32_t &pos)
{
    // Reads in encode's order and stops at the first failure, leaving the fields already read
    // overwritten.
    return decodeRecord(bytes, pos, market) && decodeRecord(bytes, pos, code)
        && decodeRecord(bytes, pos, metaId) && decodeRecord(bytes, pos, fieldId)
        && decodeRecord(bytes, pos, date);
}

} // namespace data
} // namespace client2
