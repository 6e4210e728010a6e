/*
 * Builds calculators from numeric ids. createCalc looks the id up in a fixed table, checks that
 * enough parameters are present, and only then creates the object and hands it its parameters and
 * period.
 */
#include "canvas/arithmetic/CalcFactory.h"

#include <functional>
#include <map>

#include "canvas/arithmetic/AvgPrice.h"
#include "canvas/arithmetic/Boll.h"
#include "canvas/arithmetic/Cyc.h"
#include "canvas/arithmetic/Cyf.h"
#include "canvas/arithmetic/Cys.h"
#include "canvas/arithmetic/Diff.h"
#include "canvas/arithmetic/Ema.h"
#include "canvas/arithmetic/Ems.h"
#include "canvas/arithmetic/Hlx.h"
#include "canvas/arithmetic/Intact.h"
#include "canvas/arithmetic/Kdj.h"
#include "canvas/arithmetic/Ma.h"
#include "canvas/arithmetic/Macd.h"
#include "canvas/arithmetic/MkCyc.h"
#include "canvas/arithmetic/MkCys.h"
#include "canvas/arithmetic/PeriodAvgPrice.h"
#include "canvas/arithmetic/PeriodDiff.h"
#include "canvas/arithmetic/Rsi.h"
#include "canvas/arithmetic/Sma.h"
#include "canvas/arithmetic/Subtraction.h"
#include "canvas/arithmetic/Taf.h"
#include "kxlib/LogWriter.h"

namespace canvas {
namespace arithmetic {

namespace {

struct Creator
{
    std::function<CalcPtr()> create;
    // The number that must be present, not the most that may be read: Cyf has 0 here yet takes an
    // N when one is given.
    int paramCount; // positions read from first on
};

template<class T> Creator creator(int paramCount)
{
    // The lambda makes a new object on each call, so callers never share a running series state.
    return {[] { return std::make_shared<T>(); }, paramCount};
}

const std::map<int, Creator> &registry()
{
    // Built on the first call and kept for the rest of the run. An id added here needs a count
    // that covers each parameter its class cannot do without.
    static const std::map<int, Creator> creators {
        {1, creator<Ma>(1)},           {2, creator<Ema>(1)},         {3, creator<Sma>(2)},
        {4, creator<Cyc>(1)},          {5, creator<Macd>(3)},        {6, creator<Boll>(2)},
        {7, creator<Rsi>(1)},          {8, creator<Kdj>(3)},         {9, creator<Intact>(0)},
        {10, creator<Subtraction>(0)}, {11, creator<PeriodDiff>(1)}, {12, creator<PeriodAvgPrice>(1)},
        {13, creator<AvgPrice>(1)},    {14, creator<Diff>(0)},       {15, creator<Ems>(1)},
        {16, creator<Cyf>(0)},         {17, creator<Taf>(0)},        {18, creator<Cys>(1)},
        {19, creator<Hlx>(0)},         {104, creator<MkCyc>(1)},     {118, creator<MkCys>(1)},
    };
    return creators;
}

} // namespace

CalcPtr createCalc(int id, const std::vector<double> &params, int first, int period)
{
    const auto found = registry().find(id);
    if (found == registry().end())
        return nullptr;
    const int needed = found->second.paramCount;
    // Checking the last position covers those before it: Macd needs 3, so with first at 1 the
    // vector must hold at least 4 values. A count of 0 skips the check, as there is no last
    // position.
    if (needed > 0 && !hasParam(params, first, needed - 1)) {
        client2::kxlib::kStdFileLog.warn(
            boost::format("createCalc: calculator %1% needs %2% parameters from position %3%, %4% given") % id
            % needed % first % params.size());
        return nullptr;
    }
    CalcPtr calc = found->second.create();
    calc->setParams(params, first);
    calc->setPeriod(period);
    return calc;
}

} // namespace arithmetic
} // namespace canvas
