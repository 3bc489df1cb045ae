// Benchmark main: runs Google Benchmark and then prints, for every benchmark
// named NAME_Baseline[/args], the ratio of NAME[/args] and of each variant
// NAME_Variant[/args] to it. Under --benchmark_repetitions a benchmark's figure
// is the median of its repetitions (its reported median when only aggregates
// are shown); benchmarks with no baseline are listed, so a pair with a
// mistyped name is seen rather than left out.
#include "bench_main.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace kestrel::bench {
namespace {

std::vector<std::function<void()>>& EndHooks() {
  static std::vector<std::function<void()>> hooks;
  return hooks;
}

bool& Failed() {
  static bool failed = false;
  return failed;
}

}  // namespace

void AtEnd(std::function<void()> hook) { EndHooks().push_back(std::move(hook)); }
void FailRun() { Failed() = true; }
bool RunFailed() { return Failed(); }

}  // namespace kestrel::bench

namespace {

constexpr std::string_view kSuffix = "_Baseline";

struct Figure {
  std::vector<double> repetitions;  // real ns of each repetition, in run order
  double median = -1;               // the library's median aggregate, when reported
  size_t order = 0;                 // first appearance, to print in run order

  double Value() const {
    if (median >= 0) return median;
    std::vector<double> v = repetitions;
    if (v.empty()) return -1;
    std::sort(v.begin(), v.end());
    const size_t mid = v.size() / 2;
    return v.size() % 2 ? v[mid] : (v[mid - 1] + v[mid]) / 2;
  }
  size_t Count() const { return repetitions.size(); }
};

// "Group/args" -> ("Group", "/args").
std::pair<std::string, std::string> Split(const std::string& name) {
  const size_t slash = name.find('/');
  if (slash == std::string::npos) return {name, ""};
  return {name.substr(0, slash), name.substr(slash)};
}

// "/1/iterations:100" -> "/iterations:100": the named args stay.
std::string WithoutNumbers(const std::string& args) {
  std::string out;
  for (size_t at = 0; at < args.size();) {
    size_t next = args.find('/', at + 1);
    if (next == std::string::npos) next = args.size();
    const std::string part = args.substr(at, next - at);  // with its leading '/'
    if (part.find_first_not_of("/-0123456789") != std::string::npos) out += part;
    at = next;
  }
  return out;
}

bool IsBaseline(const std::string& group) {
  return group.size() > kSuffix.size() &&
         group.compare(group.size() - kSuffix.size(), kSuffix.size(), kSuffix) == 0;
}

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      if (r.error_occurred) continue;
      const std::string name = r.run_name.str();
      auto [it, fresh] = figures_.try_emplace(name);
      if (fresh) it->second.order = figures_.size();
      if (r.run_type == Run::RT_Iteration) {
        it->second.repetitions.push_back(r.GetAdjustedRealTime());
      } else if (r.aggregate_name == "median") {
        it->second.median = r.GetAdjustedRealTime();
      }
    }
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    std::map<std::string, const Figure*> baselines;  // key: group without the suffix + args
    std::vector<std::pair<std::string, const Figure*>> ordered;
    for (const auto& [name, figure] : figures_) ordered.emplace_back(name, &figure);
    std::sort(ordered.begin(), ordered.end(),
              [](const auto& a, const auto& b) { return a.second->order < b.second->order; });
    for (const auto& [name, figure] : ordered) {
      auto [group, args] = Split(name);
      if (IsBaseline(group)) baselines[group.substr(0, group.size() - kSuffix.size()) + args] = figure;
    }
    std::vector<std::string> unpaired;
    std::map<std::string, bool> usedBaselines;
    bool header = false;
    for (const auto& [name, figure] : ordered) {
      auto [group, args] = Split(name);
      if (IsBaseline(group)) continue;
      // The longest NAME with NAME == group or group == NAME_Variant; the same
      // args first, then without the plain numbers among them (a baseline
      // shared by the sizes of a measured one), then a baseline without args.
      const Figure* best = nullptr;
      std::string bestKey;
      for (const std::string& a : {args, WithoutNumbers(args), std::string()}) {
        for (std::string g = group;;) {
          auto it = baselines.find(g + a);
          if (it != baselines.end()) {
            best = it->second;
            bestKey = g + a;
            break;
          }
          const size_t underscore = g.rfind('_');
          if (underscore == std::string::npos || underscore == 0) break;
          g.resize(underscore);
        }
        if (best || args.empty()) break;
      }
      const double value = figure->Value();
      if (!best || best->Value() <= 0 || value < 0) {
        unpaired.push_back(name);
        continue;
      }
      usedBaselines[bestKey] = true;
      if (!header) {
        std::printf("\nratio to baseline (real time%s; below 1 is faster than the baseline)\n",
                    figure->Count() > 1 || figure->median >= 0 ? ", medians of the repetitions" : "");
        header = true;
      }
      auto [bg, ba] = Split(bestKey);
      std::printf("  %-60s %8.3f  (vs %s%s%s)\n", name.c_str(), value / best->Value(), bg.c_str(),
                  std::string(kSuffix).c_str(), ba.c_str());
    }
    for (const auto& [key, figure] : baselines) {
      if (!usedBaselines.count(key)) {
        auto [bg, ba] = Split(key);
        unpaired.push_back(bg + std::string(kSuffix) + ba);
      }
    }
    if (!unpaired.empty()) {
      std::printf("\nwithout a pair (a measured NAME[_Variant] needs NAME_Baseline with the same args):\n");
      for (const std::string& n : unpaired) std::printf("  %s\n", n.c_str());
    }
  }

 private:
  std::map<std::string, Figure> figures_;
};

}  // namespace

int main(int argc, char** argv) {
  // --kestrel_smoke: a test run that only checks the benchmarks still run.
  std::vector<char*> args;
  for (int i = 0; i < argc; ++i) {
    if (std::strcmp(argv[i], "--kestrel_smoke") == 0) continue;
    args.push_back(argv[i]);
  }
  int n = static_cast<int>(args.size());
  benchmark::Initialize(&n, args.data());
  if (benchmark::ReportUnrecognizedArguments(n, args.data())) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  // State kept across repetitions (a started client, say) ends here, inside main.
  auto& hooks = kestrel::bench::EndHooks();
  for (auto it = hooks.rbegin(); it != hooks.rend(); ++it) (*it)();
  hooks.clear();
  return kestrel::bench::RunFailed() ? 1 : 0;
}
