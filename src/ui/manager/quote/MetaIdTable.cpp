/*
 * Reads the mapping from XML and answers lookups for a history field: which real-time meta and
 * field stand for it, and how a real-time value is scaled to it. loadFromText fills two local
 * maps, with helpers that throw on bad input, and swaps them in at the end, so a failed load
 * changes nothing. realTimeId and convert both try the whole-meta map before the single-field map;
 * the order must stay the same in both, or a value would be scaled by an entry its id did not come
 * from.
 */
#include "ui/manager/quote/MetaIdTable.h"

#include <cmath>
#include <stdexcept>
#include <vector>

#include <tinyxml.h>

#include <QString>

#include "data/KxDataHelper.h"
#include "data/fast/StructDef.h"
#include "data/fast/XmlTemplateParser.h"
#include "kxlib/KxException.h"
#include "kxlib/KxLogger.h"

namespace ui {
namespace manager {

namespace {

using client2::kxlib::KxLogger;

// Values within this distance of 1 leave a value as it is.
constexpr double kUnitFactorTolerance = 0.001;

// A load that cannot go on; the text says why.
struct LoadError : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

// Spaces around the number are accepted; an absent, empty or non-integer attribute throws
// LoadError and so ends the whole load.
int intAttribute(const TiXmlElement &element, const char *name)
{
    const char *text = element.Attribute(name);
    if (!text)
        throw LoadError(std::string(element.Value()) + " without " + name);
    bool ok = false;
    const int value = QString::fromUtf8(text).trimmed().toInt(&ok);
    if (!ok)
        throw LoadError(std::string(name) + " \"" + text + "\" is not an integer");
    return value;
}

double factorAttribute(const TiXmlElement &element)
{
    const char *text = element.Attribute("factor");
    if (!text)
        return 1.0;
    bool ok = false;
    const double value = QString::fromUtf8(text).trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        throw LoadError(std::string("factor \"") + text + "\" is not a number");
    return value;
}

// An absent attribute and a text other than the two exact lower-case words both mean StockTypeAny.
int stockTypeAttribute(const TiXmlElement &element)
{
    const char *text = element.Attribute("stockType");
    const std::string type = text ? text : "";
    if (type == "index")
        return MetaIdTable::StockTypeIndex;
    if (type == "stock")
        return MetaIdTable::StockTypeStock;
    return MetaIdTable::StockTypeAny;
}

// The id the meta's definition gives the named field (names compared without
// regard to case); 0 for a name the definition lacks. Ids may leave gaps
// (20001 has 1, 2, 3, 6, 7), so the position is not the id. An unknown meta
// throws.
int fieldIdOf(const ::data::fast::XmlTemplateParser &parser, int metaId, const char *name)
{
    const int index = parser.getFieldIndex(metaId, name ? name : "", true);
    if (index < 0)
        return 0;
    for (const ::data::fast::StructDef &meta : parser.getStructs()) {
        if (meta.getId() != metaId)
            continue;
        // The index is a position in this list: for ids 1, 2, 3, 6, 7 index 3 gives id 6.
        const std::vector<int> ids = meta.getFieldIds();
        return std::size_t(index) < ids.size() ? ids[std::size_t(index)] : 0;
    }
    return 0;
}

} // namespace

MetaIdTable::MetaIdTable(client2::data::KxDataHelper *dataHelper)
    : m_dataHelper(dataHelper)
{
}

bool MetaIdTable::loadFromText(const std::string &text)
{
    std::map<int, int> customIds;
    SpecialIds specialIds;
    try {
        TiXmlDocument document;
        // TinyXML reports an empty text as an error, so it keeps the old table, while a
        // well-formed document without Configs goes through and empties it.
        document.Parse(text.c_str(), nullptr, TIXML_ENCODING_UTF8);
        if (document.Error())
            throw LoadError(std::string("not XML: ") + document.ErrorDesc());
        const TiXmlElement *configs = document.FirstChildElement("Configs");
        if (configs) {
            if (const TiXmlElement *custom = configs->FirstChildElement("Custom")) {
                // A repeated phMetaId overwrites the earlier entry, unlike in the Special part,
                // where the first one stays.
                for (const TiXmlElement *item = custom->FirstChildElement("Item"); item;
                     item = item->NextSiblingElement("Item"))
                    customIds[intAttribute(*item, "phMetaId")] = intAttribute(*item, "rtMetaId");
            }
            if (const TiXmlElement *special = configs->FirstChildElement("Special")) {
                const auto parser = m_dataHelper ? m_dataHelper->getParser() : nullptr;
                for (const TiXmlElement *item = special->FirstChildElement("Item"); item;
                     item = item->NextSiblingElement("Item")) {
                    const int phMetaId = intAttribute(*item, "phMetaId");
                    for (const TiXmlElement *field = item->FirstChildElement("Field"); field;
                         field = field->NextSiblingElement("Field")) {
                        // Checked per field, so a text with no Field entries loads without a
                        // parser.
                        if (!parser)
                            throw LoadError("no data definitions to read field names with");
                        RealTimeRef ref;
                        ref.metaId = intAttribute(*field, "rtMetaId");
                        const int phField = fieldIdOf(*parser, phMetaId, field->Attribute("phField"));
                        ref.fieldId = fieldIdOf(*parser, ref.metaId, field->Attribute("rtField"));
                        ref.factor = factorAttribute(*field);
                        // The first entry of a field and stock type stays.
                        specialIds[std::make_pair(phMetaId, phField)].emplace(stockTypeAttribute(*field),
                                                                              ref);
                    }
                }
            }
        }
    } catch (const LoadError &error) {
        KxLogger::logStandardFile(client2::kxlib::LOG_WARN,
                                  "History2RealTimeRef_V2.xml not loaded, previous table kept: %s",
                                  error.what());
        return false;
    } catch (const kxexception::KxException &error) {
        KxLogger::logStandardFile(client2::kxlib::LOG_WARN,
                                  "History2RealTimeRef_V2.xml not loaded, previous table kept: %s",
                                  error.message.c_str());
        return false;
    }
    // Reached only when all entries were read; the old maps end with the locals.
    m_customIds.swap(customIds);
    m_specialIds.swap(specialIds);
    return true;
}

// Null when nothing fits. The pointer leads into m_specialIds and dangles after the next
// successful load, so callers use it at once and do not keep it.
const RealTimeRef *MetaIdTable::findSpecial(int metaId, int fieldId, bool isIndex) const
{
    const auto entry = m_specialIds.find(std::make_pair(metaId, fieldId));
    if (entry == m_specialIds.end())
        return nullptr;
    const std::map<int, RealTimeRef> &byType = entry->second;
    // An entry for StockTypeAny wins over one for the index or stock type when both are in the
    // table; the specific entry is tried only without it.
    auto found = byType.find(StockTypeAny);
    if (found == byType.end())
        found = byType.find(isIndex ? StockTypeIndex : StockTypeStock);
    return found == byType.end() ? nullptr : &found->second;
}

bool MetaIdTable::realTimeId(int metaId, int fieldId, bool isIndex, std::pair<int, int> *out) const
{
    // A whole-meta mapping hides single-field entries of the same meta and keeps the field id:
    // with 100 mapped to 200, field 7 gives (200, 7).
    const auto custom = m_customIds.find(metaId);
    if (custom != m_customIds.end()) {
        if (out)
            *out = std::make_pair(custom->second, fieldId);
        return true;
    }
    const RealTimeRef *ref = findSpecial(metaId, fieldId, isIndex);
    if (!ref)
        return false;
    if (out)
        *out = std::make_pair(ref->metaId, ref->fieldId);
    return true;
}

QVariant MetaIdTable::convert(int metaId, int fieldId, bool isIndex, const QVariant &value) const
{
    if (m_customIds.count(metaId))
        return value;
    const RealTimeRef *ref = findSpecial(metaId, fieldId, isIndex);
    // Returning the value itself keeps its type, so texts and vectors pass; a factor of 1.0005
    // lies within the tolerance and counts as 1.
    if (!ref || std::fabs(ref->factor - 1.0) < kUnitFactorTolerance)
        return value;
    bool ok = false;
    const double number = value.toDouble(&ok);
    // With a factor of 0.01 an int 1250 becomes the double 12.5.
    return ok ? QVariant(number * ref->factor) : QVariant();
}

} // namespace manager
} // namespace ui
