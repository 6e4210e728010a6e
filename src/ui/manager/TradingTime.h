#pragma once

#include <QTime>

// The compressed trading-time axis of the charts: the periods 09:15-11:30
// and 13:00-15:15 laid end to end. Times of day are seconds of the UTC day
// (a UTC+8 clock time hh:mm is hh*3600 + mm*60 - 8*3600).
namespace utils {

constexpr int timeToSeconds(int hours, int minutes)
{
    return hours * 3600 + minutes * 60;
}

constexpr int dayLength = timeToSeconds(24, 0);
constexpr int morningOpen = timeToSeconds(9, 15) - timeToSeconds(8, 0);
constexpr int morningClose = timeToSeconds(11, 30) - timeToSeconds(8, 0);
constexpr int morningLength = morningClose - morningOpen;
constexpr int afternoonOpen = timeToSeconds(13, 0) - timeToSeconds(8, 0);
constexpr int afternoonClose = timeToSeconds(15, 15) - timeToSeconds(8, 0);
constexpr int afternoonLength = afternoonClose - afternoonOpen;
constexpr int tradingLength = morningLength + afternoonLength;

// The clock time of an axis offset: 0 is 09:15, 8100 is 13:00, 16200 and
// beyond 15:15.
QTime tradeOffsetToTime(int offset);
// The axis offset of a Unix time, rounded down to the period; a period of a
// day returns the time unchanged, a period that is not positive the offset
// unrounded.
int timeToTradeOffset(int t, int period);

} // namespace utils
