#pragma once
// The client's melee swings, as the server takes their hit tests (155): the
// swing's origin and aim, the result (0 met nothing, 1 and 2 its two kinds of
// hit) and the point it struck. A result outside 0 to 2, a vector that is no
// number, or a hit farther from the origin than any melee weapon reaches is
// refused with a warning and counts for nothing. The match thread only.

#include <cstdint>

namespace kestrel::net {
class BattleMessage155;
}  // namespace kestrel::net

namespace kestrel::peers {

class ClientMeleeSwings {
 public:
  /// Beyond the longest melee reach of the tables, with room for the swing's lean.
  static constexpr float kMostReach = 5;

  struct Counts {
    int reports = 0;
    int hits = 0;
    int refused = 0;
  };

  /// True when the report is taken (the caller may then test its ray against the players).
  bool Take(const net::BattleMessage155& report);
  const Counts& GetCounts() const { return counts_; }

 private:
  Counts counts_;
};

}  // namespace kestrel::peers
