/*
 * Carries requests from the quote trees to the commander and its answers back to the waiting
 * leaves, and reads stored data out as QVariant columns. A waiter is known by the number its
 * request first got: m_issued remembers what was sent, and m_aliases maps the number of a resent
 * request back to the first. Intraday requests for the same live series share one server
 * subscription through m_series, and its pushes go to the current holders. A history answer brings
 * only sequence numbers, so the values have to be pulled from the store afterwards.
 */
#include "ui/manager/quote/KxQuoterBridge.h"

#include <algorithm>
#include <utility>

#include "control/KxController.h"
#include "control/quotecommander/KxRealTimeDaily.h"
#include "control/quotecommander/KxRealTimeStockly.h"
#include "control/quotecommander/QuoteCommander.h"
#include "data/KxData.h"
#include "data/KxDataHelper.h"
#include "data/fast/DataType.h"
#include "kxlib/KxException.h"
#include "kxlib/KxLogger.h"
#include "kxlib/TimeHelpers.h"
#include "ui/manager/quote/IDailyDataNotifiedObject.h"
#include "ui/manager/quote/IStocklyDataNotifiedObject.h"
#include "ui/manager/quote/MetaIdTable.h"
#include "ui/manager/quote/QuoteValues.h"

namespace ui {
namespace manager {

namespace {

using client2::control::quote::QuoteCommander;
using client2::data::KxData;
using client2::data::TStocklyDataItem;
using client2::kxlib::KxLogger;
using RealTimeRecord = KxQuoterBridge::RealTimeRecord;

// The value type id of a (meta, field) pair; 0 when the definitions do not
// know it.
int valueTypeOf(const client2::data::KxDataHelper *helper, int metaId, int fieldId)
{
    if (!helper)
        return 0;
    // A KxException from the lookup becomes 0 here, so an unknown pair does not throw through the
    // pull methods.
    try {
        return helper->getDataType(metaId, fieldId).category;
    } catch (const kxexception::KxException &) {
        return 0;
    }
}

// Adds one column and one time per item, so both grow by the same length. An empty answer still
// adds an empty column.
template<typename T>
void readSeries(KxData &store, const client2::data::RequestParam &param, StocklySeries &out)
{
    std::vector<TStocklyDataItem<T>> items;
    store.requestData(param, items);
    std::vector<QVariant> column;
    column.reserve(items.size());
    out.times.reserve(out.times.size() + items.size());
    for (const TStocklyDataItem<T> &item : items) {
        out.times.push_back(item.time);
        column.push_back(toQuoteValue(item.value));
    }
    out.columns.push_back(std::move(column));
}

// The codes can be moved because pairs is local; the rows keep the order in which the store
// returned them.
template<typename T> void readDaily(KxData &store, const client2::data::RequestParam &param, DailyColumn &out)
{
    std::vector<std::pair<std::string, T>> pairs;
    store.requestData(param, pairs);
    out.reserve(pairs.size());
    for (std::pair<std::string, T> &pair : pairs)
        out.emplace_back(std::move(pair.first), toQuoteValue(pair.second));
}

// The record's (code, value) pairs ascending by code; a code named twice
// keeps its first value.
template<typename Record> DailyColumn sortedColumnOf(const Record &record)
{
    DailyColumn column;
    column.reserve(record.values.size());
    for (const auto &pair : record.values)
        column.emplace_back(pair.first, toQuoteValue(pair.second));
    const auto byCode = [](const DailyColumn::value_type &a, const DailyColumn::value_type &b) {
        return a.first < b.first;
    };
    // Servers send their codes in order: the check costs less than a sort.
    if (!std::is_sorted(column.begin(), column.end(), byCode))
        std::stable_sort(column.begin(), column.end(), byCode);
    // std::unique keeps the first of equal neighbours, and the stable sort leaves equal codes in
    // arrival order. B=1, A=2, B=3 sorts to A=2, B=1, B=3 and ends as A=2, B=1.
    column.erase(std::unique(column.begin(), column.end(),
                             [](const DailyColumn::value_type &a, const DailyColumn::value_type &b) {
                                 return a.first == b.first;
                             }),
                 column.end());
    return column;
}

// Returns false and leaves time and value untouched when the record's class is not the one its
// kind led to.
template<typename Record> bool stocklyPointOf(const RealTimeRecord &data, int &time, QVariant &value)
{
    const Record *record = dynamic_cast<const Record *>(data.data());
    if (!record)
        return false;
    time = record->item.time;
    value = toQuoteValue(record->item.value);
    return true;
}

template<typename Record> bool dailyColumnOf(const RealTimeRecord &data, DailyColumn &column)
{
    const Record *record = dynamic_cast<const Record *>(data.data());
    if (!record)
        return false;
    column = sortedColumnOf(*record);
    return true;
}

} // namespace

KxQuoterBridge::KxQuoterBridge(client2::control::KxController *controller, const std::string &applicationDir,
                               QObject *parent)
    : QObject(parent)
    , m_metaRound(-1)
    , m_controller(controller)
{
    (void)applicationDir;
    // Without a controller both pointers stay null: requests then get -1 and the pull methods give
    // empty results.
    if (m_controller) {
        m_commander = m_controller->getQuoteCommander();
        m_dataStore = m_controller->getDataCommander();
    }
    // Has to follow the assignment of m_dataStore, since dataHelper returns null until then.
    m_metaIdTable.reset(new MetaIdTable(dataHelper()));
    registerQuoteValueTypes();
    if (!m_commander)
        return;
    QuoteCommander *commander = m_commander.data();
    // Queued, so a signal emitted while a request is still being sent waits for the event loop.
    // For requests made on the bridge's thread, the number and waiter are recorded by the time the
    // slot runs.
    connect(commander, &QuoteCommander::sigHistory, this, &KxQuoterBridge::slotHistory, Qt::QueuedConnection);
    connect(commander, &QuoteCommander::sigRealTime, this, &KxQuoterBridge::slotRealtime,
            Qt::QueuedConnection);
    connect(commander, &QuoteCommander::sigRealTimeMetaComplete, this,
            &KxQuoterBridge::slotRealtimeMetaComplete, Qt::QueuedConnection);
    // A request made before the commander works is refused there; it is
    // sent again when the commander starts working.
    connect(
        commander, &QuoteCommander::sigError, this,
        [this](qint32 seq, qint32, qint32 reason) { onRequestRefused(seq, reason); }, Qt::QueuedConnection);
    connect(
        commander, &QuoteCommander::sigStartworking, this, [this] { reissueRefused(); },
        Qt::QueuedConnection);
}

KxQuoterBridge::~KxQuoterBridge() = default;

client2::data::KxDataHelper *KxQuoterBridge::dataHelper() const
{
    return m_dataStore ? m_dataStore->getHelper() : nullptr;
}

// Gives -1 without sending when there is no commander, or when a day-bar request is neither a
// stock list nor a sector list.
int KxQuoterBridge::send(const RequestSubParam &param, bool daily)
{
    if (!m_commander)
        return -1;
    if (!daily)
        return m_commander->asyncRequestStockly(param, param.issub);
    switch (param.type) {
    case client2::data::DAILY_STOCKLIST:
        return m_commander->asyncRequestDailyByStockList(param, param.issub);
    case client2::data::DAILY_SECTORLIST:
        return m_commander->asyncRequestDailyBySector(param, param.issub);
    default:
        return -1;
    }
}

// Remembers a request under the number its waiter knows. That key stays fixed while current
// follows resends: if 5 is refused and goes out again as 9, m_issued[5].current is 9 and
// m_aliases[9] is 5.
void KxQuoterBridge::track(int seq, const RequestSubParam &param, bool daily)
{
    if (seq == -1)
        return;
    Issued &issued = m_issued[seq];
    issued.param = param;
    issued.daily = daily;
    issued.current = seq;
    issued.refused = false;
}

// Gives 1 when both the meta and the day of param.end are real-time, 0 when either is not, and -1
// when there is no helper to ask. On -1 the caller sends the subscription as asked, without
// sharing it.
int KxQuoterBridge::liveness(const RequestSubParam &param) const
{
    client2::data::KxDataHelper *helper = dataHelper();
    if (!helper)
        return -1;
    return helper->isRTMeta(param.metaId) && helper->isRealTime(param.market, param.end) ? 1 : 0;
}

std::string KxQuoterBridge::seriesKey(const RequestSubParam &param)
{
    // The day keeps a subscription of a day gone from standing for the
    // next day's.
    const std::string code = param.codes.empty() ? std::string() : param.codes.front();
    // The end time counts only by its day: two requests for the same market, code, meta and field
    // that end at different times of one day get the same key and share a subscription.
    return param.market + "=" + code + "=" + std::to_string(param.metaId) + "="
        + std::to_string(param.fieldId) + "=" + std::to_string(utils::dayStartSeconds(param.end));
}

// The first request for a live series subscribes; later ones follow it. If 5 subscribes and 8
// follows, the shared entry has subscription 5 and holders 5 and 8, and a push for 5 reaches both.
// A follower still sends its own request, so it gets its own history answer.
int KxQuoterBridge::requestStockly(const RequestSubParam &param, IStocklyDataNotifiedObject *waiter, int *seq)
{
    RequestSubParam sent = param;
    std::string key;
    bool follower = false;
    // A holder needs a number to cancel by and a waiter to receive pushes; a request lacking
    // either goes out unchanged and is not shared.
    if (param.issub && seq && waiter) {
        const int live = liveness(param);
        if (live == 0) {
            // A day that is over gets no pushes; its subscription would only
            // stay open at the server.
            sent.issub = false;
        } else if (live == 1) {
            key = seriesKey(param);
            const auto shared = m_series.find(key);
            follower = shared != m_series.end() && !shared->second.holders.empty();
            if (follower)
                sent.issub = false;
        }
    }
    const int number = send(sent, false);
    if (seq) {
        *seq = number;
        if (waiter) {
            m_stocklyWaiters[number] = waiter;
            // Tracks sent rather than param, so a resend keeps the subscription choice made above
            // and a follower does not open a second one.
            track(number, sent, false);
        }
    }
    // Joins the series only once a number exists; after -1 the shared entry is left as it was.
    if (!key.empty() && number != -1) {
        SharedSeries &shared = m_series[key];
        if (!follower) {
            shared.subscription = number;
            m_subscriptions[number] = key;
        }
        shared.holders.insert(number);
        m_seriesOf[number] = key;
    }
    return number;
}

void KxQuoterBridge::requestDaily(const RequestSubParam &param, IDailyDataNotifiedObject *waiter, int *seq)
{
    const int number = send(param, true);
    if (seq) {
        *seq = number;
        if (waiter) {
            m_dailyWaiters[number] = waiter;
            track(number, param, true);
        }
    }
}

// Forgets the waiters first, then gives up the request's part in a shared series. With
// subscription 5 held by 5 and 8, cancelling 5 leaves the subscription open for 8; cancelling 8
// afterwards closes both 5 and 8.
void KxQuoterBridge::cancel(int seq)
{
    m_stocklyWaiters.erase(seq);
    m_dailyWaiters.erase(seq);
    const auto held = m_seriesOf.find(seq);
    if (held != m_seriesOf.end()) {
        // Looked up before held is erased, because the key is read through that iterator.
        const auto shared = m_series.find(held->second);
        m_seriesOf.erase(held);
        if (shared != m_series.end()) {
            shared->second.holders.erase(seq);
            const int subscription = shared->second.subscription;
            if (shared->second.holders.empty()) {
                m_subscriptions.erase(subscription);
                m_series.erase(shared);
                // The subscriber may have been cancelled earlier while others still listened, so
                // the last holder closes its subscription here. When the last holder is the
                // subscriber itself, the call at the end does it.
                if (subscription != seq)
                    unsubscribe(subscription);
            } else if (subscription == seq) {
                // Other holders still hear its pushes.
                return;
            }
        }
    }
    unsubscribe(seq);
}

// Cancels under the number the commander knows now, which differs from seq after a resend, and
// drops the records so that reissueRefused does not send the request again.
void KxQuoterBridge::unsubscribe(int seq)
{
    int current = seq;
    const auto issued = m_issued.find(seq);
    if (issued != m_issued.end()) {
        current = issued->second.current;
        m_aliases.erase(current);
        m_issued.erase(issued);
    }
    if (m_commander)
        m_commander->asyncUnscribe(current);
}

// Returns a copy of the holders, so callers can loop over it while a waiter's answer changes
// m_series. A subscriber that has cancelled is no longer among them, though pushes still come
// under its number. A number without a shared subscription stands for itself.
std::vector<int> KxQuoterBridge::stocklyTargets(int number) const
{
    const auto subscription = m_subscriptions.find(number);
    if (subscription == m_subscriptions.end())
        return {number};
    const auto shared = m_series.find(subscription->second);
    if (shared == m_series.end())
        return {number};
    return std::vector<int>(shared->second.holders.begin(), shared->second.holders.end());
}

// Turns a commander number into the one the waiter was registered under; a number that was not
// resent maps to itself.
int KxQuoterBridge::waiterSeq(int commanderSeq) const
{
    const auto alias = m_aliases.find(commanderSeq);
    return alias == m_aliases.end() ? commanderSeq : alias->second;
}

void KxQuoterBridge::onRequestRefused(qint32 seq, qint32 reason)
{
    // The refusal may name a resent request, so the number is translated first. Requests sent
    // without a waiter are not tracked and end here.
    const auto issued = m_issued.find(waiterSeq(seq));
    if (issued == m_issued.end())
        return;
    if (reason == QuoteCommander::RefusedOutsideWorking) {
        issued->second.refused = true;
        KxLogger::logStandardFile(client2::kxlib::LOG_INFO,
                                  "Quote request %d waits until the quote connection works", issued->first);
        return;
    }
    // Nothing the commander would accept later: the waiter keeps waiting,
    // and the log says why.
    KxLogger::logStandardFile(client2::kxlib::LOG_WARN,
                              "Quote request %d refused by the commander (reason %d)", issued->first,
                              int(reason));
    // Without this record a later start of the commander does not send the request again.
    m_aliases.erase(issued->second.current);
    m_issued.erase(issued);
}

// Sends each request marked as refused once more and keeps its waiter's number valid through an
// alias. Only m_aliases and the entries' fields change, so the loop's iterator stays valid.
void KxQuoterBridge::reissueRefused()
{
    for (auto &entry : m_issued) {
        Issued &issued = entry.second;
        if (!issued.refused)
            continue;
        m_aliases.erase(issued.current);
        // Cleared before sending: a new refusal arrives later as a queued signal and sets the flag
        // again for the next start.
        issued.refused = false;
        issued.current = send(issued.param, issued.daily);
        if (issued.current != entry.first)
            m_aliases[issued.current] = entry.first;
    }
}

std::vector<client2::data::RequestParam> KxQuoterBridge::genRequestParam(const RequestParam &param)
{
    if (!m_dataStore)
        return {};
    try {
        return m_dataStore->genRequestParam(param);
    } catch (const kxexception::KxException &) {
        // A meta the definitions lack (a list column of another data
        // definition) asks nothing; thrown on, it would end the program
        // from the event loop.
        return {};
    }
}

// Picks the element type from the definitions, because the store fills typed vectors. out is
// cleared first, so no store or an unhandled type leaves it empty rather than holding old values.
void KxQuoterBridge::pullStocklyRows(const RequestParam &param, StocklySeries &out)
{
    out.clear();
    if (!m_dataStore)
        return;
    KxData &store = *m_dataStore;
    switch (valueTypeOf(dataHelper(), param.metaId, param.fieldId)) {
    case ::data::fast::CategoryInt:
        readSeries<int>(store, param, out);
        break;
    case ::data::fast::CategoryDouble:
        readSeries<double>(store, param, out);
        break;
    case ::data::fast::CategoryString:
        readSeries<std::string>(store, param, out);
        break;
    case ::data::fast::CategoryVectorInt:
        readSeries<std::vector<int>>(store, param, out);
        break;
    case ::data::fast::CategoryVectorDouble:
        readSeries<std::vector<double>>(store, param, out);
        break;
    case ::data::fast::CategoryVectorString:
        readSeries<std::vector<std::string>>(store, param, out);
        break;
    default:
        break;
    }
}

// Same choice of type as pullStocklyRows, but with one value per code instead of one per time.
void KxQuoterBridge::pullDailyRows(const RequestParam &param, DailyColumn *out)
{
    if (!out)
        return;
    out->clear();
    if (!m_dataStore)
        return;
    KxData &store = *m_dataStore;
    switch (valueTypeOf(dataHelper(), param.metaId, param.fieldId)) {
    case ::data::fast::CategoryInt:
        readDaily<int>(store, param, *out);
        break;
    case ::data::fast::CategoryDouble:
        readDaily<double>(store, param, *out);
        break;
    case ::data::fast::CategoryString:
        readDaily<std::string>(store, param, *out);
        break;
    case ::data::fast::CategoryVectorInt:
        readDaily<std::vector<int>>(store, param, *out);
        break;
    case ::data::fast::CategoryVectorDouble:
        readDaily<std::vector<double>>(store, param, *out);
        break;
    case ::data::fast::CategoryVectorString:
        readDaily<std::vector<std::string>>(store, param, *out);
        break;
    default:
        break;
    }
}

// Waiters are looked up afresh before every call: a waiter's answer may
// cancel or open requests, which changes the maps.
void KxQuoterBridge::slotHistory(std::set<qint32> seqs)
{
    for (const qint32 seq : seqs) {
        // After a resend the answer carries the new number, while both maps and the waiter itself
        // know only the first.
        const int number = waiterSeq(seq);
        const auto stockly = m_stocklyWaiters.find(number);
        if (stockly != m_stocklyWaiters.end() && stockly->second)
            stockly->second->onComplete(number);
        const auto daily = m_dailyWaiters.find(number);
        if (daily != m_dailyWaiters.end() && daily->second)
            daily->second->onComplete(number);
    }
}

void KxQuoterBridge::slotRealtime(QSharedPointer<client2::control::quote::KxRealTimeDataBase> data)
{
    if (!data)
        return;
    // Kinds 1 to 6 carry one intraday point, 7 to 12 a column of codes; other kinds are ignored.
    if (data->kind >= 1 && data->kind <= 6)
        dispatchStockly(data);
    else if (data->kind >= 7 && data->kind <= 12)
        dispatchDaily(data);
}

// Reads the point once, then gives the same time and value to each waiter behind the record's
// numbers.
void KxQuoterBridge::dispatchStockly(const RealTimeRecord &data)
{
    using namespace client2::control::quote;
    int time = 0;
    QVariant value;
    bool read = false;
    switch (data->kind) {
    case KxRealTimeStockly1::kKind:
        read = stocklyPointOf<KxRealTimeStockly1>(data, time, value);
        break;
    case KxRealTimeStockly2::kKind:
        read = stocklyPointOf<KxRealTimeStockly2>(data, time, value);
        break;
    case KxRealTimeStockly3::kKind:
        read = stocklyPointOf<KxRealTimeStockly3>(data, time, value);
        break;
    case KxRealTimeStockly4::kKind:
        read = stocklyPointOf<KxRealTimeStockly4>(data, time, value);
        break;
    case KxRealTimeStockly5::kKind:
        read = stocklyPointOf<KxRealTimeStockly5>(data, time, value);
        break;
    default:
        read = stocklyPointOf<KxRealTimeStockly6>(data, time, value);
        break;
    }
    if (!read)
        return;
    const std::vector<int> seqs = data->seqs;
    for (const int seq : seqs) {
        // Two steps lead to the waiters: the alias gives the first number, then a shared
        // subscription fans out to its holders. With 9 resent for 5 and 8 following 5, a push for
        // 9 reaches 5 and 8.
        for (const int number : stocklyTargets(waiterSeq(seq))) {
            const auto waiter = m_stocklyWaiters.find(number);
            if (waiter != m_stocklyWaiters.end() && waiter->second)
                waiter->second->onValue(number, time, value);
        }
    }
}

void KxQuoterBridge::dispatchDaily(const RealTimeRecord &data)
{
    using namespace client2::control::quote;
    // Saves converting and sorting a whole column that has no addressee.
    if (data->seqs.empty())
        return;
    DailyColumn column;
    bool read = false;
    switch (data->kind) {
    case KxRealTimeDaily1::kKind:
        read = dailyColumnOf<KxRealTimeDaily1>(data, column);
        break;
    case KxRealTimeDaily2::kKind:
        read = dailyColumnOf<KxRealTimeDaily2>(data, column);
        break;
    case KxRealTimeDaily3::kKind:
        read = dailyColumnOf<KxRealTimeDaily3>(data, column);
        break;
    case KxRealTimeDaily4::kKind:
        read = dailyColumnOf<KxRealTimeDaily4>(data, column);
        break;
    case KxRealTimeDaily5::kKind:
        read = dailyColumnOf<KxRealTimeDaily5>(data, column);
        break;
    default:
        read = dailyColumnOf<KxRealTimeDaily6>(data, column);
        break;
    }
    if (!read)
        return;
    // A leaf that asked for several parts of its field waits under several
    // numbers; the record's values reach it once.
    std::vector<IDailyDataNotifiedObject *> told;
    const std::vector<int> seqs = data->seqs;
    for (const int seq : seqs) {
        const int number = waiterSeq(seq);
        const auto waiter = m_dailyWaiters.find(number);
        // A number whose waiter was cancelled, perhaps by an earlier onData in this loop, is
        // passed over.
        if (waiter == m_dailyWaiters.end() || !waiter->second)
            continue;
        IDailyDataNotifiedObject *object = waiter->second;
        if (std::find(told.begin(), told.end(), object) != told.end())
            continue;
        // Noted before the call, so the object hears the record under the first of its numbers
        // only: waiting under 3 and 4, it gets onData for 3 and is skipped at 4.
        told.push_back(object);
        object->onData(number, column);
    }
}

// Ends a real-time round for the waiters behind seqs. All of them get the same round number, so
// notices from several leaves can be recognised as one round.
void KxQuoterBridge::slotRealtimeMetaComplete(std::set<qint32> seqs)
{
    // Starts from -1, so the first round is 0; the count rises with every call, even for an empty
    // set.
    const int round = ++m_metaRound;
    for (const qint32 seq : seqs) {
        for (const int number : stocklyTargets(waiterSeq(seq))) {
            const auto waiter = m_stocklyWaiters.find(number);
            if (waiter != m_stocklyWaiters.end() && waiter->second)
                waiter->second->onNotify(number, round);
        }
    }
}

} // namespace manager
} // namespace ui
