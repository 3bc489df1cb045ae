#pragma once
// What the peer's players do with their items while a round plays, sent as a
// client's relays reach the others: at each round's play start one simulated
// player takes its rifle in hand (509) and raises it (64), reloads it (the
// weapon state it reports, 412, with its action state, 194), picks its fire
// mode (24) and hand (461), leans out and back (28), reports the rifle's use
// stage at a point (381), sets the rifle on an object (401) and lets go of it
// again (403); the server gives the rifle's counts after the reload (414) and
// the round's grenade pack (680), and marks the spot of the supply box it
// places (494). The same player's straight
// projectile then appears (363), and the server steers it through its states
// (130): flying, stopped at a point ahead of the player, and taken out (by
// state 3 in odd rounds, 4 in even ones). A hit
// on the partition (72) breaks pieces of one of its rows, and a plate slot is
// fired (383, 1109), given ids (382), a keyed value (376) and a state (52). Each
// round begins with the breach wall made whole (1101) before its block hit (43). Each
// round's play also switches the scene's lights on (2047, 2048), sends the
// scene value (106), sets and uses the actor's item view (236, 237; the
// client's own player gets the same state by 1126) and starts the actor's
// revive on a teammate (227). Match thread only, like PeerPlayers.

#include <cstdint>
#include <memory>
#include <vector>

#include "peers/PeerPlayers.h"

namespace kestrel::peers {

class WorldScript {
 public:
  /// The sample rifle's item slot (equipment row 1001), which every loadout holds first.
  static constexpr uint16_t kRifleSlot = 1;
  /// The weapon state of a full reload and the phase in which it lands.
  static constexpr int32_t kReloadKind = 0;
  static constexpr int32_t kReloadPhase = 4;
  /// The kind of the object the rifle is set on (a scene item, owned by the player).
  static constexpr uint64_t kTargetKind = 20;
  /// The straight projectile's object kind, made from the loadout's second item (row 1002).
  static constexpr uint64_t kProjectileKind = 23;
  static constexpr uint16_t kProjectileSlot = 2;
  /// The slot of the item a revive relay names.
  static constexpr uint16_t kReviveSlot = 3;
  /// How far ahead of the player the projectile stops.
  static constexpr float kProjectileReach = 6.0f;

  /// The full reload's action and its seconds, as the rifle's reload state plays them.
  static constexpr uint32_t kReloadAction = 1;
  static constexpr float kReloadSeconds = 2.0f;
  /// Burst fire, the first hand; the lean sides a client reports (1 upright, 2 left, 3 right).
  static constexpr uint8_t kFireMode = 2;
  static constexpr int32_t kHandMode = 1;
  static constexpr uint8_t kUpright = 1;
  static constexpr uint8_t kLeanRight = 3;

  /// The messages of a round's play start; none without a living simulated player.
  static PeerPlayers::Messages RoundPlay(const PeerPlayers& players, int round);
  /// The messages of a round's end: the simulated players stand upright again.
  static PeerPlayers::Messages RoundEnd(const PeerPlayers& players);
  /// The client's player fell: the burst that dropped it tore the last piece out of the partition's upper
  /// row (72), so the client's replay of its fall, which takes back what came in its span, shows the piece
  /// whole before it breaks again. The next even round's hit on that piece finds it gone already. The
  /// burst also reaches the first barrel (601), which the replay shows standing until it breaks again.
  static std::shared_ptr<net::IBattleMessage> AtClientFall();
  /// A plate slot's volume messages: an id of each volume kind (382), a keyed value (376) and a state
  /// (52), all carrying `value`.
  static void VolumeMessages(uint32_t plateSlot, uint32_t value, PeerPlayers::Messages& out);

 private:
  /// The rifle's counts the server holds once the reload has landed (414).
  static std::shared_ptr<net::IBattleMessage> AmmunitionAfterReload(const PeerPlayers::Player& actor);
  /// The round's messages to the upper south window's plate slot.
  static void PlateSlotMessages(int round, PeerPlayers::Messages& out);
  /// A hit on the partition that breaks the listed pieces of its upper row.
  static std::shared_ptr<net::IBattleMessage> PartitionPieces(const std::vector<uint64_t>& columns);
  /// The actor's stance and weapon reports around its reload.
  static void ActsAround(const PeerPlayers::Player& actor, PeerPlayers::Messages& out);
};

}  // namespace kestrel::peers
