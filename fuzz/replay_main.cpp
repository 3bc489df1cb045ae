// Replays a fuzz target over the files of corpus folders (or single files), so
// that every checked-in input runs as a test under the sanitizers. Arguments
// starting with '-' (libFuzzer flags) are ignored, so the same command line works
// for both builds.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) __attribute__((weak));

namespace fs = std::filesystem;

static int RunFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "cannot read %s\n", p.string().c_str());
    return 1;
  }
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Named first so that a crash report says which input it was.
  std::fprintf(stderr, "input %s (%zu bytes)\n", p.string().c_str(), bytes.size());
  std::fflush(stderr);
  // A heap block of exactly the input's size, so that reads past its end are caught.
  std::unique_ptr<uint8_t[]> exact(new uint8_t[bytes.size()]);
  std::copy(bytes.begin(), bytes.end(), exact.get());
  LLVMFuzzerTestOneInput(bytes.empty() ? nullptr : exact.get(), bytes.size());
  return 0;
}

int main(int argc, char** argv) {
  if (LLVMFuzzerInitialize) LLVMFuzzerInitialize(&argc, &argv);
  int files = 0, failures = 0;
  // The empty input always runs.
  LLVMFuzzerTestOneInput(nullptr, 0);
  for (int i = 1; i < argc; ++i) {
    if (argv[i][0] == '-') continue;
    fs::path p(argv[i]);
    std::error_code ec;
    if (fs::is_directory(p, ec)) {
      std::vector<fs::path> entries;
      for (const auto& e : fs::recursive_directory_iterator(p, ec)) {
        if (e.is_regular_file()) entries.push_back(e.path());
      }
      if (ec) {
        std::fprintf(stderr, "cannot list %s: %s\n", p.string().c_str(), ec.message().c_str());
        ++failures;
      }
      std::sort(entries.begin(), entries.end());
      for (const auto& e : entries) {
        failures += RunFile(e);
        ++files;
      }
    } else if (fs::exists(p, ec)) {
      failures += RunFile(p);
      ++files;
    } else {
      std::fprintf(stderr, "corpus %s not found\n", p.string().c_str());
      ++failures;
    }
  }
  std::printf("replayed %d inputs\n", files);
  return failures == 0 ? 0 : 1;
}
