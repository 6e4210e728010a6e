#include "peers/MarketPeer.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include <boost/any.hpp>

#include <QDate>
#include <QDateTime>

#include "data/fast/DataType.h"
#include "data/fast/StructDef.h"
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
    kCancel = 0x3010,
    kRealtimeDaily = 0x4002,
    kRealtimeStockly = 0x4003,
};

const char *const kWholeMarket = "XXXXXX";
constexpr qint32 kUtc8 = 8 * 3600;
constexpr qint32 kDay = 86400;

bool isReferenceMeta(int meta)
{
    return meta == 20003 || meta == 20002 || meta == 20001 || meta == 10007;
}

// 00:00 at UTC+8 of the day holding the time.
qint32 dayOf(qint32 seconds)
{
    const qint64 local = qint64(seconds) + kUtc8;
    const qint64 day = local >= 0 ? local / kDay : (local - kDay + 1) / kDay;
    return qint32(day * kDay - kUtc8);
}

bool isWeekday(qint32 dayStart)
{
    return QDateTime::fromSecsSinceEpoch(dayStart, Qt::OffsetFromUTC, kUtc8).date().dayOfWeek() <= 5;
}

// The trading minutes of a day: 09:30-11:30 and 13:00-15:00.
void appendTradingMinutes(qint32 dayStart, std::vector<qint32> &out)
{
    for (qint32 minute = 9 * 60 + 30; minute < 11 * 60 + 30; ++minute)
        out.push_back(dayStart + minute * 60);
    for (qint32 minute = 13 * 60; minute < 15 * 60; ++minute)
        out.push_back(dayStart + minute * 60);
}

quint32 codeHash(const std::string &code)
{
    quint32 hash = 2166136261u;
    for (unsigned char c : code)
        hash = (hash ^ c) * 16777619u;
    return hash;
}

double cents(double value)
{
    return double(std::llround(value * 100.0)) / 100.0;
}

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
    for (const ::data::fast::StructDef &def : m_parser->getStructs())
        m_fieldIds[def.getId()] = def.getFieldIds();
    initIncrementalCompressor(m_parser);
    m_configFiles = {{"datadef.xml", dataDefText}};
}

MarketPeer::~MarketPeer()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    if (m_pusher.joinable())
        m_pusher.join();
}

bool MarketPeer::start(quint16 port)
{
    if (!m_quote.start(port))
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
    if (type == kCancel) {
        PeerReader reader(plain);
        Cancel cancel;
        cancel.connection = link.index();
        if (!reader.int32(cancel.seq))
            return;
        std::lock_guard<std::mutex> lock(m_mutex);
        m_cancels.push_back(cancel);
        m_subscriptions.erase(std::remove_if(m_subscriptions.begin(), m_subscriptions.end(),
                                             [&cancel](const QuoteRequest &open) {
                                                 return open.seq == cancel.seq
                                                     && open.connection == cancel.connection;
                                             }),
                              m_subscriptions.end());
        return;
    }
    if (type != kStocklyRequest && type != kDailyByStocks && type != kDailyBySectors)
        return;
    QuoteRequest request;
    if (!readQuoteRequest(type, plain, request))
        return;
    request.connection = link.index();
    if (!isReferenceMeta(request.meta)) {
        answerData(link, request);
        return;
    }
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

void MarketPeer::answerData(PeerLink &link, const QuoteRequest &request)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_withheld.count({request.meta, request.field}))
            return;
    }
    const QByteArray payload = QuotePeer::historyPayload(request.seq, dataBody(request));
    QuoteFrameOptions options;
    options.compress = payload.size() > 256;
    link.send(quoteFrame(kHistory, payload, options));
    if (!request.subscribe)
        return;
    // Opened after its history has gone out, so pushes follow the history.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_subscriptions.push_back(request);
}

boost::any MarketPeer::fieldValue(int meta, int field, const std::string &code, qint32 time) const
{
    ::data::fast::DataType type;
    try {
        type = m_parser->getFieldTypeById(meta, field);
    } catch (const kxexception::KxException &) {
        return boost::any();
    }
    const quint32 hash = codeHash(code);
    const qint32 step = ::data::fast::isRealTimeMetaId(meta) ? time / 60 : time / kDay;
    const double base = 5.0 + double(hash % 9500) / 100.0;
    const double price = cents(base * (1.0 + 0.05 * std::sin(step * 0.05 + double(hash % 628) / 100.0))
                               * (1.0 + 0.001 * field));
    const int volume = int(100 * (1 + (hash % 5000 + quint32(step) * 17u + quint32(field)) % 5000));
    switch (type.category) {
    case ::data::fast::CategoryInt:
        return volume;
    case ::data::fast::CategoryDouble:
        return type.precision == 0 ? std::round(price * volume) : price;
    case ::data::fast::CategoryString:
        return code + "-" + std::to_string(field);
    case ::data::fast::CategoryVectorInt: {
        std::vector<int> ladder;
        for (int i = 0; i < 5; ++i)
            ladder.push_back(volume + i * 100);
        return ladder;
    }
    case ::data::fast::CategoryVectorDouble: {
        std::vector<double> ladder;
        for (int i = 0; i < 5; ++i)
            ladder.push_back(cents(price + 0.01 * i));
        return ladder;
    }
    case ::data::fast::CategoryVectorString:
        return std::vector<std::string> {code, "L" + std::to_string(field)};
    default:
        return boost::any();
    }
}

boost::any MarketPeer::pushValue(int meta, int field, const std::string &code, qint32 time, int round) const
{
    ::data::fast::DataType type;
    try {
        type = m_parser->getFieldTypeById(meta, field);
    } catch (const kxexception::KxException &) {
        return boost::any();
    }
    if (type.category == ::data::fast::CategoryInt)
        return 100 * (round + 1);
    if (type.category == ::data::fast::CategoryDouble)
        return type.precision == 0 ? 1000.0 * (round + 1) : 0.25 * (round + 1);
    return fieldValue(meta, field, code, time);
}

qint32 MarketPeer::tickTime(int round) const
{
    return currentDay() + kFirstTickSeconds + 60 * round;
}

std::vector<qint32> MarketPeer::seriesTimes(int meta, int start, int end) const
{
    const bool realTime = ::data::fast::isRealTimeMetaId(meta);
    // Nothing lies past the current day.
    const qint32 last = currentDay() + kDay - 1;
    const qint32 to = std::min(end < 0 ? last : end, last);
    std::vector<qint32> times;
    auto dayPoints = [realTime](qint32 day) {
        std::vector<qint32> points;
        if (!isWeekday(day))
            return points;
        if (realTime)
            appendTradingMinutes(day, points);
        else
            points.push_back(day);
        return points;
    };
    if (start < 0) {
        // The last -start points up to the end, newest day first.
        const std::size_t wanted = std::size_t(std::min(-qint64(start), qint64(kMaxSeriesPoints)));
        for (qint32 day = dayOf(to); times.size() < wanted && day > 0; day -= kDay) {
            std::vector<qint32> points = dayPoints(day);
            points.erase(std::remove_if(points.begin(), points.end(), [to](qint32 t) { return t > to; }),
                         points.end());
            times.insert(times.begin(), points.begin(), points.end());
        }
        if (times.size() > wanted)
            times.erase(times.begin(), times.end() - std::ptrdiff_t(wanted));
        return times;
    }
    for (qint32 day = dayOf(start); day <= to && int(times.size()) < kMaxSeriesPoints; day += kDay) {
        for (qint32 t : dayPoints(day)) {
            if (t >= start && t <= to && int(times.size()) < kMaxSeriesPoints)
                times.push_back(t);
        }
    }
    return times;
}

std::vector<std::string> MarketPeer::dailyCodes(const QuoteRequest &request) const
{
    if (request.type == kDailyByStocks)
        return request.codes;
    std::vector<std::string> codes;
    std::set<std::string> seen;
    auto add = [&](const std::string &code) {
        if (seen.insert(code).second)
            codes.push_back(code);
    };
    const std::vector<SyntheticSector> &own = m_market->sectors(request.market);
    const std::vector<SyntheticSector> &tree = own.empty() ? m_market->sectors("BK") : own;
    for (const std::string &sector : request.codes) {
        if (sector == kWholeMarket) {
            for (const SyntheticStock &stock : m_market->stocks(request.market))
                add(stock.code);
            continue;
        }
        std::vector<std::string> queue {sector};
        std::set<std::string> visited {sector};
        for (std::size_t next = 0; next < queue.size(); ++next) {
            const auto found = std::find_if(tree.begin(), tree.end(),
                                            [&](const SyntheticSector &s) { return s.code == queue[next]; });
            if (found == tree.end())
                continue;
            for (const std::string &stock : found->stocks)
                add(stock);
            for (const std::string &child : found->children) {
                if (visited.insert(child).second)
                    queue.push_back(child);
            }
        }
    }
    return codes;
}

std::vector<boost::any> MarketPeer::recordValues(int meta, const std::string &code, qint32 time, int round,
                                                 bool increases, std::vector<int> &fieldIds) const
{
    fieldIds.clear();
    std::vector<boost::any> values;
    const auto known = m_fieldIds.find(meta);
    if (known == m_fieldIds.end())
        return values;
    fieldIds = known->second;
    const int count = fieldIds.empty() ? 0 : *std::max_element(fieldIds.begin(), fieldIds.end());
    values.assign(std::size_t(std::max(count, 0)), boost::any(0));
    for (int id : fieldIds) {
        if (id > 0)
            values[std::size_t(id - 1)]
                = increases ? pushValue(meta, id, code, time, round) : fieldValue(meta, id, code, time);
    }
    return values;
}

QByteArray MarketPeer::dataBody(const QuoteRequest &request) const
{
    Records records;
    std::vector<int> fieldIds;
    const bool intraday = request.type == kStocklyRequest;
    if (intraday) {
        const std::string code = request.codes.empty() ? std::string() : request.codes.front();
        for (qint32 time : seriesTimes(request.meta, request.start, request.end))
            records.push_back(record(request.meta, time, request.market, code,
                                     recordValues(request.meta, code, time, 0, false, fieldIds)));
    } else {
        for (const std::string &code : dailyCodes(request))
            records.push_back(record(request.meta, request.start, request.market, code,
                                     recordValues(request.meta, code, request.start, 0, false, fieldIds)));
    }
    try {
        return bytesOf(
            ::data::fast::aggregate::encodeRecordColumns(records, intraday, request.meta, {request.field}));
    } catch (const std::exception &) {
    }
    // A meta or field the definitions lack: the leading column alone.
    return bytesOf(::data::fast::aggregate::encodeRecordColumns(records, intraday, request.meta, {}));
}

void MarketPeer::setPushInterval(int ms)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_pushIntervalMs = std::max(0, ms);
        if (!m_pusher.joinable() && m_pushIntervalMs > 0)
            m_pusher = std::thread([this] { pushLoop(); });
    }
    m_wake.notify_all();
}

void MarketPeer::pushLoop()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_stopping) {
        if (m_pushIntervalMs <= 0) {
            m_wake.wait(lock);
            continue;
        }
        m_wake.wait_for(lock, std::chrono::milliseconds(m_pushIntervalMs));
        if (m_stopping || m_pushIntervalMs <= 0)
            continue;
        lock.unlock();
        pushRound();
        lock.lock();
    }
}

int MarketPeer::pushRound()
{
    std::vector<QuoteRequest> open;
    int round = 0;
    const int newest = m_quote.frames().connectionCount();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        round = m_rounds++;
        for (const QuoteRequest &subscription : m_subscriptions) {
            if (subscription.connection == newest)
                open.push_back(subscription);
        }
    }
    const qint32 time = tickTime(round);
    for (const QuoteRequest &subscription : open) {
        std::vector<int> fieldIds;
        try {
            if (subscription.type == kStocklyRequest) {
                const std::string &code = subscription.codes.front();
                const Records tick
                    = {record(subscription.meta, time, subscription.market, code,
                              recordValues(subscription.meta, code, time, round, false, fieldIds))};
                const QByteArray body = bytesOf(
                    ::data::fast::aggregate::encodeRecordColumns(tick, true, subscription.meta, fieldIds));
                m_quote.push(kRealtimeStockly,
                             QuotePeer::realtimeStocklyPayload(QByteArray::fromStdString(subscription.market),
                                                               QByteArray::fromStdString(code),
                                                               subscription.meta, fieldIds, body));
            } else {
                Records rows;
                for (const std::string &code : dailyCodes(subscription))
                    rows.push_back(
                        record(subscription.meta, time, subscription.market, code,
                               recordValues(subscription.meta, code, time, round, true, fieldIds)));
                const QByteArray body = bytesOf(::data::fast::aggregate::encodeRecordColumns(
                    rows, false, subscription.meta, {subscription.field}));
                QuoteFrameOptions options;
                options.compress = body.size() > 256;
                m_quote.push(kRealtimeDaily,
                             QuotePeer::realtimeDailyPayload(QByteArray::fromStdString(subscription.market),
                                                             subscription.meta, subscription.field, body),
                             options);
            }
        } catch (const std::exception &) {
            // A meta the definitions lack has nothing to push.
        }
    }
    return round;
}

int MarketPeer::pushedRounds() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_rounds;
}

std::vector<MarketPeer::QuoteRequest> MarketPeer::openSubscriptions() const
{
    const int newest = m_quote.frames().connectionCount();
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<QuoteRequest> open;
    for (const QuoteRequest &subscription : m_subscriptions) {
        if (subscription.connection == newest)
            open.push_back(subscription);
    }
    return open;
}

std::vector<MarketPeer::Cancel> MarketPeer::cancels() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_cancels;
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
