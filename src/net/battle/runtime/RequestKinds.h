#pragma once
// The kinds of battle request a summary counts (movement, shots, reloads,
// throws, ...), by message, for the client's count of what it sent and the
// loopback peer's count of what it decoded; one table, so both say the same.

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace kestrel::net {

class IBattleMessage;

enum class RequestKind {
  Movement,
  Stance,
  Shots,
  Melee,
  Reloads,
  WeaponActions,
  ActionStates,
  ItemStates,
  Throws,
  Devices,
  Objects,
  Link,
  Other,
  Count
};

const char* RequestKindName(RequestKind kind);
/// The kind of a request; Count for the heartbeat, which is the link's and no request.
RequestKind RequestKindOf(const IBattleMessage& message);

/// Requests counted by kind. Not locked.
class RequestTally {
 public:
  /// Counts one request; a heartbeat is not counted.
  void Count(const IBattleMessage& message);
  size_t Total() const { return total_; }
  size_t Of(RequestKind kind) const { return counts_[static_cast<size_t>(kind)]; }
  /// "movement 300, shots 45, reloads 3": the kinds in their order, those with
  /// none left out; the other requests with their message ids ("other 2 (ids 97 x1, 493 x1)").
  std::string Format() const;

 private:
  std::array<size_t, static_cast<size_t>(RequestKind::Count)> counts_{};
  std::map<uint32_t, size_t> others_;
  size_t total_ = 0;
};

}  // namespace kestrel::net
