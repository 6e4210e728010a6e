#pragma once

#include <vector>

#include <QDate>
#include <QString>

namespace canvas {
namespace panel {

// The pure rules of the quote pages: their dates, the side-part splitter and
// the place of the period bar. Dates are trade days as seconds since the
// epoch at the start of the day at UTC+8, whatever the machine's zone.

// Any known code that is no index: what the minute-bar and day-bar pages of
// the stock group show (a bare number without a market is none).
bool isKnownNonIndexCode(const QString &market, const QString &code);

// 2009-09-28: no page shows an earlier day.
int earliestPageDate();
// The day of a calendar pick.
int dateOfPick(const QDate &day);
// The date of a step from the pages' date commands: 7 the trade day before
// current, 8 the one after it; without such a neighbour (and for any other
// type) the market's trade date. Never before the earliest page date.
int steppedTradeDate(int type, const std::vector<int> &tradeDates, int current, int tradeDate);
// A picked day: the first trade day not earlier than it, the last trade day
// when it lies after all of them, never before the earliest page date.
int pickedTradeDate(int picked, const std::vector<int> &tradeDates);

// The side part's width (vertical layout units) after a drag of the
// splitter by delta pixels (negative: to the left, widening). False, and the
// width unchanged, when the new width in pixels is 50 or less or half the
// page width or more.
bool splitterWidth(int rightWidth, int delta, double sy, int pageWidth, int &newWidth);

// The left edge of the period bar: (273 - left - other) sx + (left + 27) sy,
// as (xCoef, yCoef).
struct PeriodBarLeft
{
    int xCoef;
    int yCoef;
};
PeriodBarLeft periodBarLeft(int leftWidth, int otherWidth);

} // namespace panel
} // namespace canvas
