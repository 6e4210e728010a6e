/*
 * Answers the market requests of logged-in clients from generated values and pushes what changed
 * as a market clock moves. A package leaves the thread that read it for a lane keyed by its
 * connection, is answered there, and its frame goes out through deliver. A request that subscribes
 * also joins a list that each push round walks. m_mutex guards the clock, the subscriptions and
 * the settings, m_preparedMutex the answers kept for reuse, and m_roundMutex keeps a round and the
 * opening of a subscription apart. Where both are held, m_roundMutex is taken before m_mutex.
 */
#include "peers/MarketPeer.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <tuple>

#include <boost/any.hpp>

#include "data/fast/XmlTemplateParser.h"
#include "global/Compressor.h"
#include "kxlib/Base64Codec.h"
#include "kxlib/TimeHelpers.h"
#include "peers/RequestLanes.h"

namespace kxpeer {

namespace {

// The names and the contents of the configuration files are both encoded with this character, so a
// reader of the answer has to decode with the same one.
constexpr char kConfigPad = '@';

// The answer to a speed test's address request (service name, two texts and
// a number): this server, on the loopback address it listens on.
QByteArray addressInfo(const QByteArray &request, quint16 port)
{
    // Only the service name is read, to be echoed back; the rest of the request has no bearing on
    // the answer.
    PeerReader reader(request);
    QByteArray service;
    reader.text(service);
    QByteArray out;
    appendText(out, service);
    appendText(out, QByteArray());
    appendText(out, QByteArrayLiteral("127.0.0.1"));
    appendInt32(out, port);
    return out;
}

// Reads the two layouts of a data request. An intraday one names a single code and has a start and
// an end; a daily one lists codes and has no end, so that member is left as it came. False means a
// field could not be read: the request may then be half filled and is to be dropped. The
// connection is not on the wire, so the callers set it.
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
        // Kept as a list of one, so both layouts share the member; pushTo takes its front as the
        // code of the series.
        request.codes = {code.toStdString()};
    } else {
        std::vector<QByteArray> codes;
        if (!reader.textList(codes) || !reader.int32(request.meta) || !reader.int32(request.field)
            || !reader.int32(request.start))
            return false;
        // Codes are appended, so the caller has to pass a request whose list is still empty.
        for (const QByteArray &code : codes)
            request.codes.push_back(code.toStdString());
    }
    // Both layouts end alike, and any non-zero byte counts as a wish to subscribe.
    if (!reader.byte(subscribe) || !reader.int32(request.seq))
        return false;
    request.subscribe = subscribe != 0;
    return true;
}

// Parses inside a function so that the constructor's initializer list can hand m_answers a parser
// that has already read the text.
boost::shared_ptr<::data::fast::XmlTemplateParser> parsedDefinitions(const std::string &text)
{
    boost::shared_ptr<::data::fast::XmlTemplateParser> parser(new ::data::fast::XmlTemplateParser);
    parser->parse(text.c_str());
    return parser;
}

} // namespace

// The market must not be null, as its current day is read here. The parameter is moved from first,
// so the later initializers use m_market and m_parser; members are built in the order of their
// declaration, and these two have to stay declared ahead of m_answers and m_clock.
MarketPeer::MarketPeer(std::shared_ptr<const SyntheticMarket> market, const std::string &dataDefText)
    : m_market(std::move(market))
    , m_parser(parsedDefinitions(dataDefText))
    , m_dataDefText(dataDefText)
    , m_answers(m_market, m_parser)
    , m_clock(m_market->currentDay())
    , m_lanes(new RequestLanes)
{
    initIncrementalCompressor(m_parser);
    // Until setConfigFiles replaces the list, the definitions a client is given are the very text
    // this peer parsed for itself.
    m_configFiles = {{"datadef.xml", dataDefText}};
}

MarketPeer::~MarketPeer()
{
    {
        // pushLoop tests the flag with this mutex held and releases it only by waiting, so setting
        // it under the lock keeps the notify from falling between the test and the wait, where it
        // would be lost and the join would hang.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    // There is no thread to join if no positive push interval was ever set.
    if (m_pusher.joinable())
        m_pusher.join();
    // The sessions' answers end while the peer's thread still sends them.
    m_lanes->stop();
    // m_quote, declared last, goes first: its thread ends before the members
    // its handlers use.
}

bool MarketPeer::checkDataDef(const std::string &dataDefText, std::string &problem)
{
    return MarketAnswers::usable(dataDefText, problem);
}

// If the port cannot be opened this returns false and no handler is set.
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
    return m_clock.day();
}

// Puts a new clock on the same day and counts its ticks from the next round. With 20 rounds
// already pushed, round 20 becomes the new clock's first: tickTime(20) asks for the time after 20
// - 20 + 1 = 1 tick. Without the reset it would ask for the time after 21.
void MarketPeer::setClock(MarketClock::Mode mode, int stepSeconds, MarketClock::WallTime wall)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_clock = MarketClock(m_clock.day(), mode, stepSeconds, std::move(wall));
    m_dayFirstRound = m_rounds;
}

// The flag tells an empty script from none at all: after an empty one is set, a login is sent no
// market status, while without one it gets the default statuses.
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

// A non-empty account here takes the place of the one the client names; an empty one lets the
// client's own be echoed.
void MarketPeer::setConfigAccount(const std::string &account)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_configAccount = account;
}

// A request for this pair gets no answer whatever, not an empty one, and opens no subscription.
// Subscriptions that are already open go on being pushed, since pushTo does not look at this set.
void MarketPeer::withhold(int meta, int field)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_withheld.insert({meta, field});
}

QByteArray MarketPeer::statusBody(const std::string &market, qint32 day, qint32 status) const
{
    return m_answers.statusBody(market, day, status);
}

// Frames held back while silent are dropped, not queued. Rounds still move the clock, so the first
// push after a silence carries the increase since the round before it, not since the last push the
// client received.
void MarketPeer::setSilent(bool silent)
{
    m_silent = silent;
    m_quote.setSilent(silent);
}

// Session answers, status pushes and round pushes all leave through here, which is what lets one
// flag silence them. The statuses of a login and the address replies go over the link instead.
void MarketPeer::deliver(int connection, const QByteArray &bytes)
{
    if (!m_silent)
        m_quote.frames().sendTo(connection, bytes);
}

void MarketPeer::sendTo(const std::vector<int> &connections, quint16 type, const QByteArray &plain)
{
    const QByteArray bytes = quoteFrame(type, plain);
    for (int connection : connections)
        deliver(connection, bytes);
}

// The connections are copied under the lock and written to after it is released, so sending does
// not hold up the clock or the other sessions.
void MarketPeer::pushMarketStatus(const std::string &market, qint32 day, qint32 status)
{
    std::vector<int> clients;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        clients.assign(m_loggedIn.begin(), m_loggedIn.end());
    }
    sendTo(clients, kMarketStatus, statusBody(market, day, status));
}

// Sets the clock only; announceNewDay also tells the clients. The next round becomes the day's
// first, so ticks count from zero again.
void MarketPeer::startDay(qint32 day)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_clock.startDay(day);
    m_dayFirstRound = m_rounds;
}

// The clock moves first, so a client that asks for data on seeing the status is answered for the
// new day. Call it without m_mutex, which is not recursive and is taken again by startDay and
// pushMarketStatus.
void MarketPeer::announceNewDay(qint32 day)
{
    startDay(day);
    for (const std::string &market : SyntheticMarket::marketCodes())
        pushMarketStatus(market, day, kStatusNewDay);
    for (const std::string &market : SyntheticMarket::marketCodes())
        pushMarketStatus(market, day, kStatusOpen);
}

// The default statuses are made at each login from the clock's day, so a client that comes after a
// day change is told the new day. A script set by hand is sent with the days it was given.
void MarketPeer::onLoggedIn(PeerLink &link)
{
    std::vector<StatusEntry> script;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_loggedIn.insert(link.index());
        script = m_statusScript;
        if (!m_customScript) {
            script.clear();
            for (const std::string &market : SyntheticMarket::marketCodes())
                script.push_back({market, m_clock.day(), kStatusOpen});
        }
    }
    for (const StatusEntry &entry : script)
        link.send(quoteFrame(kMarketStatus, statusBody(entry.market, entry.day, entry.status)));
}

void MarketPeer::onPackage(PeerLink &link, quint16 type, const QByteArray &plain)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_loggedIn.count(link.index())) {
            // Before a login the connection may be a client's speed test of
            // this server: its keep-alive is offered the address service,
            // and the address asked for is this server's own. A logged-in
            // session's keep-alives the quote peer answers itself.
            if (type == kKeepAlive)
                link.send(frame(0, 0, 0, kAddressOffer, QByteArray()));
            else if (type == kAddressRequest)
                link.send(frame(0, 0, 0, kAddressInfo, addressInfo(plain, m_quote.port())));
            // Everything else of a session begins with its login.
            return;
        }
    }
    // A session's requests are answered in their order, away from the
    // thread that reads every connection.
    const int connection = link.index();
    // The package is captured by copy and the link by its index alone, because the lane may run
    // this after the handler has returned and its references are gone.
    m_lanes->post(connection, [this, connection, type, plain] { onSessionPackage(connection, type, plain); });
}

bool MarketPeer::drainRequests(int boundMs)
{
    return m_lanes->drain(std::chrono::milliseconds(boundMs));
}

// Runs in the lane of its connection. Packages of other types, and those whose fields cannot be
// read, are dropped without a reply.
void MarketPeer::onSessionPackage(int connection, quint16 type, const QByteArray &plain)
{
    if (type == kMonitor) {
        const std::map<int, std::string> values = parseMonitorText(plain);
        // Key 2 holds the command. A "30" is answered with a "31" by answerUserConfig; other
        // commands get no answer.
        const auto command = values.find(2);
        if (command != values.end() && command->second == "30")
            answerUserConfig(connection, values);
        return;
    }
    if (type == kCancel) {
        PeerReader reader(plain);
        Cancel cancel;
        cancel.connection = connection;
        if (!reader.int32(cancel.seq))
            return;
        // The cancel is recorded even if it matches nothing. Both the number and the connection
        // must match, since two clients may use the same number. As the lane keeps the order of
        // requests, the subscription of an earlier one is already in the list here. A round that
        // has copied the list before this may still push to it.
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
    request.connection = connection;
    // The float-share records of a stock are a series of the previous-close
    // meta, asked for by an intraday request, and answered as any history
    // series; the other reference metas keep their own form whatever the
    // request (the login asks for the trade dates by an intraday one).
    const bool series = type == kStocklyRequest && request.meta == MarketValues::kPreClose;
    if (MarketAnswers::isReferenceMeta(request.meta) && !series)
        answerReference(request);
    else
        answerData(request);
}

// Names and contents travel as two parallel lists in which each item ends with "!", so the n-th
// name belongs to the n-th content; both must be built in the same loop.
void MarketPeer::answerUserConfig(int connection, const std::map<int, std::string> &request)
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
    // The answer of the same account and files is made once.
    QByteArray made;
    {
        // Only the latest frame is kept. Account and files are compared in full, so a change by a
        // setter is noticed here without the setter having to clear anything. The frame carries no
        // request number, which is why different clients can share it.
        std::lock_guard<std::mutex> lock(m_preparedMutex);
        if (!m_configFrame.isEmpty() && m_configFrameAccount == account && m_configFrameFiles == files)
            made = m_configFrame;
    }
    if (!made.isEmpty()) {
        deliver(connection, made);
        return;
    }
    std::string names;
    std::string contents;
    for (const ConfigFile &file : files) {
        // Only the part before the colon is encoded: "a.xml:3" gives the encoded "a.xml" followed
        // by ":3!". Without a colon the search gives npos, and substr then takes the whole name.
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
    // Exactly 256 bytes still travel plain; 257 are compressed.
    options.compress = text.size() > 256;
    const QByteArray frame = quoteFrame(kMonitor, QByteArray::fromStdString(text), options);
    {
        // Frame, account and files change under one lock, so the check above cannot match a frame
        // against another answer's account or files.
        std::lock_guard<std::mutex> lock(m_preparedMutex);
        m_configFrame = frame;
        m_configFrameAccount = account;
        m_configFrameFiles = files;
    }
    deliver(connection, frame);
}

// Answers once and opens no subscription, even if the request asks for one.
void MarketPeer::answerReference(const QuoteRequest &request)
{
    qint32 currentDay = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_withheld.count({request.meta, request.field}))
            return;
        currentDay = m_clock.day();
    }
    deliver(request.connection, referenceFrame(request, currentDay));
}

// Keeps two things for a whole-market answer: the body, which any client can use, and the last
// frame made of it, which holds a request number.
QByteArray MarketPeer::referenceFrame(const QuoteRequest &request, qint32 currentDay)
{
    auto frameOf = [&request](const QByteArray &body) {
        const QByteArray payload = QuotePeer::historyPayload(request.seq, body);
        QuoteFrameOptions options;
        // Large answers travel zipped, as the server sends them.
        options.compress = payload.size() > 256;
        return quoteFrame(kHistory, payload, options);
    };
    // Only the current day's whole-market answers are kept: the login asks
    // for them, another day's are made when asked.
    const qint32 day = MarketAnswers::referenceDay(request, currentDay);
    if (!MarketAnswers::answersWholeMarket(request) || day != currentDay)
        return frameOf(m_answers.referenceAnswer(request, currentDay));
    // Made outside the lock: another session's answer waits for no one's
    // but its own. Two sessions asking at once may both make it.
    const auto key = std::make_tuple(request.market, request.meta, request.field, day);
    PreparedAnswer prepared;
    bool known = false;
    {
        std::lock_guard<std::mutex> lock(m_preparedMutex);
        const auto found = m_prepared.find(key);
        if (found != m_prepared.end()) {
            prepared = found->second;
            known = true;
        }
    }
    if (!known)
        prepared.body = m_answers.referenceAnswer(request, currentDay);
    // A frame fits only the number it was made for. If the kept one was made for 5, another
    // request numbered 5 gets it as it is, while one numbered 6 reuses the body, is framed anew,
    // and its frame replaces the kept one.
    if (known && !prepared.frame.isEmpty() && prepared.seq == request.seq)
        return prepared.frame;
    prepared.frame = frameOf(prepared.body);
    prepared.seq = request.seq;
    std::lock_guard<std::mutex> lock(m_preparedMutex);
    m_prepared[key] = prepared;
    return prepared.frame;
}

QByteArray MarketPeer::referenceBody(const std::string &market, int meta, int field, qint32 day,
                                     const std::vector<std::string> *codes) const
{
    return m_answers.referenceBody(market, meta, field, day, codes);
}

// The caller holds m_mutex, so that day, second and time come from the same state of the clock and
// no tick falls between them.
MarketMoment MarketPeer::momentLocked() const
{
    return {m_clock.day(), m_clock.sessionSecond(), m_clock.now()};
}

// Pairs the session's second 0 with the last second of the day as the limit, so what dataBody and
// seriesTimes return does not depend on how far the clock has run.
MarketMoment MarketPeer::openingMoment() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return {m_clock.day(), 0, m_clock.day() + kDay - 1};
}

void MarketPeer::answerData(const QuoteRequest &request)
{
    // The answer is made at one reading of the clock, with no lock held:
    // other sessions and the rounds go on meanwhile.
    MarketMoment moment;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_withheld.count({request.meta, request.field}))
            return;
        moment = momentLocked();
    }
    const QByteArray payload = QuotePeer::historyPayload(request.seq, m_answers.dataBody(request, moment));
    QuoteFrameOptions options;
    options.compress = payload.size() > 256;
    const QByteArray frame = quoteFrame(kHistory, payload, options);
    // Between rounds: the answer leaves, then the subscription opens, and
    // what the rounds since its reading moved comes right after it, so the
    // pushes that follow are newer than its last point and its values plus
    // the increases stay the market's.
    std::lock_guard<std::mutex> order(m_roundMutex);
    deliver(request.connection, frame);
    if (!request.subscribe)
        return;
    MarketMoment now;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_subscriptions.push_back(request);
        now = momentLocked();
    }
    // Catches this one connection up. If the answer was read at second 100 and rounds have since
    // reached 130, it gets the increase from 100 to 130 now, and the next round, which waits for
    // m_roundMutex, goes on from 130. If the day changed meanwhile, the two seconds belong to
    // different days and have no increase between them.
    if (now.day == moment.day && now.second != moment.second)
        pushTo(request.connection, {request}, moment.second, now);
}

QByteArray MarketPeer::dataBody(const QuoteRequest &request) const
{
    return m_answers.dataBody(request, openingMoment());
}

boost::any MarketPeer::fieldValue(int meta, int field, const std::string &code, qint32 time,
                                  const std::string &market) const
{
    MarketMoment moment;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        moment = momentLocked();
    }
    return m_answers.valueAt(meta, field, code, time, moment, market);
}

boost::any MarketPeer::dayBarValue(int meta, int field, const std::string &code, qint32 day) const
{
    MarketMoment moment;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        moment = momentLocked();
    }
    return m_answers.valueAt(meta, field, code, utils::dayStartSeconds(day), moment);
}

// Recomputes the whole increase of a round from its number, so it can be asked for after the round
// has gone. If the day's first round is 20, round 22 runs from the time after 2 ticks to the time
// after 3. It is computed for the clock's present day, so the round should be one of that day.
boost::any MarketPeer::pushValue(int meta, int field, const std::string &code, qint32, int round) const
{
    qint32 day = 0;
    int ticks = 0;
    qint32 before = 0;
    qint32 after = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        day = m_clock.day();
        ticks = round - m_dayFirstRound;
        before = m_clock.timeAfterTicks(ticks);
        after = m_clock.timeAfterTicks(ticks + 1);
    }
    return m_answers.values().increase(meta, field, code, day, MarketClock::sessionSecondAt(day, before),
                                       MarketClock::sessionSecondAt(day, after));
}

// The time a round reached, hence the one tick added. A stepped clock can work it out from the
// round's number; a wall clock cannot, so only the last round's time is remembered and any other
// gives 0.
qint32 MarketPeer::tickTime(int round) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_clock.mode() == MarketClock::Mode::Stepped)
        return m_clock.timeAfterTicks(round - m_dayFirstRound + 1);
    return round == m_lastRound ? m_lastRoundTime : 0;
}

std::vector<qint32> MarketPeer::seriesTimes(int meta, int start, int end) const
{
    return m_answers.seriesTimes(meta, start, end, openingMoment());
}

std::vector<std::string> MarketPeer::dailyCodes(const QuoteRequest &request) const
{
    return m_answers.dailyCodes(request);
}

// The first positive interval starts the thread, and later calls reuse it; zero or less parks it.
// The notify ends a wait in progress, so going from one positive interval to another also runs a
// round at once.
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

// Holds m_mutex except while a round runs. pushRound takes m_roundMutex and then m_mutex, so
// calling it with the lock held would block the thread on itself.
void MarketPeer::pushLoop()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_stopping) {
        if (m_pushIntervalMs <= 0) {
            m_wake.wait(lock);
            continue;
        }
        // The interval is the pause between two rounds, so the time a round takes comes on top of
        // it. Whatever ends the wait, a round follows unless the peer is stopping or the interval
        // has become zero.
        m_wake.wait_for(lock, std::chrono::milliseconds(m_pushIntervalMs));
        if (m_stopping || m_pushIntervalMs <= 0)
            continue;
        lock.unlock();
        try {
            pushRound();
        } catch (const std::exception &error) {
            // A thread of its own: nothing above it would catch.
            std::fprintf(stderr, "market peer: a push round failed: %s\n", error.what());
        }
        lock.lock();
    }
}

// Returns the number of the round, which pushValue and tickTime take. Rounds are numbered even
// when the clock stands still and nothing is pushed.
int MarketPeer::pushRound()
{
    std::lock_guard<std::mutex> order(m_roundMutex);
    {
        qint32 newDay = 0;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // The day change comes before the tick and in a lock of its own, as announceNewDay
            // takes m_mutex itself. Clients thus hear of the day ahead of its first push, and the
            // second read below is already one of the new day.
            if (m_clock.mode() == MarketClock::Mode::Wall && m_clock.wallTradeDay() > m_clock.day())
                newDay = m_clock.wallTradeDay();
        }
        if (newDay)
            announceNewDay(newDay);
    }
    int round = 0;
    int fromSecond = 0;
    bool moved = false;
    MarketMoment moment;
    std::map<int, std::vector<QuoteRequest>> byConnection;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        round = m_rounds++;
        // Read before the tick: the pushes carry what changed between this second and the one the
        // tick reaches.
        fromSecond = m_clock.sessionSecond();
        moved = m_clock.tick();
        moment = momentLocked();
        m_lastRound = round;
        m_lastRoundTime = moment.limit;
        // A connection that has ended takes its session with it.
        for (auto client = m_loggedIn.begin(); client != m_loggedIn.end();)
            client = m_quote.frames().isOpen(*client) ? std::next(client) : m_loggedIn.erase(client);
        m_subscriptions.erase(std::remove_if(m_subscriptions.begin(), m_subscriptions.end(),
                                             [this](const QuoteRequest &open) {
                                                 return !m_quote.frames().isOpen(open.connection);
                                             }),
                              m_subscriptions.end());
        // The subscriptions are copied, so the pushes are built and sent without m_mutex and
        // requests can be answered meanwhile.
        if (moved) {
            for (const QuoteRequest &subscription : m_subscriptions)
                byConnection[subscription.connection].push_back(subscription);
        }
    }
    // A clock that stands (after the close, over lunch) has nothing new.
    for (const auto &connection : byConnection)
        pushTo(connection.first, connection.second, fromSecond, moment);
    return round;
}

// Both callers hold m_roundMutex, which keeps the pushes of a connection in the order of market
// time. Intraday series are sent minute by minute, day bars once for the whole span.
void MarketPeer::pushTo(int connection, const std::vector<QuoteRequest> &open, int fromSecond,
                        const MarketMoment &moment)
{
    // One tick per series, with every field subscribed to it.
    std::map<std::tuple<std::string, std::string, int>, std::set<int>> series;
    // The set merges subscriptions to the same field, so a field asked for twice is sent once, and
    // it puts the fields in ascending order.
    for (const QuoteRequest &subscription : open) {
        // A series that ended before the day does not move.
        if (subscription.type == kStocklyRequest && !subscription.codes.empty()
            && MarketAnswers::movesOn(subscription, moment.day))
            series[std::make_tuple(subscription.market, subscription.codes.front(), subscription.meta)]
                .insert(subscription.field);
    }
    // A clock that leaves minutes before their last second first closes each
    // of them, those it passed over whole included: the last push a client
    // gets inside a minute holds the minute whole, as a later answer gives it,
    // and no minute goes without a push however far the clock moved since
    // the last one (a long round, or a subscription caught up after its
    // answer).
    std::vector<std::pair<int, MarketMoment>> ticks;
    int from = fromSecond;
    if (from >= MarketClock::kBeforeOpen) {
        // From second 50 to 200 the closings are 59, 119 and 179, giving ticks 50 to 59, 59 to 119
        // and 119 to 179; the tick after the loop covers 179 to 200. A moment that is itself a
        // minute's last second is left to that final tick, so it is not sent twice.
        for (int closing = from / 60 * 60 + 59; closing < moment.second; closing += 60) {
            // A start on a minute's last second has already closed that minute, so no tick of zero
            // length is made: from 59 to 69 there is just the final one.
            if (from < closing)
                ticks.push_back({from, {moment.day, closing, MarketClock::sessionTime(moment.day, closing)}});
            from = closing;
        }
    }
    ticks.push_back({from, moment});
    for (const auto &tick : ticks) {
        for (const auto &entry : series) {
            const std::string &market = std::get<0>(entry.first);
            const std::string &code = std::get<1>(entry.first);
            const int meta = std::get<2>(entry.first);
            std::vector<int> fields;
            // Fields the meta does not have are left out, and the list that remains is sent with
            // the body to say which columns it holds. If none remains, no frame is sent.
            for (int field : entry.second) {
                if (m_answers.values().hasField(meta, field))
                    fields.push_back(field);
            }
            const QByteArray body = fields.empty()
                ? QByteArray()
                : m_answers.tickBody(market, code, meta, fields, tick.first, tick.second);
            if (body.isEmpty())
                continue;
            deliver(connection,
                    quoteFrame(kRealtimeStockly,
                               QuotePeer::realtimeStocklyPayload(QByteArray::fromStdString(market),
                                                                 QByteArray::fromStdString(code), meta,
                                                                 fields, body)));
        }
    }
    for (const QuoteRequest &subscription : open) {
        if (subscription.type == kStocklyRequest)
            continue;
        // Takes fromSecond, not from, which the loop above has moved on to the last closed minute;
        // with from, the earlier part of the increase would be lost.
        const QByteArray body = m_answers.increaseBody(subscription, fromSecond, moment);
        if (body.isEmpty())
            continue;
        QuoteFrameOptions options;
        options.compress = body.size() > 256;
        deliver(connection,
                quoteFrame(kRealtimeDaily,
                           QuotePeer::realtimeDailyPayload(QByteArray::fromStdString(subscription.market),
                                                           subscription.meta, subscription.field, body),
                           options));
    }
}

// This is also the number the next round will get; the last one pushed is one less.
int MarketPeer::pushedRounds() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_rounds;
}

// Checks the connections again because ended ones leave the list only when a round runs.
std::vector<MarketPeer::QuoteRequest> MarketPeer::openSubscriptions() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<QuoteRequest> open;
    for (const QuoteRequest &subscription : m_subscriptions) {
        if (m_quote.frames().isOpen(subscription.connection))
            open.push_back(subscription);
    }
    return open;
}

std::vector<MarketPeer::Cancel> MarketPeer::cancels() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_cancels;
}

// Writes the keys in ascending order, as the map holds them: 2 with "31" and 13 with "x" become
// "2=31|13=x|$".
std::string MarketPeer::monitorText(const std::map<int, std::string> &values)
{
    std::string text;
    for (const auto &value : values)
        text += std::to_string(value.first) + "=" + value.second + "|";
    return text + "$";
}

// Splits each part at its first equals sign, so a value may hold others: "2=30|13=a=b|$" gives 2
// as "30" and 13 as "a=b". The closing "$" has no equals sign and is skipped, as are parts with an
// empty or non-numeric key. Of a repeated key the last value stays.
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

// Reads the requests again from the frames m_quote recorded, so withheld and cancelled ones are
// listed too, unlike in openSubscriptions.
std::vector<MarketPeer::QuoteRequest> MarketPeer::quoteRequests() const
{
    std::vector<QuoteRequest> out;
    for (const QuotePeer::Request &frame : m_quote.requests()) {
        if (frame.type != kStocklyRequest && frame.type != kDailyByStocks && frame.type != kDailyBySectors)
            continue;
        // Made anew for each frame, because readQuoteRequest appends to the list of codes.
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
