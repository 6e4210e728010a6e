// The data-definition parser: the XML text and the binary form, and every
// lookup of what was loaded.
//
// Input: a selector byte (even: XML text, odd: binary form), then the text
// or the form.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "FuzzInput.h"
#include "data/fast/XmlTemplateParser.h"
#include "kxlib/KxException.h"

namespace {

using data::fast::XmlTemplateParser;

std::vector<char> binaryOf(const XmlTemplateParser &parser)
{
    int size = 0;
    std::unique_ptr<char[]> form(parser.writeBinary(size));
    if (size < 9)
        std::abort();
    return std::vector<char>(form.get(), form.get() + size);
}

// Lookups of unknown names or ids throw by design; anything else escaping
// is a finding.
template<typename Lookup> void tolerate(Lookup lookup)
{
    try {
        lookup();
    } catch (const kxexception::KxException &) {
    }
}

void lookAround(const XmlTemplateParser &parser)
{
    parser.getDataTypes();
    for (int metaId : parser.getMetaIds()) {
        tolerate([&] { parser.getFieldTypes(metaId); });
        tolerate([&] { parser.getFieldCategories(metaId); });
        tolerate([&] { parser.getGranularity(metaId); });
        tolerate([&] { parser.isNumericMeta(metaId); });
        tolerate([&] { parser.isUniformMeta(metaId); });
        std::string name;
        tolerate([&] { name = parser.getMetaName(metaId); });
        tolerate([&] { parser.getFieldTypesByMetaName(name); });
        tolerate([&] { parser.getFieldCategoriesByMetaName(name); });
        tolerate([&] { parser.getGranularityByMetaName(name); });
        const std::vector<std::string> fields = parser.getFieldNames(metaId);
        for (std::size_t i = 0; i < fields.size() && i < 8; ++i) {
            tolerate([&] { parser.getFieldType(metaId, static_cast<int>(i)); });
            tolerate([&] { parser.getFieldTypeByName(metaId, fields[i], true); });
            tolerate([&] { parser.getFieldIndex(metaId, fields[i], false); });
        }
        tolerate([&] { parser.getFieldType(metaId, -1); });
        tolerate([&] { parser.getFieldType(metaId, static_cast<int>(fields.size())); });
        tolerate([&] { parser.getFieldTypeById(metaId, 1); });
    }
}

// What was loaded writes a binary form that loads into the same definitions.
void checkBinaryRoundTrip(const XmlTemplateParser &parser)
{
    const std::vector<char> form = binaryOf(parser);
    XmlTemplateParser copy;
    if (!copy.readBinary(form.data(), static_cast<int>(form.size())))
        std::abort();
    if (binaryOf(copy) != form || copy.getMetaIds() != parser.getMetaIds())
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    kxfuzz::FuzzInput input(data, size);
    const bool binary = input.takeByte() & 1;
    const std::vector<unsigned char> bytes = input.rest();

    XmlTemplateParser parser;
    bool loaded = false;
    if (binary) {
        // An exactly sized copy, so any read past the end is caught.
        const std::vector<char> form(bytes.begin(), bytes.end());
        loaded = parser.readBinary(form.data(), static_cast<int>(form.size()));
    } else {
        const std::string text(bytes.begin(), bytes.end());
        loaded = parser.parse(text.c_str());
    }
    if (loaded != parser.isLoaded())
        std::abort();
    if (!loaded)
        return 0;
    lookAround(parser);
    checkBinaryRoundTrip(parser);
    return 0;
}
