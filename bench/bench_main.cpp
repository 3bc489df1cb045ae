// Benchmark main: runs Google Benchmark and then prints, for every benchmark
// named NAME_Baseline[/args], the ratio of each benchmark NAME...[/args] to it.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

struct Sample {
  std::string name;
  double realNs;
};

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      if (r.error_occurred || r.run_type != Run::RT_Iteration) continue;
      samples_.push_back({r.benchmark_name(), r.GetAdjustedRealTime()});
    }
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    static const std::string kSuffix = "_Baseline";
    std::map<std::string, Sample> baselines;  // key: group + args
    auto split = [](const std::string& n, std::string& base, std::string& args) {
      auto slash = n.find('/');
      base = n.substr(0, slash);
      args = slash == std::string::npos ? "" : n.substr(slash);
    };
    for (const Sample& s : samples_) {
      std::string base, args;
      split(s.name, base, args);
      if (base.size() > kSuffix.size() &&
          base.compare(base.size() - kSuffix.size(), kSuffix.size(), kSuffix) == 0) {
        baselines[base.substr(0, base.size() - kSuffix.size()) + args] = s;
      }
    }
    bool header = false;
    for (const Sample& s : samples_) {
      std::string base, args;
      split(s.name, base, args);
      if (base.size() > kSuffix.size() &&
          base.compare(base.size() - kSuffix.size(), kSuffix.size(), kSuffix) == 0) {
        continue;
      }
      const Sample* best = nullptr;
      size_t bestLen = 0;
      for (const auto& [key, b] : baselines) {
        std::string kb, ka;
        split(key, kb, ka);
        if (ka == args && base.rfind(kb, 0) == 0 && kb.size() >= bestLen) {
          best = &b;
          bestLen = kb.size();
        }
      }
      if (!best || best->realNs <= 0) continue;
      if (!header) {
        std::printf("\nratio to baseline (real time; below 1 is faster than the baseline)\n");
        header = true;
      }
      std::printf("  %-60s %8.3f  (vs %s)\n", s.name.c_str(), s.realNs / best->realNs,
                  best->name.c_str());
    }
  }

 private:
  std::vector<Sample> samples_;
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
  return 0;
}
