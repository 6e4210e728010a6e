/*
 * Runs a commander on the control module's threads and turns its signals into a record the test
 * can wait on and read in its own thread. hook() connects the signals directly, so stamp() takes
 * the time in the emitting thread and then passes the entry by queued call to add() in the thread
 * that owns the record. The readers, such as count() and names(), take no lock, so they belong in
 * that owning thread, and entries from elsewhere appear only when its event loop runs. The harness
 * ties this to a controller's life: timing and hooks come before the start, and pool threads are
 * drained after the deletion.
 */
#include "CommanderHarness.h"

#include <algorithm>
#include <atomic>
#include <memory>

#include <QCoreApplication>
#include <QFile>
#include <QMetaObject>
#include <QMutexLocker>
#include <QThread>

#include "control/ControlInstances.h"
#include "control/KxControlModule.h"
#include "kxlib/KxThreadPool.h"
#include "net/NetTestSupport.h"
#include "support/SignalWaiter.h"
#include "KxTestPaths.h"

namespace kxtest {

using client2::control::quote::QuoteCommander;
using client2::control::quote::QuoteCommanderTiming;
using client2::control::quote::QuoteInitData;

// The object's thread must be running an event loop and must not be the calling thread, since a
// blocking queued call to oneself deadlocks. Capturing work by reference holds because the caller
// stays blocked until it has run.
void runInThreadOf(QObject *object, const std::function<void()> &work)
{
    QMetaObject::invokeMethod(
        object, [&work] { work(); }, Qt::BlockingQueuedConnection);
}

// An unreadable file gives an empty string, not an error, so a wrong path shows up later as
// missing definitions.
std::string shippedDataDef()
{
    QFile file(KX_RUNTIME_DIR "/config/DataDef.xml");
    if (!file.open(QIODevice::ReadOnly))
        return std::string();
    return file.readAll().toStdString();
}

std::string dataDefWithExtraMeta(int metaId)
{
    std::string text = shippedDataDef();
    const std::string extra = "<Struct id=\"" + std::to_string(metaId)
        + "\" name=\"Extra\" granularity=\"0\"><Fields><Field type=\"1\" id=\"1\">A</Field>"
          "<Field type=\"1\" id=\"2\">B</Field></Fields></Struct>";
    // The new struct goes in just before the closing tag, as the last of the list. Without that
    // tag, as with an empty text, the result is the shipped text unchanged.
    const std::string::size_type end = text.find("</Structs>");
    if (end != std::string::npos)
        text.insert(end, extra);
    return text;
}

void initControlModuleOnce()
{
    // A local static is initialised once even with several threads calling, so the first call does
    // the setup and later ones skip it. The value itself carries no meaning.
    static const bool done = [] {
        client2::control::KxControlModule::initControlModule(std::string(), shippedDataDef());
        return true;
    }();
    (void)done;
}

// Appends without a lock, which holds only because stamp() brings the calls to this object's
// thread.
void CommanderEvents::add(qint64 ms, const std::string &name, std::vector<qint64> numbers, std::string text)
{
    m_entries.push_back({name, std::move(numbers), std::move(text), ms});
}

void CommanderEvents::stamp(const std::function<void(qint64)> &record)
{
    // Stamped where the signal is emitted, so a late delivery to the test's
    // thread does not move the time; stamping and queueing under one lock
    // keeps the entries in the order of their times.
    QMutexLocker locker(&m_stampLock);
    const qint64 ms = m_clock.elapsed();
    // An emission from the record's own thread is stored at once and needs no event loop. The lock
    // is still held here, so record must not call stamp() again.
    if (QThread::currentThread() == thread()) {
        record(ms);
        return;
    }
    // The closure is copied because it runs after this function has returned. With this object as
    // context, Qt discards the call if the record is destroyed first.
    QMetaObject::invokeMethod(
        this, [record, ms] { record(ms); }, Qt::QueuedConnection);
}

void CommanderEvents::hook(QuoteCommander *c)
{
    using client2::control::quote::Event;
    using client2::control::quote::KxRealTimeDataBase;
    using client2::control::quote::States;
    // Started before the connections, so no signal can be stamped from a clock that is not
    // running. Hooking again would restart the time base of later entries.
    m_clock.start();
    // A queued connection would run the slots in the test's thread, and the stamp would show the
    // delivery instead of the emission.
    const Qt::ConnectionType direct = Qt::DirectConnection;
    // The returned slot takes no arguments, so Qt drops those a signal carries. The name is kept
    // as a bare pointer, so it must be a string literal or live as long as the connection.
    auto plain = [this](const char *name) {
        return [this, name] { stamp([this, name](qint64 ms) { add(ms, name); }); };
    };
    connect(c, &QuoteCommander::sigFsmConnecting, this, plain("Connecting"), direct);
    connect(c, &QuoteCommander::sigFsmConnected, this, plain("Connected"), direct);
    connect(c, &QuoteCommander::sigFsmLogining, this, plain("Logining"), direct);
    connect(c, &QuoteCommander::sigFsmLogined, this, plain("Logined"), direct);
    connect(c, &QuoteCommander::sigTradelist, this, plain("Tradelist"), direct);
    connect(c, &QuoteCommander::sigStocklist, this, plain("Stocklist"), direct);
    connect(c, &QuoteCommander::sigSectorlist, this, plain("Sectorlist"), direct);
    connect(c, &QuoteCommander::sigLastclose, this, plain("Lastclose"), direct);
    connect(
        c, &QuoteCommander::sigStartworking, this,
        [this](QSharedPointer<QuoteInitData> data) {
            // Data and entry are stored in one step, so the n-th Startworking entry belongs to the
            // n-th element of starts().
            stamp([this, data](qint64 ms) {
                m_starts.push_back(data);
                add(ms, "Startworking");
            });
        },
        direct);
    connect(c, &QuoteCommander::sigDisconnected, this, plain("Disconnected"), direct);
    connect(
        c, &QuoteCommander::sigFsmLogouted, this,
        [this](qint32 code, std::string text) {
            stamp([this, code, text](qint64 ms) { add(ms, "Logouted", {code}, text); });
        },
        direct);
    connect(
        c, &QuoteCommander::sigError, this,
        [this](qint32 seq, qint32 state, qint32 reason) {
            stamp([this, seq, state, reason](qint64 ms) { add(ms, "Error", {seq, state, reason}); });
        },
        direct);
    connect(
        c, &QuoteCommander::sigFsmException, this,
        [this](States state, Event event) {
            stamp([this, state, event](qint64 ms) { add(ms, "Exception", {state, event}); });
        },
        direct);
    connect(
        c, &QuoteCommander::sigMarketStatus, this,
        [this](QString market, qint32 day, qint32 status) {
            stamp([this, market, day, status](qint64 ms) {
                add(ms, "MarketStatus", {day, status}, market.toStdString());
            });
        },
        direct);
    connect(c, &QuoteCommander::sigResetFinished, this, plain("ResetFinished"), direct);
    connect(
        c, &QuoteCommander::sigRecvMonitorMsg, this,
        [this](monitor::MonitorMsg msg) {
            stamp([this, msg](qint64 ms) {
                m_monitor.push_back(msg);
                add(ms, "Monitor", {msg.command()});
            });
        },
        direct);
    connect(
        c, &QuoteCommander::sigRecvECommerceMsg, this,
        [this](std::string text) { stamp([this, text](qint64 ms) { add(ms, "ECommerce", {}, text); }); },
        direct);
    connect(
        c, &QuoteCommander::sigHistory, this,
        [this](std::set<qint32> seqs) {
            // The numbers come out ascending because a set is walked: sequence numbers 7 and 3 are
            // recorded as 3, 7.
            stamp([this, seqs](qint64 ms) {
                add(ms, "History", std::vector<qint64>(seqs.begin(), seqs.end()));
            });
        },
        direct);
    connect(
        c, &QuoteCommander::sigRealTimeMetaComplete, this,
        [this](std::set<qint32> seqs) {
            stamp([this, seqs](qint64 ms) {
                add(ms, "MetaComplete", std::vector<qint64>(seqs.begin(), seqs.end()));
            });
        },
        direct);
    connect(
        c, &QuoteCommander::sigRealTime, this,
        [this](QSharedPointer<KxRealTimeDataBase> data) {
            stamp([this, data](qint64 ms) {
                // The braces make a vector holding the kind as its one element, not a vector of
                // that length. Kind 4 for subscribers 9 and 12 is recorded as 4, 9, 12.
                std::vector<qint64> numbers {data->kind};
                numbers.insert(numbers.end(), data->seqs.begin(), data->seqs.end());
                m_realTimes.push_back(data);
                add(ms, "RealTime", numbers);
            });
        },
        direct);
}

// Counts events, not mentions: an entry naming seq adds one however often the number occurs in it.
int CommanderEvents::historiesOf(qint64 seq) const
{
    int n = 0;
    for (const Entry &entry : m_entries) {
        if (entry.name == "History" && std::count(entry.numbers.begin(), entry.numbers.end(), seq))
            ++n;
    }
    return n;
}

int CommanderEvents::count(const std::string &name) const
{
    int n = 0;
    for (const Entry &entry : m_entries)
        n += entry.name == name ? 1 : 0;
    return n;
}

// Events recorded before the call count too, so the wait may end at once. To wait for a further
// event, pass the current count() plus one.
bool CommanderEvents::waitFor(const std::string &name, int atLeast, int timeoutMs) const
{
    return waitUntil([this, &name, atLeast] { return count(name) >= atLeast; }, timeoutMs);
}

std::vector<std::string> CommanderEvents::names(const std::vector<std::string> &without) const
{
    std::vector<std::string> out;
    for (const Entry &entry : m_entries) {
        if (std::find(without.begin(), without.end(), entry.name) == without.end())
            out.push_back(entry.name);
    }
    return out;
}

std::vector<qint64> CommanderEvents::times(const std::string &name) const
{
    std::vector<qint64> out;
    for (const Entry &entry : m_entries) {
        if (entry.name == name)
            out.push_back(entry.ms);
    }
    return out;
}

std::vector<CommanderEvents::Entry> CommanderEvents::entriesNamed(const std::string &name) const
{
    std::vector<Entry> out;
    for (const Entry &entry : m_entries) {
        if (entry.name == name)
            out.push_back(entry);
    }
    return out;
}

// Fields not set here keep their defaults. The longest reconnect delay also sets how long settle()
// waits, so raising it slows the tests that settle.
QuoteCommanderTiming CommanderHarness::shortTiming()
{
    QuoteCommanderTiming timing;
    timing.reconnectDelayMs = 20;
    timing.reconnectDelayMaxMs = 200;
    timing.loadStepTimeoutMs = 5000;
    timing.statisticsIntervalMs = 50;
    timing.net.releaseWaitMs = 100;
    return timing;
}

CommanderHarness::CommanderHarness(const QuoteCommanderTiming &timing, Definitions definitions)
    : m_reconnectDelayMaxMs(timing.reconnectDelayMaxMs)
{
    if (definitions == Definitions::Shipped)
        initControlModuleOnce();
    m_controller = new client2::control::KxController(log4cxx::Logger::getRootLogger());
    // A raw pointer that does not keep the commander alive; it is used only while the controller
    // exists.
    m_commander = m_controller->getQuoteCommander().data();
    // Timing and hooks are set before start(), so the short intervals apply from the beginning and
    // the first signals are recorded.
    m_commander->setTiming(timing);
    m_events.hook(m_commander);
    m_controller->start();
}

CommanderHarness::~CommanderHarness()
{
    // The flag is shared with the slot, so it outlives this destructor if the wait gives up early,
    // and atomic because the slot runs in the deleting thread.
    auto gone = std::make_shared<std::atomic<bool>>(false);
    QObject::connect(m_controller, &QObject::destroyed, [gone] { *gone = true; });
    // Signals emitted during the deletion still find the record, since m_events is destroyed after
    // this body.
    m_controller->deleteLater();
    waitUntil([gone] { return gone->load(); });
    // The pool's threads end only with the program: what the deletion hands
    // on to them (the quote client's connection, then its socket and
    // timers) is done now.
    const auto pool = client2::control::threadPoolInstance();
    drainThreads({pool->threadAt(0), pool->threadAt(1), pool->threadAt(2), pool->threadAt(3)});
}

void CommanderHarness::login(quint16 port, const std::string &user, const std::string &password)
{
    m_commander->asyncLoginQuoter("127.0.0.1", port, user, password, 0x01020304);
}

void CommanderHarness::settle()
{
    // At least 1 ms, so a delay of zero still gives a usable interval. With shortTiming() this is
    // two ticks of 200 ms, about 400 ms.
    letAWitnessTick(m_commander->thread(), std::max(1, m_reconnectDelayMaxMs), 2);
    const auto pool = client2::control::threadPoolInstance();
    // The commander's thread stands at both ends: first for the work it hands to the pool, last
    // for what the pool's threads post back.
    drainThreads({m_commander->thread(), pool->threadAt(0), pool->threadAt(1), pool->threadAt(2),
                  pool->threadAt(3), m_commander->thread()});
    // Delivers the entries stamp() has queued for this thread; without it, signals already emitted
    // could be missing from the record.
    QCoreApplication::processEvents();
}

client2::control::quote::States CommanderHarness::state() const
{
    // INIT only fills the variable until the blocking call overwrites it. Reading in the
    // commander's thread avoids a race, but calling this from that thread would deadlock.
    client2::control::quote::States state = client2::control::quote::INIT;
    runInThreadOf(m_commander, [&] { state = m_commander->getState(); });
    return state;
}

} // namespace kxtest
