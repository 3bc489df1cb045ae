#include "peers/PeerPlayers.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "core/PackedIdUtil.h"
#include "net/battle/messages/messages_events.gen.h"
#include "net/battle/messages/messages_notices.gen.h"
#include "net/battle/messages/messages_reports.gen.h"
#include "net/battle/messages/messages_requests.gen.h"
#include "net/battle/messages/messages_world.gen.h"
#include "peers/MapWalls.h"
#include "peers/ObjectAnswers.h"

namespace kestrel::peers {

namespace {

// The walkable square of the sample map around its centre, and the sides' ends of it.
constexpr float kArenaHalf = 18.0f;
constexpr float kStartDepth = 14.0f;
constexpr float kChestHeight = 1.2f;
constexpr int kRouteLength = 4;
// A leg of a route is walked at this height, under the top of low cover; and
// so many draws are tried for a waypoint a wall does not cut off.
constexpr float kLegHeight = 0.5f;
constexpr int kWaypointDraws = 12;
// Kill notice kind of a shot (the plain weapon kill).
constexpr int kShotKillKind = 1;
// The object kind of a character's id.
constexpr uint32_t kCharacterKind = 10;
// How long a shot shows its shooter on the other side's heads-up.
constexpr uint32_t kShotRevealMs = 3000;
// The stances the client reads: standing and moving, crouched, lying, and sprinting.
constexpr int kMovingStance = 1;
constexpr int kCrouchedStance = 3;
constexpr int kLyingStance = 4;
constexpr int kSprintingStance = 2;
// How long a player stays crouched at a waypoint; shots before its reload and the reload's
// seconds; the window of the round in which it takes its second slot in hand, and for how long.
constexpr double kCrouchTime = 1.5;
constexpr int kShotsPerReload = 4;
constexpr double kReloadTime = 2.0;
constexpr double kSwitchEarliest = 5.0;
constexpr double kSwitchLatest = 9.0;
constexpr double kSwitchHold = 1.0;
// The weapon event of a full reload, at its last phase (the rounds are in).
constexpr uint8_t kFullReload = 0;
constexpr uint8_t kEventDone = 4;
// A player's full state: alive or dead, walking, the gun of the loadout's first slot in hand.
constexpr uint8_t kLifeAlive = 0;
constexpr uint8_t kLifeDead = 2;
constexpr uint8_t kWalkingPose = 1;
constexpr uint16_t kGunSlot = 1;


Point3 Minus(const Point3& a, const Point3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
float Dot(const Point3& a, const Point3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
float Length(const Point3& a) { return std::sqrt(Dot(a, a)); }

Point3 Normalised(const Point3& a) {
  const float n = Length(a);
  if (!(n > 1e-6f)) return {0, 0, 1};
  return {a.x / n, a.y / n, a.z / n};
}

// A full state's lean side: upright (2 and 3 are left and right).
constexpr uint8_t kUprightLean = 1;
// The hit zone a relayed ray names: the body's first zone.
constexpr uint8_t kStruckZone = 0;

Point3 Chest(const Point3& feet) { return {feet.x, feet.y + kChestHeight, feet.z}; }

// Another player's switch to the item of a slot, relayed.
std::shared_ptr<net::BattleMessage511> ItemSwitch(uint8_t seat, uint16_t slot) {
  auto m = std::make_shared<net::BattleMessage511>();
  m->Data.Field1 = seat;
  m->Data.Field2.value = slot;
  return m;
}

// Another player's action state as its client reports it (the action and its two timing values), relayed.
std::shared_ptr<net::BattleMessage194> ActionState(uint8_t seat, uint32_t action, float first, float second) {
  auto m = std::make_shared<net::BattleMessage194>();
  m->Data.Field1 = seat;
  m->Data.Field2 = action;
  m->Data.Field3.value = first;
  m->Data.Field4.value = second;
  return m;
}

// The distance along the ray to its closest approach to the point, or a negative when it misses.
float RayReach(const Point3& origin, const Point3& direction, const Point3& point, float radius, float range) {
  const Point3 to = Minus(point, origin);
  const float along = Dot(to, direction);
  if (along < 0 || along > range) return -1;
  const Point3 closest{origin.x + direction.x * along, origin.y + direction.y * along, origin.z + direction.z * along};
  return Length(Minus(point, closest)) <= radius ? along : -1;
}

}  // namespace

net::NetVector3 ToNet(const Point3& p) {
  net::NetVector3 v;
  v.X = p.x;
  v.Y = p.y;
  v.Z = p.z;
  return v;
}
Point3 FromNet(const net::NetVector3& v) { return {v.X.value, v.Y.value, v.Z.value}; }

float GroundDistance(const Point3& a, const Point3& b) {
  const float x = a.x - b.x, z = a.z - b.z;
  return std::sqrt(x * x + z * z);
}

uint64_t SeededRandom::Next() {
  uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

double SeededRandom::Unit() { return static_cast<double>(Next() >> 11) * (1.0 / 9007199254740992.0); }

uint32_t SeededRandom::Below(uint32_t count) {
  return count == 0 ? 0 : static_cast<uint32_t>(Next() % count);
}

namespace {
constexpr int kMaxPerSide = 30;
// The client's mates follow its own id; the other side's players start a thousand above it.
constexpr uint32_t kOtherSideOffset = 1000;
}  // namespace

std::vector<int64_t> PeerPlayers::SideIds(uint32_t clientPlayerId, int perSide, int side) {
  perSide = std::clamp(perSide, 0, kMaxPerSide);
  const uint32_t first = clientPlayerId + (side == 1 ? 1u : kOtherSideOffset);
  std::vector<int64_t> ids;
  for (int i = 0; i < perSide; ++i) ids.push_back(static_cast<int64_t>(first + static_cast<uint32_t>(i)));
  return ids;
}

PeerPlayers::PeerPlayers(uint64_t seed, int perSide, uint8_t clientSeat, uint32_t clientPlayerId, int clientSide)
    : random_(seed), clientPlayerId_(clientPlayerId) {
  perSide = std::clamp(perSide, 0, kMaxPerSide);
  clientSide = clientSide == 2 ? 2 : 1;
  Player own;
  own.seat = clientSeat;
  own.playerId = clientPlayerId;
  own.side = clientSide;
  own.simulated = false;
  players_.push_back(own);
  uint8_t seat = 1;
  for (int side = 1; side <= 2; ++side) {
    // The ids follow the lobby's: its own side (1) holds the client's mates, whichever side that is here.
    const std::vector<int64_t> ids = SideIds(clientPlayerId, perSide, side == clientSide ? 1 : 2);
    for (int i = 0; i < perSide; ++i) {
      while (seat == clientSeat) ++seat;
      Player p;
      p.seat = seat++;
      p.playerId = static_cast<uint32_t>(ids[static_cast<size_t>(i)]);
      p.side = side;
      players_.push_back(p);
    }
  }
  Respawn(0);
}

PeerPlayers::Player* PeerPlayers::Find(uint8_t seat) {
  for (Player& p : players_) {
    if (p.seat == seat) return &p;
  }
  return nullptr;
}

float PeerPlayers::EndOf(int side) const {
  const float end = side == 1 ? -1.0f : 1.0f;
  return switched_ ? -end : end;
}

Point3 PeerPlayers::SideStart(int side, int index) const {
  return {static_cast<float>(index % 5) * 2.0f - 4.0f, 0.0f, kStartDepth * EndOf(side)};
}

bool PeerPlayers::LegIsClear(const Point3& from, const Point3& to) const {
  if (!walls_) return true;
  return !walls_->Blocks({from.x, from.y + kLegHeight, from.z}, {to.x, to.y + kLegHeight, to.z});
}

void PeerPlayers::NewRoute(Player& p) {
  p.route.clear();
  p.sprinting = false;
  // Waypoints drift from the own end towards the middle, where the sides meet;
  // each is drawn again while a wall stands on the leg to it.
  Point3 from = p.position;
  for (int i = 0; i < kRouteLength; ++i) {
    const float depth = kStartDepth * (1.0f - static_cast<float>(i + 1) / kRouteLength) * 0.8f;
    const float z = depth * EndOf(p.side);
    std::optional<Point3> next;
    for (int draw = 0; draw < kWaypointDraws && !next; ++draw) {
      const Point3 candidate{static_cast<float>(random_.Range(-kArenaHalf, kArenaHalf)), 0.0f,
                             std::clamp(z + static_cast<float>(random_.Range(-3, 3)), -kArenaHalf, kArenaHalf)};
      if (LegIsClear(from, candidate)) next = candidate;
    }
    // Walled in on every draw: the route ends here, and the next one starts from its end.
    if (!next) break;
    p.route.push_back(*next);
    from = *next;
  }
  if (p.route.empty()) {
    // Nowhere to go from here: it holds its place and draws again at its next step.
    if (!p.walledIn) ++counts_.routesWalledIn;
    p.walledIn = true;
    p.route.push_back(p.position);
  } else {
    p.walledIn = false;
    ++counts_.routes;
  }
  p.nextWaypoint = 0;
}

void PeerPlayers::Respawn(double now, bool sidesSwitched) {
  switched_ = sidesSwitched;
  lastKill_.reset();
  int index[3] = {0, 0, 0};
  for (Player& p : players_) {
    p.alive = true;
    p.health = kFullHealth;
    p.held = false;
    if (!p.simulated) continue;
    p.position = SideStart(p.side, index[p.side]++);
    NewRoute(p);
    // Staggered, so that the reports of many players do not come in one burst.
    p.nextPositionAt = now + random_.Range(0, kPositionInterval);
    p.nextPoseAt = now + random_.Range(0, kPoseInterval);
    p.nextShotAt = now + random_.Range(kShotInterval, 3 * kShotInterval);
    const double throwAt = now + random_.Range(2.0, 5.0);
    p.throwAt = p.secondSlot == kGrenadeSlot ? throwAt : -1;
    p.throwPhase = 0;
    p.reviveAt = -1;
    p.revivedThisRound = false;
    StartHandling(p, now);
  }
}

std::shared_ptr<net::IBattleMessage> PeerPlayers::ThrowActionOf(uint8_t seat) {
  return ActionState(seat, kThrowAction, kThrowSeconds, 1.0f);
}

std::shared_ptr<net::BattleMessage1130> PeerPlayers::StateOf(const Player& p) {
  auto state = std::make_shared<net::BattleMessage1130>();
  state->Data.Field1 = p.seat;
  state->Data.Field2.Field6.Field1 = ToNet(p.position);
  state->Data.Field2.Field6.Field2 = ToNet({0, p.yaw, 0});
  state->Data.Field2.Field17.Field1 = kGunSlot;
  state->Data.Field2.Field21 = p.alive ? kLifeAlive : kLifeDead;
  state->Data.Field2.Field22 = kWalkingPose;
  state->Data.Field2.Field23 = kUprightLean;
  return state;
}

PeerPlayers::Messages PeerPlayers::Hold(double now) {
  Messages out;
  now_ = now;
  StepThrown(now, out);
  return out;
}

PeerPlayers::Messages PeerPlayers::SpawnStates() const {
  Messages out;
  for (const Player& p : players_) {
    if (p.simulated) out.push_back(StateOf(p));
  }
  return out;
}

std::shared_ptr<net::BattleMessage1113> PeerPlayers::RoundRefill() const {
  auto refill = std::make_shared<net::BattleMessage1113>();
  for (const Player& p : players_) {
    net::CharacterStateData state;
    state.Field2 = PackedIdUtil::ComposeKindOwner(0, p.seat);
    state.Field10 = kGunSlot;
    state.Field23 = kUprightLean;
    state.Field14.Field3.Field1 = kRifleMagazine;
    state.Field14.Field3.Field2 = kRifleReserve;
    refill->Data.Field1.Add(state);
  }
  return refill;
}

bool PeerPlayers::InSight(const Player& a, const Player& b) const {
  return !walls_ || !walls_->Blocks(Chest(a.position), Chest(b.position));
}

void PeerPlayers::MoveClient(const Point3& position) {
  for (Player& p : players_) {
    if (!p.simulated) p.position = position;
  }
}

int PeerPlayers::ClientSide() const {
  for (const Player& p : players_) {
    if (!p.simulated) return p.side;
  }
  return 0;
}

uint8_t PeerPlayers::FreeMateOfClient(End end) const {
  const int clientSide = ClientSide();
  uint8_t seat = 0;
  for (const Player& p : players_) {
    if (!p.simulated || !p.alive || p.held || p.side != clientSide) continue;
    seat = p.seat;
    if (end == End::First) break;
  }
  return seat;
}

PeerPlayers::Messages PeerPlayers::Fire(Player& shooter, Player& target, const Point3& origin,
                                        const Point3& direction, bool relayShot, bool mayKill,
                                        std::optional<uint64_t> killer, std::optional<int32_t> killKind) {
  Messages out;
  ++counts_.shots;
  const Point3 hitPoint = Chest(target.position);
  if (relayShot) {
    auto shot = std::make_shared<net::BattleMessage156>();
    shot->Data.PlayerId = shooter.seat;
    shot->Data.Field2.Field1 = ToNet(origin);
    shot->Data.Field2.Field2 = ToNet(direction);
    shot->Data.ItemUseCount = static_cast<uint32_t>(counts_.shots);
    net::NetShotHit hit;
    hit.Ray.Field1 = ToNet(origin);
    hit.Ray.Field2 = ToNet(direction);
    hit.Distance = Length(Minus(hitPoint, origin));
    hit.Hit.Field1 = target.seat;
    hit.Hit.Field2 = 1;
    shot->Data.Field4 = hit;
    shot->Data.Field5 = 1;
    shot->Data.Field6.Rotation.W = 1.0f;
    shot->Data.Field6.Position = ToNet(shooter.position);
    out.push_back(shot);
    // The shooter's client reports its shot's ray with what it struck; the others are told of it.
    auto rays = std::make_shared<net::BattleMessage20>();
    rays->Data.Field1 = shooter.seat;
    net::BattleMessage20Data ray;
    ray.Ray = hit.Ray;
    ray.Distance = hit.Distance;
    ray.Hit = hit.Hit;
    ray.Hit->Field3 = kStruckZone;
    rays->Data.Field3.Add(ray);
    out.push_back(rays);
    // A shot gives its shooter away to the other side for a while.
    if (shooter.side != ClientSide()) {
      auto reveal = std::make_shared<net::BattleMessage141>();
      reveal->Data.Field3 = shooter.seat;
      reveal->Data.Field4 = kShotRevealMs;
      reveal->Data.Field6 = ToNet(shooter.position);
      out.push_back(reveal);
    }
  }
  auto hits = std::make_shared<net::BattleMessage137>();
  hits->Data.Field1 = shooter.seat;
  hits->Data.Field2 = ToNet(origin);
  hits->Data.Field3.Add(ToNet(hitPoint));
  hits->Data.Field4.Add(net::NetU8(target.seat));
  out.push_back(hits);
  ++counts_.hits;
  target.health -= kFullHealth / kHitsToKill + 1;
  if (spareLastOpponent_ && target.simulated && target.side != ClientSide()) {
    int standing = 0;
    for (const Player& p : players_) standing += p.alive && p.side == target.side ? 1 : 0;
    mayKill = mayKill && standing > 1;
  }
  mayKill = mayKill && !target.spared;
  // A spared player is left wounded.
  if (!mayKill && target.health <= 0) target.health = 1;
  if (!target.simulated) {
    ++counts_.hitsOnClient;
    // The client's player is told what health it has left, and where the shot came from.
    auto health = std::make_shared<net::BattleMessage196>();
    health->Data.PlayerId = target.seat;
    health->Data.ItemIds.Field1.value = static_cast<uint16_t>(std::max(0, target.health));
    health->Data.ItemIds.Field2.value = 0;
    health->Data.Position = ToNet(shooter.position);
    out.push_back(health);
  }
  if (target.health <= 0 && target.alive) {
    target.alive = false;
    target.health = 0;
    ++target.deaths;
    ++shooter.kills;
    ++counts_.kills;
    // The server gets a fallen player of its own up again once a round.
    if (reviving_ && target.simulated && !target.revivedThisRound) target.reviveAt = now_ + kReviveDelay;
    auto kill = std::make_shared<net::BattleMessage51>();
    kill->Data.Field1 = target.seat;
    // What killed, as an object id: the shooter's character (a blast's too). The client reads its kind (a
    // character is followed through the replay, some object kinds get a camera of their own) and the
    // feed its item slot (none here: the feed's plain kill icon).
    kill->Data.Field2 = killer.value_or(PackedIdUtil::ComposeKindOwner(kCharacterKind, shooter.seat));
    kill->Data.Field3 = shooter.seat;
    kill->Data.Field4 = killKind.value_or(kShotKillKind);
    kill->Data.Field5 = ToNet(target.position);
    out.push_back(kill);
    lastKill_ = Kill{shooter.seat, target.seat, kill->Data.Field2.value, target.position};
  }
  return out;
}

std::shared_ptr<net::IBattleMessage> PeerPlayers::Miss(const Player& shooter, const Player& target) {
  const Point3 origin = Chest(shooter.position);
  const Point3 toChest = Minus(Chest(target.position), origin);
  // Aimed a little wide, past the target's one side or the other or over its head, the first way that no
  // player of the other side stands within the reach of a hit.
  const Point3 side = Normalised({toChest.z, 0, -toChest.x});
  const float off = 2 * kHitRadius;
  const Point3 ways[] = {{toChest.x, toChest.y + kNearPassHeight, toChest.z},
                         {toChest.x + side.x * off, toChest.y, toChest.z + side.z * off},
                         {toChest.x - side.x * off, toChest.y, toChest.z - side.z * off},
                         {toChest.x, toChest.y + off, toChest.z}};
  // The close pass over the head is for the client's player only; the peer's own players are missed wide.
  const bool nearPass = !target.simulated;
  for (const Point3& way : std::span(ways).subspan(nearPass ? 0 : 1)) {
    const Point3 direction = Normalised(way);
    bool clear = true;
    for (const Player& p : players_) {
      if (p.alive && p.side != shooter.side &&
          RayReach(origin, direction, Chest(p.position), kHitRadius, kShotRange) >= 0)
        clear = false;
    }
    if (!clear) continue;
    ++counts_.misses;
    if (nearPass && &way == &ways[0]) ++counts_.nearPasses;
    auto rays = std::make_shared<net::BattleMessage20>();
    rays->Data.Field1 = shooter.seat;
    net::BattleMessage20Data ray;
    ray.Ray.Field1 = ToNet(origin);
    ray.Ray.Field2 = ToNet(direction);
    ray.Distance = kShotRange;
    rays->Data.Field3.Add(ray);
    return rays;
  }
  return nullptr;  // every way passes someone: this miss is not relayed
}

std::shared_ptr<net::BattleMessage123> PeerPlayers::BattleFinished(bool clientSideWon) const {
  auto finished = std::make_shared<net::BattleMessage123>();
  finished->Data.Field2.value = clientSideWon;
  finished->Data.Field3 = kShotKillKind;
  if (!lastKill_) return finished;
  finished->Data.Field1 = lastKill_->killer;
  finished->Data.Field5 = net::NetU8{lastKill_->victim};
  finished->Data.Field6 = net::NetU64{lastKill_->value};
  finished->Data.Field7 = ToNet(lastKill_->position);
  return finished;
}

PeerPlayers::Messages PeerPlayers::ClientShot(const Point3& origin, const Point3& direction) {
  Player* own = nullptr;
  for (Player& p : players_) {
    if (!p.simulated) own = &p;
  }
  if (!own || !own->alive) return {};
  const Point3 dir = Normalised(direction);
  Player* struck = nullptr;
  float nearest = kShotRange + 1;
  for (Player& p : players_) {
    if (!p.alive || p.side == own->side) continue;
    const float reach = RayReach(origin, dir, Chest(p.position), kHitRadius, kShotRange);
    if (reach >= 0 && reach < nearest) {
      // A wall before the player takes the shot.
      const float wall = walls_ ? walls_->FirstWall(origin, dir, reach) : -1;
      if (wall >= 0 && wall < reach) {
        ++counts_.blockedByWalls;
        continue;
      }
      nearest = reach;
      struck = &p;
    }
  }
  if (!struck) {
    ++counts_.shots;
    return {};
  }
  // The client showed its own shot; only the outcome goes back.
  return Fire(*own, *struck, origin, dir, false, true);
}

const PeerPlayers::Player* PeerPlayers::ClientStriker() const {
  const Player* own = nullptr;
  for (const Player& p : players_) {
    if (!p.simulated) own = &p;
  }
  if (!own || !own->alive) return nullptr;
  const Player* shooter = nullptr;
  bool shooterInSight = false;
  float nearest = 0;
  for (const Player& p : players_) {
    if (!p.simulated || !p.alive || p.side == own->side) continue;
    const bool seen = InSight(p, *own);
    const float d = Length(Minus(p.position, own->position));
    if (shooter && (shooterInSight && !seen)) continue;
    if (shooter && shooterInSight == seen && d >= nearest) continue;
    shooter = &p;
    shooterInSight = seen;
    nearest = d;
  }
  return shooter;
}

namespace {
PeerPlayers::Player* ClientPlayer(std::vector<PeerPlayers::Player>& players) {
  PeerPlayers::Player* own = nullptr;
  for (PeerPlayers::Player& p : players) {
    if (!p.simulated) own = &p;
  }
  return own;
}
}  // namespace

PeerPlayers::Messages PeerPlayers::StrikeClient(std::optional<int32_t> killKind) {
  const Player* picked = ClientStriker();
  Player* own = ClientPlayer(players_);
  if (!picked || !own) return {};
  Player& shooter = *Find(picked->seat);
  const Point3 origin = Chest(shooter.position);
  const Point3 direction = Normalised(Minus(Chest(own->position), origin));
  shooter.yaw = std::atan2(direction.x, direction.z) * 57.29578f;
  return Fire(shooter, *own, origin, direction, true, true, std::nullopt, killKind);
}

PeerPlayers::Messages PeerPlayers::WoundMatesOfClient(bool mayKill) {
  Messages out;
  const Player* own = ClientPlayer(players_);
  if (!own) return out;
  const int side = own->side;
  for (Player& mate : players_) {
    if (!mate.simulated || !mate.alive || mate.side != side) continue;
    Player* shooter = nullptr;
    float nearest = 0;
    for (Player& p : players_) {
      if (!p.simulated || !p.alive || p.side == side) continue;
      const float d = Length(Minus(p.position, mate.position));
      if (shooter && d >= nearest) continue;
      shooter = &p;
      nearest = d;
    }
    if (!shooter) break;
    const Point3 origin = Chest(shooter->position);
    const Point3 direction = Normalised(Minus(Chest(mate.position), origin));
    shooter->yaw = std::atan2(direction.x, direction.z) * 57.29578f;
    Messages fired = Fire(*shooter, mate, origin, direction, true, mayKill);
    out.insert(out.end(), fired.begin(), fired.end());
  }
  return out;
}

PeerPlayers::Messages PeerPlayers::LaunchedHitOnClient(uint8_t shooterSeat, uint64_t object) {
  Player* own = ClientPlayer(players_);
  Player* shooter = Find(shooterSeat);
  if (!own || !own->alive || own->simulated || !shooter || !shooter->alive || !shooter->simulated) return {};
  const Point3 origin = Chest(shooter->position);
  const Point3 direction = Normalised(Minus(Chest(own->position), origin));
  // Fire takes a shot's share; a round takes what is left.
  own->health = std::min(own->health, kFullHealth / kHitsToKill + 1);
  return Fire(*shooter, *own, origin, direction, false, true, object);
}

void PeerPlayers::Throw(Player& thrower, const Player& target, double now, Messages& out) {
  thrower.throwAt = -1;
  ++counts_.throws;
  Thrown t;
  t.id = PackedIdUtil::Compose(kGrenadeKind, thrower.seat, static_cast<uint32_t>(counts_.throws), kGrenadeSlot);
  t.landing = target.position;
  t.landAt = now + kGrenadeFlight;
  const Point3 from = Chest(thrower.position);
  const float flight = static_cast<float>(kGrenadeFlight);
  // Straight at the landing point, with the lift that the flight's time takes.
  const Point3 velocity{(t.landing.x - from.x) / flight, 0.5f * 9.81f * flight - from.y / flight,
                        (t.landing.z - from.z) / flight};
  // The grenade in hand first, unless its lead put it there, and the throw's action.
  if (thrower.throwPhase == 0) out.push_back(ItemSwitch(thrower.seat, kGrenadeSlot));
  thrower.throwPhase = 0;
  out.push_back(ActionState(thrower.seat, kThrowAction, kThrowSeconds, 1.0f));
  ++counts_.throwActions;
  auto made = std::make_shared<net::BattleMessage176>();
  made->Data.Field1.value = true;
  made->Data.Field2 = t.id;
  out.push_back(made);
  auto thrown = std::make_shared<net::BattleMessage180>();
  thrown->Data.Field2 = t.id;
  thrown->Data.Field3 = ToNet(velocity);
  thrown->Data.Field4.Field1 = ToNet({0, thrower.yaw, 0});
  thrown->Data.Field4.Field2 = ToNet(from);
  out.push_back(thrown);
  // And the gun back once the throw has run (StepThrown): a switch at once would cut the throw short.
  t.seat = thrower.seat;
  t.gunBackAt = now + kThrowSeconds;
  thrown_.push_back(t);
}

void PeerPlayers::StepThrowLead(Player& thrower, double now, Messages& out) {
  if (thrower.throwPhase == 0 && now >= thrower.throwAt - kThrowLead) {
    thrower.throwPhase = 1;
    out.push_back(ItemSwitch(thrower.seat, kGrenadeSlot));
  }
  if (thrower.throwPhase == 1 && now >= thrower.throwAt - kHoldLead) {
    thrower.throwPhase = 2;
    out.push_back(ActionState(thrower.seat, kHoldAction, 0.0f, 0.0f));
    ++counts_.throwActions;
  }
}

void PeerPlayers::StepThrown(double now, Messages& out) {
  for (Thrown& t : thrown_) {
    if (!t.gunBack && now >= t.gunBackAt) {
      t.gunBack = true;
      const auto thrower = std::find_if(players_.begin(), players_.end(), [&](const Player& p) { return p.seat == t.seat; });
      if (thrower != players_.end() && thrower->alive && thrower->throwPhase == 0)
        out.push_back(ItemSwitch(t.seat, kGunSlot));
    }
    if (!t.landed && now >= t.landAt) {
      t.landed = true;
      ++counts_.landings;
      auto land = std::make_shared<net::BattleMessage184>();
      land->Data.Field1 = t.id;
      land->Data.Field3 = ToNet(t.landing);
      out.push_back(land);
    }
  }
  // A landed grenade goes once it has lain a moment.
  const auto gone = [&](const Thrown& t) { return t.landed && now >= t.landAt + kGrenadeLinger; };
  for (const Thrown& t : thrown_) {
    if (!gone(t)) continue;
    out.push_back(ObjectRemoval(t.id));
  }
  thrown_.erase(std::remove_if(thrown_.begin(), thrown_.end(), gone), thrown_.end());
}

void PeerPlayers::StepRevives(double now, Messages& out) {
  for (Player& p : players_) {
    if (p.alive || p.reviveAt < 0 || now < p.reviveAt) continue;
    p.reviveAt = -1;
    bool mate = false;
    for (const Player& other : players_) mate = mate || (other.simulated && other.alive && other.side == p.side);
    // Nobody of its side left standing to help it up: it stays down until the next round.
    if (!mate) continue;
    p.alive = true;
    p.health = kReviveHealth;
    p.revivedThisRound = true;
    // The server's state puts the gun back in its hands: a throw still due starts over.
    p.throwPhase = 0;
    ++counts_.revives;
    out.push_back(StateOf(p));
  }
}

// The nearest living simulated enemy in range and sight, else the client's player when it is such an enemy.
PeerPlayers::Player* PeerPlayers::TargetOf(const Player& shooter) {
  Player* target = nullptr;
  Player* client = nullptr;
  float best = kShotRange;
  for (Player& other : players_) {
    // One the server holds for its own act (a climb) is out of the fight meanwhile.
    if (!other.alive || other.held || other.side == shooter.side) continue;
    const float d = Length(Minus(other.position, shooter.position));
    if (d >= kShotRange) continue;
    if (!InSight(shooter, other)) {
      ++counts_.blockedByWalls;
      continue;
    }
    if (!other.simulated) {
      client = &other;
    } else if (d < best) {
      best = d;
      target = &other;
    }
  }
  return target ? target : client;
}

void PeerPlayers::HoldAt(Player& p, const Point3& at, float yaw) {
  p.held = true;
  p.route.clear();
  p.sprinting = false;
  p.nextWaypoint = 0;
  p.position = at;
  p.yaw = yaw;
}

void PeerPlayers::ReleaseAt(Player& p, const Point3& at, double now) {
  p.position = at;
  p.held = false;
  p.nextPositionAt = now;
  p.nextPoseAt = now;
}

bool PeerPlayers::Steer(uint8_t seat, const Point3& to, bool sprint) {
  Player* p = Find(seat);
  if (!p || !p->simulated || !p->alive || p->held) return false;
  const bool there = p->route.size() == 1 && p->nextWaypoint == 0 && Length(Minus(p->route[0], to)) < 0.01f;
  if (there) return true;
  if (!LegIsClear(p->position, to)) return false;
  p->route = {to};
  p->nextWaypoint = 0;
  p->sprinting = sprint;
  return true;
}

PeerPlayers::Messages PeerPlayers::Step(double now, double dt, bool shooting) {
  Messages out;
  now_ = now;
  for (Player& p : players_) {
    if (!p.simulated || !p.alive || p.held) continue;
    // Walk towards the next waypoint; at the last one a new route begins there.
    if (!p.route.empty()) {
      const Point3 goal = p.route[p.nextWaypoint];
      const Point3 to = Minus(goal, p.position);
      const float distance = Length(to);
      const float step = (p.sprinting ? kSprintSpeed : kWalkSpeed) * static_cast<float>(dt);
      if (distance <= step) {
        p.position = goal;
        p.sprinting = false;
        ReachWaypoint(p, now);
        if (++p.nextWaypoint >= p.route.size()) NewRoute(p);
      } else {
        const Point3 d = Normalised(to);
        p.position = {p.position.x + d.x * step, p.position.y, p.position.z + d.z * step};
        p.yaw = std::atan2(d.x, d.z) * 57.29578f;
      }
    }
    if (now >= p.nextPositionAt) {
      p.nextPositionAt = now + kPositionInterval;
      auto moved = std::make_shared<net::BattleMessage16>();
      moved->Data.PlayerId = p.seat;
      moved->Data.CharacterPositions.Field1 = ToNet(p.position);
      moved->Data.CharacterPositions.Field2 = ToNet(p.position);
      moved->Data.MotionState = StanceOf(p, now);
      out.push_back(moved);
      ++counts_.positionReports;
    }
    if (now >= p.nextPoseAt) {
      p.nextPoseAt = now + kPoseInterval;
      // The pose's numbers are the position, then the aim's yaw and pitch.
      auto pose = std::make_shared<net::BattleMessage2>();
      pose->Data.PlayerId = p.seat;
      pose->Data.PoseComponents.Field1 = net::NetF32(p.position.x);
      pose->Data.PoseComponents.Field2 = net::NetF32(p.position.y);
      pose->Data.PoseComponents.Field3 = net::NetF32(p.position.z);
      pose->Data.PoseComponents.Field4 = net::NetF32(p.yaw);
      pose->Data.PoseComponents.Field5 = net::NetF32(0.0f);
      out.push_back(pose);
      ++counts_.poseReports;
    }
  }
  StepThrown(now, out);
  if (!shooting) return out;
  StepRevives(now, out);
  for (Player& thrower : players_) {
    if (!throwing_ || !thrower.simulated || !thrower.alive || thrower.held || thrower.throwAt < 0) continue;
    StepThrowLead(thrower, now, out);
    if (now < thrower.throwAt) continue;
    if (const Player* target = TargetOf(thrower)) {
      Throw(thrower, *target, now, out);
    } else {
      thrower.throwAt = -1;
      // Nobody to throw at: the grenade goes back and the gun comes out.
      if (thrower.throwPhase > 0) out.push_back(ItemSwitch(thrower.seat, kGunSlot));
      thrower.throwPhase = 0;
    }
  }
  for (Player& p : players_) {
    if (p.simulated && p.alive && !p.held) StepSwitches(p, now, out);
  }
  for (Player& shooter : players_) {
    if (!shooter.simulated || !shooter.alive || shooter.held || now < shooter.nextShotAt || Switched(shooter) ||
        shooter.throwPhase > 0)
      continue;
    shooter.nextShotAt = now + random_.Range(kShotInterval, 2.5 * kShotInterval);
    // A shot misses now and then: its ray still goes to the others, as the shooter's client reports it.
    Player* target = TargetOf(shooter);
    if (!target) continue;
    if (random_.Unit() < 0.35) {
      if (auto ray = Miss(shooter, *target)) out.push_back(std::move(ray));
      continue;
    }
    const Point3 origin = Chest(shooter.position);
    const Point3 direction = Normalised(Minus(Chest(target->position), origin));
    Messages fired = Fire(shooter, *target, origin, direction, true, target->simulated || now >= spareClientUntil_);
    out.insert(out.end(), fired.begin(), fired.end());
    AfterShot(shooter, out);
  }
  return out;
}

// ---- gun handling: the relays another client sends for its stance, reloads and switches

int PeerPlayers::StanceOf(const Player& p, double now) const {
  if (p.sprinting) return kSprintingStance;
  if (!handling_ || now >= p.crouchUntil) return kMovingStance;
  return p.lying ? kLyingStance : kCrouchedStance;
}

void PeerPlayers::ReachWaypoint(Player& p, double now) {
  if (!handling_ || now < p.crouchUntil) return;
  p.crouchUntil = now + kCrouchTime;
  p.lying = lying_ && counts_.crouches % 2 == 1;
  if (p.lying) ++counts_.lieDowns;
  ++counts_.crouches;
}

void PeerPlayers::StartHandling(Player& p, double now) {
  p.shotsSinceReload = 0;
  p.crouchUntil = -1;
  p.switchBackAt = -1;
  p.secondActAt = -1;
  p.switchAt = handling_ ? now + random_.Range(kSwitchEarliest, kSwitchLatest) : -1;
}

void PeerPlayers::AfterShot(Player& p, Messages& out) {
  if (!handling_ || ++p.shotsSinceReload < kShotsPerReload) return;
  p.shotsSinceReload = 0;
  auto reload = std::make_shared<net::BattleMessage412>();
  reload->Data.Field1 = p.seat;
  reload->Data.Field2 = kFullReload;
  reload->Data.Field3 = kGunSlot;
  reload->Data.Field4 = kEventDone;
  out.push_back(reload);
  ++counts_.reloads;
  // No shot while the magazine goes in.
  p.nextShotAt = std::max(p.nextShotAt, now_ + kReloadTime);
}

void PeerPlayers::StepSwitches(Player& p, double now, Messages& out) {
  if (!handling_) return;
  if (p.secondActAt >= 0 && now >= p.secondActAt) {
    p.secondActAt = -1;
    out.push_back(ActionState(p.seat, p.secondAction, 0.5f, 1.0f));
  }
  if (p.switchBackAt >= 0 && now >= p.switchBackAt) {
    p.switchBackAt = -1;
    p.secondActAt = -1;
    out.push_back(ItemSwitch(p.seat, kGunSlot));
    return;
  }
  // Not while its grenade is about to leave the hand: the throw does its own switches.
  const bool throwDue = throwing_ && p.throwAt >= 0 && p.throwAt < now + kSwitchHold + kThrowLead;
  if (p.switchAt < 0 || now < p.switchAt || throwDue) return;
  p.switchAt = -1;
  p.switchBackAt = now + kSwitchHold;
  if (p.secondAction) p.secondActAt = now + kSwitchHold * 0.8;
  out.push_back(ItemSwitch(p.seat, p.secondSlot));
  ++counts_.switches;
}

}  // namespace kestrel::peers
