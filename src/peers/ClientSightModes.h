#pragma once
// The client's sight switches (191 with the two-sight codes): the server keeps
// each item slot's sight mode as the client's switches set it. A switch to the
// mode its slot already has, or a new slot past the few a loadout can carry, is
// refused with a warning; the request's other codes (a device's phases) are not
// sight switches and pass untouched. The match thread only.

#include <cstddef>
#include <cstdint>
#include <map>

namespace kestrel::net {
class BattleMessage191;
}  // namespace kestrel::net

namespace kestrel::peers {

class ClientSightModes {
 public:
  static constexpr int32_t kSightOnCode = 101, kSightOffCode = 102;
  /// More slots than a loadout has items: a client naming more is refused, not kept.
  static constexpr size_t kMaxSlots = 16;

  struct Counts {
    int on = 0;       ///< switches to the sniper sight taken
    int off = 0;      ///< switches back to the plain sight taken
    int refused = 0;  ///< switches refused
    int lastMode = 0; ///< the mode of the slot switched last
  };

  /// False when the request is a sight switch the server refuses, or no sight switch at all.
  bool Take(const net::BattleMessage191& request);

  /// A slot's mode: 0 (the plain sight) until a switch sets it.
  int32_t ModeOf(uint16_t slot) const;
  const Counts& Tally() const { return counts_; }

 private:
  std::map<uint16_t, int32_t> modes_;
  Counts counts_;
};

}  // namespace kestrel::peers
