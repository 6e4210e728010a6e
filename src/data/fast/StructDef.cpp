/*
 * Builds a structure description field by field and converts it to and from a flat binary record.
 * The ids, names and types of the fields sit in three parallel vectors, and the record holds them
 * as three runs behind a single count. Writer and reader must therefore keep the same order, and
 * the size calculation must change with them.
 */
#include "data/fast/StructDef.h"

#include "data/fast/TemplateBinaryIo.h"

namespace data {
namespace fast {

void StructDef::addField(int id, int type, const std::string &name)
{
    m_fieldIds.push_back(id);
    m_fieldTypes.push_back(type);
    m_fieldNames.push_back(name);
}

int StructDef::binarySize() const
{
    // The 16 covers the id, the name's length, the granularity and the count; the 12 covers each
    // field's id, name length and type. A 3-byte name and one field with a 2-byte name give 16 + 3
    // + 12 + 2 = 33.
    int size = 16 + static_cast<int>(m_name.size()) + 12 * fieldCount();
    for (const std::string &name : m_fieldNames)
        size += static_cast<int>(name.size());
    return size;
}

void StructDef::writeBinary(char *out, int &pos) const
{
    using namespace templateio;
    putInt32(out, pos, m_id);
    putBytes(out, pos, m_name);
    putInt32(out, pos, m_granularity);
    putInt32(out, pos, fieldCount());
    for (int id : m_fieldIds)
        putInt32(out, pos, id);
    for (const std::string &name : m_fieldNames)
        putBytes(out, pos, name);
    for (int type : m_fieldTypes)
        putInt32(out, pos, type);
}

bool StructDef::readBinary(const char *data, int length, int &pos, bool bigEndian)
{
    using namespace templateio;
    // Reading goes through a local position and a local object, so a failure at any step leaves
    // both pos and this object as they were.
    int p = pos;
    StructDef read;
    std::int32_t count = 0;
    if (!getInt32(data, length, p, bigEndian, read.m_id) || !getBytes(data, length, p, bigEndian, read.m_name)
        || !getInt32(data, length, p, bigEndian, read.m_granularity)
        || !getInt32(data, length, p, bigEndian, count))
        return false;
    // Each field takes at least 12 bytes, so a count beyond that is a lie and
    // must not size anything.
    if (count < 0 || count > (length - p) / 12)
        return false;
    read.m_fieldIds.resize(count);
    read.m_fieldNames.resize(count);
    read.m_fieldTypes.resize(count);
    for (int &id : read.m_fieldIds) {
        if (!getInt32(data, length, p, bigEndian, id))
            return false;
    }
    for (std::string &name : read.m_fieldNames) {
        if (!getBytes(data, length, p, bigEndian, name))
            return false;
    }
    for (int &type : read.m_fieldTypes) {
        if (!getInt32(data, length, p, bigEndian, type))
            return false;
    }
    *this = std::move(read);
    pos = p;
    return true;
}

} // namespace fast
} // namespace data
