#pragma once

#include <map>
#include <string>
#include <utility>

#include <QVariant>

namespace client2 {
namespace data {
class KxDataHelper;
}
} // namespace client2

namespace ui {
namespace manager {

// Where today's point of a history series comes from: a real-time meta and
// field, and the factor its value is scaled by.
struct RealTimeRef
{
    int metaId = 0;
    int fieldId = 0;
    double factor = 1.0;
};

// The history-to-real-time mapping of "History2RealTimeRef_V2.xml": whole
// metas (field ids kept) and single fields, the latter per stock type. The
// file is server-supplied user configuration, so a load builds a new table
// and replaces the old one only when the whole text was read. GUI thread
// only.
class MetaIdTable
{
public:
    enum StockType : int { StockTypeStock = 0, StockTypeIndex = 1, StockTypeAny = 2 };

    // Field names are turned into ids through the helper's definitions.
    explicit MetaIdTable(client2::data::KxDataHelper *dataHelper);

    // Replaces the table by the file's content. A text that is not XML, a
    // missing or non-numeric phMetaId, rtMetaId or factor, or a meta without
    // a definition is logged and leaves the table as it was; returns whether
    // the text was taken. A document without "Configs" empties the table.
    bool loadFromText(const std::string &text);

    // The real-time (meta, field) of a history field; false when unmapped.
    bool realTimeId(int metaId, int fieldId, bool isIndex, std::pair<int, int> *out) const;
    // A real-time value scaled into the history field's terms; unchanged for
    // whole-meta mappings, unmapped fields and factors within 0.001 of 1; an
    // invalid value when a value to scale is not a number.
    QVariant convert(int metaId, int fieldId, bool isIndex, const QVariant &value) const;

    bool empty() const { return m_customIds.empty() && m_specialIds.empty(); }

private:
    using SpecialIds = std::map<std::pair<int, int>, std::map<int, RealTimeRef>>;

    const RealTimeRef *findSpecial(int metaId, int fieldId, bool isIndex) const;

    client2::data::KxDataHelper *m_dataHelper;
    std::map<int, int> m_customIds;
    SpecialIds m_specialIds;
};

} // namespace manager
} // namespace ui
