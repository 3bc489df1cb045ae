#include "peers/WorldScript.h"

#include <cmath>
#include <memory>
#include <vector>

#include "net/battle/messages/messages_events.gen.h"
#include "net/battle/messages/messages_notices.gen.h"
#include "net/battle/messages/messages_reports.gen.h"
#include "net/battle/messages/messages_world.gen.h"

namespace kestrel::peers {

namespace {

// A supply box of the sample crate row, placed beside the actor each round.
constexpr uint64_t kSupplyBoxKind = 14;
constexpr uint32_t kSupplyBoxRow = 302;
// The sample depot's two breakable barrels (scene ids 601, 602), one hit each round: a kind-6 id owns its scene id.
constexpr uint64_t kBreakableKind = 6;
constexpr uint64_t kFirstBarrel = 601;
// The depot's partition (scene id 401), a piece wall of two rows of three: a kind-5 id names a
// piece by its row index (the row number + 1) and its position in the row. Each round breaks
// pieces of its upper row (row index 2): two in odd rounds, the third in even ones (or earlier, with
// the burst that drops the client's player). The lower
// row stays whole, as a charge planted on the partition holds to it.
constexpr uint64_t kPieceKind = 5;
constexpr uint64_t kPartition = 401;
// The depot's upper south window plate slot (scene id 5501): each round the server fires it, applies an
// id of each volume kind (21, 22) to it, sets one of its keyed values and its state.
constexpr uint32_t kPlateSlot = 5501;
constexpr uint64_t kVolumeKindA = 21;
constexpr uint64_t kVolumeKindB = 22;
constexpr uint32_t kPlateKey = 1;
// The depot's breach wall (scene id 501, two blocks side by side), one block hit each round.
constexpr uint64_t kBreachWall = 501;
// The sample rifle's rows after a full reload: a full magazine, and the reserve its loadout starts with.
constexpr uint16_t kRifleMagazine = PeerPlayers::kRifleMagazine;
constexpr uint16_t kRifleReserve = PeerPlayers::kRifleReserve;
// The sample grenade pack (item row 31, the grenade's equipment row 1002) and its uses, given afresh each round.
constexpr uint32_t kGrenadePackRow = 31;
constexpr uint32_t kGrenadePackUses = 3;

}  // namespace

void WorldScript::ActsAround(const PeerPlayers::Player& actor, PeerPlayers::Messages& out) {
  // The reload plays as the weapon's action state, as the reloading client reports it.
  auto action = std::make_shared<net::BattleMessage194>();
  action->Data.Field1 = actor.seat;
  action->Data.Field2 = kReloadAction;
  action->Data.Field3.value = kReloadSeconds;
  action->Data.Field4.value = 1.0f;
  out.push_back(action);
  // The fire mode and the hand the rifle is held in.
  auto fireMode = std::make_shared<net::BattleMessage24>();
  fireMode->Data.PlayerId = actor.seat;
  fireMode->Data.Field2 = kFireMode;
  out.push_back(fireMode);
  auto hands = std::make_shared<net::BattleMessage461>();
  hands->Data.Field1 = actor.seat;
  hands->Data.Field2 = kHandMode;
  out.push_back(hands);
  // A lean out to the right; back upright comes at the round's end, so the lean is seen for a while.
  auto lean = std::make_shared<net::BattleMessage28>();
  lean->Data.PlayerId = actor.seat;
  lean->Data.Field2 = kLeanRight;
  out.push_back(lean);
}

PeerPlayers::Messages WorldScript::RoundEnd(const PeerPlayers& players) {
  PeerPlayers::Messages out;
  for (const PeerPlayers::Player& p : players.All()) {
    if (!p.simulated) continue;
    auto upright = std::make_shared<net::BattleMessage28>();
    upright->Data.PlayerId = p.seat;
    upright->Data.Field2 = kUpright;
    out.push_back(upright);
  }
  return out;
}

std::shared_ptr<net::IBattleMessage> WorldScript::AmmunitionAfterReload(const PeerPlayers::Player& actor) {
  auto ammo = std::make_shared<net::BattleMessage414>();
  ammo->Data.Field1 = actor.seat;
  ammo->Data.Field2.value = kRifleSlot;
  ammo->Data.Field3.value = false;
  ammo->Data.Field4.value = kRifleMagazine;
  ammo->Data.Field5.value = kRifleReserve;
  return ammo;
}

std::shared_ptr<net::IBattleMessage> WorldScript::PartitionPieces(const std::vector<uint64_t>& columns) {
  auto partition = std::make_shared<net::BattleMessage72>();
  partition->Data.Field2 = ToNet({3.0f, 2.25f, -3.5f});
  const uint64_t row = 2;
  for (uint64_t column : columns)
    partition->Data.Field3.Add(net::NetU64((kPieceKind << 54) | (kPartition << 32) | (row << 16) | column));
  return partition;
}

std::shared_ptr<net::IBattleMessage> WorldScript::AtClientFall() {
  auto hit = PartitionPieces({2});
  // The same burst reaches the first barrel, broken already: the replay shows it standing until it breaks again.
  static_cast<net::BattleMessage72&>(*hit).Data.Field3.Add(net::NetU64((kBreakableKind << 54) | (kFirstBarrel << 32)));
  return hit;
}

void WorldScript::PlateSlotMessages(int round, PeerPlayers::Messages& out) {
  auto fired = std::make_shared<net::BattleMessage383>();
  fired->Data.Field1.value = kPlateSlot;
  out.push_back(fired);
  auto firedInList = std::make_shared<net::BattleMessage1109>();
  firedInList->Data.Field1.Add(net::NetU32(kPlateSlot));
  out.push_back(firedInList);
  VolumeMessages(kPlateSlot, static_cast<uint32_t>(round), out);
}

void WorldScript::VolumeMessages(uint32_t plateSlot, uint32_t value, PeerPlayers::Messages& out) {
  const int round = static_cast<int>(value);
  auto ids = std::make_shared<net::BattleMessage382>();
  const uint64_t slot = static_cast<uint64_t>(plateSlot) << 32;
  const uint64_t low = (static_cast<uint64_t>(kPlateKey) << 16) | static_cast<uint64_t>(round & 0xFFFF);
  ids->Data.Field1.Add(net::NetU64((kVolumeKindA << 54) | slot | low));
  ids->Data.Field1.Add(net::NetU64((kVolumeKindB << 54) | slot | low));
  out.push_back(ids);
  auto keyed = std::make_shared<net::BattleMessage376>();
  keyed->Data.Field1 = net::NetEnum<net::NetU8, net::BattleMessage376Enum>(1);
  keyed->Data.Field2 = net::NetU32(plateSlot);
  keyed->Data.Field3 = net::NetU32(kPlateKey);
  keyed->Data.Field6.value = static_cast<uint32_t>(round);
  out.push_back(keyed);
  auto state = std::make_shared<net::BattleMessage52>();
  state->Data.Field1.value = plateSlot;
  state->Data.Field2.value = 1;
  state->Data.Field3.Add(net::NetU8(static_cast<uint8_t>(round)));
  out.push_back(state);
}

PeerPlayers::Messages WorldScript::RoundPlay(const PeerPlayers& players, int round) {
  PeerPlayers::Messages out;
  // The scene's lights go on in a warm colour and the scene value counts the rounds.
  auto lights = std::make_shared<net::BattleMessage2047>();
  lights->Data.On.value = true;
  out.push_back(lights);
  auto colour = std::make_shared<net::BattleMessage2048>();
  colour->Data.Red.value = 1.0f, colour->Data.Green.value = 0.9f, colour->Data.Blue.value = 0.8f;
  colour->Data.Alpha.value = 1.0f;
  out.push_back(colour);
  auto value = std::make_shared<net::BattleMessage106>();
  value->Data.Field1 = static_cast<uint32_t>(round);
  out.push_back(value);
  auto barrel = std::make_shared<net::BattleMessage72>();
  barrel->Data.Field3.Add(net::NetU64((kBreakableKind << 54) | ((kFirstBarrel + static_cast<uint64_t>((round + 1) % 2)) << 32)));
  out.push_back(barrel);
  out.push_back(PartitionPieces(round % 2 == 1 ? std::vector<uint64_t>{0, 1} : std::vector<uint64_t>{2}));
  PlateSlotMessages(round, out);
  // Each round starts from the map as it was: the breach wall's state, an entry with no values, makes it whole.
  auto whole = std::make_shared<net::BattleMessage1101>();
  net::BattleMessage1101Data breach;
  breach.Field1.value = static_cast<uint32_t>(kBreachWall);
  whole->Data.Field1.Add(breach);
  out.push_back(whole);
  auto wall = std::make_shared<net::BattleMessage43>();
  wall->Data.Field1.value = kBreachWall;
  wall->Data.Field3 = ToNet({round % 2 == 0 ? -3.5f : -2.5f, 1.5f, 2.9f});
  net::NetVarUInt block;
  block.value = static_cast<uint64_t>(round % 2);
  wall->Data.Field4.Add(block);
  out.push_back(wall);
  const PeerPlayers::Player* actor = nullptr;
  for (const PeerPlayers::Player& p : players.All()) {
    if (p.simulated && p.alive) {
      actor = &p;
      break;
    }
  }
  if (!actor) return out;
  const uint64_t object = (kTargetKind << 54) | (static_cast<uint64_t>(actor->seat) << 32) |
                          (static_cast<uint64_t>(round & 0xFFFF) << 16) | kRifleSlot;

  auto placed = std::make_shared<net::BattleMessage1127>();
  net::BattleMessage1127Data box;
  box.Field1.value = (kSupplyBoxKind << 54) | (static_cast<uint64_t>(actor->seat) << 32) |
                     (static_cast<uint64_t>(round & 0xFFFF) << 16);
  box.Field2.value = kSupplyBoxRow;
  box.Field3.Position = ToNet({actor->position.x + 2.0f, actor->position.y, actor->position.z});
  box.Field3.Rotation.W.value = 1.0f;
  placed->Data.Field1.Add(box);
  out.push_back(placed);
  // The box's spot goes on the map's markers, keyed by the player who placed it.
  auto marker = std::make_shared<net::BattleMessage494>();
  marker->Data.Field1 = actor->seat;
  marker->Data.Field2 = box.Field3.Position;
  out.push_back(marker);

  auto held = std::make_shared<net::BattleMessage509>();
  held->Data.Field1 = actor->seat;
  held->Data.Field2.value = kRifleSlot;
  out.push_back(held);

  auto raised = std::make_shared<net::BattleMessage64>();
  raised->Data.PlayerId = actor->seat;
  raised->Data.Field2.value = true;
  out.push_back(raised);

  auto reload = std::make_shared<net::BattleMessage412>();
  reload->Data.Field1 = actor->seat;
  reload->Data.Field2 = kReloadKind;
  reload->Data.Field3 = static_cast<uint32_t>(kRifleSlot);
  reload->Data.Field4 = kReloadPhase;
  out.push_back(reload);
  ActsAround(*actor, out);
  out.push_back(AmmunitionAfterReload(*actor));
  auto pack = std::make_shared<net::BattleMessage680>();
  pack->Data.Field1 = actor->seat;
  pack->Data.Field2 = kGrenadePackRow;
  pack->Data.Field3 = kGrenadePackUses;
  out.push_back(pack);

  auto stage = std::make_shared<net::BattleMessage381>();
  stage->Data.Field1 = actor->seat;
  stage->Data.Field2 = static_cast<uint32_t>(kRifleSlot);
  stage->Data.Field4 = 0u;
  stage->Data.Field5 = 1;
  net::NetVectorPairA at;
  at.Field1 = ToNet(actor->position);
  at.Field2 = ToNet({0, actor->yaw, 0});
  stage->Data.Field6 = at;
  out.push_back(stage);

  auto target = std::make_shared<net::BattleMessage401>();
  target->Data.Field1 = actor->seat;
  target->Data.Field2 = object;
  target->Data.Field3 = static_cast<uint32_t>(kRifleSlot);
  target->Data.Field4.value = true;
  out.push_back(target);

  auto release = std::make_shared<net::BattleMessage403>();
  release->Data.Field1 = actor->seat;
  release->Data.Field2 = object;
  out.push_back(release);

  // The item view's state is set and used, and a revive on a teammate starts.
  auto viewState = std::make_shared<net::BattleMessage236>();
  viewState->Data.Field1 = actor->seat;
  viewState->Data.Field3 = static_cast<uint32_t>(kRifleSlot);
  viewState->Data.Field4 = static_cast<uint32_t>(round);
  viewState->Data.Field5.value = 0.5f, viewState->Data.Field6.value = 1.0f;
  out.push_back(viewState);
  // The client's own player gets the same view state for its rifle, in the form that names only the receiver.
  for (const PeerPlayers::Player& p : players.All()) {
    if (p.simulated || !p.alive) continue;
    auto own = std::make_shared<net::BattleMessage1126>();
    own->Data.Field1 = p.seat;
    own->Data.Field3 = viewState->Data.Field3;
    own->Data.Field4 = viewState->Data.Field4;
    own->Data.Field5 = viewState->Data.Field5, own->Data.Field6 = viewState->Data.Field6;
    out.push_back(own);
  }
  auto viewUse = std::make_shared<net::BattleMessage237>();
  viewUse->Data.Field1 = actor->seat;
  out.push_back(viewUse);
  for (const PeerPlayers::Player& p : players.All()) {
    if (p.seat == actor->seat || p.side != actor->side) continue;
    auto revive = std::make_shared<net::BattleMessage227>();
    revive->Data.Field1 = actor->seat;
    revive->Data.Field2 = static_cast<uint32_t>(kReviveSlot);
    revive->Data.Field4 = p.seat;
    revive->Data.Field5 = 1;
    out.push_back(revive);
    break;
  }

  const uint64_t projectile = (kProjectileKind << 54) | (static_cast<uint64_t>(actor->seat) << 32) |
                              (static_cast<uint64_t>(round & 0xFFFF) << 16) | kProjectileSlot;
  auto made = std::make_shared<net::BattleMessage363>();
  made->Data.Field1 = actor->seat;
  made->Data.ObjectId = projectile;
  made->Data.Field5.value = true;
  made->Data.Field6.Field1 = ToNet({0, actor->yaw, 0});
  made->Data.Field6.Field2 = ToNet({actor->position.x, actor->position.y + 1.5f, actor->position.z});
  out.push_back(made);
  const float yaw = actor->yaw * 3.14159265f / 180.0f;
  const Point3 stop{actor->position.x + std::sin(yaw) * kProjectileReach, actor->position.y + 1.5f,
                    actor->position.z + std::cos(yaw) * kProjectileReach};
  // Taken out by either of the two states that end it: 3 in odd rounds, 4 in even ones.
  for (int state : {1, 2, round % 2 == 0 ? 4 : 3}) {
    auto steer = std::make_shared<net::BattleMessage130>();
    steer->Data.Field1 = projectile;
    steer->Data.Field2.Position = state == 1 ? made->Data.Field6.Field2 : ToNet(stop);
    steer->Data.Field3 = state;
    out.push_back(steer);
  }
  return out;
}

}  // namespace kestrel::peers
