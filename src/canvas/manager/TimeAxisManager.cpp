/*
 * Groups the times under a chart's horizontal axis into bars and works out the factor by which
 * prices are adjusted for ex-rights events. State is kept in maps by chart key. setDays and
 * setPeriodKind both end in rebuild, which recomputes the key's segments; the label and index
 * methods read those. The factor path is separate: setFactors stores the records, and adjustFactor
 * combines them with the trade date and the selected stock's reference price before
 * applyAdjustMode turns the result into a multiplier.
 */
#include "canvas/manager/TimeAxisManager.h"

#include <algorithm>
#include <cmath>

#include "canvas/manager/DataManager.h"
#include "canvas/manager/StockSelection.h"
#include "kxlib/TimeHelpers.h"
#include "ui/manager/Formatting.h"
#include "ui/manager/GeneralUtils.h"
#include "ui/manager/TradingTime.h"

namespace canvas {
namespace manager {

namespace {

constexpr int kDefaultPeriodKind = TimeAxisManager::PeriodDay;
constexpr int kDefaultAdjustMode = TimeAxisManager::AdjustForward;
constexpr int kDefaultSolidUpCandles = 0;
constexpr int kDefaultFillCandles = 1;
// Serves twice: as the largest difference at which two stored values still count as equal, and as
// the bound below which a latest factor counts as missing.
constexpr double kFactorTolerance = 1e-6;
// Session bounds are seconds since the start of the day, so 09:30 is 34200. The two sessions give
// 120 + 120 = 240 trading minutes.
constexpr int kMorningOpen = 9 * 3600 + 30 * 60;
constexpr int kMorningClose = 11 * 3600 + 30 * 60;
constexpr int kAfternoonOpen = 13 * 3600;
constexpr int kAfternoonClose = 15 * 3600;
constexpr int kMorningMinutes = (kMorningClose - kMorningOpen) / 60;
constexpr int kTradingMinutes = kMorningMinutes + (kAfternoonClose - kAfternoonOpen) / 60;
constexpr int kDaySeconds = 86400;

// segments() returns a reference, so the empty list for an unknown key has to outlive the call.
const std::vector<AxisSegment> &emptySegments()
{
    static const std::vector<AxisSegment> none;
    return none;
}

template<typename Map> int valueOr(const Map &map, int key, int fallback)
{
    const auto found = map.find(key);
    return found == map.end() ? fallback : found->second;
}

// Stores value under key; true when the key had none or another one.
bool store(std::map<int, int> &map, int key, int value)
{
    const auto found = map.find(key);
    if (found != map.end() && found->second == value)
        return false;
    map[key] = value;
    return true;
}

// A value the record lacks reads as 0, which the factor rules below treat as no usable factor.
double valueAt(const FactorRecord &record, std::size_t i)
{
    return i < record.values.size() ? record.values[i] : 0.0;
}

// The value cut after three decimals. A price that went through the
// column codec's arithmetic lies a hair below its decimal (20.94 arrives
// as 20.939999999999991): the hair is no decimal of its own.
double truncate3(double value)
{
    // Added after scaling to thousandths, so it stands for 1e-9 of a price: 20.94 is restored,
    // while 20.9396 still becomes 20.939.
    constexpr double kHair = 1e-6;
    return std::trunc(value * 1000 + kHair) / 1000;
}

} // namespace

TimeAxisManager &TimeAxisManager::getInstance()
{
    static TimeAxisManager instance;
    return instance;
}

TimeAxisManager::TimeAxisManager(DataManager *data)
    : m_data(data)
{
}

// Resolved at each call rather than in the constructor, so creating an axis manager does not
// itself create the process's data manager.
DataManager &TimeAxisManager::data() const
{
    return m_data ? *m_data : DataManager::getInstance();
}

bool TimeAxisManager::isMinuteChartKey(int key)
{
    return DataManager::isMultiDayPage(key);
}

int TimeAxisManager::groupOf(int kind, int t)
{
    switch (kind) {
    case PeriodDay:
        return utils::dayIndex(t);
    case PeriodWeek:
        return utils::weekIndex(t);
    case PeriodMonth:
        return utils::monthPeriodIndex(utils::dateTimeFromUnix(t), 1);
    case PeriodQuarter:
        return utils::monthPeriodIndex(utils::dateTimeFromUnix(t), 3);
    case PeriodHalfYear: {
        // The year times ten plus the half: 20240715 has month 7 and gives 20241, 20240628 gives
        // 20240.
        const int date = utils::secondsToDate(t);
        return date / 10000 * 10 + (date % 10000 / 100 > 6 ? 1 : 0);
    }
    case PeriodYear:
        return utils::secondsToDate(t) / 10000;
    default:
        break;
    }
    if (kind < PeriodFirstMinutes || kind > PeriodLastMinutes)
        return -1;
    // The trading minute is divided by the bar length: with kind 65, 09:37 is minute 7 and falls
    // in the day's bar 1. Because trading minutes skip the lunch break, 13:00 directly follows
    // 11:29.
    return utils::dayIndex(t) * 100000 + tradingMinute(t) / (kind - 60);
}

int TimeAxisManager::tradingMinute(int t)
{
    const int s = t - utils::dayStartSeconds(t);
    if (s < kMorningOpen)
        return 0;
    if (s < kMorningClose)
        return (s - kMorningOpen) / 60;
    // A print of the lunch break closes the morning.
    if (s < kAfternoonOpen)
        return kMorningMinutes - 1;
    if (s < kAfternoonClose)
        return kMorningMinutes + (s - kAfternoonOpen) / 60;
    // 15:00:00 itself ends up here, so a print at the close joins the minute of 14:59.
    return kTradingMinutes - 1;
}

int TimeAxisManager::minuteBarEnd(int t, int minutes)
{
    const int n = std::max(minutes, 1);
    // The end is counted in trading minutes and then mapped to the clock. For 10:02 and n = 5,
    // minute 32 gives (6 + 1) * 5 = 35, which is 10:05. A bar may span lunch: 11:25 with n = 50
    // ends at minute 150, 13:30. The cap at 240 cuts the day's last bar short when n does not
    // divide the day.
    const int end = std::min((tradingMinute(t) / n + 1) * n, kTradingMinutes);
    const int clock
        = end <= kMorningMinutes ? kMorningOpen + end * 60 : kAfternoonOpen + (end - kMorningMinutes) * 60;
    return utils::dayStartSeconds(t) + clock;
}

// Only neighbouring times are compared, so the times must be ascending; a group that came back
// later would open a second bar. An unknown kind puts every time in group -1 and so yields a
// single bar.
std::vector<AxisSegment> TimeAxisManager::buildSegments(const std::vector<int> &times, int kind)
{
    std::vector<AxisSegment> segments;
    int previousGroup = -1000;
    // A bar takes every print up to where the next bar begins, or to the
    // end of its day: the last second of a minute and a print at the close
    // belong to a bar, though the axis holds only the minutes' starts.
    auto dayEnd = [](int t) { return utils::dayStartSeconds(t) + kDaySeconds; };
    for (const int t : times) {
        const int group = groupOf(kind, t);
        if (group == previousGroup && !segments.empty()) {
            segments.back().last = t;
            // Provisional: if a later bar starts on the same day, the branch below pulls this end
            // back to that bar's first time.
            segments.back().end = dayEnd(t);
            continue;
        }
        if (!segments.empty()) {
            AxisSegment &previous = segments.back();
            // The day of a quote time is its UTC+8 day, whatever the
            // machine's zone.
            if (utils::secondsToDate(t) == utils::secondsToDate(previous.last))
                previous.end = t;
            else
                previous.end = dayEnd(previous.last);
        }
        AxisSegment segment;
        segment.index = int(segments.size());
        segment.first = t;
        segment.last = t;
        segment.end = dayEnd(t);
        segments.push_back(segment);
        previousGroup = group;
    }
    return segments;
}

// Must follow every change of the days or the period kind, since segments() returns the stored
// result without checking it. It replaces the key's list, so pointers to earlier segments do not
// survive it. A kind set before any days gives an empty list.
void TimeAxisManager::rebuild(int key)
{
    m_segments[key] = buildSegments(m_days[key], periodKind(key));
}

bool TimeAxisManager::setDays(int key, const std::vector<int> &times)
{
    const auto found = m_days.find(key);
    if (found != m_days.end() && found->second == times)
        return false;
    m_days[key] = times;
    rebuild(key);
    return true;
}

// The first call for a key returns true even when kind equals the default, because nothing was
// stored before.
bool TimeAxisManager::setPeriodKind(int key, int kind)
{
    if (!store(m_periodKinds, key, kind))
        return false;
    rebuild(key);
    return true;
}

int TimeAxisManager::periodKind(int key) const
{
    return valueOr(m_periodKinds, key, kDefaultPeriodKind);
}

const std::vector<AxisSegment> &TimeAxisManager::segments(int key) const
{
    const auto found = m_segments.find(key);
    return found == m_segments.end() ? emptySegments() : found->second;
}

// The 0 for a bar out of range is what timeText tests to return an empty text.
int TimeAxisManager::segmentLastDay(int key, int n) const
{
    const std::vector<AxisSegment> &all = segments(key);
    if (n < 0 || std::size_t(n) >= all.size())
        return 0;
    return all[std::size_t(n)].last;
}

QString TimeAxisManager::timeText(int key, int n) const
{
    const int last = segmentLastDay(key, n);
    if (last <= 0)
        return QString();
    QString text;
    if (isMinuteChartKey(key)) {
        const int kind = periodKind(key);
        // A minute chart page whose kind is not a minute kind, such as the default day kind, is
        // labelled as one-minute bars: a last time of 09:34 shows 09:35.
        const int minutes = kind >= PeriodFirstMinutes && kind <= PeriodLastMinutes ? kind - 60 : 1;
        utils::formatClockTime(minuteBarEnd(last, minutes), text);
    } else
        utils::formatDateWithWeekday(last, text);
    return text;
}

bool TimeAxisManager::setAdjustMode(int key, int mode)
{
    return store(m_adjustModes, key, mode < 0 ? kDefaultAdjustMode : mode);
}

bool TimeAxisManager::setSolidUpCandles(int key, int flag)
{
    return store(m_solidUpCandles, key, flag);
}

bool TimeAxisManager::setFillCandles(int key, int flag)
{
    return store(m_fillCandles, key, flag);
}

int TimeAxisManager::adjustMode(int key) const
{
    return valueOr(m_adjustModes, key, kDefaultAdjustMode);
}

int TimeAxisManager::solidUpCandles(int key) const
{
    return valueOr(m_solidUpCandles, key, kDefaultSolidUpCandles);
}

int TimeAxisManager::fillCandles(int key) const
{
    return valueOr(m_fillCandles, key, kDefaultFillCandles);
}

bool TimeAxisManager::setFactors(int key, const std::vector<FactorRecord> &records)
{
    // Indexing creates an empty entry for a new key, so a first call with no records reports no
    // difference. The reference points into the map, so the comparison has to finish before the
    // assignment below.
    const std::vector<FactorRecord> &stored = m_factors[key];
    bool differ = stored.size() != records.size();
    for (std::size_t i = 0; !differ && i < records.size(); ++i) {
        const FactorRecord &a = stored[i];
        const FactorRecord &b = records[i];
        differ = a.time != b.time || a.values.size() != b.values.size();
        for (std::size_t v = 0; !differ && v < b.values.size(); ++v)
            differ = std::fabs(a.values[v] - b.values[v]) > kFactorTolerance;
    }
    // Stored even when the differences are within the tolerance, so the next call compares with
    // these records and not with older ones.
    m_factors[key] = records;
    return differ;
}

std::vector<int> TimeAxisManager::factorTimes(int key) const
{
    std::vector<int> times;
    const auto found = m_factors.find(key);
    if (found != m_factors.end()) {
        for (const FactorRecord &record : found->second)
            times.push_back(record.time);
    }
    return times;
}

// The scan takes the first match, so the records must be in ascending time. Comparing with the
// start of t's day lets any time of day find that day's record; a day past the last record gives
// an empty list.
std::vector<double> TimeAxisManager::factorValuesAt(int key, int t) const
{
    const auto found = m_factors.find(key);
    if (found == m_factors.end())
        return {};
    const int day = utils::dayStartSeconds(t);
    for (const FactorRecord &record : found->second) {
        if (record.time >= day)
            return record.values;
    }
    return {};
}

double TimeAxisManager::factorLastValueAt(int key, int t) const
{
    const std::vector<double> values = factorValuesAt(key, t);
    return values.empty() ? 0.0 : values.back();
}

// Without records both factors stay 1 and every mode returns 1. Otherwise latest is settled first,
// from the newest records, and then atTime is looked up for t's day.
double TimeAxisManager::adjustFactor(int key, int t) const
{
    double latest = 1;
    double atTime = 1;
    const auto found = m_factors.find(key);
    if (found != m_factors.end() && !found->second.empty()) {
        const std::vector<FactorRecord> &records = found->second;
        const int day = utils::dayStartSeconds(t);
        const int tradeDate = data().tradeDate("SH");
        const bool hasToday = std::any_of(records.begin(), records.end(),
                                          [tradeDate](const FactorRecord &r) { return r.time >= tradeDate; });
        // When a record of the trade date or later exists, the reference is the record before the
        // last one; otherwise it is the last one itself, and the equality test below then holds.
        // The size check keeps the index in range.
        const std::size_t back = hasToday ? 1 : 0;
        const FactorRecord &last = records.back();
        latest = valueAt(last, 0);
        if (records.size() >= 2) {
            const FactorRecord &reference = records[records.size() - 1 - back];
            const double v = valueAt(reference, 0);
            if (valueAt(last, 0) == v || valueAt(last, 0) < kFactorTolerance) {
                latest = v;
                const double price = truncate3(valueAt(reference, 1));
                if (price > 0) {
                    const std::shared_ptr<data::GetCode> stock
                        = StockSelection::getInstance().stock(StockSelection::kCurrentChannel);
                    const double close
                        = stock ? truncate3(data().referenceValue(stock->market(), stock->code())) : 0.0;
                    // Without a reference price of the stock the factor
                    // stays; dividing would give infinite prices.
                    if (close > 0)
                        latest = price / close * v;
                }
            }
        }
        // A day after the last record keeps the latest factor, so forward adjustment leaves its
        // prices unchanged.
        atTime = latest;
        for (const FactorRecord &record : records) {
            if (record.time >= day) {
                atTime = valueAt(record, 0);
                break;
            }
        }
    }
    return applyAdjustMode(adjustMode(key), latest, atTime);
}

double TimeAxisManager::applyAdjustMode(int mode, double latest, double atTime)
{
    switch (mode) {
    case AdjustForward:
        // A latest factor of 0 would make every price infinite.
        return atTime == 0 || latest == 0 ? 1 : atTime / latest;
    case AdjustBackward:
        // A missing factor for the day falls back to the latest one and then to 1, so prices are
        // not multiplied by 0.
        if (atTime != 0)
            return atTime;
        return latest != 0 ? latest : 1;
    default:
        return 1;
    }
}

// Bars run opposite to the day list: bar 0 belongs to the list's last entry. With 1200 bars over 5
// days, perDay is 240 and bar 500 gives 5 - 2 - 1 = 2.
int TimeAxisManager::barToDayIndex(int key, int bar) const
{
    const int days = int(data().dayList(key).size());
    const int bars = int(segments(key).size());
    if (days == 0)
        return 0;
    if (bar < 0)
        return days - 1;
    if (bar >= bars)
        return 0;
    // Fewer bars than days: proportional, instead of dividing by zero.
    const int perDay = bars / days;
    // With 3 bars over 5 days, bar 1 gives 4 - 5 / 3 = 3. No bars at all has already returned
    // above, so bars is not 0 here.
    return perDay > 0 ? days - bar / perDay - 1 : days - 1 - int((long long)bar * days / bars);
}

// The counterpart of barToDayIndex, giving the day's first bar: index 2 of 5 days with 1200 bars
// is 2 * 240 = 480. A day not in the list gives 0, the same as the list's last entry.
int TimeAxisManager::dayToBar(int key, int dayTime) const
{
    const std::vector<int> list = data().dayList(key);
    const int days = int(list.size());
    const auto found = std::find(list.begin(), list.end(), dayTime);
    if (days == 0 || found == list.end())
        return 0;
    const int bars = int(segments(key).size());
    const int i = int(found - list.begin());
    const int perDay = bars / days;
    return perDay > 0 ? (days - i - 1) * perDay : int((long long)(days - i - 1) * bars / days);
}

} // namespace manager
} // namespace canvas
