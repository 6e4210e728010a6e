#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "data/RequestParam.h"
#include "data/fast/DataType.h"
#include "kxlib/KxExport.h"

namespace data {
namespace fast {
class XmlTemplateParser;
}
} // namespace data

namespace client2 {
namespace data {

// What the caches cannot tell from the data alone: field types and meta
// granularities from the data definitions, each market's current trading
// day, and the stocks of a sector. Shared by every cache and the GUI.
class KXDATA_EXPORT KxDataHelper
{
public:
    using ParserPtr = boost::shared_ptr<::data::fast::XmlTemplateParser>;
    using TradeDates = std::map<std::string, std::vector<std::int32_t>>;
    using MarketStocks = std::map<std::string, std::set<std::string>>;
    using SectorStocks = std::map<std::string, std::set<std::pair<std::string, std::string>>>;
    // Unix seconds now.
    using Clock = std::function<std::int64_t()>;

    KxDataHelper();
    ~KxDataHelper();
    KxDataHelper(const KxDataHelper &) = delete;
    KxDataHelper &operator=(const KxDataHelper &) = delete;

    void setParse(const ParserPtr &parser);
    ParserPtr getParser() const;

    // Replaces the reference tables: trade days (day starts at UTC+8,
    // ascending, the last one current) by market, stock codes by market, and
    // the (market, code) members of each sector and its sub-sectors.
    void setInitData(const TradeDates &tradeDates, const MarketStocks &marketStocks,
                     const SectorStocks &sectorStocks);
    // The same with tables shared rather than copied: the helper keeps the
    // pointers and reads through them, so nobody may change the tables
    // afterwards. A null pointer stands for an empty table.
    void setInitData(std::shared_ptr<const TradeDates> tradeDates,
                     std::shared_ptr<const MarketStocks> marketStocks,
                     std::shared_ptr<const SectorStocks> sectorStocks);

    // Field 0 is the time tag; other fields come from the definitions, which
    // throw KxException for an unknown meta or field.
    ::data::fast::DataType getDataType(int metaId, int fieldId) const;
    // Throws KxException for an unknown meta.
    int getGranurarity(int metaId) const;
    // The market's current trading day (its last trade day; "BK" is read as
    // "SH"), or today's day start when the market has none.
    int getDate(const std::string &market) const;
    // Whether time (seconds or YYYYMMDD) lies in the market's current
    // trading day.
    bool isRealTime(const std::string &market, int time) const;
    bool isRTMeta(int metaId) const;
    // Whether a request of a real-time meta reaches into the current trading
    // day, so its answer must be followed by real-time updates.
    bool needSub(const RequestParam &param) const;
    // The codes of the sector's members in the market; empty for an unknown
    // sector.
    std::set<std::string> getStockList(const std::string &market, const std::string &sector) const;

    // Where "today" comes from; the system clock by default.
    void setClock(Clock clock);

private:
    ParserPtr parserCopy() const;

    mutable std::mutex m_mutex;
    ParserPtr m_parser;
    // Never null; immutable once set.
    std::shared_ptr<const TradeDates> m_tradeDates;
    std::shared_ptr<const MarketStocks> m_marketStocks;
    std::shared_ptr<const SectorStocks> m_sectorStocks;
    Clock m_clock;
};

} // namespace data
} // namespace client2
