// The record blocks of quote answers: the incremental compressor's decoders
// (row and column form), its column decoders, the record key readers and
// the compressor module's wrappers.
//
// Input: a selector byte (low 2 bits: which reader; bits 2-3: the block's
// position), then for the column decoders a width, unit and precision, and
// the bytes.
#include <cstdint>
#include <cstdlib>
#include <list>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "FuzzInput.h"
#include "RecordTemplates.h"
#include "data/fast/XmlTemplateParser.h"
#include "data/fast/aggregate/StructValue.h"
#include "data/fast/aggregate/compressor/IncrementalCompressor.h"
#include "global/Compressor.h"
#include "kxlib/KxException.h"

namespace {

using data::fast::StructValue;
using data::fast::XmlTemplateParser;
using data::fast::aggregate::compressor::IncrementalCompressor;
using Bytes = std::vector<unsigned char>;


boost::shared_ptr<XmlTemplateParser> g_parser;
const IncrementalCompressor *g_compressor = nullptr;

// Records that decoded must encode (row form, both byte orders) into a
// block that decodes to the same records, unless the templates cannot type
// them, which the encoder reports by throwing.
void checkRoundTrip(const std::list<StructValue> &records)
{
    for (int byteOrder : {0, 1}) {
        Bytes once;
        try {
            g_compressor->encodeValues(records, once, byteOrder, 1, IncrementalCompressor::kDefaultUnitWidth);
        } catch (const kxexception::KxException &) {
            return;
        }
        std::list<StructValue> back;
        if (!g_compressor->decodeValues(once, 0, back) || back.size() != records.size())
            std::abort();
        Bytes twice;
        g_compressor->encodeValues(back, twice, byteOrder, 1, IncrementalCompressor::kDefaultUnitWidth);
        if (twice != once)
            std::abort();
    }
}

enum Outcome { Refused, Decoded, Thrown };

// A column block naming a meta or field type the templates lack throws the
// parser's exception by design; the callers catch it.
template<typename Decode> Outcome outcomeOf(Decode decode)
{
    try {
        return decode() ? Decoded : Refused;
    } catch (const kxexception::KxException &) {
        return Thrown;
    }
}

void decodeBlock(const Bytes &in, std::size_t position)
{
    std::vector<StructValue> values(1);
    std::vector<boost::shared_ptr<StructValue>> pointers;
    std::list<StructValue> list;
    std::string xml = "x";
    StructValue key;
    const Outcome outcome = outcomeOf([&] { return g_compressor->decodeValues(in, position, values); });
    // Every form reads the same block the same way.
    if (outcomeOf([&] { return g_compressor->decodeValues(in, position, pointers); }) != outcome
        || outcomeOf([&] { return g_compressor->decodeValues(in, position, list); }) != outcome
        || outcomeOf([&] { return g_compressor->decodeToXml(in, position, xml); }) != outcome)
        std::abort();
    g_compressor->peekCommonKey(in, position, key);
    if (outcome != Decoded) {
        // Nothing half-read reaches the caller.
        if (values.size() != 1 || !pointers.empty() || !list.empty() || xml != "x")
            std::abort();
        return;
    }
    if (values.size() - 1 != pointers.size() || list.size() < pointers.size())
        std::abort();
    checkRoundTrip(list);
}

void decodeColumns(kxfuzz::FuzzInput &input)
{
    const int unitWidth = input.takeByte() & 0x0F;
    const int unit = input.takeInt32BE();
    const int precision = static_cast<std::int8_t>(input.takeByte());
    const Bytes bytes = input.rest();
    std::vector<int> ints;
    std::vector<double> doubles;
    const bool intOk
        = IncrementalCompressor::decodeIntColumn(precision, unit, bytes.size(), bytes.data(), unitWidth, ints);
    const bool doubleOk = IncrementalCompressor::decodeDoubleColumn(precision, unit, bytes.size(), bytes.data(),
                                                                    unitWidth, doubles);
    if (intOk != doubleOk || ints.size() != doubles.size())
        std::abort();
}

void readKeys(const Bytes &in)
{
    for (bool bigEndian : {false, true}) {
        const unsigned char *const end = in.data() + in.size();
        const unsigned char *cursor = in.data();
        StructValue value;
        while (StructValue::readKeyWithTime(bigEndian, value, cursor, end)
               && StructValue::readKey(bigEndian, value, cursor, end)
               && StructValue::readMarketKey(bigEndian, value, cursor, end)) {
        }
        if (cursor < in.data() || cursor > end)
            std::abort();
    }
}

void decodeThroughModule(const Bytes &in, unsigned position)
{
    std::vector<StructValue> values;
    std::vector<boost::shared_ptr<StructValue>> pointers;
    std::list<StructValue> list;
    std::string xml;
    outcomeOf([&] { return decompressStructValues(in, values, position); });
    outcomeOf([&] { return decompressStructValuePtrs(pointers, in, position); });
    outcomeOf([&] { return decompressStructValueList(list, in, position); });
    outcomeOf([&] { return decompressToXml(xml, in, position); });
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    kxfuzz::silenceLogging();
    g_parser = boost::make_shared<XmlTemplateParser>();
    if (!g_parser->parse(kxfuzz::kRecordTemplates))
        std::abort();
    g_compressor = new IncrementalCompressor(g_parser);
    initIncrementalCompressor(g_parser);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    kxfuzz::FuzzInput input(data, size);
    const std::uint8_t selector = input.takeByte();
    const std::size_t position = (selector >> 2) & 3;
    switch (selector & 3) {
    case 0:
        decodeBlock(input.rest(), position);
        break;
    case 1:
        decodeColumns(input);
        break;
    case 2:
        readKeys(input.rest());
        break;
    default:
        decodeThroughModule(input.rest(), static_cast<unsigned>(position));
        break;
    }
    return 0;
}
