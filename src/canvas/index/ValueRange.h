#pragma once

namespace canvas {
namespace index {

// The bounds of the visible values of an index or a pane, with a fixed flag
// and the range type of the indicator definition.
struct ValueRange
{
    enum Type : int {
        None = -1,
        Symmetric = 0,
        Percent = 1, // fixed 0 .. 100
        Unit = 2, // fixed 0 .. 1
        FromZero = 3,
        FromZeroAbs = 4
    };

    double max;
    double min;
    bool fixed = false;
    int rangeType = None;

    ValueRange();

    void reset();
    void resetUnlessFixed();
    void setFixed(double lower, double upper, bool fix);
    void extendValue(double value);
    // Widens valid bounds by the pair; replaces bounds that are not valid.
    void extend(double upper, double lower);
    void makeSymmetric();
    void setRangeType(int type);
    void applyRangeType();
    bool isFixed() const { return fixed; }

private:
    void clear();
};

} // namespace index
} // namespace canvas
