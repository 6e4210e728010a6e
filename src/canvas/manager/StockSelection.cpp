/*
 * Maps channel numbers to stock objects, with setStock as the one place that writes them:
 * first-use defaults, setStockIfUnset and deserialize go through it. A write therefore also
 * reaches the linked channel, numbered -channel - 10000. That formula undoes itself: 1000 leads to
 * -11000, and -11000 back to 1000.
 */
#include "canvas/manager/StockSelection.h"

#include <vector>

#include <QString>

#include "canvas/manager/SectorManager.h"
#include "canvas/manager/StringListHelpers.h"
#include "ui/manager/SecurityCodes.h"

namespace canvas {
namespace manager {

namespace {

const char kRecentSector[] = "S_SELF";

// The stock a channel starts with; false for channels that have none.
bool defaultStock(int channel, std::string &market, std::string &code)
{
    // 1024 and 1025 are tested before the ranges, since both would otherwise match "below 2000"
    // and get 600000. Negative numbers, such as the linked channel -11000, fall under "below 1000"
    // and get the index.
    if (channel == 1024) {
        market = "BK";
        code = "B00100";
    } else if (channel == 1025 || channel < 1000) {
        market = "SH";
        code = "000001";
    } else if (channel < 2000) {
        market = "SH";
        code = "600000";
    } else {
        return false;
    }
    return true;
}

} // namespace

StockSelection &StockSelection::getInstance()
{
    static StockSelection instance;
    return instance;
}

StockSelection::StockSelection(SectorManager *sectors)
    : m_sectors(sectors)
{
}

StockSelection::~StockSelection() = default;

SectorManager &StockSelection::sectors()
{
    return m_sectors ? *m_sectors : SectorManager::getInstance();
}

std::string StockSelection::indexCodeOfMarket(const std::string &market)
{
    if (market == "SH")
        return "000001";
    if (market == "SZ")
        return "399001";
    return std::string();
}

std::shared_ptr<data::GetCode> StockSelection::stock(int channel)
{
    if (channel == kCurrentChannel)
        channel = m_currentChannel;
    else if (channel == kCurrentLinkedChannel)
        channel = linkedChannel(m_currentChannel);
    const auto found = m_stocks.find(channel);
    if (found != m_stocks.end())
        return found->second;
    std::string market;
    std::string code;
    if (!defaultStock(channel, market, code))
        return nullptr;
    setStock(channel, market, code);
    return m_stocks[channel];
}

bool StockSelection::setStock(int channel, const std::string &market, const std::string &code)
{
    // The empty name leaves the list's name alone, and false adds to the list instead of emptying
    // it first.
    if (!market.empty() && market != "BK")
        sectors().saveSector(kRecentSector, std::string(), {{market, code}}, false);
    // A map reference survives later insertions, so entry stays valid while the linked channel is
    // added below. An existing object is changed in place, so pointers handed out by stock()
    // remain the channel's own.
    std::shared_ptr<data::GetCode> &entry = m_stocks[channel];
    if (!entry)
        entry = std::make_shared<data::GetCode>(std::string(), std::string());
    m_precisions[channel]
        = utils::getPricePrecision(QString::fromStdString(market), QString::fromStdString(code));
    std::shared_ptr<data::GetCode> &linked = m_stocks[linkedChannel(channel)];
    if (!linked)
        linked = std::make_shared<data::GetCode>(std::string(), std::string());
    linked->set(market, indexCodeOfMarket(market));
    return entry->set(market, code);
}

bool StockSelection::setStockIfUnset(int channel, const std::string &market, const std::string &code)
{
    // A channel filled only as the linked one of another counts as set too.
    if (m_stocks.count(channel) != 0)
        return false;
    setStock(channel, market, code);
    return true;
}

int StockSelection::currentPrecision() const
{
    // setStock stores decimals for the channel it is given, not for its linked one, which reads as
    // 2 here until set itself.
    const auto found = m_precisions.find(m_currentChannel);
    return found == m_precisions.end() ? 2 : found->second;
}

std::string StockSelection::serialize() const
{
    std::vector<std::string> entries;
    for (const auto &entry : m_stocks) {
        // With 600000 of "SH" on channel 1000 the text is "-11000,SH,000001,0|1000,SH,600000,0".
        const std::vector<std::string> fields {intToText(entry.first), entry.second->market(),
                                               entry.second->code(), "0"};
        std::string text;
        joinStringList(fields, text, ",");
        entries.push_back(text);
    }
    std::string text;
    joinStringList(entries, text, "|");
    return text;
}

void StockSelection::deserialize(const std::string &text)
{
    std::vector<std::string> entries;
    splitString(text, entries, "|");
    // The order of entries matters: -11000 comes first and also writes channel 1000, then the
    // entry of 1000 puts its own stock back. Channels the text does not name keep their stock.
    for (const std::string &entry : entries) {
        std::vector<std::string> fields;
        splitString(entry, fields, ",");
        if (fields.size() == 4)
            setStock(textToInt(fields[0]), fields[1], fields[2]);
    }
}

} // namespace manager
} // namespace canvas
