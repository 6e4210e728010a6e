#pragma once

#include <set>
#include <string>
#include <vector>

#include <QSharedPointer>
#include <QtGlobal>

#include "control/quotecommander/KxRealTimeDataBase.h"
#include "data/RequestParam.h"

namespace client2 {
namespace data {
class KxData;
}
namespace control {
namespace quote {

class KxRequestRegistry;
class QuoteReferenceLoader;

// Writes the quote server's data answers into the data store and says whom
// to tell: history answers by the request their number names, real-time
// packages by the series their subscribers registered. The commander emits
// what comes back. A body whose field the definitions lack is logged and
// stores nothing. Used only in the commander's thread.
class QuoteAnswerStore
{
public:
    // What one intraday package brought: a container per field somebody
    // subscribed, in field order, and every number they went to.
    struct RealTimeTicks
    {
        std::vector<QSharedPointer<KxRealTimeDataBase>> containers;
        std::set<qint32> completed;
    };

    // The loader's market table gives the trade day the day-bar totals are
    // read back for.
    QuoteAnswerStore(QSharedPointer<data::KxData> data, KxRequestRegistry &registry,
                     QuoteReferenceLoader &references);

    // Stores the answer to request seq (a one-time request is then
    // forgotten); returns the numbers to tell: seq and every follower of its
    // series not told yet.
    std::set<qint32> handleDataAnswer(qint32 seq, const data::RequestParam &param, bool once,
                                      const std::vector<quint8> &body);
    // A tick of one stock: a time-tag column, then one value column per
    // field.
    RealTimeTicks handleRealtimeStockly(const std::string &market, const std::string &code, qint32 meta,
                                        const std::vector<qint32> &fields, const std::vector<quint8> &body);
    // Day-bar values of one field for a list of stocks; null when the
    // package brought nothing.
    QSharedPointer<KxRealTimeDataBase> handleRealtimeDaily(const std::string &market, qint32 meta,
                                                           qint32 field, const std::vector<quint8> &body);

private:
    template<typename T>
    void storeStocklyHistory(const data::RequestParam &param, const std::vector<quint8> &body, int unit,
                             int precision);
    template<typename T>
    void storeDailyHistory(const data::RequestParam &param, const std::vector<quint8> &body, int unit,
                           int precision);
    template<typename T, typename Container>
    bool realTimeStocklyField(const std::string &market, const std::string &code, int meta, int field,
                              int time, const std::vector<quint8> &body, int &pos, int unit, int precision,
                              RealTimeTicks &ticks);
    template<typename T, typename Container>
    QSharedPointer<KxRealTimeDataBase> realTimeDaily(bool readBack, int unit, int precision,
                                                     const std::vector<quint8> &body,
                                                     const std::string &market, int meta, int field);

    // Day-bar real-time packages, one member per value category (1, 2, 3,
    // 17, 18, 19): int and double carry the store's totals, the others the
    // received values.
    QSharedPointer<KxRealTimeDataBase> onRealTimeDailyAux1(int unit, int precision,
                                                           const std::vector<quint8> &body,
                                                           const std::string &market, int meta, int field);
    QSharedPointer<KxRealTimeDataBase> onRealTimeDailyAux2(int unit, int precision,
                                                           const std::vector<quint8> &body,
                                                           const std::string &market, int meta, int field);
    QSharedPointer<KxRealTimeDataBase> onRealTimeDailyAux3(int unit, int precision,
                                                           const std::vector<quint8> &body,
                                                           const std::string &market, int meta, int field);
    QSharedPointer<KxRealTimeDataBase> onRealTimeDailyAux4(int unit, int precision,
                                                           const std::vector<quint8> &body,
                                                           const std::string &market, int meta, int field);
    QSharedPointer<KxRealTimeDataBase> onRealTimeDailyAux5(int unit, int precision,
                                                           const std::vector<quint8> &body,
                                                           const std::string &market, int meta, int field);
    QSharedPointer<KxRealTimeDataBase> onRealTimeDailyAux6(int unit, int precision,
                                                           const std::vector<quint8> &body,
                                                           const std::string &market, int meta, int field);

    QSharedPointer<data::KxData> m_data;
    KxRequestRegistry &m_registry;
    QuoteReferenceLoader &m_references;
};

} // namespace quote
} // namespace control
} // namespace client2
