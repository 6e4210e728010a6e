#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <QObject>
#include <QSharedPointer>

#include "control/quotecommander/KxRealTimeDataBase.h"
#include "data/RequestParam.h"
#include "ui/manager/quote/IStocklyDataNotifier.h"
#include "ui/manager/quote/QuoteDataTypes.h"

namespace client2 {
namespace control {
class KxController;
namespace quote {
class QuoteCommander;
}
} // namespace control
namespace data {
class KxData;
class KxDataHelper;
} // namespace data
} // namespace client2

namespace ui {
namespace manager {

class IDailyDataNotifiedObject;
class IStocklyDataNotifiedObject;
class MetaIdTable;

// The GUI side's one contact with the quote commander and the quote store.
// The leaves of the request trees ask it what the store still lacks, have it
// send server requests, wait under the returned sequence numbers and read
// their data back from the store. The commander's answers arrive through
// queued connections in the GUI thread and go to the leaf waiting under
// each number. A request the commander refuses because it is not working
// yet is sent again once it works; the leaf keeps the number it was given.
// Leaves of different trees asking for the same live series share one
// subscription at the server. GUI thread only.
class KxQuoterBridge : public QObject, public IStocklyDataNotifier
{
    Q_OBJECT

public:
    using RequestParam = client2::data::RequestParam;
    using RequestSubParam = client2::data::RequestSubParam;
    using RealTimeRecord = QSharedPointer<client2::control::quote::KxRealTimeDataBase>;

    // The meta-id table comes through its loadFromText, not from the
    // application directory.
    KxQuoterBridge(client2::control::KxController *controller, const std::string &applicationDir,
                   QObject *parent = nullptr);
    ~KxQuoterBridge() override;

    // Sends the request; with seq given, writes the sequence number and
    // registers the waiter (when given) under it. Returns the number. The
    // request operations are virtual so tests can stand in for the
    // commander and the store.
    virtual int requestStockly(const RequestSubParam &param, IStocklyDataNotifiedObject *waiter, int *seq);
    // By request type: 2 by stock list, 3 by sector; any other type sends
    // nothing and gives -1.
    void requestDaily(const RequestSubParam &param, IDailyDataNotifiedObject *waiter, int *seq) override;
    // Unsubscribes at the commander in any case and forgets the number.
    void cancel(int seq) override;

    // The parts of the request that the store cannot answer yet; empty when
    // it holds everything.
    virtual std::vector<RequestParam> genRequestParam(const RequestParam &param);
    // Reads an intraday series of the store into out (one column).
    void pullStocklyRows(const RequestParam &param, StocklySeries &out);
    // Reads one field of day bars of the store into out, ascending by code.
    void pullDailyRows(const RequestParam &param, DailyColumn *out);

    client2::data::KxDataHelper *dataHelper() const;
    MetaIdTable *metaIds() const { return m_metaIdTable.get(); }

public slots:
    void slotHistory(std::set<qint32> seqs);
    void slotRealtime(QSharedPointer<client2::control::quote::KxRealTimeDataBase> data);
    void slotRealtimeMetaComplete(std::set<qint32> seqs);

private:
    // A request sent for a waiter, kept to send it again after a refusal.
    struct Issued
    {
        RequestSubParam param;
        bool daily = false;
        // The commander's number now standing for it.
        int current = -1;
        bool refused = false;
    };

    // One real-time subscription per live series (market, code, meta,
    // field, day), whatever ranges its holders ask: the first holder subscribes,
    // later ones fetch their history once and share its pushes; the
    // subscription ends with its last holder.
    struct SharedSeries
    {
        int subscription = -1;
        std::set<int> holders;
    };

    int send(const RequestSubParam &param, bool daily);
    // 1: a series of a real-time meta reaching the current trade day; 0: a
    // subscription that can get no pushes; -1: unknown (no store).
    int liveness(const RequestSubParam &param) const;
    static std::string seriesKey(const RequestSubParam &param);
    // Who hears a push or a round under the number: every holder when it
    // carries a shared subscription, else the number itself.
    std::vector<int> stocklyTargets(int number) const;
    void unsubscribe(int seq);
    void track(int seq, const RequestSubParam &param, bool daily);
    // The number the waiter knows for a number of the commander.
    int waiterSeq(int commanderSeq) const;
    void onRequestRefused(qint32 seq, qint32 reason);
    void reissueRefused();
    void dispatchStockly(const RealTimeRecord &data);
    void dispatchDaily(const RealTimeRecord &data);

    int m_metaRound;
    client2::control::KxController *m_controller;
    QSharedPointer<client2::control::quote::QuoteCommander> m_commander;
    QSharedPointer<client2::data::KxData> m_dataStore;
    std::unique_ptr<MetaIdTable> m_metaIdTable;
    std::map<int, IStocklyDataNotifiedObject *> m_stocklyWaiters;
    std::map<int, IDailyDataNotifiedObject *> m_dailyWaiters;
    std::map<int, Issued> m_issued;
    std::map<int, int> m_aliases;
    std::map<std::string, SharedSeries> m_series;
    // holder -> series key; subscription number -> series key
    std::map<int, std::string> m_seriesOf;
    std::map<int, std::string> m_subscriptions;
};

} // namespace manager
} // namespace ui
