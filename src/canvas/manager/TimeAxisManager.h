#pragma once

#include <map>
#include <vector>

#include <QString>

namespace canvas {
namespace manager {

class DataManager;

// One bar of a chart's time axis: its first and last time and the time just
// past it (where the next bar of the same day begins, or the end of its
// day).
struct AxisSegment
{
    int index = 0;
    int first = 0;
    int last = 0;
    int end = 0;
};

// One row of a page's day-bar data: value 0 is the ex-rights factor, value 1
// a price.
struct FactorRecord
{
    int time = 0;
    std::vector<double> values;
};

// The shared horizontal axis of the charts of one chart key (page id): the
// times they cover grouped into bars by a period kind, the chart menu's
// display settings, and the ex-rights factors from which prices are
// adjusted. Times are Unix seconds; days begin at 00:00 UTC+8. GUI thread
// only.
class TimeAxisManager
{
public:
    enum PeriodKind : int {
        PeriodDay = 10,
        PeriodWeek = 11,
        PeriodMonth = 12,
        PeriodQuarter = 13,
        PeriodHalfYear = 14,
        PeriodYear = 15,
        // 61 to 120: bars of (kind - 60) minutes.
        PeriodFirstMinutes = 61,
        PeriodLastMinutes = 120
    };
    enum AdjustMode : int { AdjustNone = 0, AdjustForward = 1, AdjustBackward = 2 };

    static TimeAxisManager &getInstance();

    // Dates, trade days and reference prices come from the data manager
    // (the process's unless given).
    explicit TimeAxisManager(DataManager *data = nullptr);

    // The group of a time under a period kind; -1 for an unknown kind.
    static int groupOf(int kind, int t);
    // The bars of the times, in order.
    static std::vector<AxisSegment> buildSegments(const std::vector<int> &times, int kind);
    static bool isMinuteChartKey(int key);
    // The trading minute of a time: 0 for 09:30 up to 119 for 11:29 and
    // 120 for 13:00 up to 239 for 14:59; earlier prints count as minute 0,
    // the lunch break's as 119 and later ones as 239.
    static int tradingMinute(int t);
    // When the bar of n trading minutes holding t ends: 09:35 for 09:30 to
    // 09:34 with n = 5, 11:30 for the morning's last bar, 15:00 for the day's.
    static int minuteBarEnd(int t, int minutes);

    // True when the list differs from the stored one; the segments follow.
    bool setDays(int key, const std::vector<int> &times);
    bool setPeriodKind(int key, int kind);
    int periodKind(int key) const;
    const std::vector<AxisSegment> &segments(int key) const;
    // 0 for a bar outside the segments.
    int segmentLastDay(int key, int n) const;
    // The end of the bar for the minute chart keys, date with weekday
    // otherwise;
    // empty for a bar outside the segments.
    QString timeText(int key, int n) const;

    // Each returns true when the stored value changed; a negative mode is
    // stored as 1.
    bool setAdjustMode(int key, int mode);
    bool setSolidUpCandles(int key, int flag);
    bool setFillCandles(int key, int flag);
    int adjustMode(int key) const;
    int solidUpCandles(int key) const;
    int fillCandles(int key) const;

    // True when the records differ (a time, or a value by more than 1e-6).
    bool setFactors(int key, const std::vector<FactorRecord> &records);
    std::vector<int> factorTimes(int key) const;
    // The values of the first record not earlier than t's day.
    std::vector<double> factorValuesAt(int key, int t) const;
    double factorLastValueAt(int key, int t) const;
    // The price factor of time t under the key's adjustment mode.
    double adjustFactor(int key, int t) const;
    // The rule of an adjustment mode over the latest factor and t's factor.
    static double applyAdjustMode(int mode, double latest, double atTime);

    // Bars counted from the newest day of the data manager's day list.
    int barToDayIndex(int key, int bar) const;
    int dayToBar(int key, int dayTime) const;

private:
    DataManager &data() const;
    void rebuild(int key);

    DataManager *m_data;
    std::map<int, std::vector<int>> m_days;
    std::map<int, int> m_periodKinds;
    std::map<int, std::vector<AxisSegment>> m_segments;
    std::map<int, int> m_adjustModes;
    std::map<int, int> m_solidUpCandles;
    std::map<int, int> m_fillCandles;
    std::map<int, std::vector<FactorRecord>> m_factors;
};

} // namespace manager
} // namespace canvas
