#pragma once

#include <cfloat>
#include <vector>

namespace canvas {
namespace index {

// One time step of a chart index: raw time, bar key and one value per
// source column or output line. DBL_MAX marks a missing value.
struct IndexPoint
{
    static constexpr double kMissing = DBL_MAX;

    int time = -1;
    int key = 0;
    std::vector<double> values;

    IndexPoint() = default;
    // n missing values.
    explicit IndexPoint(int n)
        : values(n > 0 ? n : 0, kMissing)
    {
    }

    // The largest and smallest valid value at the line ids; missing when
    // none is valid.
    double maxOf(const std::vector<int> &lines) const;
    double minOf(const std::vector<int> &lines) const;
    void appendValue(double value) { values.push_back(value); }
    // The value of a column; missing beyond the point.
    double at(int column) const;
};

// Points are kept in key order: the comparison std::lower_bound takes to find
// a key among them.
inline bool lessByKey(const IndexPoint &point, int key)
{
    return point.key < key;
}

} // namespace index
} // namespace canvas
