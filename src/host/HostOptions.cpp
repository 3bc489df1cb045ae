#include "host/HostOptions.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace kestrel::host {

const char* HostUsage() {
  return "usage: kestrel [--frames N] [--seconds S] [--data DIR] [--verbose] [--help]\n"
         "  --frames N    stop after N frames\n"
         "  --seconds S   stop after S seconds of game time\n"
         "  --data DIR    sample data folder (default: data)\n"
         "  --verbose     echo the engine's console to standard error\n"
         "Without --frames or --seconds the run stops after 300 frames.\n";
}

std::optional<HostOptions> ParseHostOptions(const std::vector<std::string>& args, std::string& error) {
  HostOptions o;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&](const char* name) -> const std::string* {
      if (i + 1 >= args.size()) {
        error = std::string(name) + " needs a value";
        return nullptr;
      }
      return &args[++i];
    };
    if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--verbose" || a == "-v") {
      o.verbose = true;
    } else if (a == "--frames") {
      const std::string* v = value("--frames");
      if (!v) return std::nullopt;
      char* end = nullptr;
      errno = 0;
      long n = std::strtol(v->c_str(), &end, 10);
      if (errno || end == v->c_str() || *end || n < 0) {
        error = "--frames takes a whole number of 0 or more, not '" + *v + "'";
        return std::nullopt;
      }
      o.frames = n;
    } else if (a == "--seconds") {
      const std::string* v = value("--seconds");
      if (!v) return std::nullopt;
      char* end = nullptr;
      errno = 0;
      double s = std::strtod(v->c_str(), &end);
      if (errno || end == v->c_str() || *end || !std::isfinite(s) || s < 0) {
        error = "--seconds takes a number of 0 or more, not '" + *v + "'";
        return std::nullopt;
      }
      o.seconds = s;
    } else if (a == "--data") {
      const std::string* v = value("--data");
      if (!v) return std::nullopt;
      o.dataDir = *v;
    } else {
      error = "unknown option '" + a + "'";
      return std::nullopt;
    }
  }
  return o;
}

}  // namespace kestrel::host
