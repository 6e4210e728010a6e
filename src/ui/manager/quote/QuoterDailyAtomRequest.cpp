/*
 * Serves one field of a day-bar request. start asks the bridge what the store lacks and sends one
 * server request per missing part; m_seqs keeps their numbers for cancelling, m_pending those
 * still unanswered. onComplete reports to the parent once m_pending is empty, onData passes
 * increments up after filtering them by m_codeFilter, and pull reads the column from the store.
 * stop cancels the numbers and forgets them, so completions that arrive late are ignored.
 */
#include "ui/manager/quote/QuoterDailyAtomRequest.h"

#include <algorithm>

#include "data/KxDataHelper.h"
#include "ui/manager/quote/KxQuoterBridge.h"

namespace ui {
namespace manager {

const char *const QuoterDailyAtomRequest::kAllStocks = "XXXXXX";

QuoterDailyAtomRequest::QuoterDailyAtomRequest(int index, IDailyReceiver *root, KxQuoterBridge *bridge,
                                               const DailySubRequest &sub, int type,
                                               const std::string &market,
                                               const std::vector<std::string> &codes)
    : IBaseDailyRequest(index, root, bridge)
    , m_param(client2::data::RequestParam(static_cast<client2::data::REQUEST_TYPE>(type), market, codes,
                                          sub.metaId, sub.fieldId, sub.date),
              sub.subscribe)
    , m_seq(-1)
{
    if (type == client2::data::DAILY_STOCKLIST) {
        m_codeFilter = codes;
    } else {
        const client2::data::KxDataHelper *helper = bridge ? bridge->dataHelper() : nullptr;
        for (const std::string &code : codes) {
            // An empty filter lets every row through, so kAllStocks drops what earlier sectors
            // added and needs no sorting.
            if (code == kAllStocks) {
                m_codeFilter.clear();
                return;
            }
            if (helper) {
                const std::set<std::string> stocks = helper->getStockList(market, code);
                m_codeFilter.insert(m_codeFilter.end(), stocks.begin(), stocks.end());
            }
        }
    }
    // onData walks the filter and the rows in step and needs ascending codes without repeats:
    // 600000, 000001, 600000 becomes 000001, 600000.
    std::sort(m_codeFilter.begin(), m_codeFilter.end());
    m_codeFilter.erase(std::unique(m_codeFilter.begin(), m_codeFilter.end()), m_codeFilter.end());
}

QuoterDailyAtomRequest::~QuoterDailyAtomRequest()
{
    // Cancels through m_bridge, so a bridge that was given must outlive this object.
    stop();
}

bool QuoterDailyAtomRequest::contains(const std::string &code) const
{
    const std::vector<std::string> &codes = m_param.codes;
    if (codes.empty())
        return true;
    if (m_param.type == client2::data::DAILY_STOCKLIST)
        return std::find(codes.begin(), codes.end(), code) != codes.end();
    if (std::find(codes.begin(), codes.end(), kAllStocks) != codes.end())
        return true;
    // Sector membership is asked anew on each call, while m_codeFilter stays as it was at
    // construction.
    const client2::data::KxDataHelper *helper = m_bridge ? m_bridge->dataHelper() : nullptr;
    if (!helper)
        return false;
    for (const std::string &sector : codes) {
        if (helper->getStockList(m_param.market, sector).count(code))
            return true;
    }
    return false;
}

void QuoterDailyAtomRequest::onDailyData(int, int, const DailyRows &) { }

// Has no rows of its own to hand over; they stay in the store, where pull reads them.
void QuoterDailyAtomRequest::collect(DailyRows *) { }

void QuoterDailyAtomRequest::pull(DailyColumn *out)
{
    if (m_bridge)
        m_bridge->pullDailyRows(m_param, out);
}

void QuoterDailyAtomRequest::send(const client2::data::RequestParam &part)
{
    int seq = -1;
    // The number is recorded only after the call returns, which works because answers come through
    // queued connections and not from within it.
    m_bridge->requestDaily(client2::data::RequestSubParam(part, m_param.issub), this, &seq);
    if (m_seq == -1)
        m_seq = seq;
    // A part that cannot be sent (-1) is never answered: the leaf stays
    // incomplete, as the part stays missing.
    m_seqs.insert(seq);
    m_pending.insert(seq);
}

void QuoterDailyAtomRequest::start(DailyRows *, bool *complete)
{
    if (!m_bridge) {
        if (complete)
            *complete = false;
        return;
    }
    const std::vector<client2::data::RequestParam> missing = m_bridge->genRequestParam(m_param);
    if (complete)
        *complete = missing.empty();
    if (missing.empty()) {
        m_complete = true;
        // Increments come only to an open server request: a subscription of
        // the current day is sent although the store holds the day. Only
        // real-time metas have increments to follow.
        const client2::data::KxDataHelper *helper = m_bridge->dataHelper();
        if (m_param.issub && helper && helper->isRTMeta(m_param.metaId)
            && helper->isRealTime(m_param.market, m_param.start)) {
            send(m_param);
            // Its answer only refreshes what the table already has.
            m_pending.clear();
        }
        return;
    }
    for (const client2::data::RequestParam &part : missing)
        send(part);
}

void QuoterDailyAtomRequest::stop()
{
    if (m_bridge) {
        for (const int seq : m_seqs) {
            if (seq != -1)
                m_bridge->cancel(seq);
        }
    }
    m_seqs.clear();
    m_pending.clear();
    m_seq = -1;
}

void QuoterDailyAtomRequest::onComplete(int seq)
{
    if (!m_seqs.count(seq))
        return;
    // With parts 11 and 12 sent, the completion of 11 goes no further than the check below and
    // that of 12 reports. Once m_pending is empty, a further completion under a known number
    // reports again.
    m_pending.erase(seq);
    if (!m_pending.empty())
        return;
    m_complete = true;
    if (m_parent)
        m_parent->onDailyData(m_index, DailyComplete, DailyRows());
}

void QuoterDailyAtomRequest::onData(int, const DailyColumn &rows)
{
    DailyRows out;
    if (m_codeFilter.empty()) {
        out.reserve(rows.size());
        for (const auto &row : rows)
            out.emplace_back(row.first, std::vector<QVariant>(1, row.second));
    } else {
        auto code = m_codeFilter.begin();
        auto row = rows.begin();
        // Both lists ascend by code, so the smaller side moves on: with filter 000001, 600000 and
        // rows 000002, 600000 the filter moves first, then the row, and 600000 matches.
        while (code != m_codeFilter.end() && row != rows.end()) {
            if (row->first == *code) {
                out.emplace_back(row->first, std::vector<QVariant>(1, row->second));
                ++row;
                ++code;
            } else if (row->first > *code) {
                ++code;
            } else {
                ++row;
            }
        }
    }
    // An increment without a wanted code is dropped here, so the parent gets no empty one.
    if (!out.empty() && m_parent)
        m_parent->onDailyData(m_index, DailyIncrement, out);
}

} // namespace manager
} // namespace ui
