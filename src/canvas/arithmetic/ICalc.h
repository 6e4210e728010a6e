#pragma once

#include <cfloat>
#include <memory>
#include <vector>

namespace canvas {
namespace arithmetic {

// The missing-value marker of the quote data.
constexpr double kMissing = DBL_MAX;

// The bound of utils::isValidNumber, repeated here so the calculators need
// no Qt: NaN, the infinities and the missing marker all fail it.
inline bool isValidValue(double value)
{
    return value > -1e160 && value < 1e160;
}

// A streaming calculator: fed the points of a series in key order, it
// returns each point's value at once. A key equal to the newest one
// recomputes that bar from the state the bar before it left. A value that
// is not valid yields a missing output and changes nothing, except that a
// missing value for the newest bar takes that bar back: a later value with
// its key then enters as a new bar.
class ICalc
{
public:
    ICalc() = default;
    ICalc(const ICalc &) = default;
    ICalc &operator=(const ICalc &) = default;
    virtual ~ICalc();

    virtual void setParams(const std::vector<double> &params, int first);
    virtual void reset() = 0;
    virtual double calc(int key, const std::vector<double> &inputs, const std::vector<double> &outputs,
                        int column);
    virtual double step(int key, double x);
    virtual std::vector<double> results(int key, const std::vector<double> &inputs);
    virtual int lineCount() const;
    virtual void setPeriod(int seconds);

    int lastKey() const { return m_lastKey; }
    int period() const { return m_period; }
    // Bars held since the last reset.
    int barCount() const { return m_bars; }

    // Takes the newest bar back (members of composite calculators).
    void withdrawNewest();

protected:
    enum class Bar { New, Replace, Missing };

    // The key bookkeeping every computing call starts with; a Missing answer
    // means the caller returns missing and touches nothing (a withdrawal has
    // already been done).
    Bar enter(int key, bool valid);
    // Forgets the keys; reset() of every class calls it.
    void resetKeys();
    // Undoes the state change of the newest bar.
    virtual void withdraw() = 0;

    int m_lastKey = -1;
    int m_period = 0;

private:
    int m_prevKey = -1;
    int m_bars = 0;
    // After a withdrawal the bar before can no longer be recomputed.
    bool m_sealed = false;
};

inline ICalc::Bar ICalc::enter(int key, bool valid)
{
    if (m_bars > 0 && key == m_lastKey) {
        if (m_sealed)
            return Bar::Missing;
        if (!valid) {
            withdrawNewest();
            return Bar::Missing;
        }
        return Bar::Replace;
    }
    // An older key than the newest is out of order: nothing to recompute.
    if (!valid || (m_bars > 0 && key < m_lastKey))
        return Bar::Missing;
    m_prevKey = m_lastKey;
    m_lastKey = key;
    ++m_bars;
    m_sealed = false;
    return Bar::New;
}

using CalcPtr = std::shared_ptr<ICalc>;

// A count parameter: truncated toward zero, replaced when below 1 (kept
// when replacement is 0).
int countParam(double value, int replacement);
// A window length: truncated toward zero; 0 (every value) below 1.
int windowParam(double value);
// params[first + offset] when it exists.
bool hasParam(const std::vector<double> &params, int first, int offset);

} // namespace arithmetic
} // namespace canvas
