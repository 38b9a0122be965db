#include <algorithm>
#include <cstdio>
#include <iostream>
#include <map>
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

// Shows the usual table on the error stream, and keeps the time per iteration of each benchmark, in nanoseconds: the
// least of its repetitions, which is the one that other work on the machine disturbed least. A benchmark with the
// counter "items" is timed per item.
class Collector final : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration || run.iterations == 0) continue;
      const auto items = run.counters.find("items");
      const double time = run.GetAdjustedRealTime() / (items == run.counters.end() ? 1.0 : items->second.value) *
                          benchmark::GetTimeUnitMultiplier(benchmark::kNanosecond) /
                          benchmark::GetTimeUnitMultiplier(run.time_unit);
      const auto [kept, added] = times.try_emplace(run.run_name.function_name, time);
      if (!added) kept->second = std::min(kept->second, time);
    }
  }

  std::map<std::string, double> times;
};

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
    const auto ours = collector.times.find(name + "/ours");
    const auto base = collector.times.find(name + "/base");
    if (ours == collector.times.end() || base == collector.times.end() || base->second <= 0) continue;
    const double ratio = ours->second / base->second;
    std::printf("%s %.3g %g%s\n", name.c_str(), ratio, limit, ratio > limit ? " MISSED" : "");
  }
  for (const auto& [name, limit, measure] : Figures()) {
    const double value = measure();
    std::printf("%s %.4g %g%s\n", name.c_str(), value, limit, limit > 0 && value > limit ? " MISSED" : "");
  }
  benchmark::Shutdown();
}
