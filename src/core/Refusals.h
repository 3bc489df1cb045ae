#pragma once
// What the client refused to use during this run: config tables that failed
// to load, bundles that could not be read, script files that could not be
// deciphered or compiled. Each refusal is also logged where it happens; this
// record lets the host end a run with a summary. Callable from any thread.

#include <string>
#include <vector>

namespace kestrel {

class Refusals {
 public:
  enum class Kind { Table, Bundle, Script };

  struct Entry {
    Kind kind;
    std::string name;
    std::string reason;
  };

  /// Records one refusal; a second one of the same kind and name only keeps the first reason.
  static void Record(Kind kind, std::string name, std::string reason);
  static std::vector<Entry> All();
  static void Clear();

  /// "config table", "bundle", "script".
  static const char* KindName(Kind kind);
};

}  // namespace kestrel
