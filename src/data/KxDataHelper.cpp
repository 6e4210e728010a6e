/*
 * Answers the caches' questions about fields, trading days and sectors from a parser of the
 * definitions, three reference tables and a clock, which can each be replaced at run time. One
 * mutex guards them: parser calls work on a copy of the pointer after unlocking, while table
 * lookups stay inside the lock. The day checks build on getDate, which turns to the clock when a
 * market has no trade days.
 */
#include "data/KxDataHelper.h"

#include <algorithm>
#include <ctime>

#include "data/fast/XmlTemplateParser.h"
#include "kxlib/KxException.h"
#include "kxlib/TimeHelpers.h"

namespace client2 {
namespace data {

namespace {

constexpr int kLastSecondOfDay = 86399;

// The definitions' own text for a meta they do not hold.
[[noreturn]] void throwUnknownMeta(int metaId)
{
    KX_THROW(("无法找到metaId: " + std::to_string(metaId) + " ！").c_str());
}

std::int64_t systemSeconds()
{
    return static_cast<std::int64_t>(std::time(nullptr));
}

} // namespace

// Empty tables rather than null pointers let lookups made before the first setInitData simply find
// nothing.
KxDataHelper::KxDataHelper()
    : m_tradeDates(std::make_shared<const TradeDates>())
    , m_marketStocks(std::make_shared<const MarketStocks>())
    , m_sectorStocks(std::make_shared<const SectorStocks>())
    , m_clock(systemSeconds)
{
}

KxDataHelper::~KxDataHelper() = default;

void KxDataHelper::setParse(const ParserPtr &parser)
{
    // The control module installs new definitions at run time while the
    // caches read them from another thread, so the pointer itself is
    // swapped under the lock.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_parser = parser;
}

KxDataHelper::ParserPtr KxDataHelper::getParser() const
{
    return parserCopy();
}

KxDataHelper::ParserPtr KxDataHelper::parserCopy() const
{
    // The returned copy shares ownership, so the definitions a caller is reading stay alive when
    // setParse replaces them meanwhile.
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_parser;
}

void KxDataHelper::setInitData(const TradeDates &tradeDates, const MarketStocks &marketStocks,
                               const SectorStocks &sectorStocks)
{
    // The copies are made here, before the other overload takes the lock, so readers do not wait
    // for them.
    setInitData(std::make_shared<const TradeDates>(tradeDates),
                std::make_shared<const MarketStocks>(marketStocks),
                std::make_shared<const SectorStocks>(sectorStocks));
}

void KxDataHelper::setInitData(std::shared_ptr<const TradeDates> tradeDates,
                               std::shared_ptr<const MarketStocks> marketStocks,
                               std::shared_ptr<const SectorStocks> sectorStocks)
{
    if (!tradeDates)
        tradeDates = std::make_shared<const TradeDates>();
    if (!marketStocks)
        marketStocks = std::make_shared<const MarketStocks>();
    if (!sectorStocks)
        sectorStocks = std::make_shared<const SectorStocks>();
    // The tables the helper let go are freed after the lock.
    std::lock_guard<std::mutex> lock(m_mutex);
    // Parameters outlive local variables, so the old tables swapped into them go after the lock is
    // released; a plain assignment could free them while it is held.
    m_tradeDates.swap(tradeDates);
    m_marketStocks.swap(marketStocks);
    m_sectorStocks.swap(sectorStocks);
}

::data::fast::DataType KxDataHelper::getDataType(int metaId, int fieldId) const
{
    // Answered before the parser is needed, so the time tag has a type even without definitions.
    if (fieldId == 0) {
        ::data::fast::DataType timeTag;
        timeTag.id = 0;
        timeTag.category = ::data::fast::CategoryInt;
        timeTag.precision = 0;
        timeTag.unit = isRTMeta(metaId) ? 1 : 86400;
        return timeTag;
    }
    const ParserPtr parser = parserCopy();
    // Without definitions no meta can be found.
    if (!parser)
        throwUnknownMeta(metaId);
    return parser->getFieldTypeById(metaId, fieldId);
}

int KxDataHelper::getGranurarity(int metaId) const
{
    const ParserPtr parser = parserCopy();
    if (!parser)
        throwUnknownMeta(metaId);
    return parser->getGranularity(metaId);
}

int KxDataHelper::getDate(const std::string &market) const
{
    const std::string &lookedUp = market == "BK" ? std::string("SH") : market;
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto found = m_tradeDates->find(lookedUp);
    // A market listed with no days counts as missing, since back() needs a non-empty vector.
    if (found != m_tradeDates->end() && !found->second.empty())
        return found->second.back();
    // The clock runs with the mutex held, so a clock set through setClock must not call back into
    // this helper.
    const int now = static_cast<int>(m_clock());
    return utils::dayStartSeconds(now);
}

bool KxDataHelper::isRealTime(const std::string &market, int time) const
{
    // With a current day starting at D, D + 34200 is cut to D and matches, while D + 86400 is the
    // next day and does not.
    return utils::dayStartSeconds(time) == getDate(market);
}

bool KxDataHelper::isRTMeta(int metaId) const
{
    return ::data::fast::isRealTimeMetaId(metaId);
}

bool KxDataHelper::needSub(const RequestParam &param) const
{
    if (!isRTMeta(param.metaId))
        return false;
    // Held in 64 bits so that adding the seconds of a day cannot overflow.
    const std::int64_t day = getDate(param.market);
    // Only an end on exactly the current day's last second counts: day + 86399 gives true, day +
    // 50000 gives false.
    if (param.type == STOCKLY)
        return param.end == day + kLastSecondOfDay;
    // The later bound decides, whichever of the two holds it.
    return std::max(param.start, param.end) >= day;
}

std::set<std::string> KxDataHelper::getStockList(const std::string &market, const std::string &sector) const
{
    std::set<std::string> codes;
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto found = m_sectorStocks->find(sector);
    if (found == m_sectorStocks->end())
        return codes;
    for (const auto &member : found->second) {
        if (member.first == market)
            codes.insert(member.second);
    }
    return codes;
}

void KxDataHelper::setClock(Clock clock)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // An empty clock restores the system one, because getDate calls m_clock without a check.
    m_clock = clock ? std::move(clock) : Clock(systemSeconds);
}

} // namespace data
} // namespace client2
