/*
 * Converts between clock times and a chart axis on which the midday break has no length.
 */
#include "ui/manager/TradingTime.h"

namespace utils {

QTime tradeOffsetToTime(int offset)
{
    // From 8100 on the break of 5400 seconds is added: 8100 becomes 13500, which is 13:00.
    int seconds = offset < 0 ? 0 : offset;
    if (seconds >= morningLength && seconds <= tradingLength)
        seconds += afternoonOpen - morningClose;
    else if (seconds > tradingLength)
        seconds = afternoonOpen + tradingLength - morningClose;
    return QTime(9, 15).addSecs(seconds);
}

int timeToTradeOffset(int t, int period)
{
    if (period == dayLength)
        return t;
    const int s = t % dayLength;
    int v = 0;
    if (s < morningOpen)
        v = 0;
    else if (s < morningClose)
        v = s - morningOpen;
    else if (s < afternoonOpen)
        v = morningLength;
    else if (s < afternoonClose)
        v = s - afternoonOpen + morningLength;
    else
        v = tradingLength;
    if (period <= 0)
        return v;
    // Integer division drops the remainder: 8160 (13:01) with period 300 gives 8100.
    return v / period * period;
}

} // namespace utils
