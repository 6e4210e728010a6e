#pragma once

#include <memory>
#include <string>
#include <vector>

#include "canvas/command/ISingleNotify.h"
#include "canvas/data/DataRequest.h"
#include "ui/manager/quote/IDailyReceiver.h"
#include "ui/manager/quote/QuoteRequestTypes.h"

namespace canvas {
namespace data {

class GetCode;

// Day bars of a stock list or a sector list, one field per sub-request, each
// on a date chosen by its date mode. Answers go to the plain receiver, the
// notify target and the owner, in that order.
class DailyRequest : public DataRequest, public ui::manager::IDailyReceiver
{
    Q_OBJECT

public:
    explicit DailyRequest(std::weak_ptr<command::INotify> owner);

    // A new parameter (replacing any earlier one); with a stock reference
    // the market and the one code follow it.
    void setParam(int type, const std::string &market, const std::shared_ptr<GetCode> &stockRef);
    void setCodes(const std::vector<std::string> &codes);
    // The date starts as the market's current trade date.
    void addSubRequest(int metaId, int fieldId, int dateMode, bool subscribe);
    void setNotify(std::weak_ptr<command::ISingleNotify> notify) { m_notify = std::move(notify); }
    void setReceiver(ui::manager::IDailyReceiver *receiver) { m_receiver = receiver; }
    // Everything but the plain receiver and the date offset.
    void copyTo(DailyRequest &other) const;
    // The market text of the parameter.
    std::string firstCode() const;
    // The date of the first sub-request; 0 without one.
    int firstSubRequestId() const;

    void request() override;
    void cancel() override;
    bool isValid() const override;
    bool updateStock() override;
    bool updateDates() override;
    std::shared_ptr<command::IRequest> clone() const override;

    void onDailyData(int id, int backType, const ui::manager::DailyRows &rows) override;

    const std::shared_ptr<ui::manager::DailyRequestParam> &param() const { return m_param; }
    int marketNumber() const { return m_marketNumber; }
    const std::vector<int> &dateModes() const { return m_dateModes; }

protected:
    std::shared_ptr<ui::manager::DailyRequestParam> m_param;
    std::weak_ptr<command::ISingleNotify> m_notify;
    ui::manager::IDailyReceiver *m_receiver = nullptr;
    int m_marketNumber = 0;
    std::shared_ptr<GetCode> m_stockRef;
    std::vector<int> m_dateModes;
};

} // namespace data
} // namespace canvas
