#pragma once
// Once a match one of the peer's players clears the toxin off itself, as its
// client does with the removal button: its client's removal report (348) is
// relayed to every other client as the player's signal (349), and once the
// removal's action is over its client's held-item report brings the gun back
// (509). The removal takes the hands, not the feet: the player walks on its
// route meanwhile, though slowed: the server sets the remover's slow attribute
// on everyone's board of its character while it clears the toxin and lifts it
// when the removal ends (371), cut short or not, so the rest of the match's acts keep their players and times. The remover is the first free
// living player of the client's opponents (a mate when none is left); one
// busy with its grenade, its second slot or a scripted act is waited for, and
// a remover that falls or a round that ends cuts the removal short. The match
// thread only.

#include <cstdint>

#include "peers/PeerPlayers.h"

namespace kestrel::peers {

class PeerToxinRemoval {
 public:
  using Messages = PeerPlayers::Messages;
  /// Seconds from the first round's play to the removal, and of the removal's action (its client's
  /// lock on the hands), after which the gun comes back.
  static constexpr double kRemoveAfter = 5.0;
  static constexpr double kRemovalSeconds = 1.3;
  static constexpr uint16_t kGunSlot = 1;
  /// The character attribute that slows its holder while non-zero.
  static constexpr uint8_t kSlowAttribute = 41;

  struct Counts {
    int signals = 0;   ///< removals relayed (349)
    int done = 0;      ///< of them, ended with the gun back in hand
    int cutShort = 0;  ///< the remover fell or the round ended first
    int skipped = 0;   ///< none was free before the round's end
    int slowed = 0;    ///< the remover's slow attribute set (371 with 1)
    int unslowed = 0;  ///< and lifted again (371 with 0)
  };

  /// The round's play began at `now`: the removal is due a little later, once a match.
  void Plan(double now);
  /// What is due at `now`: the relayed signal with the slow, then the slow lifted and the gun back.
  Messages Step(double now, PeerPlayers& players);
  /// The round ends: a removal under way is cut short, one not begun is let go.
  Messages EndNow(PeerPlayers& players);
  const Counts& GetCounts() const { return counts_; }
  uint8_t Remover() const { return seat_; }

 private:
  enum class Phase { Idle, Planned, Removing, Done };
  static PeerPlayers::Player* Pick(PeerPlayers& players);
  Messages Finish(PeerPlayers& players, bool cutShort);
  /// The server's write of the remover's slow attribute.
  static std::shared_ptr<net::IBattleMessage> Slow(uint8_t seat, bool on);

  Phase phase_ = Phase::Idle;
  double dueAt_ = -1;
  uint8_t seat_ = 0;
  Counts counts_;
};

}  // namespace kestrel::peers
