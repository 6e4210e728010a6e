/*
 * Builds a security's chain of previous closes, opens and closes once, in the constructor, and
 * makes a day's minutes from that chain on request. A walk draws its chain from one seeded stream
 * per day and its minutes from another. A basket adds up its members' chains and tapes by weight,
 * so the members must be built before it and outlive it. A reading then folds a tape up to a
 * session second. After construction just the caches change, under one mutex per path that is held
 * for lookups and stores but not while a tape is made.
 */
#include "peers/PricePath.h"

#include <algorithm>
#include <cmath>

namespace kxpeer {

namespace {

// A reproducible stream of numbers (splitmix64) per security, day and use.
class Stream
{
public:
    // The day passes through quint32 so that a negative value is not sign-extended over the seed's
    // upper half.
    Stream(quint64 seed, qint32 day, quint64 use)
        : m_state(seed ^ (quint64(quint32(day)) * 0x9E3779B97F4A7C15ull) ^ (use * 0xD1B54A32D192ED03ull))
    {
    }
    quint64 next()
    {
        quint64 z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // The top 53 bits fill a double's mantissa exactly, so the result lies in [0, 1) and never
    // reaches 1.
    double uniform() { return double(next() >> 11) * 0x1.0p-53; }
    // Close enough to a standard normal for a market, and cheap.
    double normal() { return (uniform() + uniform() + uniform() + uniform() - 2.0) * 1.7320508075688772; }
    // Mean 0, variance 1: a minute's step, summed into a day by the bridge.
    double step() { return (uniform() - 0.5) * 3.4641016151377544; }

private:
    // Moves on with each draw, so the order and number of draws are part of the result: an extra
    // draw changes all later ones of that stream.
    quint64 m_state;
};

// Separate uses keep the minutes' draws from shifting the day's open and close.
constexpr quint64 kDayUse = 1;
constexpr quint64 kMinuteUse = 2;
// Share of the minutes in which nothing trades.
constexpr double kQuietMinutes = 0.05;
constexpr std::size_t kCachedTapes = 8;

// Each minute's share of the day's volume: more after the open and before
// the close.
const std::array<double, DayTape::kMinutes> &minuteShares()
{
    static const std::array<double, DayTape::kMinutes> shares = [] {
        std::array<double, DayTape::kMinutes> weights {};
        double total = 0;
        for (int k = 0; k < DayTape::kMinutes; ++k) {
            // The first minute weighs about 2.5, midday about 1 and the last about 2, before
            // scaling.
            weights[std::size_t(k)]
                = 1.0 + 1.5 * std::exp(-k / 15.0) + std::exp(-(DayTape::kMinutes - 1 - k) / 15.0);
            total += weights[std::size_t(k)];
        }
        // Scaled to a sum of 1, so that a share times the day's lots is that minute's lots.
        for (double &weight : weights)
            weight /= total;
        return weights;
    }();
    return shares;
}

} // namespace

PricePath::PricePath(std::string code, std::shared_ptr<const std::vector<qint32>> days, const Walk &walk)
    : m_code(std::move(code))
    , m_days(std::move(days))
    , m_walk(walk)
    , m_floatShares(walk.floatShares)
{
    // The parameter hides the method's name, hence this->. It runs last because it reads m_days
    // and m_walk.
    this->walk();
}

PricePath::PricePath(std::string code, std::shared_ptr<const std::vector<qint32>> days,
                     std::vector<const PricePath *> members, double baseValue)
    : m_code(std::move(code))
    , m_days(std::move(days))
    , m_basket(true)
    , m_members(std::move(members))
{
    // One member with 1e8 shares at 1000 ticks is worth 1e11; a base value of 100000 then gives a
    // scale of 1e-6. Members worth nothing give a scale of 0 instead of a division by zero.
    double worth = 0;
    for (const PricePath *member : m_members)
        worth += member->floatShares() * member->prevClose(0);
    m_scale = worth > 0 ? baseValue / worth : 0;
    sumChain();
}

int PricePath::limitOf(int prevClose, int tenths)
{
    // Adding 5 rounds halves up in integers: from 1005, tenths of 11 give 1106 and tenths of 9
    // give 905. The floor of one tick keeps later prices positive.
    return std::max(1, (prevClose * tenths + 5) / 10);
}

int PricePath::dayIndex(qint32 time) const
{
    // The days must be sorted. The first day after the time, less one, is the day holding it; a
    // time before the first day gives -1, which is raised to 0.
    const auto after = std::upper_bound(m_days->begin(), m_days->end(), time);
    return std::max(0, int(after - m_days->begin()) - 1);
}

bool PricePath::tradesOn(qint32 dayStart) const
{
    return std::binary_search(m_days->begin(), m_days->end(), dayStart);
}

double PricePath::memberWeight(std::size_t member, int day) const
{
    const PricePath *path = m_members[member];
    // The factor makes up for the ex-rights drop: a price going from 1000 to 800 at factor 1.25
    // keeps its weighted value, so the basket does not jump.
    return m_scale * path->floatShares() * path->factor(day);
}

int PricePath::prevClose(int day) const
{
    if (m_basket)
        return m_basketPrevClose[std::size_t(day)];
    if (day <= 0)
        return m_walk.startPrice;
    // Needs the day before to be filled in already, which holds during walk() because it goes
    // forward.
    const int close = m_close[std::size_t(day - 1)];
    if (day != m_walk.exRightsDay)
        return close;
    // A close of 1000 with a factor of 1.25 gives 800.
    return std::max(1, int(std::llround(close / m_walk.exRightsFactor)));
}

double PricePath::factor(int day) const
{
    return m_walk.exRightsDay >= 0 && day >= m_walk.exRightsDay ? m_walk.exRightsFactor : 1.0;
}

void PricePath::walk()
{
    const std::size_t count = m_days->size();
    m_open.resize(count);
    m_close.resize(count);
    // Must run in day order: the previous close and both limits of day i come from the close
    // stored for day i - 1.
    for (std::size_t i = 0; i < count; ++i) {
        Stream stream(m_walk.seed, (*m_days)[i], kDayUse);
        const int previous = prevClose(int(i));
        const int up = limitUp(int(i));
        const int down = limitDown(int(i));
        // A few ticks from yesterday's close, then the day's move; a slight
        // pull back to where the history started keeps prices believable.
        const double gap = stream.normal() * 0.004;
        const int open = std::clamp(int(std::llround(previous * (1.0 + gap))), down, up);
        // At twice the start price this is -0.03 * ln 2, a pull of about 2% down. The logarithm
        // needs positive prices, which the limits' floor of one tick ensures for closes.
        const double pull = -0.03 * std::log(double(previous) / m_walk.startPrice);
        const double move = pull + stream.normal() * m_walk.dailyVolatility;
        m_open[i] = open;
        m_close[i] = std::clamp(int(std::llround(open * std::exp(move))), down, up);
    }
}

void PricePath::sumChain()
{
    const std::size_t count = m_days->size();
    m_open.resize(count);
    m_close.resize(count);
    m_basketPrevClose.resize(count);
    // Reads the members' finished chains, so each member must cover as many days as the basket.
    for (std::size_t i = 0; i < count; ++i) {
        double open = 0;
        double close = 0;
        double previous = 0;
        for (std::size_t j = 0; j < m_members.size(); ++j) {
            const double weight = memberWeight(j, int(i));
            open += weight * m_members[j]->open(int(i));
            close += weight * m_members[j]->close(int(i));
            previous += weight * m_members[j]->prevClose(int(i));
        }
        // The same weighted sum as sumMembers makes for a minute. A member's last minute is its
        // close, so the basket's tape ends on this close too.
        m_open[i] = int(std::llround(open));
        m_close[i] = int(std::llround(close));
        // Yesterday's close: the weights follow the members' ex-rights days.
        m_basketPrevClose[i] = i == 0 ? int(std::llround(previous)) : m_close[i - 1];
    }
}

DayTape PricePath::tape(int day) const
{
    if (!m_basket) {
        {
            std::lock_guard<std::mutex> lock(m_cacheMutex);
            if (m_lastWalk && m_lastWalkDay == day)
                return *m_lastWalk;
        }
        // Walked without the lock, so two threads may both make the day. The seeded stream gives
        // them equal tapes, and whichever is stored last stays.
        auto walked = std::make_shared<const DayTape>(walkTape(day));
        std::lock_guard<std::mutex> lock(m_cacheMutex);
        m_lastWalk = walked;
        m_lastWalkDay = day;
        return *walked;
    }
    {
        std::lock_guard<std::mutex> lock(m_cacheMutex);
        const auto found = m_tapes.find(day);
        if (found != m_tapes.end())
            return *found->second;
    }
    // Made without this path's lock, since it calls tape() on every member and may take long.
    auto made = std::make_shared<const DayTape>(basketTape(day));
    std::lock_guard<std::mutex> lock(m_cacheMutex);
    // A full cache is emptied whole instead of tracking which day is oldest; a day dropped this
    // way is simply made again.
    if (m_tapes.size() >= kCachedTapes)
        m_tapes.clear();
    // Keeps the entry if another thread stored the day first; the tape made here is still the one
    // returned.
    m_tapes.emplace(day, made);
    return *made;
}

DayTape PricePath::walkTape(int day) const
{
    DayTape tape;
    tape.prevClose = prevClose(day);
    tape.open = open(day);
    const int close = this->close(day);
    const int up = limitUp(day);
    const int down = limitDown(day);
    // The draws below come in a fixed order: the walk's steps, the turnover, then one per minute.
    Stream stream(m_walk.seed, (*m_days)[std::size_t(day)], kMinuteUse);

    // A bridge from the open to the close: a walk with its end pulled onto
    // the close, so the last minute's price is the day's close.
    std::array<double, DayTape::kMinutes> walked {};
    double sum = 0;
    for (double &point : walked) {
        sum += stream.step();
        point = sum;
    }
    // Spreads the daily volatility over the minutes: 0.02 at an open of 1000 gives 20 / sqrt(240),
    // about 1.3 ticks a minute.
    const double step = m_walk.dailyVolatility * tape.open / std::sqrt(double(DayTape::kMinutes));
    // Typically 0.6% of the float, and more on days that move: a close 5% away in log terms
    // multiplies it by 1.5.
    const double turnover = 0.006 * std::exp(0.4 * stream.normal())
        * (1.0 + 10.0 * std::fabs(std::log(double(close) / tape.prevClose)));
    const double dayLots = std::min(m_floatShares * turnover / 100.0, 1.5e6);
    const std::array<double, DayTape::kMinutes> &shares = minuteShares();
    int last = tape.open;
    for (int k = 0; k < DayTape::kMinutes; ++k) {
        const double done = double(k + 1) / DayTape::kMinutes;
        // One draw a minute: whether it trades, and how much about its share.
        const quint64 draw = stream.next();
        // The low 16 bits decide on trading and the top 24 set the noise, so the two do not affect
        // each other. The first and last minutes must trade, the last one so that the tape reaches
        // the close.
        const bool trades
            = k == 0 || k == DayTape::kMinutes - 1 || double(draw & 0xFFFF) >= kQuietMinutes * 65536;
        const double noise = 0.6 + 0.8 * double(draw >> 40) * 0x1.0p-24;
        const std::size_t at = std::size_t(k);
        // Volume and amount stay 0 and the price carries over.
        if (!trades) {
            tape.price[at] = last;
            continue;
        }
        // At the last minute done is 1, so the walk's term cancels and the close remains.
        const double price = tape.open + (close - tape.open) * done
            + step * (walked[at] - done * walked[DayTape::kMinutes - 1]);
        tape.price[at] = std::clamp(int(std::llround(price)), down, up);
        // At least one lot, so a volume of 0 marks a quiet minute and nothing else.
        const qint64 lots = std::max<qint64>(1, std::llround(dayLots * shares[at] * noise));
        tape.volume[at] = lots * 100;
        // Whole yuan at the minute's mean price (ticks are hundredths).
        tape.amount[at] = std::llround(double(lots) * (last + tape.price[at]) / 2.0);
        last = tape.price[at];
    }
    return tape;
}

DayTape PricePath::basketTape(int day) const
{
    std::vector<DayTape> tapes;
    // Without this, growing the vector would move the tapes and leave the stored pointers
    // dangling.
    tapes.reserve(m_members.size());
    std::vector<const DayTape *> pointers;
    for (const PricePath *member : m_members) {
        tapes.push_back(member->tape(day));
        pointers.push_back(&tapes.back());
    }
    return sumMembers(day, pointers);
}

void PricePath::keepWholeDay(int day, const DayTape &tape) const
{
    const TapeReading whole = read(tape, kLastSecond);
    std::lock_guard<std::mutex> lock(m_cacheMutex);
    // A day already kept is not overwritten. Only the summary is stored, so tape() still has to
    // make the minutes.
    m_closed.emplace(day, whole);
}

bool PricePath::hasWholeDay(int day) const
{
    std::lock_guard<std::mutex> lock(m_cacheMutex);
    return m_closed.count(day) > 0;
}

DayTape PricePath::sumMembers(int day, const std::vector<const DayTape *> &memberTapes) const
{
    DayTape tape;
    tape.prevClose = prevClose(day);
    tape.open = open(day);
    // The volumes end up in lots already, so a partial minute is cut to single units.
    tape.lotSize = 1;
    tape.basket = true;
    std::array<double, DayTape::kMinutes> value {};
    for (std::size_t j = 0; j < m_members.size() && j < memberTapes.size(); ++j) {
        const double weight = memberWeight(j, day);
        const DayTape &member = *memberTapes[j];
        // Through plain pointers, as in read: every member's every minute.
        const int *price = member.price.data();
        const qint64 *volume = member.volume.data();
        const qint64 *amount = member.amount.data();
        double *sum = value.data();
        qint64 *lots = tape.volume.data();
        qint64 *paid = tape.amount.data();
        for (int k = 0; k < DayTape::kMinutes; ++k) {
            sum[k] += weight * price[k];
            lots[k] += volume[k];
            paid[k] += amount[k];
        }
    }
    for (std::size_t k = 0; k < std::size_t(DayTape::kMinutes); ++k) {
        // Rounded once, after all members are added, so their rounding errors do not pile up.
        tape.price[k] = int(std::llround(value[k]));
        // Members trade whole lots; a basket counts lots.
        tape.volume[k] /= 100;
    }
    return tape;
}

TapeReading PricePath::beforeOpen(int prevClose)
{
    TapeReading out;
    out.prevClose = prevClose;
    out.open = prevClose;
    out.high = prevClose;
    out.low = prevClose;
    out.price = prevClose;
    out.minuteStart = prevClose;
    out.average = prevClose;
    return out;
}

TapeReading PricePath::reading(int day, int second) const
{
    // Before the open only the previous close is known: no tape is made.
    if (second < 0)
        return beforeOpen(prevClose(day));
    // Only a basket's finished day is kept as a summary; other readings fold a tape again.
    if (!m_basket || second < kLastSecond)
        return read(tape(day), second);
    {
        std::lock_guard<std::mutex> lock(m_cacheMutex);
        const auto found = m_closed.find(day);
        if (found != m_closed.end())
            return found->second;
    }
    const TapeReading whole = read(tape(day), kLastSecond);
    std::lock_guard<std::mutex> lock(m_cacheMutex);
    m_closed.emplace(day, whole);
    return whole;
}

TapeReading PricePath::read(const DayTape &tape, int second)
{
    if (second < 0)
        return beforeOpen(tape.prevClose);
    const int s = std::min(second, kLastSecond);
    const int minute = s / 60;
    // Runs from 1 to 60, so second 59 reads the minute's full price and volume.
    const int part = s % 60 + 1;
    TapeReading out;
    out.prevClose = tape.prevClose;
    out.open = tape.open;
    out.high = tape.open;
    out.low = tape.open;
    qint64 prices = 0;
    // Through plain pointers: a reading of every minute of a day costs the
    // square of its minutes, and unoptimised builds call an accessor for
    // every element.
    const int *price = tape.price.data();
    const qint64 *volume = tape.volume.data();
    const qint64 *amount = tape.amount.data();
    // Whole minutes before the current one; the current one is added in part below.
    for (int k = 0; k < minute; ++k) {
        out.high = std::max(out.high, price[k]);
        out.low = std::min(out.low, price[k]);
        out.volume += volume[k];
        out.amount += amount[k];
        prices += price[k];
    }
    const std::size_t at = std::size_t(minute);
    out.minuteStart = minute == 0 ? tape.open : tape.price[at - 1];
    // Integer division drops towards the start: from 1000 to 1010, second 29 gives 1000 + 10 * 30
    // / 60 = 1005, while from 1000 to 1003, second 9 still gives 1000.
    out.price = out.minuteStart + (tape.price[at] - out.minuteStart) * part / 60;
    out.high = std::max(out.high, out.price);
    out.low = std::min(out.low, out.price);
    // A partial minute has traded whole lots, and at the prices it has
    // passed so far: its amount stops at the clock as its price does, so a
    // stock's mean price stays inside the day's range.
    const qint64 lots = tape.volume[at] / tape.lotSize * part / 60;
    // With 7 lots in the minute, half of it gives 3 lots, or 300 shares for a stock.
    out.minuteVolume = lots * tape.lotSize;
    out.volume += out.minuteVolume;
    if (tape.basket)
        out.amount += tape.amount[at] * part / 60;
    else
        out.amount += std::llround(double(lots) * (out.minuteStart + out.price) / 2.0);
    // The amount is in yuan and the price in ticks, hence the 100: 3000 yuan over 300 shares is
    // 1000 ticks. Before the first lot has traded, the price stands in for the mean.
    if (tape.basket)
        out.average = double(prices + out.price) / (minute + 1);
    else
        out.average = out.volume > 0 ? double(out.amount) * 100.0 / double(out.volume) : out.price;
    return out;
}

} // namespace kxpeer
