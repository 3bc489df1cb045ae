// kestrel: the headless client. Prints its own progress lines to standard
// output; the engine's console goes to standard error only with --verbose.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/Log.h"
#include "engine/Debug.h"
#include "host/HostOptions.h"

using namespace kestrel;

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string error;
  auto options = host::ParseHostOptions(args, error);
  if (!options) {
    std::fprintf(stderr, "kestrel: %s\n%s", error.c_str(), host::HostUsage());
    return 2;
  }
  if (options->help) {
    std::fputs(host::HostUsage(), stdout);
    return 0;
  }
  engine::Debug::SetEcho(options->verbose);

  std::error_code ec;
  if (!std::filesystem::is_directory(options->dataDir, ec)) {
    std::fprintf(stderr, "kestrel: data folder '%s' not found\n", options->dataDir.c_str());
    return 1;
  }
  std::printf("kestrel: data folder %s\n", options->dataDir.c_str());

  const double frameTime = 1.0 / 30.0;
  long maxFrames = options->frames.value_or(options->seconds ? -1 : 300);
  double maxSeconds = options->seconds.value_or(-1);
  long frame = 0;
  double time = 0;
  while ((maxFrames < 0 || frame < maxFrames) && (maxSeconds < 0 || time < maxSeconds)) {
    ++frame;
    time += frameTime;
  }
  std::printf("kestrel: ran %ld frames (%.2f s of game time)\n", frame, time);
  std::printf("kestrel: stopped cleanly\n");
  return 0;
}
