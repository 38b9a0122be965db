#pragma once

#include <benchmark/benchmark.h>

#include <string>

// Each row of scripts/bench sets two benchmarks side by side, "<row>/ours" and "<row>/base", and prints the ratio of
// the medians of their times per iteration over the repetitions, the ratio of their minimums, and its limit, which the
// ratio of medians must not pass. Main.cpp gathers them.
namespace Kiv::Bench {

/// Declares a row. A ratio of medians above `limit` is a miss, and so is a side that fails.
struct Row {
  Row(const char* name, double limit);
};

/// Declares a figure that is measured once, after the rows, and printed as its name, value and limit (0 for none). A
/// value below 0 says that it could not be measured, which is a miss.
struct Figure {
  Figure(const char* name, double limit, double (*measure)());
};

}  // namespace Kiv::Bench

#define KIV_ROW(name, limit) static const ::Kiv::Bench::Row kiv_row_##name(#name, limit)
