#pragma once
// The battle peer's own players: two sides of simulated players that walk
// seeded routes over the sample map, report their positions, stance and aim
// at the rates a client reports its own, shoot at the nearest enemy in sight,
// die after a few hits and come back at the next round, with the sides'
// ends of the map switched every round. Everything they do comes out as the
// battle messages a client reads (relays, shot hits, kill notices), so the
// client under test sees them as it would see other clients.
//
// With throwing on, once a round each of them throws its grenade towards the
// nearest enemy: its switch to the grenade, its hold and its throw (the action
// states its client reports), the object's creation and throw, its switch back
// to the gun, the landing and the removal, as the server reports another
// player's thrown object.
//
// A player of the peer's that falls mid-round is revived once a round by the
// server a few seconds later (the full state the client reads, alive at the
// spot where it fell), as long as a team mate of its own still stands.
//
// With the map's walls given (MapWalls), their routes go round the walls and
// cover, they only shoot and throw at a player in sight, and a shot of the
// client's stops at the first wall. A shot of theirs that misses goes out as
// the shooter's ray (the relay of its client's hitscan report), striking nobody.
//
// Their fire prefers the other side's simulated players; the client's own
// player is a target only when none of those is left, and it cannot be
// killed while it is spared (SpareClientUntil): a scripted local player gets
// the time its plan needs.
//
// Not thread-safe: the match that owns them steps them on its own thread.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace kestrel::net {
struct NetVector3;
class IBattleMessage;
class BattleMessage1130;
class BattleMessage123;
class BattleMessage1113;
}

namespace kestrel::peers {

class MapWalls;

/// A small deterministic generator (splitmix64): the same seed gives the same
/// match on every platform, which the standard distributions do not promise.
class SeededRandom {
 public:
  explicit SeededRandom(uint64_t seed) : state_(seed) {}
  uint64_t Next();
  /// In [0, 1).
  double Unit();
  /// In [low, high).
  double Range(double low, double high) { return low + (high - low) * Unit(); }
  /// In [0, count); 0 for a count of 0.
  uint32_t Below(uint32_t count);

 private:
  uint64_t state_;
};

struct Point3 {
  float x = 0, y = 0, z = 0;
};

/// A point as the battle messages carry it, and back.
net::NetVector3 ToNet(const Point3& p);
Point3 FromNet(const net::NetVector3& v);
/// The distance of two points across the ground (heights left out).
float GroundDistance(const Point3& a, const Point3& b);

class PeerPlayers {
 public:
  /// Hits that take a player's whole health.
  static constexpr int kHitsToKill = 3;
  static constexpr int kFullHealth = 100;
  /// Metres a simulated player walks per second.
  static constexpr float kWalkSpeed = 3.0f;
  /// The pace of a player sent to a scripted act's start in a hurry (the sample's sprint speed).
  static constexpr float kSprintSpeed = 7.0f;
  /// A shot counts as striking a player whose chest is this close to its ray.
  static constexpr float kHitRadius = 1.0f;
  /// A miss at the client's player passes this far over its chest when nothing else stands in the way:
  /// out of a hit's reach, but close by its eyes, so that the client hears it go by.
  static constexpr float kNearPassHeight = 1.2f;
  static constexpr float kShotRange = 80.0f;
  /// Seconds between two position reports and between two pose reports of one player.
  static constexpr double kPositionInterval = 0.1;
  static constexpr double kPoseInterval = 0.1;
  /// Seconds between two shots of one player, at the least.
  static constexpr double kShotInterval = 1.2;
  /// The loadout's grenade: its object kind (a thrown object that lands) and
  /// its item slot; seconds of its flight and from its landing to its removal.
  static constexpr uint32_t kGrenadeKind = 26;
  static constexpr uint32_t kGrenadeSlot = 2;
  static constexpr double kGrenadeFlight = 1.2;
  static constexpr double kGrenadeLinger = 0.6;
  /// Seconds before the grenade leaves the hand that the thrower takes it in hand, and that it
  /// holds it ready; the action ids a thrower's client reports for the hold and the throw, and the throw's seconds.
  static constexpr double kThrowLead = 1.5;
  static constexpr double kHoldLead = 0.5;
  static constexpr uint32_t kHoldAction = 37;
  static constexpr uint32_t kThrowAction = 28;
  static constexpr float kThrowSeconds = 0.8f;
  /// The sample rifle after a full reload: a full magazine, and the reserve its loadout starts with.
  static constexpr uint16_t kRifleMagazine = 30;
  static constexpr uint16_t kRifleReserve = 90;
  /// Seconds from a fall to the revive.
  static constexpr double kReviveDelay = 2.5;
  /// The share of the full health a revived player comes back with.
  static constexpr int kReviveHealth = kFullHealth / 2;

  struct Player {
    uint8_t seat = 0;        ///< the battle player id the messages carry
    uint32_t playerId = 0;   ///< the lobby player id of the battle start
    int side = 1;            ///< 1 or 2
    bool simulated = true;   ///< false for the client's own player, whose reports move it
    int health = kFullHealth;
    bool alive = true;
    Point3 position;
    float yaw = 0;
    std::vector<Point3> route;
    size_t nextWaypoint = 0;
    double nextPositionAt = 0;
    double nextPoseAt = 0;
    double nextShotAt = 0;
    /// When this round's grenade leaves the hand; negative once thrown.
    double throwAt = -1;
    /// How far the throw has come: 0 the gun in hand, 1 the grenade in hand, 2 held ready.
    int throwPhase = 0;
    /// When the server revives the fallen player; negative when none is due.
    double reviveAt = -1;
    /// This round's revive has been used.
    bool revivedThisRound = false;
    /// Its last route found no leg a wall left open.
    bool walledIn = false;
    int kills = 0;
    int deaths = 0;
    /// Its gun handling: shots since the last reload, the end of its crouch at cover,
    /// when it takes the second slot in hand this round and when the gun again (negative: not due).
    int shotsSinceReload = 0;
    double crouchUntil = -1;
    /// That stop is lying down rather than a crouch.
    bool lying = false;
    double switchAt = -1;
    double switchBackAt = -1;
    /// Held by a scripted act of the server's (a rope climb): it neither walks, reports nor fires
    /// until the act lets go or the next round places it again.
    bool held = false;
    /// A scripted act needs it standing: shots and blasts wound it but do not kill it.
    bool spared = false;
    /// The slot of the second item it takes in hand now and then: the grenade, unless its kit holds
    /// another weapon there (it then throws no grenade).
    uint16_t secondSlot = kGrenadeSlot;
    /// The action it plays with a second item that is no weapon, late in the hold, once the item is
    /// surely in hand (0: none), and when that is due (negative: not due).
    uint8_t secondAction = 0;
    double secondActAt = -1;
    /// Sprinting to the end of the route a scripted act gave it, reported in the sprint motion state.
    bool sprinting = false;
  };

  struct Counts {
    int shots = 0;
    /// Shots that struck nobody, relayed as the shooter's rays.
    int misses = 0;
    int nearPasses = 0;  ///< of them, passing just over the client's player's head
    int hits = 0;
    int kills = 0;
    int positionReports = 0;
    int poseReports = 0;
    int throws = 0;
    /// The throwers' action states relayed: holds and throws.
    int throwActions = 0;
    int landings = 0;
    int revives = 0;
    /// Hits on the client's player.
    int hitsOnClient = 0;
    /// Shots and throws held back because a wall stood between, and client shots a wall stopped.
    int blockedByWalls = 0;
    /// Routes drawn, and the times a player found no leg a wall left open.
    int routes = 0;
    int routesWalledIn = 0;
    /// Their gun handling relayed: reloads, crouches at cover, and switches to the second slot and back.
    int reloads = 0;
    int crouches = 0;
    /// Those stops made lying down (SetLying).
    int lieDowns = 0;
    int switches = 0;
  };

  using Messages = std::vector<std::shared_ptr<net::IBattleMessage>>;

  /// perSide simulated players on each side; the client's player joins clientSide (1 or 2) with clientSeat.
  PeerPlayers(uint64_t seed, int perSide, uint8_t clientSeat, uint32_t clientPlayerId, int clientSide = 1);

  /// The player ids of a side's simulated players (the client's player not among them), in seat order:
  /// the ids the lobby gives the match's members, so that one player has one id on both servers.
  static std::vector<int64_t> SideIds(uint32_t clientPlayerId, int perSide, int side);

  const std::vector<Player>& All() const { return players_; }
  Player* Find(uint8_t seat);
  const Counts& GetCounts() const { return counts_; }
  /// Another item taken in hand after a throw: the thrower's gun does not come back over it.
  void KeepHandAfterThrow(uint8_t seat) {
    for (Thrown& t : thrown_)
      if (t.seat == seat) t.gunBack = true;
  }

  /// The battle-finished message with the round's last kill as the final kill (the killer, the
  /// victim with the kill's value and place); killer 0 when the round saw none.
  std::shared_ptr<net::BattleMessage123> BattleFinished(bool clientSideWon) const;

  /// Every player alive at its side's start with a fresh route (a new round);
  /// with the sides switched each side starts at the other's end.
  void Respawn(double now, bool sidesSwitched = false);
  bool SidesSwitched() const { return switched_; }
  /// Their grenades (off by default).
  void SetThrowing(bool on) { throwing_ = on; }
  /// Their gun handling (off by default): a reload after a few shots, a crouch at each
  /// waypoint, and once a round the second slot in hand for a moment and the gun back.
  void SetHandling(bool on) { handling_ = on; }
  /// With the handling on, every second stop at a waypoint is lying down, not a crouch (off by default).
  void SetLying(bool on) { lying_ = on; }
  /// Mid-round revives of the peer's fallen players (off by default).
  void SetReviving(bool on) { reviving_ = on; }
  /// The map's walls, which their sight and the client's shots respect; null for none. Not owned.
  void SetWalls(const MapWalls* walls) { walls_ = walls; }
  /// Whether the wall list lets a stand at a see b (their chests); true without walls.
  bool InSight(const Player& a, const Player& b) const;
  /// Until this time the peer's fire wounds the client's player but does not kill it.
  void SpareClientUntil(double time) { spareClientUntil_ = time; }
  double ClientSparedUntil() const { return spareClientUntil_; }
  /// While on, shots (the client's and its mates') wound the last living player of the client's
  /// opponents but do not kill it, so that the server still has a shooter for its strike on the client.
  void SpareLastOpponent(bool on) { spareLastOpponent_ = on; }
  /// Moves, reports and shoots for one step; returns what the client is sent.
  Messages Step(double now, double dt, bool shooting);

  /// Sends a living simulated player straight to `to` (its route from now on), when no wall
  /// stands on the way; false (its route kept) otherwise. One already on its way there keeps going.
  bool Steer(uint8_t seat, const Point3& to, bool sprint = false);
  /// No wall stands on the straight leg between the points, at the height the walks test.
  bool LegIsClear(const Point3& from, const Point3& to) const;
  /// Takes a player into a scripted act of the server's: held, its route dropped, standing at `at` facing `yaw`.
  static void HoldAt(Player& p, const Point3& at, float yaw);
  /// Ends the act: it stands at `at`, walks again and reports from `now` on.
  static void ReleaseAt(Player& p, const Point3& at, double now);
  /// The client's side (0 without the client's player).
  int ClientSide() const;
  /// A living mate of the client's player that no act holds, the first or the last in the
  /// players' order (the scripted acts pick from both ends); 0 for none.
  enum class End { First, Last };
  uint8_t FreeMateOfClient(End end) const;

  /// Between rounds: nobody walks or reports, only objects already thrown land and go. A
  /// report sent then would reach the client after the next round's start had placed them.
  Messages Hold(double now);

  /// A player's full state as the server has it (1130): position, aim, the gun in hand, alive or dead.
  static std::shared_ptr<net::BattleMessage1130> StateOf(const Player& p);
  /// A player's throw action (28) as its client reports it, relayed: the item in hand leaves it.
  static std::shared_ptr<net::IBattleMessage> ThrowActionOf(uint8_t seat);

  /// Each simulated player's full state where the last respawn put it: the server sets them
  /// at their start, so their first reports of the round follow on from where they stand.
  Messages SpawnStates() const;

  /// Every player's rifle filled again for a new round, the client's included: one list of
  /// their states (1113), each naming its player by the owner of its id.
  std::shared_ptr<net::BattleMessage1113> RoundRefill() const;

  /// The client's own position report moves its player.
  void MoveClient(const Point3& position);
  /// A shot of the client (origin and direction) checked against the peer's
  /// positions: a hit on a living enemy within the ray's reach becomes the
  /// hit message and, when it takes the last health, the kill notice.
  Messages ClientShot(const Point3& origin, const Point3& direction);
  /// The client's grenade going off at `at`: each living player of the other side whose chest is within
  /// `reach` and that no wall shelters takes a hit, as from a shot of the client's. `sheltered` counts
  /// those within reach a wall kept it from. Defined with the grenade (PeerBlasts.cpp).
  Messages ClientBlast(const Point3& at, float reach, int& sheltered);
  /// The same for a grenade of the player `throwerSeat`: the blast wounds the other side of the
  /// thrower's (the client's player too, not killing it while it is spared). Nothing for an unknown seat.
  Messages Blast(uint8_t throwerSeat, const Point3& at, float reach, int& sheltered);
  /// One hit on the client's player by the nearest living enemy of its side (one in sight
  /// first): the relayed shot, the hit and its health left, and with the last of its health
  /// the kill and its own death notice. Nothing while it is down or no enemy stands.
  /// `killKind`, when given, is the kind its kill carries (a shot's otherwise).
  Messages StrikeClient(std::optional<int32_t> killKind = std::nullopt);
  /// The enemy StrikeClient would pick to strike the client's player with; null when none stands.
  const Player* ClientStriker() const;
  /// One wounding hit on each standing mate of the client's player, each by the nearest standing enemy
  /// of it: the relayed shot and the hit, never the kill (a mate is left with some health) unless
  /// `mayKill`, when a mate's last health brings its kill.
  Messages WoundMatesOfClient(bool mayKill = false);
  /// The launched round `object` of player `shooterSeat` striking the client's player: a round takes its
  /// whole health, so the hit and its health left come with the kill and its death notice, which name the
  /// round as what killed. Nothing while either is down or the shooter is not one of the peer's players.
  Messages LaunchedHitOnClient(uint8_t shooterSeat, uint64_t object);

 private:
  /// `killer`, when given, is the object a kill names as what killed (a round); otherwise the shooter.
  /// `killKind`, when given, is the kill's kind; otherwise a shot's.
  Messages Fire(Player& shooter, Player& target, const Point3& origin, const Point3& direction, bool relayShot,
                bool mayKill, std::optional<uint64_t> killer = std::nullopt,
                std::optional<int32_t> killKind = std::nullopt);
  /// A shot at `target` that passes it by: the shooter's ray as its client reports it, with no hit; null
  /// when every way wide of it passes within a hit's reach of a player of the other side.
  std::shared_ptr<net::IBattleMessage> Miss(const Player& shooter, const Player& target);
  /// Draws the player's waypoints from where it stands; with walls, no leg goes through one.
  void NewRoute(Player& p);
  Point3 SideStart(int side, int index) const;
  /// The map's end a side starts from: -1 or +1 along z.
  float EndOf(int side) const;
  Player* TargetOf(const Player& shooter);

  /// A grenade on its way: its packed id, where it lands, and when.
  struct Thrown {
    uint64_t id = 0;
    Point3 landing;
    double landAt = 0;
    bool landed = false;
    /// The thrower takes its gun back once the throw's action has run.
    uint8_t seat = 0;
    double gunBackAt = 0;
    bool gunBack = false;
  };
  void Throw(Player& thrower, const Player& target, double now, Messages& out);
  /// The grenade taken in hand and held ready ahead of its throw, as the thrower's client reports them.
  void StepThrowLead(Player& thrower, double now, Messages& out);
  void StepThrown(double now, Messages& out);
  void StepRevives(double now, Messages& out);
  /// The gun handling: what a player's reports say of its stance, its arrival
  /// at a waypoint, the round's start, its shot, and the switch timers of one step.
  int StanceOf(const Player& p, double now) const;
  void ReachWaypoint(Player& p, double now);
  void StartHandling(Player& p, double now);
  void AfterShot(Player& p, Messages& out);
  void StepSwitches(Player& p, double now, Messages& out);
  bool Switched(const Player& p) const { return p.switchBackAt >= 0; }

  std::vector<Thrown> thrown_;
  SeededRandom random_;
  std::vector<Player> players_;
  Counts counts_;
  /// The round's last kill, for the battle's end.
  struct Kill {
    uint8_t killer = 0;
    uint8_t victim = 0;
    uint64_t value = 0;
    Point3 position;
  };
  std::optional<Kill> lastKill_;
  uint32_t clientPlayerId_;
  bool switched_ = false;
  bool throwing_ = false;
  bool reviving_ = false;
  bool handling_ = false;
  bool lying_ = false;
  const MapWalls* walls_ = nullptr;
  double spareClientUntil_ = 0;
  bool spareLastOpponent_ = false;
  /// The time of the last step, for the revive timers a kill starts.
  double now_ = 0;
};

}  // namespace kestrel::peers
