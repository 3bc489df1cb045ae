#pragma once
// The six values of the last match request (tag 1100) the scripts prepared,
// kept for the match flow and the scripts to read later, and the match flow
// module's start and reset hooks on it.

#include <cstdint>

#include "core/Singleton.h"

namespace kestrel::net {
class Lobby1100Request;
}

namespace kestrel::app {

class MatchRequestSnapshot final : public Singleton<MatchRequestSnapshot> {
 public:
  int64_t valueA = 0, valueB = 0, valueC = 0, valueD = 0, valueE = 0, valueF = 0;

  /// A from field 5, B 1, C 2, D 0, E 4, F 3.
  void CopyFrom(const net::Lobby1100Request& request);
  /// A to D back to 0; E and F stay.
  void Clear() { valueA = valueB = valueC = valueD = 0; }

 private:
  friend class Singleton<MatchRequestSnapshot>;
  MatchRequestSnapshot() = default;
};

class MatchRequestSnapshotService final : public Singleton<MatchRequestSnapshotService> {
 public:
  /// Nothing to do when the match flow has started.
  void Start() {}
  void Reset() { MatchRequestSnapshot::GetInstance().Clear(); }

 private:
  friend class Singleton<MatchRequestSnapshotService>;
  MatchRequestSnapshotService() = default;
};

}  // namespace kestrel::app
