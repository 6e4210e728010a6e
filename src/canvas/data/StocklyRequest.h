#pragma once

#include <memory>
#include <string>
#include <vector>

#include "canvas/command/IStocklyNotify.h"
#include "canvas/data/DataRequest.h"
#include "ui/manager/quote/IStocklyReceiver.h"
#include "ui/manager/quote/QuoteRequestTypes.h"

namespace canvas {
namespace data {

class GetCode;

// Intraday series of one or more stocks over a range of days chosen by two
// date modes. Merges every answer into its cache while a notify target
// listens, then tells the owner.
class StocklyRequest : public DataRequest, public ui::manager::IStocklyReceiver
{
    Q_OBJECT

public:
    // wholeDay: the range ends at the last second of its end day.
    StocklyRequest(std::weak_ptr<command::INotify> owner, bool wholeDay);

    // A new parameter for the range (earlier sub-parameters are dropped), so
    // it is called first; the exact range follows once the key is set.
    void setTimeRange(int startMode, int endMode);
    // Market and code follow the stock reference.
    void addSubRequest(int metaId, int fieldId, bool subscribe, const std::shared_ptr<GetCode> &stockRef);
    void setNotify(std::weak_ptr<command::IStocklyNotify> notify) { m_notify = std::move(notify); }

    void request() override;
    void cancel() override;
    bool isValid() const override;
    bool updateStock() override;
    void replay() override;
    bool updateDates() override;
    std::shared_ptr<command::IRequest> clone() const override;
    std::pair<std::string, std::string> market() const override;

    void onStocklyData(int id, int mergeType, ui::manager::StocklySeries &series) override;

    const std::shared_ptr<ui::manager::StocklyRequestParam> &param() const { return m_param; }
    const ui::manager::StocklySeries &cache() const { return m_cache; }
    bool wholeDay() const { return m_wholeDay; }

    // Merges an answer into the cache by its merge type; the series gets
    // the cache's last values where its own last values are missing.
    static void mergeInto(ui::manager::StocklySeries &cache, int mergeType,
                          ui::manager::StocklySeries &series);

protected:
    // A request of the same kind with the same settings.
    virtual std::shared_ptr<StocklyRequest> makeClone() const;
    void copySettingsTo(StocklyRequest &other) const;
    // The end of a range ending on day: its last second when wholeDay.
    int endOfRange(int day) const;

    std::shared_ptr<ui::manager::StocklyRequestParam> m_param;
    std::weak_ptr<command::IStocklyNotify> m_notify;
    std::vector<std::shared_ptr<GetCode>> m_stockRefs;
    ui::manager::StocklySeries m_cache;
    bool m_wholeDay;
    int m_startMode = 0;
    int m_endMode = 0;
};

} // namespace data
} // namespace canvas
