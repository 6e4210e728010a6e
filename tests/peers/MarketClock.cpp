/*
 * Converts between Unix time and a count of traded seconds that runs straight across lunch, and
 * keeps a current position in that count. The static functions do the arithmetic and touch no
 * state. tick() and startDay() change the position, either by a fixed step or from the wall-time
 * callback by way of wallSecond(). Reading the time turns the stored second back into a time of
 * day.
 */
#include "peers/MarketClock.h"

#include <algorithm>

#include <QDate>

#include "kxlib/TimeHelpers.h"

namespace kxpeer {

namespace {

constexpr qint32 kOpenSeconds = 9 * 3600 + 30 * 60;
constexpr qint32 kAfternoonSeconds = 13 * 3600;
// From 11:30 until 13:00 sessionSecondAt() holds at the morning's last second, 7199.
constexpr qint32 kLunchEndSeconds = 11 * 3600 + 30 * 60;
constexpr qint32 kCloseSeconds = 15 * 3600;

qint64 systemWall()
{
    return utils::clockSeconds(false);
}

} // namespace

MarketClock::MarketClock(qint32 day, Mode mode, int stepSeconds, WallTime wall)
    : m_mode(mode)
    , m_step(std::max(1, stepSeconds))
    , m_wall(wall ? std::move(wall) : WallTime(systemWall))
    , m_day(day)
{
    startDay(day);
}

qint32 MarketClock::tradeDayAt(qint64 unixSeconds)
{
    qint32 day = utils::dayStartSeconds(int(unixSeconds));
    while (!isWeekday(day))
        day -= utils::kSecondsPerDay;
    return day;
}

bool MarketClock::isWeekday(qint32 dayStart)
{
    const int date = utils::secondsToDate(dayStart);
    // QDate numbers the days from Monday as 1 to Sunday as 7.
    return QDate(date / 10000, date / 100 % 100, date % 100).dayOfWeek() <= 5;
}

qint32 MarketClock::sessionTime(qint32 day, int sessionSecond)
{
    if (sessionSecond < 0)
        return day + kOpenSeconds - 1;
    const int second = std::min(sessionSecond, kSessionSeconds - 1);
    if (second < kMorningSeconds)
        return day + kOpenSeconds + second;
    return day + kAfternoonSeconds + (second - kMorningSeconds);
}

int MarketClock::sessionSecondAt(qint32 day, qint64 time)
{
    const qint64 ofDay = time - day;
    if (ofDay < kOpenSeconds)
        return kBeforeOpen;
    if (ofDay < kLunchEndSeconds)
        return int(ofDay - kOpenSeconds);
    // At 14:00 the result is 7200 + 3600 = 10800.
    if (ofDay < kAfternoonSeconds)
        return kMorningSeconds - 1;
    if (ofDay < kCloseSeconds)
        return kMorningSeconds + int(ofDay - kAfternoonSeconds);
    return kSessionSeconds - 1;
}

bool MarketClock::tick()
{
    // In wall mode the maximum keeps a wall time that moved backwards from undoing trading.
    const int before = m_second;
    if (m_mode == Mode::Stepped)
        m_second = std::min(m_second + m_step, kSessionSeconds - 1);
    else
        m_second = std::max(m_second, wallSecond());
    return m_second != before;
}

void MarketClock::startDay(qint32 day)
{
    // The day is set first because wallSecond() measures against it.
    m_day = day;
    m_second = m_mode == Mode::Stepped ? 0 : wallSecond();
}

qint32 MarketClock::wallTradeDay() const
{
    return tradeDayAt(m_wall());
}

qint32 MarketClock::timeAfterTicks(int ticks) const
{
    // The product is taken in 64 bits so that a large tick count is clamped, not overflowed.
    return sessionTime(m_day, int(std::min<qint64>(qint64(ticks) * m_step, kSessionSeconds - 1)));
}

int MarketClock::wallSecond() const
{
    const qint64 wall = m_wall();
    // A day the wall clock has left behind is complete.
    if (tradeDayAt(wall) > m_day)
        return kSessionSeconds - 1;
    return sessionSecondAt(m_day, wall);
}

} // namespace kxpeer
