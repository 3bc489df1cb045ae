#pragma once
// Once a match the server raises its flag on two characters for a while and
// lowers it again (347): on the client's own player, whose client shows the
// flag's hint while it is up, and on one living opponent. A player down when
// its flag is due is skipped. The match thread only.

#include <cstdint>

#include "peers/PeerPlayers.h"

namespace kestrel::peers {

class PeerServerFlag {
 public:
  /// Seconds from the round's play to the flag going up, and how long it stays up.
  static constexpr double kRaiseAfter = 3.0;
  static constexpr double kUpSeconds = 2.0;

  struct Counts {
    int raised = 0;     ///< flags raised (347 with true)
    int lowered = 0;    ///< and lowered again (347 with false)
    int onClient = 0;   ///< of the raised, on the client's own player
  };

  void Plan(double now, uint8_t clientSeat);
  /// What is due at `now`: the flags up, then down.
  PeerPlayers::Messages Step(double now, PeerPlayers& players);
  const Counts& GetCounts() const { return counts_; }

  static std::shared_ptr<net::IBattleMessage> Flag(uint8_t seat, bool up);

 private:
  enum class Phase { Idle, Planned, Up, Done };
  Phase phase_ = Phase::Idle;
  double dueAt_ = -1;
  uint8_t clientSeat_ = 0;
  std::vector<uint8_t> flagged_;
  Counts counts_;
};

}  // namespace kestrel::peers
