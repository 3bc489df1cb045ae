#pragma once
// Graph parameters by name: one process-wide table turns each name into a
// small id (0, 1, 2 ... in order of first use, exact and case-sensitive), so
// owners keep parameters in plain arrays. Ids hold for one run only: data
// files store names, and assets resolve ids again when they are enabled.
// Main thread only.

#include <string>
#include <string_view>

namespace kestrel {

struct ParamName {
  std::string Name;
  /// -1 for an empty or missing name.
  int Id = -1;

  /// The next id to be handed out (the count of names seen so far).
  static int NextId();
  /// The name's id, given out on first use; -1 (no id used up) for an empty name.
  static int ToId(std::string_view name);
  static ParamName FromName(std::string name);
  /// No name, id -1.
  static const ParamName& None();

  /// Looks the id up again from the name and keeps it.
  int ResolveId();
  bool IsValid() const { return Id >= 0; }
};

}  // namespace kestrel
