#include "peers/MarketPeer.h"

#include <boost/any.hpp>

#include "data/fast/XmlTemplateParser.h"
#include "data/fast/aggregate/RecordEncoder.h"
#include "data/fast/aggregate/StructValue.h"
#include "global/Compressor.h"
#include "kxlib/Base64Codec.h"
#include "kxlib/KxException.h"

namespace kxpeer {

namespace {

using ::data::fast::StructValue;
using Records = std::vector<boost::shared_ptr<StructValue>>;

enum PackageType : quint16 {
    kLogout = 0x0002,
    kMonitor = 0x0028,
    kHistory = 0x4001,
    kStocklyRequest = 0x3001,
    kDailyByStocks = 0x3002,
    kDailyBySectors = 0x3003,
};

constexpr int kTradeDates = 20003;
constexpr int kStockList = 20002;
constexpr int kLastClose = 20001;
constexpr int kSectorList = 10007;
constexpr char kConfigPad = '@';

QByteArray bytesOf(const std::vector<unsigned char> &bytes)
{
    return QByteArray(reinterpret_cast<const char *>(bytes.data()), int(bytes.size()));
}

boost::shared_ptr<StructValue> record(int meta, int time, const std::string &market, const std::string &code,
                                      std::vector<boost::any> values)
{
    boost::shared_ptr<StructValue> value(new StructValue(meta, time, market, code));
    value->values = std::move(values);
    return value;
}

bool readQuoteRequest(quint16 type, const QByteArray &plain, MarketPeer::QuoteRequest &request)
{
    PeerReader reader(plain);
    QByteArray market;
    quint8 subscribe = 0;
    request.type = type;
    if (!reader.text(market))
        return false;
    request.market = market.toStdString();
    if (type == kStocklyRequest) {
        QByteArray code;
        if (!reader.text(code) || !reader.int32(request.meta) || !reader.int32(request.field)
            || !reader.int32(request.start) || !reader.int32(request.end))
            return false;
        request.codes = {code.toStdString()};
    } else {
        std::vector<QByteArray> codes;
        if (!reader.textList(codes) || !reader.int32(request.meta) || !reader.int32(request.field)
            || !reader.int32(request.start))
            return false;
        for (const QByteArray &code : codes)
            request.codes.push_back(code.toStdString());
    }
    if (!reader.byte(subscribe) || !reader.int32(request.seq))
        return false;
    request.subscribe = subscribe != 0;
    return true;
}

} // namespace

MarketPeer::MarketPeer(std::shared_ptr<const SyntheticMarket> market, const std::string &dataDefText)
    : m_market(std::move(market))
    , m_parser(new ::data::fast::XmlTemplateParser)
    , m_dataDefText(dataDefText)
    , m_currentDay(m_market->currentDay())
{
    m_parser->parse(dataDefText.c_str());
    initIncrementalCompressor(m_parser);
    m_configFiles = {{"datadef.xml", dataDefText}};
}

bool MarketPeer::start()
{
    if (!m_quote.start())
        return false;
    m_quote.setLoggedInHandler([this](PeerLink &link) { onLoggedIn(link); });
    m_quote.setPackageHandler(
        [this](PeerLink &link, quint16 type, const QByteArray &plain) { onPackage(link, type, plain); });
    return true;
}

qint32 MarketPeer::currentDay() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_currentDay;
}

void MarketPeer::setStatusScript(const std::vector<StatusEntry> &script)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_statusScript = script;
    m_customScript = true;
}

void MarketPeer::setConfigFiles(const std::vector<ConfigFile> &files)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_configFiles = files;
}

void MarketPeer::setConfigAccount(const std::string &account)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_configAccount = account;
}

void MarketPeer::withhold(int meta, int field)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_withheld.insert({meta, field});
}

QByteArray MarketPeer::statusBody(const std::string &market, qint32 day, qint32 status) const
{
    StructValue value(kStatusMeta, 0, market, "");
    value.values = {day, status};
    std::vector<unsigned char> block;
    compressStructValues(0, {value}, block);
    return bytesOf(block);
}

void MarketPeer::pushMarketStatus(const std::string &market, qint32 day, qint32 status)
{
    m_quote.push(0x0011, statusBody(market, day, status));
}

void MarketPeer::announceNewDay(qint32 day)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_currentDay = day;
    }
    for (const std::string &market : SyntheticMarket::marketCodes())
        pushMarketStatus(market, day, kStatusNewDay);
    for (const std::string &market : SyntheticMarket::marketCodes())
        pushMarketStatus(market, day, kStatusOpen);
}

void MarketPeer::onLoggedIn(PeerLink &link)
{
    std::vector<StatusEntry> script;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        script = m_statusScript;
        if (!m_customScript) {
            script.clear();
            for (const std::string &market : SyntheticMarket::marketCodes())
                script.push_back({market, m_currentDay, kStatusOpen});
        }
    }
    for (const StatusEntry &entry : script)
        link.send(quoteFrame(0x0011, statusBody(entry.market, entry.day, entry.status)));
}

void MarketPeer::onPackage(PeerLink &link, quint16 type, const QByteArray &plain)
{
    if (type == kMonitor) {
        const std::map<int, std::string> values = parseMonitorText(plain);
        const auto command = values.find(2);
        if (command != values.end() && command->second == "30")
            answerUserConfig(link, values);
        return;
    }
    if (type != kStocklyRequest && type != kDailyByStocks && type != kDailyBySectors)
        return;
    QuoteRequest request;
    if (!readQuoteRequest(type, plain, request))
        return;
    if (request.meta != kTradeDates && request.meta != kStockList && request.meta != kLastClose
        && request.meta != kSectorList)
        return;
    qint32 day = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_withheld.count({request.meta, request.field}))
            return;
        day = m_currentDay;
    }
    const QByteArray body = referenceBody(request.market, request.meta, request.field, day);
    const QByteArray payload = QuotePeer::historyPayload(request.seq, body);
    QuoteFrameOptions options;
    // Large answers travel zipped, as the server sends them.
    options.compress = payload.size() > 256;
    link.send(quoteFrame(kHistory, payload, options));
}

void MarketPeer::answerUserConfig(PeerLink &link, const std::map<int, std::string> &request)
{
    std::vector<ConfigFile> files;
    std::string account;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        files = m_configFiles;
        account = m_configAccount;
    }
    if (account.empty()) {
        const auto named = request.find(13);
        if (named != request.end())
            account = named->second;
    }
    std::string names;
    std::string contents;
    for (const ConfigFile &file : files) {
        const std::string::size_type colon = file.name.find(':');
        const std::string name = file.name.substr(0, colon);
        names += utils::base64EncodeText(name, kConfigPad);
        if (colon != std::string::npos)
            names += file.name.substr(colon);
        names += "!";
        contents += utils::base64EncodeText(file.content, kConfigPad) + "!";
    }
    const std::map<int, std::string> answer = {{2, "31"}, {9, contents}, {12, names}, {13, account}};
    const std::string text = monitorText(answer);
    QuoteFrameOptions options;
    options.compress = text.size() > 256;
    link.send(quoteFrame(kMonitor, QByteArray::fromStdString(text), options));
}

QByteArray MarketPeer::referenceBody(const std::string &market, int meta, int field, qint32 day) const
{
    Records records;
    bool timeFirst = false;
    switch (meta) {
    case kTradeDates:
        timeFirst = true;
        for (qint32 tradeDay : m_market->tradeDaysBefore(market, day))
            records.push_back(record(meta, tradeDay, market, "", {tradeDay}));
        break;
    case kStockList:
        for (const SyntheticStock &stock : m_market->stocks(market))
            records.push_back(record(meta, day, market, stock.code, {stock.shortName, stock.name}));
        break;
    case kLastClose:
        for (const SyntheticStock &stock : m_market->stocks(market)) {
            // Value k - 1 carries field k; fields 4 and 5 are not defined.
            records.push_back(record(meta, day, market, stock.code,
                                     {stock.previousClose, stock.limitUp, stock.limitDown, 0.0, 0.0,
                                      stock.totalShares, stock.floatShares}));
        }
        break;
    case kSectorList:
        for (const SyntheticSector &sector : m_market->sectors(market))
            records.push_back(
                record(meta, 0, market, sector.code, {sector.name, sector.children, sector.stocks}));
        break;
    default:
        return QByteArray();
    }
    try {
        return bytesOf(::data::fast::aggregate::encodeRecordColumns(records, timeFirst, meta, {field}));
    } catch (const kxexception::KxException &) {
        // A field the definitions lack: the leading column alone.
        return bytesOf(::data::fast::aggregate::encodeRecordColumns(records, timeFirst, meta, {}));
    }
}

std::string MarketPeer::monitorText(const std::map<int, std::string> &values)
{
    std::string text;
    for (const auto &value : values)
        text += std::to_string(value.first) + "=" + value.second + "|";
    return text + "$";
}

std::map<int, std::string> MarketPeer::parseMonitorText(const QByteArray &text)
{
    std::map<int, std::string> values;
    for (const QByteArray &part : text.split('|')) {
        const int equals = part.indexOf('=');
        if (equals <= 0)
            continue;
        bool ok = false;
        const int key = part.left(equals).toInt(&ok);
        if (ok)
            values[key] = part.mid(equals + 1).toStdString();
    }
    return values;
}

std::vector<MarketPeer::QuoteRequest> MarketPeer::quoteRequests() const
{
    std::vector<QuoteRequest> out;
    for (const QuotePeer::Request &frame : m_quote.requests()) {
        if (frame.type != kStocklyRequest && frame.type != kDailyByStocks && frame.type != kDailyBySectors)
            continue;
        QuoteRequest request;
        if (frame.decoded && readQuoteRequest(frame.type, frame.plain, request)) {
            request.connection = frame.connection;
            out.push_back(request);
        }
    }
    return out;
}

std::vector<MarketPeer::MonitorMessage> MarketPeer::monitorMessages() const
{
    std::vector<MonitorMessage> out;
    for (const QuotePeer::Request &frame : m_quote.requestsOfType(kMonitor)) {
        if (frame.decoded)
            out.push_back({frame.connection, parseMonitorText(frame.plain)});
    }
    return out;
}

std::vector<std::string> MarketPeer::logoutTexts() const
{
    std::vector<std::string> out;
    for (const QuotePeer::Request &frame : m_quote.requestsOfType(kLogout)) {
        PeerReader reader(frame.plain);
        QByteArray text;
        if (frame.decoded && reader.text(text))
            out.push_back(text.toStdString());
    }
    return out;
}

} // namespace kxpeer
