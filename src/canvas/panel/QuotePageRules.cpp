#include "canvas/panel/QuotePageRules.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <QDateTime>

#include "kxlib/TimeHelpers.h"
#include "ui/manager/SecurityCodes.h"

namespace canvas {
namespace panel {

namespace ktime = utils;

bool isKnownNonIndexCode(const QString &market, const QString &code)
{
    return utils::isKnownSecurityCode(market, code) && !utils::isIndexCode(market, code);
}

int earliestPageDate()
{
    return ktime::civilToSeconds(2009, 9, 28, 0, 0, 0);
}

int dateOfPick(const QDate &day)
{
    // The calendar offers days whose seconds pass 2038: they stay the
    // latest day rather than wrapping to a negative one.
    const qint64 seconds = QDateTime(day, QTime(0, 0), Qt::OffsetFromUTC, 8 * 3600).toSecsSinceEpoch();
    return int(std::clamp<qint64>(seconds, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

int steppedTradeDate(int type, const std::vector<int> &tradeDates, int current, int tradeDate)
{
    int target = tradeDate;
    const auto pos = std::lower_bound(tradeDates.begin(), tradeDates.end(), current);
    if (type == 7 && pos != tradeDates.end() && pos != tradeDates.begin())
        target = *(pos - 1);
    else if (type == 8 && pos != tradeDates.end() && pos + 1 != tradeDates.end())
        target = *(pos + 1);
    return std::max(target, earliestPageDate());
}

int pickedTradeDate(int picked, const std::vector<int> &tradeDates)
{
    int day = picked;
    const auto pos = std::lower_bound(tradeDates.begin(), tradeDates.end(), picked);
    if (pos != tradeDates.end())
        day = *pos;
    else if (!tradeDates.empty())
        // A day after the last trade day would show nothing.
        day = tradeDates.back();
    return std::max(day, earliestPageDate());
}

bool splitterWidth(int rightWidth, int delta, double sy, int pageWidth, int &newWidth)
{
    newWidth = rightWidth;
    if (sy <= 0)
        return false;
    // The width is kept in layout units, the drag comes in pixels.
    const double pixels = std::trunc(rightWidth * sy) - delta;
    if (!(pixels > 50 && pixels < pageWidth / 2.0))
        return false;
    newWidth = static_cast<int>(std::trunc(pixels / sy));
    return true;
}

PeriodBarLeft periodBarLeft(int leftWidth, int otherWidth)
{
    return {273 - leftWidth - otherWidth, leftWidth + 27};
}

} // namespace panel
} // namespace canvas
