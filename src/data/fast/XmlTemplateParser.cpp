/*
 * Turns XML definitions, or their binary form, into two maps: value types by type id and metas by
 * meta id, where a meta's fields refer to types by id. Both ways of loading fill local maps first,
 * swap them into the members and then let buildIndexes classify the metas; XML replaces the old
 * maps while the binary form merges into them. Lookups resolve a meta first and its type ids
 * second, so a field whose type is undefined is noticed at lookup and not at load. No method takes
 * a lock, so loading must be finished before other threads start looking things up.
 */
#include "data/fast/XmlTemplateParser.h"

#include <cstring>
#include <memory>

#include <boost/lexical_cast/try_lexical_convert.hpp>
#include <tinyxml.h>

#include "data/fast/TemplateBinaryIo.h"
#include "kxlib/KxException.h"
#include "kxlib/StringHelpers.h"

namespace data {
namespace fast {

namespace {

// Ends every message that goes through throwText.
const char *const kTextEnd = " ！";

// A plain decimal integer with an optional sign, no blanks; a missing
// attribute is refused like a malformed one.
bool intAttribute(const TiXmlElement *element, const char *name, int &value)
{
    // TinyXML returns null for an attribute that is not there, so it is tested before strlen reads
    // it.
    const char *text = element->Attribute(name);
    if (!text || !*text)
        return false;
    // The whole text has to convert: "10" gives 10, while "10a", "1.5" and a number outside the
    // range of int give false.
    return boost::conversion::try_lexical_convert(text, std::strlen(text), value);
}

// Translates a category attribute by exact, case-sensitive match, so "vInt" is known and "vint" is
// not. A null name, which stands for a missing attribute, and an unknown one return false and
// leave category as it was.
bool categoryCode(const char *name, int &category)
{
    static const struct
    {
        const char *name;
        int category;
    } names[] = {
        {"int", CategoryInt},        {"double", CategoryDouble},        {"string", CategoryString},
        {"vInt", CategoryVectorInt}, {"vDouble", CategoryVectorDouble}, {"vString", CategoryVectorString},
    };
    if (!name)
        return false;
    for (const auto &entry : names) {
        if (std::strcmp(name, entry.name) == 0) {
            category = entry.category;
            return true;
        }
    }
    return false;
}

std::string metaIdText(int metaId)
{
    return "metaId=" + std::to_string(metaId);
}

std::string metaNameText(const std::string &metaName)
{
    return "metaName=" + metaName;
}

// Being noreturn lets lookups such as structOfName end in a throw without a return statement after
// it.
[[noreturn]] void throwText(const char *file, int line, const std::string &text)
{
    throw kxexception::KxException(file, line, (text + kTextEnd).c_str());
}

// A macro, because __FILE__ and __LINE__ must expand where the lookup fails and not inside
// throwText.
#define KX_THROW_TEXT(text) throwText(__FILE__, __LINE__, (text))

} // namespace

XmlTemplateParser::XmlTemplateParser() = default;

// Null text and text that TinyXML rejects return false before any member is touched. An accepted
// document goes on to parseDocument, which loadFile uses too.
bool XmlTemplateParser::parse(const char *xmlText)
{
    if (!xmlText)
        return false;
    TiXmlDocument document;
    document.Parse(xmlText, nullptr, TIXML_DEFAULT_ENCODING);
    if (document.Error())
        return false;
    return parseDocument(document);
}

// Unlike parse, reports every failure by exception. An unreadable file and a malformed definition
// raise the same message.
void XmlTemplateParser::loadFile(const std::string &path)
{
    if (path.empty())
        KX_THROW("传入的文件地址为空，无法读取!");
    TiXmlDocument document;
    // The order matters: parseDocument runs only when the file has loaded.
    if (!document.LoadFile(path, TIXML_DEFAULT_ENCODING) || !parseDocument(document))
        KX_THROW("解析XML文件失败!");
}

// Both maps are built aside and swapped in only when the whole document is
// understood, so a bad definition never leaves a half-filled parser.
bool XmlTemplateParser::parseDocument(const TiXmlDocument &document)
{
    DataTypeMap dataTypes;
    StructMap structs;
    if (!parseDataTypes(document, dataTypes) || !parseStructs(document, structs))
        return false;
    // From here the load counts as successful. The previous definitions move into the local maps
    // and are freed on return.
    m_dataTypes.swap(dataTypes);
    m_structs.swap(structs);
    // Has to follow the swaps, since it reads the member maps and not the local ones.
    buildIndexes();
    m_loaded = true;
    return true;
}

// Reads each type's id, category, unit and precision. One bad entry fails the whole list, and
// parseDocument then discards the map.
bool XmlTemplateParser::parseDataTypes(const TiXmlDocument &document, DataTypeMap &dataTypes)
{
    const TiXmlElement *root = document.FirstChildElement("MarketData");
    const TiXmlElement *list = root ? root->FirstChildElement("DataTypes") : nullptr;
    // A document without this section is valid and has no types, so a successful parse of it
    // empties the member map.
    if (!list)
        return true;
    for (const TiXmlElement *element = list->FirstChildElement("DataType"); element;
         element = element->NextSiblingElement()) {
        DataType type;
        if (!intAttribute(element, "id", type.id)
            || !categoryCode(element->Attribute("category"), type.category))
            return false;
        // The category decides which attributes are mandatory. Int and both numeric vectors need a
        // unit and get a fixed precision; only double reads its precision from the XML.
        switch (type.category) {
        case CategoryInt:
        case CategoryVectorInt:
        case CategoryVectorDouble:
            // Plain int gets precision 0; vInt and vDouble get 10. A precision attribute on these
            // is not looked at.
            type.precision = type.category == CategoryInt ? 0 : 10;
            if (!intAttribute(element, "unit", type.unit))
                return false;
            break;
        case CategoryDouble:
            if (!intAttribute(element, "unit", type.unit)
                || !intAttribute(element, "precision", type.precision))
                return false;
            break;
        // Text has no unit to read, so -1 is stored and a unit attribute is not looked at.
        default: // string and vString
            type.precision = 10;
            type.unit = -1;
            break;
        }
        // A repeated id overwrites the earlier type.
        dataTypes[type.id] = type;
    }
    return true;
}

// Reads each meta with its fields in document order. Type ids are stored unchecked, so a field may
// name a type that DataTypes lacks; buildIndexes skips such a field and the type lookups throw for
// it.
bool XmlTemplateParser::parseStructs(const TiXmlDocument &document, StructMap &structs)
{
    const TiXmlElement *root = document.FirstChildElement("MarketData");
    const TiXmlElement *list = root ? root->FirstChildElement("Structs") : nullptr;
    if (!list)
        return true;
    for (const TiXmlElement *element = list->FirstChildElement("Struct"); element;
         element = element->NextSiblingElement()) {
        StructDef def;
        int id = 0;
        int granularity = 0;
        const char *name = element->Attribute("name");
        // A missing name is refused, but an empty one passes.
        if (!intAttribute(element, "id", id) || !name || !intAttribute(element, "granularity", granularity))
            return false;
        def.setId(id);
        def.setName(name);
        def.setGranularity(granularity);
        // Without a Fields element the loop does not run and the meta is kept with no fields.
        const TiXmlElement *fields = element->FirstChildElement("Fields");
        for (const TiXmlElement *field = fields ? fields->FirstChildElement("Field") : nullptr; field;
             field = field->NextSiblingElement()) {
            int fieldType = 0;
            int fieldId = 0;
            // The field's name is the element's text, not an attribute; GetText returns null for
            // an empty element, which fails the document below.
            const char *fieldName = field->GetText();
            if (!intAttribute(field, "type", fieldType) || !intAttribute(field, "id", fieldId) || !fieldName)
                return false;
            // The order of these calls fixes the field indexes that getFieldType and getFieldIndex
            // work with.
            def.addField(fieldId, fieldType, fieldName);
        }
        // As with types, the last definition of a repeated id wins.
        structs[id] = def;
    }
    return true;
}

// The sets are only ever added to: ids seen by an earlier load stay.
void XmlTemplateParser::buildIndexes()
{
    // Both flags start true and are only ever cleared, so a meta without fields, or with none
    // whose type is known, lands in both sets.
    for (const auto &entry : m_structs) {
        bool numeric = true;
        bool uniform = true;
        bool haveFirst = false;
        int firstCategory = 0;
        for (int typeId : entry.second.getFieldTypes()) {
            const auto found = m_dataTypes.find(typeId);
            // An undefined type says nothing about its category, so it affects neither flag.
            if (found == m_dataTypes.end())
                continue;
            const int category = found->second.category;
            // A meta is numeric when its known fields are all plain int or double; int and double
            // may be mixed.
            if (category != CategoryInt && category != CategoryDouble)
                numeric = false;
            if (!haveFirst) {
                haveFirst = true;
                firstCategory = category;
                // The vector test on the first field is enough, because any later field must share
                // its category to keep the flag. Three double fields are uniform; int with double
                // is not, and neither is vInt with vInt.
                if (category & kVectorCategoryBit)
                    uniform = false;
            } else if (category != firstCategory) {
                uniform = false;
            }
        }
        if (numeric)
            m_numericMetas.insert(entry.first);
        if (uniform)
            m_uniformMetas.insert(entry.first);
    }
}

// Computes the exact size first, then fills one buffer. Layout: marker byte, type count, 16 bytes
// per type, struct count, then each struct in its own binary form.
char *XmlTemplateParser::writeBinary(int &size) const
{
    // One marker byte plus a 4-byte count make 5, each type has four 4-byte ints, and the last 4
    // hold the struct count. Two types and no structs give 5 + 32 + 4 = 41 bytes.
    size = 5 + 16 * static_cast<int>(m_dataTypes.size()) + 4;
    for (const auto &entry : m_structs)
        size += entry.second.binarySize();
    char *out = new char[size];
    int pos = 0;
    // Tells readBinary that the integers after it are big-endian, which is the order putInt32
    // writes.
    out[pos++] = '1';
    templateio::putInt32(out, pos, static_cast<std::int32_t>(m_dataTypes.size()));
    // The field order id, category, precision, unit must match the reads in readBinary.
    for (const auto &entry : m_dataTypes) {
        templateio::putInt32(out, pos, entry.second.id);
        templateio::putInt32(out, pos, entry.second.category);
        templateio::putInt32(out, pos, entry.second.precision);
        templateio::putInt32(out, pos, entry.second.unit);
    }
    templateio::putInt32(out, pos, static_cast<std::int32_t>(m_structs.size()));
    for (const auto &entry : m_structs)
        entry.second.writeBinary(out, pos);
    return out;
}

bool XmlTemplateParser::readBinary(const char *data, int length)
{
    if (!data || length < 1)
        return false;
    // Any marker other than '1' selects little-endian.
    const bool bigEndian = data[0] == '1';
    int pos = 1;
    // Working on copies of the current maps gives the merge: ids absent from the data survive, ids
    // present are overwritten. It also means a failure part way through leaves the members alone.
    DataTypeMap dataTypes = m_dataTypes;
    StructMap structs = m_structs;

    std::int32_t count = 0;
    // Comparing count with the room left divided by 16 avoids overflow and ensures all the types
    // fit. With 40 bytes left, a count of 2 passes and 3 is refused.
    if (!templateio::getInt32(data, length, pos, bigEndian, count) || count < 0
        || count > (length - pos) / 16)
        return false;
    for (std::int32_t i = 0; i < count; ++i) {
        DataType type;
        // The results can be ignored because the count check has already proved that 16 bytes per
        // type are there.
        templateio::getInt32(data, length, pos, bigEndian, type.id);
        templateio::getInt32(data, length, pos, bigEndian, type.category);
        templateio::getInt32(data, length, pos, bigEndian, type.precision);
        templateio::getInt32(data, length, pos, bigEndian, type.unit);
        dataTypes[type.id] = type;
    }
    // A struct takes at least 16 bytes, so this bounds the loop before it starts. Names and fields
    // add more, which is why each StructDef still checks its own room.
    if (!templateio::getInt32(data, length, pos, bigEndian, count) || count < 0
        || count > (length - pos) / 16)
        return false;
    for (std::int32_t i = 0; i < count; ++i) {
        StructDef def;
        if (!def.readBinary(data, length, pos, bigEndian))
            return false;
        structs[def.getId()] = std::move(def);
    }
    m_dataTypes.swap(dataTypes);
    m_structs.swap(structs);
    buildIndexes();
    m_loaded = true;
    return true;
}

// Returns a reference into m_structs, so it must not be kept across another load. An unknown id
// throws.
const StructDef &XmlTemplateParser::structOf(int metaId) const
{
    const auto found = m_structs.find(metaId);
    if (found == m_structs.end())
        KX_THROW_TEXT("无法找到metaId: " + std::to_string(metaId));
    return found->second;
}

// Names are not indexed, so this scans the metas in ascending id order. If two share a name, the
// one with the lower id is returned.
const StructDef &XmlTemplateParser::structOfName(const std::string &metaName) const
{
    for (const auto &entry : m_structs) {
        if (entry.second.getName() == metaName)
            return entry.second;
    }
    KX_THROW_TEXT("无法找到metaName: " + metaName);
}

// Resolves all fields in order, so the result lines up with the field indexes. A single undefined
// type makes the whole call throw; metaText only labels that message.
std::vector<DataType> XmlTemplateParser::fieldTypesOf(const StructDef &def, const std::string &metaText) const
{
    const std::vector<int> typeIds = def.getFieldTypes();
    std::vector<DataType> types;
    types.reserve(typeIds.size());
    for (size_t i = 0; i < typeIds.size(); ++i) {
        const auto found = m_dataTypes.find(typeIds[i]);
        if (found == m_dataTypes.end())
            KX_THROW_TEXT("无法找到field类型: " + metaText + " fieldIndex=" + std::to_string(i));
        types.push_back(found->second);
    }
    return types;
}

// Linear search in which the first match wins. With fields "open" and "Close", looking for "close"
// gives 1 when case is ignored and -1 otherwise.
int XmlTemplateParser::indexOfName(const StructDef &def, const std::string &fieldName, bool ignoreCase) const
{
    const std::vector<std::string> names = def.getFieldNames();
    // Lowered once here, so that only the stored names are converted inside the loop.
    const std::string wanted = ignoreCase ? utils::toLowerString(fieldName) : fieldName;
    for (size_t i = 0; i < names.size(); ++i) {
        if ((ignoreCase ? utils::toLowerString(names[i]) : names[i]) == wanted)
            return static_cast<int>(i);
    }
    return -1;
}

std::vector<DataType> XmlTemplateParser::getFieldTypes(int metaId) const
{
    return fieldTypesOf(structOf(metaId), metaIdText(metaId));
}

std::vector<DataType> XmlTemplateParser::getFieldTypesByMetaName(const std::string &metaName) const
{
    return fieldTypesOf(structOfName(metaName), metaNameText(metaName));
}

// Goes through getFieldTypes, so it throws in the same cases: an unknown meta or any field with an
// undefined type.
std::vector<int> XmlTemplateParser::getFieldCategories(int metaId) const
{
    std::vector<int> categories;
    for (const DataType &type : getFieldTypes(metaId))
        categories.push_back(type.category);
    return categories;
}

std::vector<int> XmlTemplateParser::getFieldCategoriesByMetaName(const std::string &metaName) const
{
    std::vector<int> categories;
    for (const DataType &type : getFieldTypesByMetaName(metaName))
        categories.push_back(type.category);
    return categories;
}

DataType XmlTemplateParser::getFieldType(int metaId, int fieldIndex) const
{
    const StructDef &def = structOf(metaId);
    const std::vector<int> typeIds = def.getFieldTypes();
    const std::string where = metaIdText(metaId) + " fieldIndex=" + std::to_string(fieldIndex);
    // Compared unsigned, so a negative index is out of range as well.
    if (static_cast<unsigned>(fieldIndex) >= static_cast<unsigned>(def.fieldCount()))
        KX_THROW_TEXT("指定的field越界: " + where);
    // The index is valid for typeIds too, because a StructDef's field vectors run in parallel.
    const auto found = m_dataTypes.find(typeIds[fieldIndex]);
    if (found == m_dataTypes.end())
        KX_THROW_TEXT("无法找到field类型: " + where);
    return found->second;
}

// Looks up by the field's own id, which need not equal its position; the position found in ids
// then selects the type id.
DataType XmlTemplateParser::getFieldTypeById(int metaId, int fieldId) const
{
    const StructDef &def = structOf(metaId);
    const std::vector<int> ids = def.getFieldIds();
    const std::vector<int> typeIds = def.getFieldTypes();
    for (size_t i = 0; i < ids.size(); ++i) {
        if (ids[i] != fieldId)
            continue;
        const auto found = m_dataTypes.find(typeIds[i]);
        if (found != m_dataTypes.end())
            return found->second;
        // The first field with this id settles the matter. If its type is undefined the search
        // stops and throws, without trying a later duplicate.
        break;
    }
    KX_THROW_TEXT("无法找到field类型: " + metaIdText(metaId) + " fieldId=" + std::to_string(fieldId));
}

// An unknown field name and a field with an undefined type end in the same exception.
DataType XmlTemplateParser::getFieldTypeByName(int metaId, const std::string &fieldName,
                                               bool ignoreCase) const
{
    const StructDef &def = structOf(metaId);
    const int index = indexOfName(def, fieldName, ignoreCase);
    if (index >= 0) {
        const auto found = m_dataTypes.find(def.getFieldTypes()[index]);
        if (found != m_dataTypes.end())
            return found->second;
    }
    KX_THROW_TEXT("无法找到field类型: " + metaIdText(metaId) + " fieldName=" + fieldName);
}

// An unknown meta still throws here; -1 only reports a missing field.
int XmlTemplateParser::getFieldIndex(int metaId, const std::string &fieldName, bool ignoreCase) const
{
    return indexOfName(structOf(metaId), fieldName, ignoreCase);
}

std::vector<std::string> XmlTemplateParser::getFieldNames(int metaId) const
{
    // Searches the map directly, since structOf would throw for an unknown id.
    const auto found = m_structs.find(metaId);
    return found == m_structs.end() ? std::vector<std::string>() : found->second.getFieldNames();
}

int XmlTemplateParser::getGranularity(int metaId) const
{
    return structOf(metaId).getGranularity();
}

int XmlTemplateParser::getGranularityByMetaName(const std::string &metaName) const
{
    return structOfName(metaName).getGranularity();
}

std::string XmlTemplateParser::getMetaName(int metaId) const
{
    // Does its own search instead of calling structOf so that the message speaks of the metaName.
    const auto found = m_structs.find(metaId);
    if (found == m_structs.end())
        KX_THROW_TEXT("无法找到metaName: " + metaIdText(metaId));
    return found->second.getName();
}

// Copies the types out in ascending id order, the order of the map.
std::vector<DataType> XmlTemplateParser::getDataTypes() const
{
    std::vector<DataType> types;
    types.reserve(m_dataTypes.size());
    for (const auto &entry : m_dataTypes)
        types.push_back(entry.second);
    return types;
}

std::vector<StructDef> XmlTemplateParser::getStructs() const
{
    std::vector<StructDef> structs;
    structs.reserve(m_structs.size());
    for (const auto &entry : m_structs)
        structs.push_back(entry.second);
    return structs;
}

std::vector<int> XmlTemplateParser::getMetaIds() const
{
    std::vector<int> ids;
    ids.reserve(m_structs.size());
    for (const auto &entry : m_structs)
        ids.push_back(entry.first);
    return ids;
}

// An id that no load has classified gives false, the same answer as for a meta that is not
// numeric.
bool XmlTemplateParser::isNumericMeta(int metaId) const
{
    return m_numericMetas.count(metaId) != 0;
}

bool XmlTemplateParser::isUniformMeta(int metaId) const
{
    return m_uniformMetas.count(metaId) != 0;
}

} // namespace fast
} // namespace data
