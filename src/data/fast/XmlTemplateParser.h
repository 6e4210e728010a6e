#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "data/fast/DataType.h"
#include "data/fast/StructDef.h"

class TiXmlDocument;

namespace data {
namespace fast {

// The data definitions: per meta its fields and per field its value type.
// Filled once at start-up (from the XML text or the binary form), then only
// read, from any number of threads. Lookups that cannot be answered throw
// KxException.
class XmlTemplateParser
{
public:
    XmlTemplateParser();

    // Parses the XML text. On success replaces both maps, adds to the sets,
    // sets loaded and returns true. Broken XML or a malformed definition
    // (missing or non-integer attribute, unknown category, nameless field)
    // changes nothing and returns false.
    bool parse(const char *xmlText);
    // The same from a file; throws for an empty path and for a file that
    // cannot be read or parsed.
    void loadFile(const std::string &path);

    // A new buffer (new char[], released by the caller with delete[]) with
    // the binary form; its size through the argument.
    char *writeBinary(int &size) const;
    // Reads the binary form from length bytes, merging DataTypes and Structs
    // by id. A truncated or inconsistent form changes nothing and returns
    // false.
    bool readBinary(const char *data, int length);

    bool isLoaded() const { return m_loaded; }

    std::vector<DataType> getFieldTypes(int metaId) const;
    std::vector<DataType> getFieldTypesByMetaName(const std::string &metaName) const;
    std::vector<int> getFieldCategories(int metaId) const;
    std::vector<int> getFieldCategoriesByMetaName(const std::string &metaName) const;
    DataType getFieldType(int metaId, int fieldIndex) const;
    DataType getFieldTypeById(int metaId, int fieldId) const;
    DataType getFieldTypeByName(int metaId, const std::string &fieldName, bool ignoreCase) const;
    // Index of the first field with that name, or -1.
    int getFieldIndex(int metaId, const std::string &fieldName, bool ignoreCase) const;
    // Empty for an unknown meta.
    std::vector<std::string> getFieldNames(int metaId) const;
    int getGranularity(int metaId) const;
    int getGranularityByMetaName(const std::string &metaName) const;
    std::string getMetaName(int metaId) const;
    std::vector<DataType> getDataTypes() const;
    std::vector<StructDef> getStructs() const;
    std::vector<int> getMetaIds() const;
    bool isNumericMeta(int metaId) const;
    bool isUniformMeta(int metaId) const;

private:
    using DataTypeMap = std::map<int, DataType>;
    using StructMap = std::map<int, StructDef>;

    bool parseDocument(const TiXmlDocument &document);
    static bool parseDataTypes(const TiXmlDocument &document, DataTypeMap &dataTypes);
    static bool parseStructs(const TiXmlDocument &document, StructMap &structs);
    void buildIndexes();

    const StructDef &structOf(int metaId) const;
    const StructDef &structOfName(const std::string &metaName) const;
    std::vector<DataType> fieldTypesOf(const StructDef &def, const std::string &metaText) const;
    int indexOfName(const StructDef &def, const std::string &fieldName, bool ignoreCase) const;

    DataTypeMap m_dataTypes;
    StructMap m_structs;
    std::set<int> m_numericMetas;
    std::set<int> m_uniformMetas;
    bool m_loaded = false;
};

} // namespace fast
} // namespace data
