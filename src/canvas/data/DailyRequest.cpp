/*
 * Holds the parameter of one day-bar query, issues it through the data manager and passes the
 * answers on. setParam has to come first, because setCodes and addSubRequest do nothing without a
 * parameter. The sub-requests and m_dateModes run parallel, and updateDates pairs them by index to
 * resolve each date. updateStock compares the parameter with the followed stock and the resolved
 * dates, and withdraws the request when something moved.
 */
#include "canvas/data/DailyRequest.h"

#include <QPointer>
#include <QString>

#include "canvas/manager/DataManager.h"
#include "canvas/manager/GetCode.h"
#include "ui/manager/SecurityCodes.h"

namespace canvas {
namespace data {

using manager::DataManager;
using ui::manager::DailyRows;

DailyRequest::DailyRequest(std::weak_ptr<command::INotify> owner)
    : DataRequest(std::move(owner))
{
}

void DailyRequest::setParam(int type, const std::string &market, const std::shared_ptr<GetCode> &stockRef)
{
    m_param = std::make_shared<ui::manager::DailyRequestParam>();
    m_param->type = type;
    m_param->market = market;
    m_marketNumber = utils::marketId(QString::fromStdString(market));
    // The stock reference wins over the market argument. Without one the code list stays empty
    // until setCodes fills it.
    if (stockRef) {
        m_stockRef = stockRef;
        m_param->market = stockRef->market();
        m_marketNumber = utils::marketId(QString::fromStdString(stockRef->market()));
        m_param->codes = {stockRef->code()};
    }
}

void DailyRequest::setCodes(const std::vector<std::string> &codes)
{
    if (m_param)
        m_param->codes = codes;
}

void DailyRequest::addSubRequest(int metaId, int fieldId, int dateMode, bool subscribe)
{
    if (!m_param)
        return;
    ui::manager::DailySubRequest sub;
    sub.metaId = metaId;
    sub.fieldId = fieldId;
    sub.date = DataManager::getInstance().tradeDate(m_param->market);
    sub.subscribe = subscribe;
    m_param->subRequests.push_back(sub);
    m_dateModes.push_back(dateMode);
}

void DailyRequest::copyTo(DailyRequest &other) const
{
    if (m_param) {
        other.setParam(m_param->type, utils::marketName(m_marketNumber).toStdString(), m_stockRef);
        // The lists are copied by value into the target's own parameter, so later changes to one
        // request do not reach the other.
        other.m_param->subRequests = m_param->subRequests;
        other.m_param->codes = m_param->codes;
    }
    other.m_notify = m_notify;
    // On a fresh target this runs updateDates() while m_dateModes is still empty, so the copied
    // dates stay as they are; the modes follow afterwards.
    other.setDateKey(m_dateKey);
    other.m_dateModes = m_dateModes;
}

std::string DailyRequest::firstCode() const
{
    return m_param ? m_param->market : std::string();
}

int DailyRequest::firstSubRequestId() const
{
    return m_param && !m_param->subRequests.empty() ? m_param->subRequests.front().date : 0;
}

void DailyRequest::request()
{
    // An issued request is left alone, so a changed parameter is sent only once the request is
    // idle again.
    if (!m_param || isIssued())
        return;
    DataManager::getInstance().requestDailyData(*m_param, QPointer<command::IRequest>(this), m_requestId);
}

void DailyRequest::cancel()
{
    unrequest();
    // Without the parameter isValid() is false and request() does nothing until setParam() is
    // called again.
    m_param.reset();
}

bool DailyRequest::isValid() const
{
    // A request with nothing to ask is not worth issuing.
    return m_param && !m_param->subRequests.empty();
}

bool DailyRequest::updateStock()
{
    if (!m_param)
        return false;
    if (!m_stockRef) {
        const bool changed = updateDates();
        if (changed)
            unrequest();
        return changed;
    }
    const bool stockChanged = m_param->codes.empty() || m_param->codes.front() != m_stockRef->code()
        || m_param->market != m_stockRef->market();
    // Called on its own rather than inside the || below, where a changed stock would short-circuit
    // it and leave the dates old.
    const bool datesChanged = updateDates();
    const bool changed = datesChanged || stockChanged;
    if (changed) {
        m_marketNumber = utils::marketId(QString::fromStdString(m_stockRef->market()));
        m_param->market = m_stockRef->market();
        m_param->codes = {m_stockRef->code()};
        unrequest();
    }
    return changed;
}

// Only rewrites the dates and reports a change; withdrawing the request is left to the callers,
// updateStock() and setDateKey().
bool DailyRequest::updateDates()
{
    if (!m_param)
        return false;
    DataManager &manager = DataManager::getInstance();
    bool changed = false;
    // Every sub-request: one whose date stays must not hide a later one that
    // moves.
    for (std::size_t i = 0; i < m_param->subRequests.size() && i < m_dateModes.size(); ++i) {
        const int date = manager.resolveDate(m_dateKey, m_dateModes[i], m_dateOffset);
        if (date != m_param->subRequests[i].date) {
            m_param->subRequests[i].date = date;
            changed = true;
        }
    }
    return changed;
}

std::shared_ptr<command::IRequest> DailyRequest::clone() const
{
    // The copy starts idle, since the request id is not copied, and has to be issued on its own.
    auto copy = std::make_shared<DailyRequest>(m_owner);
    copyTo(*copy);
    return copy;
}

void DailyRequest::onDailyData(int id, int backType, const DailyRows &rows)
{
    if (m_receiver)
        m_receiver->onDailyData(id, backType, rows);
    // An empty answer skips the notify target, while the receiver and the owner still hear of it.
    // The single answer is also wrapped as a list of one set.
    if (const std::shared_ptr<command::ISingleNotify> notify = m_notify.lock()) {
        if (!rows.empty())
            notify->onSingleNotify(id, firstSubRequestId(), 0, rows, std::vector<DailyRows> {rows});
    }
    notifyOwner();
}

} // namespace data
} // namespace canvas
