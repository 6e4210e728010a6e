#pragma once

// How the values of several bars fold into one bar of a longer period (a
// week of day bars, five one-minute bars): one function per value column,
// named by the aggregation codes of the indicator definitions.
namespace canvas {
namespace manager {

// Folds value into the accumulated bar value; count is the number of values
// folded before it.
using CycleProcess = void (*)(double *accumulated, const double *value, int count);

namespace cycle {

// Code 0: the first value stays.
void keepFirst(double *accumulated, const double *value, int count);
// Code 1: the newest value.
void takeLast(double *accumulated, const double *value, int count);
// Code 2: the largest value.
void max(double *accumulated, const double *value, int count);
// Code 3: the smallest value.
void min(double *accumulated, const double *value, int count);
// Code 4: the sum.
void sum(double *accumulated, const double *value, int count);
// Code 5: the mean of the values folded so far.
void runningMean(double *accumulated, const double *value, int count);

} // namespace cycle

constexpr int kCycleProcessCodes = 6;

// The function of an aggregation code; null for any code outside 0-5.
CycleProcess cycleProcessOf(int code);

} // namespace manager
} // namespace canvas
