// The host's command line: the input is split at NUL bytes into arguments.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "host/HostOptions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> args(1);
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      args.emplace_back();
    } else {
      args.back().push_back(static_cast<char>(data[i]));
    }
  }
  std::string error;
  auto options = kestrel::host::ParseHostOptions(args, error);
  // Exactly one of a result and a reason.
  if (options.has_value() == !error.empty()) __builtin_trap();
  if (options && options->frames && *options->frames < 0) __builtin_trap();
  return 0;
}
