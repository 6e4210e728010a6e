/*
 * Converts between int seconds since 1970, date numbers (yyyymmdd), time numbers (hhmmss) and
 * text, and measures trading time. One group of functions applies a fixed zone offset and so gives
 * the same result on every machine; the group with "local" in its helpers follows the zone of the
 * machine. Where a function takes asUtc, the flag picks the epoch that is added or subtracted and
 * converts nothing else. The elapsed-time functions use a monotonic counter instead and have no
 * relation to the calendar.
 */
#include "kxlib/TimeHelpers.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <locale>
#include <mutex>
#include <sstream>
#include <thread>

#include <boost/date_time/c_local_time_adjustor.hpp>
#include <boost/date_time/posix_time/posix_time.hpp>
#include <boost/lexical_cast.hpp>

#include "platform/MonotonicClock.h"

namespace utils {

namespace pt = boost::posix_time;
namespace gr = boost::gregorian;

namespace {

const pt::ptime &utcEpoch()
{
    static const pt::ptime epoch(gr::date(1970, 1, 1));
    return epoch;
}

const pt::ptime &localEpoch()
{
    // The moment 1970-01-01 00:00 UTC as a local clock shows it, 08:00 in a UTC+8 zone. It is
    // worked out once, so a zone changed later has no effect.
    static const pt::ptime epoch = boost::date_time::c_local_adjustor<pt::ptime>::utc_to_local(utcEpoch());
    return epoch;
}

const pt::ptime &epochFor(bool asUtc)
{
    // For a local reading of 1970-01-01 08:00 in a UTC+8 zone, the UTC epoch gives 28800 and the
    // local epoch 0.
    return asUtc ? utcEpoch() : localEpoch();
}

int secondsBetween(const pt::ptime &time, const pt::ptime &epoch)
{
    // The division drops the fraction towards zero: 1.5 seconds give 1, and -1.5 give -1.
    return static_cast<int>((time - epoch).total_microseconds() / 1000000);
}

std::tm localTm(std::time_t seconds)
{
    std::tm tm {};
    localtime_r(&seconds, &tm);
    return tm;
}

std::tm utcTm(std::time_t seconds)
{
    std::tm tm {};
    gmtime_r(&seconds, &tm);
    return tm;
}

int localHhmmss(int seconds)
{
    const std::tm tm = localTm(seconds);
    // 09:30:05 becomes 93005, so times of day compare as plain numbers.
    return tm.tm_hour * 10000 + tm.tm_min * 100 + tm.tm_sec;
}

struct TimerBase
{
    std::int64_t frequency;
    std::int64_t base;
};

const TimerBase &timerBase()
{
    static const TimerBase base {platform::monotonicFrequency(), platform::monotonicCounter()};
    return base;
}

} // namespace

double elapsedSeconds()
{
    // Fetched before the counter is read: the first call sets the base here, and a reading taken
    // earlier would lie before it.
    const TimerBase &base = timerBase();
    return static_cast<double>(platform::monotonicCounter() - base.base)
        / static_cast<double>(base.frequency);
}

double performanceCounter()
{
    return static_cast<double>(platform::monotonicCounter());
}

double performanceFrequency()
{
    return static_cast<double>(platform::monotonicFrequency());
}

double secondsSinceCount(double startCounter, double frequency)
{
    // Both arguments must be in the counter's own units, as performanceCounter and
    // performanceFrequency return them.
    return (performanceCounter() - startCounter) / frequency;
}

void sleepSeconds(double seconds)
{
    // Whole seconds and the fraction are added separately, so only the fraction is scaled: 1.25
    // gives 1 second and 250000000 nanoseconds.
    const double whole = static_cast<double>(static_cast<std::int64_t>(seconds));
    const auto deadline = std::chrono::steady_clock::now()
        + std::chrono::seconds(static_cast<std::int64_t>(whole))
        + std::chrono::nanoseconds(static_cast<std::int64_t>((seconds - whole) * 1000000000.0));
    // Zero and negative durations only give up the rest of the time slice.
    if (deadline <= std::chrono::steady_clock::now())
        std::this_thread::yield();
    else
        std::this_thread::sleep_until(deadline);
}

int dateTimeToSeconds(int time, int date)
{
    // Date 20240102 and time 93005 are taken apart into 2024, 1, 2 and 9, 30, 5.
    return civilToSeconds(date / 10000, date / 100 % 100, date % 100, time / 10000, time / 100 % 100,
                          time % 100);
}

int civilToSeconds(int year, int month, int day, int hour, int minute, int second)
{
    // 32-bit wrapping arithmetic: the product overflows for every real date
    // and the constant (719499 days and the UTC+8 offset, modulo 2^32)
    // brings the result back into range, exact for 1970 to 2037.
    month -= 2;
    // The year is counted from March, which puts the leap day at its end. January and February
    // become months 11 and 12 of the year before.
    if (month <= 0) {
        month += 12;
        year -= 1;
    }
    const std::uint32_t days
        = static_cast<std::uint32_t>(year / 4 - year / 100 + year / 400 + 367 * month / 12 + day)
        + static_cast<std::uint32_t>(year) * 365u;
    const std::uint32_t total
        = ((days * 24u + static_cast<std::uint32_t>(hour)) * 60u + static_cast<std::uint32_t>(minute)) * 60u
        + static_cast<std::uint32_t>(second) - 2035200256u;
    // 1970-01-01 08:00:00 is day 719499 and gives 0; midnight of that day gives -28800, which the
    // signed cast restores from the wrapped value.
    return static_cast<std::int32_t>(total);
}

int dateTimeNumberToSeconds(std::int64_t dateTime)
{
    // 20240102093005 splits into date 20240102 and time 93005.
    return dateTimeToSeconds(static_cast<int>(dateTime % 1000000), static_cast<int>(dateTime / 1000000));
}

int dateTimeTextToSeconds(std::string text)
{
    text.erase(
        std::remove_if(text.begin(), text.end(), [](char c) { return c == '-' || c == ' ' || c == ':'; }),
        text.end());
    // "2024-01-02 09:30:05" is now 20240102093005. The fields need their leading zeros and the
    // time must be present, since the digits are split by position. Empty text or other characters
    // make lexical_cast throw.
    return dateTimeNumberToSeconds(boost::lexical_cast<std::int64_t>(text));
}

int dayStartSeconds(const int &dateOrSeconds)
{
    // One parameter takes two forms: a value below the threshold is read as a date number, and one
    // from the threshold on as seconds.
    if (dateOrSeconds < kSecondsThreshold)
        return dateTimeToSeconds(0, dateOrSeconds);
    // Summed in 64 bits: the last seconds of the int range (a request's
    // "up to now") would overflow with the zone's offset.
    return dateOrSeconds
        - static_cast<int>((static_cast<std::int64_t>(dateOrSeconds) + kZoneOffsetSeconds) % kSecondsPerDay);
}

bool isSameDay(const int &first, const int &second)
{
    // Either argument may be a date or seconds, so a date equals each moment of its own day.
    return dayStartSeconds(first) == dayStartSeconds(second);
}

int secondsToDate(const int &seconds)
{
    int date = 0;
    int time = 0;
    secondsToDateTime(seconds, date, time);
    return date;
}

void secondsToDateTime(const int &seconds, int &date, int &time)
{
    // Shifting by the offset and then reading as UTC gives the calendar of the fixed zone without
    // asking for the machine's.
    const std::tm tm = utcTm(static_cast<std::time_t>(seconds) + kZoneOffsetSeconds);
    // tm_year counts from 1900 and tm_mon from 0; 19000100 makes up for both. For 2024-01-02,
    // 1240002 + 19000100 = 20240102.
    date = tm.tm_year * 10000 + tm.tm_mon * 100 + tm.tm_mday + 19000100;
    time = tm.tm_hour * 10000 + tm.tm_min * 100 + tm.tm_sec;
}

int hhmmssToSeconds(int hhmmss)
{
    // 93005 gives 9 * 3600 + 30 * 60 + 5 = 34205.
    return hhmmss / 10000 * 3600 + hhmmss / 100 % 100 * 60 + hhmmss % 100;
}

int secondsToHhmmss(int secondsOfDay)
{
    // Hours wrap at 24: 90000 seconds, 25 hours, give 10000, which is 01:00:00.
    return secondsOfDay / 3600 % 24 * 10000 + secondsOfDay % 3600 / 60 * 100 + secondsOfDay % 60;
}

std::int64_t secondsToMilliseconds(const std::int64_t &seconds)
{
    return seconds * 1000;
}

int toLocalDateInt(int seconds)
{
    const std::tm tm = localTm(seconds);
    return tm.tm_year * 10000 + tm.tm_mon * 100 + tm.tm_mday + 19000100;
}

void toLocalDateTime(int seconds, int &date, int &time)
{
    const std::tm tm = localTm(seconds);
    date = tm.tm_year * 10000 + tm.tm_mon * 100 + tm.tm_mday + 19000100;
    time = tm.tm_hour * 10000 + tm.tm_min * 100 + tm.tm_sec;
}

std::int64_t toLocalDateTimeNumber(int seconds)
{
    int date = 0;
    int time = 0;
    toLocalDateTime(seconds, date, time);
    return static_cast<std::int64_t>(date) * 1000000 + time;
}

int localZoneOffset()
{
    // Whole hours only: the local hour at 1970-01-02 00:00 UTC.
    static const int offset = localHhmmss(kSecondsPerDay) / 10000 * 3600;
    // Not negative even west of UTC: five hours behind gives 19 hours, 68400, which is equivalent
    // only where the sum is then reduced modulo a day.
    return offset;
}

int clockSeconds(bool useLocalClock)
{
    if (useLocalClock)
        return secondsBetween(pt::second_clock::local_time(), localEpoch());
    return secondsBetween(pt::second_clock::universal_time(), utcEpoch());
}

int nowSeconds(int &seconds, bool asUtc)
{
    // The clock read is the local one for either flag; with asUtc its wall time is counted as if
    // it were UTC.
    seconds = secondsBetween(pt::microsec_clock::local_time(), epochFor(asUtc));
    return seconds;
}

int todayStartSeconds(int &seconds, bool asUtc)
{
    seconds = secondsBetween(pt::ptime(gr::day_clock::local_day()), epochFor(asUtc));
    return seconds;
}

int dayStartOfSeconds(const int &seconds, bool asUtc)
{
    const pt::ptime &epoch = epochFor(asUtc);
    // Going out and back with the same epoch cancels it, leaving only the cut to midnight: with
    // asUtc, 90000 gives 86400.
    const pt::ptime time = epoch + pt::seconds(seconds);
    return secondsBetween(pt::ptime(time.date()), epoch);
}

namespace {

bool readTime(const std::string &format, const std::string &text, pt::ptime &time)
{
    std::istringstream stream(text);
    // The locale takes ownership of the facet and deletes it. The classic locale keeps month names
    // independent of the machine's settings.
    stream.imbue(std::locale(std::locale::classic(), new pt::time_input_facet(format)));
    time = pt::ptime(pt::not_a_date_time);
    try {
        stream >> time;
    } catch (const std::exception &) {
        return false;
    }
    // Infinities and not-a-date-time are refused too, since they have no count of seconds.
    return !stream.fail() && !time.is_special();
}

} // namespace

bool parseTimeText(const std::string &format, const std::string &text, int &seconds, bool asUtc)
{
    pt::ptime time;
    if (!readTime(format, text, time))
        return false;
    // Written only after a successful read, so a failure leaves the caller's value as it was.
    seconds = secondsBetween(time, epochFor(asUtc));
    return true;
}

bool parseDayStart(const std::string &format, const std::string &text, int &seconds, bool asUtc)
{
    pt::ptime time;
    if (!readTime(format, text, time))
        return false;
    // A time of day in the text is read but dropped.
    seconds = secondsBetween(pt::ptime(time.date()), epochFor(asUtc));
    return true;
}

void formatTimeText(const std::string &format, const int &seconds, std::string &text, bool asUtc)
{
    std::ostringstream stream;
    stream.imbue(std::locale(std::locale::classic(), new pt::time_facet(format.c_str())));
    // Adds the epoch that parseTimeText subtracts, so the two are inverse only with the same
    // asUtc.
    stream << epochFor(asUtc) + pt::seconds(seconds);
    text = stream.str();
}

int tradingSecondsBetween(int start, int end)
{
    const auto adjust = [](int t) {
        const int hhmmss = localHhmmss(t);
        // The later limit is tested first, because an afternoon time also exceeds 92900. 5700 is
        // the 300 of the morning step plus 5400 for lunch: from 09:25 to 13:00 are 12900 seconds,
        // of which 7200 count.
        if (hhmmss > 125900)
            return t - 5700;
        if (hhmmss > 92900)
            return t - 300;
        return t;
    };
    return adjust(end) - adjust(start);
}

int lunchlessSecondsBetween(int start, int end)
{
    // From 11:30 to 13:00 this gives 5400 - 5400 = 0. The limit lies ten seconds before 13:00, so
    // slightly early times already count as afternoon.
    const auto adjust = [](int t) { return localHhmmss(t) > 125950 ? t - 5400 : t; };
    return adjust(end) - adjust(start);
}

int tradingElapsedSeconds(int seconds)
{
    constexpr int kMorningOpen = 33300; // 09:15
    constexpr int kMorningLength = 8100; // to 11:30
    constexpr int kAfternoonOffset = 13500; // 13:00 after the morning open
    constexpr int kLunch = 5400;
    constexpr int kTradingDay = 16200; // reached at 15:15

    const int secondOfDay = (seconds + localZoneOffset()) % kSecondsPerDay;
    int elapsed = secondOfDay - kMorningOpen;
    if (elapsed < 0)
        return 0;
    if (elapsed > kMorningLength) {
        // Lunch holds the count at 8100. At 13:00 the elapsed 13500 is no longer below the limit,
        // and 13500 - 5400 = 8100 carries on without a jump.
        if (elapsed < kAfternoonOffset)
            return kMorningLength;
        elapsed -= kLunch;
    }
    return std::min(elapsed, kTradingDay);
}

bool isNonTradingDay(const std::set<int> &holidays, int date)
{
    int weekday = 0;
    // Date 0 stands for today in the machine's zone; it is replaced by the real date number so
    // that the holiday lookup below works for it too.
    if (date == 0) {
        const std::tm tm = localTm(std::time(nullptr));
        date = tm.tm_year * 10000 + tm.tm_mon * 100 + tm.tm_mday + 19000100;
        weekday = tm.tm_wday;
    } else {
        // The weekday of a quote date is that of its UTC+8 calendar day, so
        // a machine in another zone agrees.
        weekday = utcTm(static_cast<std::time_t>(dateTimeToSeconds(0, date)) + kZoneOffsetSeconds).tm_wday;
    }
    if (holidays.count(date))
        return true;
    // tm_wday counts from Sunday, so 0 and 6 are the weekend.
    return weekday == 0 || weekday == 6;
}

} // namespace utils
