#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include <QElapsedTimer>
#include <QMutex>
#include <QObject>
#include <QSharedPointer>

#include "control/KxController.h"
#include "control/quotecommander/QuoteCommander.h"
#include "control/quotecommander/QuoteCommanderTiming.h"
#include "kxlib/MonitorMsg.h"
#include "support/SignalWaiter.h"

namespace kxtest {

// Runs work in the object's thread and waits for it; requests a commander
// makes there run their slots before they return.
void runInThreadOf(QObject *object, const std::function<void()> &work);

// The text of the shipped data definitions.
std::string shippedDataDef();
// The shipped definitions with one more meta (two fields of the int type),
// to see whether a text was installed.
std::string dataDefWithExtraMeta(int metaId);
// The control module once per program, with the shipped definitions and no
// store directory.
void initControlModuleOnce();

// What a commander signalled, collected in the test's thread in the order
// the commander's thread emitted it, each with the time of its emission.
class CommanderEvents : public QObject
{
public:
    void hook(client2::control::quote::QuoteCommander *commander);

    // Names: Connecting, Connected, Logining, Logined, Tradelist, Stocklist,
    // Sectorlist, Lastclose, Startworking, Disconnected, Logouted, Error,
    // Exception, MarketStatus, ResetFinished, Monitor, ECommerce, History
    // (numbers: the sequence numbers), RealTime (numbers: the kind, then the
    // sequence numbers), MetaComplete (numbers: the sequence numbers).
    int count(const std::string &name) const;
    bool waitFor(const std::string &name, int atLeast = 1, int timeoutMs = kEventTimeoutMs) const;
    // The names in order, leaving out those given.
    std::vector<std::string> names(const std::vector<std::string> &without = {}) const;
    // Milliseconds from hook to the emission of every event of that name.
    std::vector<qint64> times(const std::string &name) const;

    struct Entry
    {
        std::string name;
        std::vector<qint64> numbers;
        std::string text;
        qint64 ms;
    };
    const std::vector<Entry> &entries() const { return m_entries; }
    std::vector<Entry> entriesNamed(const std::string &name) const;
    const std::vector<QSharedPointer<client2::control::quote::QuoteInitData>> &starts() const
    {
        return m_starts;
    }
    const std::vector<monitor::MonitorMsg> &monitor() const { return m_monitor; }
    const std::vector<QSharedPointer<client2::control::quote::KxRealTimeDataBase>> &realTimes() const
    {
        return m_realTimes;
    }
    // The History events naming seq.
    int historiesOf(qint64 seq) const;

private:
    // Runs record in the test's thread with the time of the emission.
    void stamp(const std::function<void(qint64)> &record);
    void add(qint64 ms, const std::string &name, std::vector<qint64> numbers = {}, std::string text = {});

    QMutex m_stampLock;
    QElapsedTimer m_clock;
    std::vector<Entry> m_entries;
    std::vector<QSharedPointer<client2::control::quote::QuoteInitData>> m_starts;
    std::vector<monitor::MonitorMsg> m_monitor;
    std::vector<QSharedPointer<client2::control::quote::KxRealTimeDataBase>> m_realTimes;
};

// A started controller on the pool's threads with a commander whose
// intervals are short, and the record of its signals. Destroyed in the
// controller's thread, as the owner does.
class CommanderHarness
{
public:
    static client2::control::quote::QuoteCommanderTiming shortTiming();

    // Shipped: the control module is set up with the shipped definitions
    // once per program; AsInstalled: the test has set it up itself.
    enum class Definitions { Shipped, AsInstalled };

    explicit CommanderHarness(const client2::control::quote::QuoteCommanderTiming &timing = shortTiming(),
                              Definitions definitions = Definitions::Shipped);
    ~CommanderHarness();
    CommanderHarness(const CommanderHarness &) = delete;
    CommanderHarness &operator=(const CommanderHarness &) = delete;

    void login(quint16 port, const std::string &user = "trader", const std::string &password = "secret");
    client2::control::quote::States state() const;
    // Returns once what the commander could still do by itself has come: its
    // longest reconnect delay gone by twice in its thread (counted in ticks
    // of a timer there), what that handed the pool's threads run, and its
    // signals recorded here. A look for what must not follow comes after it.
    void settle();

    client2::control::KxController *controller() const { return m_controller; }
    client2::control::quote::QuoteCommander *commander() const { return m_commander; }
    CommanderEvents &events() { return m_events; }

private:
    int m_reconnectDelayMaxMs;
    client2::control::KxController *m_controller;
    client2::control::quote::QuoteCommander *m_commander;
    CommanderEvents m_events;
};

} // namespace kxtest
