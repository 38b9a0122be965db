#include <algorithm>
#include <cstdio>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Rows.h"
#include "foundation/ThreadSyncHelper.h"

namespace Kiv::Bench {
namespace {

std::vector<std::pair<std::string, double>>& Rows() {
  static std::vector<std::pair<std::string, double>> rows;
  return rows;
}

// Shows the usual table on the error stream, and keeps the time per iteration of each repetition of each benchmark, in
// nanoseconds, and which benchmarks failed. A benchmark with the counter "items" is timed per item.
class Collector final : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred) failed.insert(run.run_name.function_name);
      if (run.error_occurred || run.run_type != Run::RT_Iteration || run.iterations == 0) continue;
      const auto items = run.counters.find("items");
      const double time = run.GetAdjustedRealTime() / (items == run.counters.end() ? 1.0 : items->second.value) *
                          benchmark::GetTimeUnitMultiplier(benchmark::kNanosecond) /
                          benchmark::GetTimeUnitMultiplier(run.time_unit);
      times[run.run_name.function_name].push_back(time);
    }
  }

  std::map<std::string, std::vector<double>> times;
  std::set<std::string> failed;
};

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t middle = values.size() / 2;
  return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

struct FigureEntry {
  std::string name;
  double limit;
  double (*measure)();
};

std::vector<FigureEntry>& Figures() {
  static std::vector<FigureEntry> figures;
  return figures;
}

}  // namespace

Figure::Figure(const char* name, double limit, double (*measure)()) { Figures().push_back({name, limit, measure}); }

Row::Row(const char* name, double limit) { Rows().emplace_back(name, limit); }

}  // namespace Kiv::Bench

int main(int argc, char** argv) {
  using namespace Kiv::Bench;
  benchmark::Initialize(&argc, argv);
  Kiv::ThreadSyncHelper::Init();
  Collector collector;
  collector.SetOutputStream(&std::cerr);
  collector.SetErrorStream(&std::cerr);
  benchmark::RunSpecifiedBenchmarks(&collector);
  for (const auto& [name, limit] : Rows()) {
    // A side that failed misses its row, rather than leaving it out as a filter does.
    if (collector.failed.contains(name + "/ours") || collector.failed.contains(name + "/base")) {
      std::printf("%s - - %g MISSED\n", name.c_str(), limit);
      continue;
    }
    const auto ours = collector.times.find(name + "/ours");
    const auto base = collector.times.find(name + "/base");
    if (ours == collector.times.end() || base == collector.times.end()) continue;
    // The median is what a run usually sees, and it decides; the minimum, what each side does when least disturbed.
    const double median = Median(ours->second) / Median(base->second);
    const double least = std::ranges::min(ours->second) / std::ranges::min(base->second);
    if (!(median > 0) || !(least > 0)) continue;
    std::printf("%s %.3g %.3g %g%s\n", name.c_str(), median, least, limit, median > limit ? " MISSED" : "");
  }
  for (const auto& [name, limit, measure] : Figures()) {
    // A figure below 0 could not be measured.
    const double value = measure();
    std::printf("%s %.4g %g%s\n", name.c_str(), value, limit,
                value < 0 || (limit > 0 && value > limit) ? " MISSED" : "");
  }
  benchmark::Shutdown();
}
