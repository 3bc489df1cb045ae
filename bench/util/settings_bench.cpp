// The settings store's save and load beside writing the same bytes through a
// temporary file and reading them back.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "util/SettingsStore.h"

namespace kestrel::util {
namespace {

// Gives both benchmarks one private directory for the process and times a save followed by a load
// in it. The directory is made on the first call, and mkdtemp writes the final name over the X's
// in place, so the pattern has to be a modifiable string; a failure aborts the run. The baseline
// reads the store's file once before its loop and then moves those bytes by hand.
const std::filesystem::path& Root() {
  static const std::filesystem::path root = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "kestrel-settings-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    return std::filesystem::path(pattern);
  }();
  return root;
}

void SettingsSaveAndLoad(benchmark::State& state) {
  SettingsStore store(Root() / "store");
  store.Load(60);
  for (auto _ : state) {
    // Flipping the lowest bit makes each save differ from the one before: 4 becomes 5, then 4
    // again.
    store.Record().general.choiceA ^= 1;
    store.Save();
    // A second store object has to load the record itself and cannot answer from the first one's
    // memory.
    SettingsStore again(Root() / "store");
    again.Load(60);
    benchmark::DoNotOptimize(again.Record().general.choiceA);
  }
}
BENCHMARK(SettingsSaveAndLoad);

void SettingsSaveAndLoad_Baseline(benchmark::State& state) {
  SettingsStore store(Root() / "store");
  store.Load(60);
  std::ifstream in(store.GetPath(), std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::filesystem::path path = Root() / "plain", tmp = Root() / "plain.tmp";
  for (auto _ : state) {
    {
      // The inner scope closes the stream, which flushes it, before the rename puts the file in
      // place.
      std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
      out << bytes;
    }
    std::filesystem::rename(tmp, path);
    std::ifstream back(path, std::ios::binary);
    std::ostringstream read;
    read << back.rdbuf();
    benchmark::DoNotOptimize(read.str().size());
  }
}
BENCHMARK(SettingsSaveAndLoad_Baseline);

}  // namespace
}  // namespace kestrel::util
