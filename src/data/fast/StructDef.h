#pragma once

#include <string>
#include <vector>

namespace data {
namespace fast {

// One meta: its id, name, granularity and fields. The three field vectors
// run in parallel, one entry per field in definition order.
class StructDef
{
public:
    StructDef() = default;
    StructDef(const StructDef &other) = default;
    StructDef &operator=(const StructDef &other) = default;

    int getId() const { return m_id; }
    void setId(int id) { m_id = id; }
    const std::string &getName() const { return m_name; }
    void setName(const std::string &name) { m_name = name; }
    int getGranularity() const { return m_granularity; }
    void setGranularity(int granularity) { m_granularity = granularity; }

    std::vector<int> getFieldIds() const { return m_fieldIds; }
    std::vector<std::string> getFieldNames() const { return m_fieldNames; }
    // For each field the id of its DataType.
    std::vector<int> getFieldTypes() const { return m_fieldTypes; }

    void addField(int id, int type, const std::string &name);
    int fieldCount() const { return static_cast<int>(m_fieldNames.size()); }

    // Bytes of the binary form: 16 + name + 12 per field + field names.
    int binarySize() const;
    // Writes the binary form big-endian at out + pos (room of binarySize()
    // bytes) and advances pos.
    void writeBinary(char *out, int &pos) const;
    // Reads the binary form from data[pos, length); on success replaces this
    // definition and advances pos. A truncated or inconsistent form changes
    // nothing and returns false.
    bool readBinary(const char *data, int length, int &pos, bool bigEndian);

private:
    int m_id = 0;
    std::string m_name;
    int m_granularity = 0;
    std::vector<int> m_fieldIds;
    std::vector<std::string> m_fieldNames;
    std::vector<int> m_fieldTypes;
};

} // namespace fast
} // namespace data
