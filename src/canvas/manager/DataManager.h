#pragma once

#include <deque>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <QObject>
#include <QPointer>
#include <QSharedPointer>
#include <QString>

#include "canvas/command/IRequest.h"
#include "ui/manager/quote/IDailyReceiver.h"
#include "ui/manager/quote/IStocklyReceiver.h"
#include "ui/manager/quote/QuoteRequestTypes.h"

namespace client2 {
namespace control {
namespace quote {
class QuoteInitData;
}
} // namespace control
} // namespace client2

namespace ui {
namespace manager {
class IKxQuoteDataMgr;
}
} // namespace ui

namespace canvas {
namespace manager {

// Where the canvases' data requests reach quote data: hands each to the
// quote data manager, remembers which request waits under which id and
// routes every answer back by id. Keeps, per chart key (the page id), the
// current date, the trade days of "SH" and the days the page shows, and
// resolves the date modes of requests. Dates are day time tags (00:00 UTC+8
// in seconds). GUI thread only.
class DataManager : public QObject, public ui::manager::IDailyReceiver, public ui::manager::IStocklyReceiver
{
    Q_OBJECT

public:
    // The trade date of a market the reference data do not know (yet).
    static constexpr int kUnknownDate = 2147483647;
    // Date modes.
    static constexpr int kModeFixedDate = 2;
    static constexpr int kModeTradeDate = 3;
    // The minute-bar pages of stocks and of indexes show many days.
    static constexpr int kMultiDayKeys[] = {102, 203};
    static constexpr int kMaxDays = 7;
    static constexpr int kMaxMultiDays = 100;
    // Multi-day pages reach back this many months, and never before this
    // date.
    static constexpr int kMultiDayMonths = 7;
    static constexpr int kEarliestMultiDay = 20110919;
    static constexpr int kFixedDate = 20050104;

    // The process's; on its first use it takes the Manager's quote data
    // manager (unless one was set before).
    static DataManager &getInstance();
    // The process's when it exists; null before its first use and after
    // its destruction at exit.
    static DataManager *existingInstance();

    // Without a quote data manager every date is unknown and nothing is
    // requested.
    explicit DataManager(ui::manager::IKxQuoteDataMgr *quotes = nullptr, QObject *parent = nullptr);
    ~DataManager() override;

    // Follows that manager's reference data from now on, catching up on
    // those it already has.
    void setQuoteDataMgr(ui::manager::IKxQuoteDataMgr *quotes);
    ui::manager::IKxQuoteDataMgr *quoteDataMgr();

    void requestDailyData(const ui::manager::DailyRequestParam &param, QPointer<command::IRequest> request,
                          int &id);
    void requestStocklyData(const ui::manager::StocklyRequestParam &param,
                            QPointer<command::IRequest> request, int &id);
    // Sets id to -1; a negative id is ignored.
    void unrequest(int &id);

    void onDailyData(int id, int backType, const ui::manager::DailyRows &rows) override;
    void onStocklyData(int id, int mergeType, ui::manager::StocklySeries &series) override;

    // The market's current trade date; kUnknownDate before the reference
    // data.
    int tradeDate(const std::string &market);

    int currentDate(int key);
    // True when it changed; the key's day list then follows it.
    bool setCurrentDate(int key, int date);
    // The date of a date mode (the day |mode| trade days back for a negative
    // mode, plus offset); 0 when the day lies outside the trade days.
    int resolveDate(int key, int mode, int offset);
    // Ascending.
    std::vector<int> tradeDays(int key);
    // True when the list equals the previous one.
    bool setTradeDays(int key, const std::vector<int> &days);
    // Newest first.
    std::vector<int> dayList(int key);
    void setDayList(int key, const std::vector<int> &days);
    std::vector<int> rebuildDayList(int key, int n);
    static bool isMultiDayPage(int key);

    // The system index list ("S_HS_S"): (market, code) pairs.
    std::vector<std::pair<std::string, std::string>> defaultStockList() const;
    // Empty for an unknown stock.
    QString stockName(const std::string &market, const std::string &code);
    // The stock's reference price; 0 when it is unknown.
    double referenceValue(const std::string &market, const std::string &code);
    // (meta id, field id) of the intraday price series.
    static std::pair<int, int> stocklyMetaPair(const std::string &market, const std::string &code);

    std::size_t pendingCount() const { return m_pending.size(); }
    bool isPending(int id) const;

public slots:
    // New reference data: the sector tree takes them, and the day lists
    // built before the trade days were known are built again. With another
    // trade date than the last reference data's, the keys on that date move
    // to the new one.
    void slotReferenceData(QSharedPointer<client2::control::quote::QuoteInitData> initData);

signals:
    // The trade date changed from one reference data to the next (on to a
    // new day, or back to the day of a server behind); every key that was on
    // the date before is on the new one. Sent once the day lists follow,
    // before the pages start again.
    void sigTradeDayMoved(int before, int now);

private:
    struct PendingRequest
    {
        int id;
        QPointer<command::IRequest> request;
    };

    std::deque<PendingRequest>::iterator findPending(int id);
    void addPending(int id, const QPointer<command::IRequest> &request);
    // The live request under id; an entry whose request is gone is dropped
    // and its id cancelled.
    command::IRequest *routeTarget(int id);

    ui::manager::IKxQuoteDataMgr *m_quotes;
    bool m_quotesSet;
    std::deque<PendingRequest> m_pending;
    std::map<int, int> m_currentDates;
    // The trade date of the last reference data: the date the keys that
    // follow the current day are on.
    int m_tradeDateSeen = kUnknownDate;
    std::map<int, std::vector<int>> m_tradeDayLists;
    std::map<int, std::vector<int>> m_dayLists;
};

} // namespace manager
} // namespace canvas
