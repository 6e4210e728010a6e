/*
 * Turns quote answers into point lists ordered by key and joins those lists into the lines of an
 * index. appendSeries and takeDayRow fill the source lists, allAnswered tells when none of them is
 * empty, and merge then walks the first list as the base, picks the matching point of the others
 * and has evaluateLine compute each line. A value that cannot be had travels through all steps as
 * kMissing, so it ends as a gap in the line and not as a number.
 */
#include "canvas/index/IndexMerger.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "canvas/index/Index.h"
#include "canvas/index/IndexText.h"
#include "canvas/manager/ExpressionEvaluator.h"
#include "ui/manager/Formatting.h"

namespace canvas {
namespace index {

namespace {

constexpr double kMissing = IndexPoint::kMissing;

// A quote value as doubles: numbers give one, the vector types all their
// elements. False for anything else (texts, missing values).
bool appendQuoteValue(const QVariant &value, std::vector<double> &out)
{
    if (value.userType() == qMetaTypeId<std::vector<double>>()) {
        // A non-finite element becomes kMissing in its place, so the elements after it keep their
        // columns. A single non-finite number returns false instead and leaves the placeholder to
        // the caller.
        for (double v : value.value<std::vector<double>>())
            out.push_back(std::isfinite(v) ? v : kMissing);
        return true;
    }
    if (value.userType() == qMetaTypeId<std::vector<int>>()) {
        for (int v : value.value<std::vector<int>>())
            out.push_back(v);
        return true;
    }
    switch (value.userType()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Float:
    case QMetaType::Double: {
        const double v = value.toDouble();
        if (!std::isfinite(v))
            return false;
        out.push_back(v);
        return true;
    }
    default:
        return false;
    }
}

double quoteDouble(const QVariant &value)
{
    std::vector<double> values;
    if (!appendQuoteValue(value, values) || values.empty())
        return kMissing;
    return values.front();
}

} // namespace

void IndexMerger::appendSeries(std::vector<IndexPoint> &list, const ui::manager::StocklySeries &series,
                               const Index &keys)
{
    int last = list.empty() ? -1 : list.back().key;
    for (std::size_t i = 0; i < series.times.size(); ++i) {
        const int t = series.times[i];
        const int k = keys.sourceKey(t);
        // The list must stay ascending for the binary search in merge. Keys 5, 5, 4, 6 leave two
        // points: the second 5 overwrites the first, 4 is skipped and 6 is appended.
        if (k < last)
            continue;
        last = k;
        if (list.empty() || list.back().key != k)
            list.emplace_back();
        IndexPoint &point = list.back();
        point.key = k;
        point.time = t;
        point.values.clear();
        bool incomplete = false;
        for (const auto &column : series.columns) {
            // A column shorter than the times counts as missing too. A vector column adds all its
            // elements, so a point can hold more values than there are columns.
            if (i >= column.size() || !appendQuoteValue(column[i], point.values)) {
                // A value that does not convert is missing, never 0: a
                // 0 price would squash the chart.
                point.values.push_back(kMissing);
                incomplete = true;
            }
        }
        // A missing vector adds one placeholder instead of its elements, which shifts the columns
        // after it. If the first point has 1 + 5 = 6 values, one with its vector missing has 2 and
        // is dropped. A first point that is incomplete goes as well, as there is no width to
        // compare it with.
        if (incomplete && (list.size() == 1 || point.values.size() != list.front().values.size()))
            list.pop_back();
    }
}

void IndexMerger::takeDayRow(IndexDataSet &set, int position, int date, const std::vector<QVariant> &row,
                             bool isReference)
{
    // The row must not be empty, because its first value is read without a check.
    if (isReference)
        set.refValue = quoteDouble(row.front());
    std::vector<IndexPoint> &list = set.sourcePoints[position];
    // The list holds a single point that each new row overwrites, so day rows do not pile up.
    list.resize(1);
    IndexPoint &point = list.front();
    point.time = date;
    point.values.clear();
    if (isReference) {
        point.values.push_back(set.refValue);
    } else {
        for (const QVariant &value : row)
            point.values.push_back(quoteDouble(value));
    }
}

bool IndexMerger::allAnswered(const IndexDataSet &set)
{
    // A set without any source list counts as not answered, which keeps merge from reading a base
    // list that does not exist.
    bool complete = !set.sourcePoints.empty();
    for (const auto &list : set.sourcePoints)
        if (list.empty())
            complete = false;
    return complete;
}

double IndexMerger::evaluateLine(const manager::IndexDesc &desc, int line, const std::vector<double> &sources)
{
    const auto &exprs = desc.drawerDesc.exprs;
    const std::string expr = line < static_cast<int>(exprs.size()) ? exprs[line] : std::string();
    // A line without an expression shows its last source unchanged.
    if (expr.empty())
        return sources.empty() ? kMissing : sources.back();
    // One missing source makes the whole line missing, before its placeholder could get into the
    // expression text as a number.
    for (double v : sources)
        if (!utils::isValidNumber(v))
            return kMissing;
    std::string text;
    if (!fillExpression(expr, sources, text))
        return kMissing;
    double value = kMissing;
    if (!manager::evaluateExpression(text, value) || !utils::isValidNumber(value))
        return kMissing;
    return value;
}

void IndexMerger::merge(std::vector<IndexPoint> &results, const IndexDataSet &set,
                        const manager::IndexDesc &desc, int lastKey)
{
    const int sources = static_cast<int>(set.sourcePoints.size());
    std::vector<std::size_t> at(sources, 0);
    for (int j = 0; j < sources; ++j) {
        const auto &list = set.sourcePoints[j];
        // Finds the first point whose key is not below lastKey, so earlier results are left as
        // they are.
        std::size_t pos = std::lower_bound(list.begin(), list.end(), lastKey, lessByKey) - list.begin();
        // Past the end, the last point is taken and computed again. Every list needs at least one
        // point here, or size() - 1 would wrap around.
        if (pos == list.size())
            pos = list.size() - 1;
        // The other sources start one point earlier, since the value that goes with the first base
        // point may be older than lastKey.
        if (j > 0 && pos > 0)
            --pos;
        at[j] = pos;
    }
    const auto &fields = desc.drawerDesc.fields;
    // The longer list decides: two field lists and three expressions give three lines, the third
    // computed without sources.
    const int lineCount = static_cast<int>(std::max(fields.size(), desc.drawerDesc.exprs.size()));
    const auto &base = set.sourcePoints[0];
    std::vector<double> values;
    while (at[0] < base.size()) {
        const IndexPoint &c0 = base[at[0]];
        for (int j = 1; j < sources; ++j) {
            const auto &list = set.sourcePoints[j];
            // Stops at the newest point not later than the base time: with source times 60, 120
            // and 180, a base time of 130 uses 120. A source that begins later than the base lends
            // its first point. The positions only move forward, so the lists are walked once.
            while (at[j] + 1 < list.size() && list[at[j]].time < c0.time && list[at[j] + 1].time <= c0.time)
                ++at[j];
        }
        if (!results.empty() && c0.key < results.back().key) {
            results.pop_back();
            break;
        }
        // A point with the key of the newest result is rewritten in place, so a bar still forming
        // is updated and not doubled.
        if (results.empty() || results.back().key < c0.key)
            results.emplace_back(lineCount);
        IndexPoint &point = results.back();
        point.key = c0.key;
        point.time = c0.time;
        point.values.assign(lineCount, kMissing);
        for (int l = 0; l < lineCount; ++l) {
            values.clear();
            if (l < static_cast<int>(fields.size())) {
                for (const auto &source : fields[l]) {
                    const int j = source.first;
                    // The pair names the source list and the column in it; a list number out of
                    // range gives a missing value.
                    values.push_back(j >= 0 && j < sources ? set.sourcePoints[j][at[j]].at(source.second)
                                                           : kMissing);
                }
            }
            point.values[l] = evaluateLine(desc, l, values);
        }
        ++at[0];
    }
}

} // namespace index
} // namespace canvas
