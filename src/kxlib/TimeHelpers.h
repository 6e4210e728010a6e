#pragma once

#include <cstdint>
#include <set>
#include <string>

// Dates are YYYYMMDD integers, times of day HHMMSS integers and seconds are
// signed 32-bit Unix seconds. Quote days start at 00:00 UTC+8 whatever the
// machine's zone; only the functions named "local" use the machine's zone.
namespace utils {

constexpr int kZoneOffsetSeconds = 28800;
constexpr int kSecondsPerDay = 86400;
// Values at or above this are seconds, smaller ones dates.
constexpr int kSecondsThreshold = 100000000;

// Timers.
double elapsedSeconds();
double performanceCounter();
double performanceFrequency();
double secondsSinceCount(double startCounter, double frequency);
void sleepSeconds(double seconds);

// Fixed-zone (UTC+8) conversions.
int dateTimeToSeconds(int time, int date);
int civilToSeconds(int year, int month, int day, int hour, int minute, int second);
int dateTimeNumberToSeconds(std::int64_t dateTime);
// Throws boost::bad_lexical_cast when the digits do not form a 64-bit number.
int dateTimeTextToSeconds(std::string text);
int dayStartSeconds(const int &dateOrSeconds);
bool isSameDay(const int &first, const int &second);
int secondsToDate(const int &seconds);
void secondsToDateTime(const int &seconds, int &date, int &time);
int hhmmssToSeconds(int hhmmss);
int secondsToHhmmss(int secondsOfDay);
std::int64_t secondsToMilliseconds(const std::int64_t &seconds);

// Machine-zone conversions.
int toLocalDateInt(int seconds);
void toLocalDateTime(int seconds, int &date, int &time);
std::int64_t toLocalDateTimeNumber(int seconds);
int localZoneOffset();

// boost date_time helpers. With asUtc the UTC epoch is subtracted, otherwise
// the epoch seen in the machine's zone.
int clockSeconds(bool useLocalClock);
int nowSeconds(int &seconds, bool asUtc);
int todayStartSeconds(int &seconds, bool asUtc);
int dayStartOfSeconds(const int &seconds, bool asUtc);
// False, leaving seconds untouched, when the text does not match the format.
bool parseTimeText(const std::string &format, const std::string &text, int &seconds, bool asUtc);
bool parseDayStart(const std::string &format, const std::string &text, int &seconds, bool asUtc);
void formatTimeText(const std::string &format, const int &seconds, std::string &text, bool asUtc);

// Trading-period arithmetic on the machine's clock.
int tradingSecondsBetween(int start, int end);
int lunchlessSecondsBetween(int start, int end);
int tradingElapsedSeconds(int seconds);
bool isNonTradingDay(const std::set<int> &holidays, int date);

} // namespace utils
