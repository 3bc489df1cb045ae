#include "peers/MatchScript.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <span>
#include <thread>
#include <utility>
#include <vector>

#include "core/Log.h"
#include "core/PackedIdUtil.h"
#include "net/battle/messages/BattleBuildCheck.h"
#include "net/battle/messages/catalog.gen.h"
#include "net/battle/messages/messages_events.gen.h"
#include "net/battle/messages/messages_notices.gen.h"
#include "net/battle/messages/messages_reports.gen.h"
#include "net/battle/messages/messages_requests.gen.h"
#include "net/battle/messages/messages_tuning.gen.h"
#include "net/battle/messages/messages_world.gen.h"
#include "peers/HostileVolley.h"
#include "peers/MapWalls.h"
#include "peers/MatchKinds.h"
#include "peers/MatchTuning.h"
#include "peers/ObjectPlacements.h"
#include "peers/CarriedItems.h"
#include "peers/StrikeRelays.h"
#include "peers/PeerBarricade.h"
#include "peers/PeerBlasts.h"
#include "peers/PeerBuffs.h"
#include "peers/PeerCameraWatch.h"
#include "peers/PeerScope.h"
#include "peers/SideTwoCameras.h"
#include "peers/PeerQuickMessages.h"
#include "peers/PeerCharge.h"
#include "net/battle/messages/messages_devices.gen.h"
#include "peers/PeerDrone.h"
#include "peers/PeerHunt.h"
#include "peers/WindowAnswer.h"
#include "peers/WorldScript.h"

namespace kestrel::peers {

namespace {

constexpr uint32_t kHeartbeatId = 2000;
constexpr uint32_t kLoginId = net::BattleMessage1005::MessageId;
constexpr uint32_t kReadyId = net::BattleMessage1007::MessageId;
constexpr uint32_t kBuildCheckId = net::BattleMessage1014::MessageId;
// The object kind of the charge a player plants on a wall by hand.
constexpr uint32_t kPlantedChargeKind = 7;
// With lateBoardAnswer: seconds after the client's board install before the server answers it, past the
// sample board's approach and its longer build (board.asset: 1.6 s).
constexpr double kLateBoardAnswerSeconds = 2.5;
// Nearly three times the client's receive queue of 4096 messages: its reading stops and resumes, and the
// flood is taken within a few frames, well inside the queue's backlog limit on a slow machine.
constexpr size_t kNoticeFlood = 12000;
constexpr uint32_t kHeatChargeKind = ClientPlantedCharges::kHeatChargeKind;
constexpr uint32_t kSupplyPackKind = 14;
/// The state event a driven scout drone's owner reports as the car jumps.
constexpr uint32_t kDroneJumpEvent = 7;
// The disabling status the server puts on a driving player, and how long into the drive it comes.
constexpr uint8_t kDisablingStatus = 7;
constexpr double kDroneDisableAfter = 1.0;
/// The request kind of a report that an action was blocked (the drone left under a disabling effect).
constexpr int kBlockedActionKind = 2;
constexpr uint32_t kInterceptorKind = 38;
// The tool kinds' kit and the slot of its tool shown in variants.
constexpr uint32_t kToolKindsCharacter = 9600;
constexpr uint16_t kVariantToolSlot = 9601;
constexpr uint8_t kVariantToolAction = 16;
// The laid wire: a row object whose entity the server moves.
constexpr uint32_t kLaidWireKind = 28;
/// Seconds over which the server's entity move brings the laid wire to its record.
constexpr float kWireSettleSeconds = 0.3f;
constexpr uint32_t kSurfaceDeviceKind = 35;
/// The objective value of a device put down and placed.
constexpr int kObjectivePlaced = 3;
constexpr uint32_t kTwoSidedDeviceKind = 29;
constexpr auto kStep = std::chrono::milliseconds(20);
// The round phases of the round messages.
constexpr int kPhasePreparation = 1;
constexpr int kPhasePlay = 2;
/// The objective mode's device phase: the device placed in an active site, to the round's end.
constexpr int kPhaseDevice = 6;
constexpr uint8_t kDeviceArmedState = 1;
// The link's end after the battle end: the reason "left", once the result has had its time.
constexpr double kCloseAfterEndSeconds = 0.5;
// How long the client watches a camera before an opponent shoots it (Settings::breakWatchedCamera).
constexpr double kWatchedBreakDelay = 1.5;
constexpr int kDisconnectLeft = 0;
// The item report's answer: accepted and shown.
constexpr uint8_t kItemUseAccepted = 0;
// Refused: neither accepted (0 or 2) nor shown.
constexpr uint8_t kItemUseRefused = 1;

using Clock = std::chrono::steady_clock;

}  // namespace

const char* StageName(BattleMatch::Stage stage) {
  switch (stage) {
    case BattleMatch::Stage::WaitingForLogin: return "waiting for the login";
    case BattleMatch::Stage::WaitingForReady: return "waiting for the client to load";
    case BattleMatch::Stage::Preparing: return "preparing a round";
    case BattleMatch::Stage::Playing: return "playing a round";
    case BattleMatch::Stage::RoundOver: return "between rounds";
    case BattleMatch::Stage::Ended: return "ended";
  }
  return "?";
}

struct BattleMatch::Impl {
  explicit Impl(Settings s)
      : settings(std::move(s)),
        knockDown(settings.knockDownChain       ? PeerKnockDown::Form::NoticeChain
                  : settings.knockDownByNotices ? PeerKnockDown::Form::Notices
                                                : PeerKnockDown::Form::FullState) {
    settings.rounds = std::clamp(settings.rounds, 1, 99);
    settings.peerPlayers = std::clamp(settings.peerPlayers, 0, 15);
    if (!(settings.roundSeconds > 0.5)) settings.roundSeconds = 0.5;
    if (settings.roundSeconds > 3600) settings.roundSeconds = 3600;
    settings.prepSeconds = std::clamp(settings.prepSeconds, 0.1, 60.0);
    if (!settings.mapScene.empty()) {
      std::string error;
      walls = MapWalls::FromSceneFile(settings.mapScene, error, settings.mapResources);
      // Without its walls the match still plays; its players then see through them.
      if (!error.empty()) Log::Error("battle peer: the map's walls: " + error);
      summary.walls = walls.Boxes().size();
    }
    if (settings.variantSelected) ReadVariantPoints();
    if (!settings.objectivePrefab.empty()) ReadObjectiveSites();
  }

  // The objective sites of an objective battle; without them the battle still plays, naming none.
  void ReadObjectiveSites() {
    std::string error;
    std::vector<PeerObjectiveSites::Site> sites = PeerObjectiveSites::FromPrefabFile(settings.objectivePrefab, error);
    if (!error.empty()) Log::Error("battle peer: the objective sites: " + error);
    summary.objectiveSites = sites.size();
    if (!sites.empty()) objective = std::make_unique<PeerObjectiveSites>(std::move(sites));
  }

  // In the device phase the server gives the client's placed device its state, once a round; the phase may
  // begin before the device's placement is in.
  void SendDeviceState() {
    if (playPhase != kPhaseDevice || deviceStateRound == round || !placements.Has(objectiveDevice)) return;
    deviceStateRound = round;
    net::BattleMessage658 state;
    state.Data.Field1 = net::NetU64{objectiveDevice};
    state.Data.Field2.value = kDeviceArmedState;
    Send(state);
    std::lock_guard lock(mutex);
    ++summary.objectiveDeviceStates;
  }

  void SendObjective(const PeerPlayers::Messages& messages) {
    if (messages.empty()) return;
    SendAll(messages);
    std::lock_guard lock(mutex);
    summary.objective = objective->GetCounts();
  }

  // The objective points of a variant battle; without them the battle still plays, uncaptured.
  void ReadVariantPoints() {
    std::string error;
    std::vector<VariantPoints::Point> points = VariantPoints::FromPrefabFile(settings.variantPrefab, error);
    if (!error.empty()) Log::Error("battle peer: the variant points: " + error);
    summary.variantPoints = points.size();
    variant = std::make_unique<VariantPoints>(std::move(points), settings.variantSelected);
  }

  void SendVariant(const PeerPlayers::Messages& messages) {
    if (messages.empty()) return;
    SendAll(messages);
    std::lock_guard lock(mutex);
    summary.variant = variant->GetCounts();
  }

  void StepVariant(double now) {
    const PeerPlayers::Player* own = ClientPlayer();
    if (variant && own) SendVariant(variant->Step(now, own->alive, own->seat));
  }

  Settings settings;
  MapWalls walls;
  /// When and which camera the client's player watches is to be broken (Settings::breakWatchedCamera).
  std::optional<std::pair<double, uint32_t>> watchedBreak;
  bool watchedBreakDone = false;
  /// Since when the client's player is down and how many volleys at its mates followed (woundWatchedMates).
  std::optional<double> clientDownSince;
  int mateVolleys = 0;
  ObjectPlacements placements;
  PeerCharge charge;
  PeerSupplyPack supplyPack;
  PeerPlacedTool interceptor{PeerPlacedTool::Interceptor()};
  PeerPlacedTool wire{PeerPlacedTool::Wire()};
  PeerToxinRemoval toxinRemoval;
  PeerServerFlag serverFlag;
  PeerPlateStages plateStages;
  PeerCarShot carShot;
  PeerBlasts blasts;
  ClientThrownCharges thrownCharges;
  ClientZoneCharges zoneCharges;
  ClientPrimedGrenades primedGrenades;
  ClientSensorDarts sensorDarts;
  ClientPlaceableDevices placeableDevices;
  PeerZoneCharge peerZoneCharge;
  ClientMounts mounts;
  ClientGuns guns{kClientSeat, {ClientGuns::DepotGun()}};
  PeerMountedGun peerGun{guns};
  ClientMeleeSwings melee;
  ClientPlantedCharges plantedCharges;
  ClientPlantedCharges heatCharges{kHeatChargeKind};
  ClientTriggerThrows markerGrenades;
  PeerHunt hunt;
  LevelHits levelHits;
  PeerRope rope;
  PeerTraversal traversal;
  PeerVault vault;
  PeerLaunchedStrike launchedStrike;
  PeerRopeWindow ropeWindow;
  PeerFlight flight;
  PeerKnockDown knockDown;
  /// The knock-down on the client's way between stances: the round it came in, and when the up is due
  /// (negative: none is).
  int midwayDownRound = 0;
  double midwayUpAt = -1;
  PeerMateDowned mateDowned;
  PeerTargetDevice targetDevice;
  PeerVolumeSensor volumeSensor;
  PeerAreaDevice areaDevice;
  int droneLeavesSeen = 0;
  // The client's drone item's slot (the sample kits', then its car's id's) and whether its remote view is
  // reported ready.
  uint16_t droneSlot = PeerFlight::kDroneSlot;
  bool droneReady = false;
  // The disabling effect put on the client's player while it drives: when it is due (negative: none), and
  // whether it is on.
  double droneDisableAt = -1;
  bool droneDisabledOn = false;
  bool droneDisableDone = false;
  static constexpr uint8_t kDroneReady = 1, kDroneCountdown = 3;
  double droneLeftAt = -1;
  PeerBarricade barricade;
  PeerDrone drone{kClientSeat};
  ClientBoards boards;
  // With lateBoardAnswer: the answers to the client's installs, each with when it is due.
  std::vector<std::pair<double, std::shared_ptr<net::IBattleMessage>>> lateBoardAnswers;
  ClientBraces braces;
  ClientGunActions gunActions;
  ClientQuickUses quickUses;
  ClientSightModes sightModes;
  ClientLaunches launches;
  ClientGround ground;
  PeerBuffs buffs;
  PeerCameraWatch cameraWatch;
  PeerScope scope;
  SideTwoCameras clientCameras{kClientSeat};
  PeerQuickMessages quickMessages;
  std::unique_ptr<VariantPoints> variant;
  std::unique_ptr<PeerObjectiveSites> objective;
  BattlePeer peer;
  std::thread thread;

  mutable std::mutex mutex;
  std::condition_variable changed;
  bool stopping = false;
  std::deque<BattlePeer::Received> inbox;
  Summary summary;

  // Match thread only.
  std::unique_ptr<PeerPlayers> players;
  Clock::time_point origin = Clock::now();
  double stageEndsAt = 0;
  /// The phase the round's states name while it plays.
  int playPhase = kPhasePlay;
  uint64_t objectiveDevice = 0;     // the client's last objective device the server placed
  int deviceStateRound = 0;         // the round whose device phase gave it its state
  double clockStartedAt = 0;
  double nextRoundStateAt = 0;
  /// When the hostile volley goes out; negative once sent (or never).
  double volleyAt = -1;
  double lastStep = 0;
  double endedAt = -1;
  bool closed = false;
  // The planned drop of the client's connection, and whether its next login is a return.
  double dropAt = -1;
  /// When the visitor joins; negative once it has (or never).
  double visitorAt = -1;
  bool dropped = false;
  bool awaitingReturn = false;
  int round = 0;
  int roundKills[3] = {0, 0, 0};
  uint32_t clientPlayerId = 0;
  /// When the strike's next hit on the client's player is due; negative once it has fallen.
  double nextStrikeAt = -1;
  bool strikeAfterWireSet = false;
  bool strikeAfterBreaksSet = false;
  /// The round whose carried object waits for the strike's first hit; 0: none waits.
  int carryAtStrikeRound = 0;
  /// The round whose strike relays the striker's doings first (StrikeRelays); 0 once sent (or never).
  int strikeRelaysRound = 0;
  /// Who took the round's carried object (CarriedItems); 0: nobody yet.
  uint8_t roundCarrier = 0;
  /// The striker whose relayed object it still carries, let go at the round's end; 0: none.
  uint8_t relayedCarrier = 0;

  double Now() const { return std::chrono::duration<double>(Clock::now() - origin).count(); }

  void Send(const net::IBattleMessage& m) {
    peer.Send(m);
    std::lock_guard lock(mutex);
    ++summary.sentById[m.Id()];
  }
  void SendAll(const PeerPlayers::Messages& messages) {
    for (const auto& m : messages) Send(*m);
  }

  // A tracker's answers go out, and its counts into the summary, under the lock the summary takes.
  template <class Tracker, class Counts>
  void SendCounted(const PeerPlayers::Messages& out, const Tracker& tracker, Counts& into) {
    SendAll(out);
    std::lock_guard lock(mutex);
    into = tracker.GetCounts();
  }

  void Error(const std::string& text) {
    Log::Error("battle peer: " + text);
    std::lock_guard lock(mutex);
    ++summary.outOfOrder;
  }

  void SetStage(Stage stage) {
    {
      std::lock_guard lock(mutex);
      summary.stage = stage;
    }
    changed.notify_all();
  }

  Stage CurrentStage() const {
    std::lock_guard lock(mutex);
    return summary.stage;
  }

  uint32_t ServerTimeMs(double now) const {
    return settings.clockMs + static_cast<uint32_t>(std::max(0.0, now - clockStartedAt) * 1000.0);
  }

  net::BattleData11 Entry(const PeerPlayers::Player& p) const {
    net::BattleData11 e;
    e.Field1 = net::NetU32(p.playerId);
    // The peer's players are people, each with its own name, but for one opponent the server may
    // play as one of its bots: its entry names the bot row as well.
    e.Field6 = PlayerName(p.playerId);
    if (settings.serverBot && players && p.seat == ServerBotSeat(*players)) e.Field2 = net::NetS32(settings.serverBot);
    e.Field3 = p.seat;
    // The player's team, which the client tells friend from foe by.
    e.Field5 = static_cast<uint8_t>(p.side);
    e.Field8 = 1;  // the first character row
    e.Field10.Field1 = settings.equipment[0];
    e.Field10.Field2 = settings.items[0];
    e.Field11.Field1 = settings.equipment[1];
    e.Field11.Field2 = settings.items[1];
    // One of the client's mates carries the linked rifle, whose scope it aims through (PeerScope).
    if (players && p.seat == PeerScope::Aimer(*players)) {
      e.Field10.Field1 = PeerScope::kEquipment;
      e.Field10.Field2 = PeerScope::kItem;
    }
    if (p.seat == kClientSeat) ClientCharacter(e);
    // In the launcher kit's match one of the client's opponents carries the launcher too.
    if (players && settings.launchedStrike && p.seat == PeerLaunchedStrike::Shooter(*players)) {
      e.Field11.Field1 = PeerLaunchedStrike::kLauncherEquipment;
      e.Field11.Field2 = PeerLaunchedStrike::kLauncherItem;
    }
    // The peer's supply pack carrier plays the kit that carries it.
    if (players && p.seat == PeerSupplyPack::Carrier(*players)) e.Field8 = PeerSupplyPack::kCharacter;
    // The client's other mates may be the one to board a slot up: they play the kit with the board.
    if (players && PeerBarricade::Builds(*players, p)) e.Field8 = PeerBarricade::kCharacter;
    // So does the opponent that breaks it when its break is reported: the breaker is the board's.
    if (players && settings.boardBreakReports && p.seat == PeerBarricade::Breaker(*players))
      e.Field8 = PeerBarricade::kCharacter;
    // In the zone match one of the client's opponents plays the kit with the zone charge.
    if (players && settings.peerZoneCharge && p.seat == PeerZoneCharge::Thrower(*players))
      e.Field8 = PeerZoneCharge::kCharacter;
    // In the target device's match the opponent whose device stands in front of the client plays its kit.
    if (players && settings.targetDevice && p.seat == PeerTargetDevice::Placer(*players, kClientSeat))
      e.Field8 = PeerTargetDevice::kPlacerCharacter;
    // In the sensor's match the opponent whose sensor stands in the doorway plays the kit that carries it.
    if (players && settings.volumeSensor && p.seat == PeerVolumeSensor::Placer(*players, kClientSeat))
      e.Field8 = PeerVolumeSensor::kCharacter;
    // With the placed tools the second opponent plays the wire's kit.
    if (players && settings.peerTools && p.seat == PeerPlacedTool::WireLayer(*players))
      e.Field8 = PeerPlacedTool::kWireCharacter;
    // The variant tool's carrier plays the tool kinds' kit.
    if (players && settings.peerVariantTool && p.seat == SecondOpponent(*players)) e.Field8 = kToolKindsCharacter;
    // The kit item's holder plays the client's kit.
    if (players && settings.peerKitItem && p.seat == SecondOpponent(*players)) e.Field8 = settings.clientCharacter;
    // The peer's gunner plays the kit with the operate item beside the first kit's items.
    if (players && PeerGunnerPlays() && p.seat == PeerMountedGun::Gunner(*players)) e.Field8 = PeerMountedGun::kCharacter;
    // Other players are shown with weight.
    e.Field16.value = p.simulated;
    return e;
  }

  // The kits of the target device's and the sensor's placers hold only their device and the kit item; the
  // tool kinds' kit holds no grenade.
  bool CarriesGrenade(const PeerPlayers::Player& p) const {
    const uint32_t kit = Entry(p).Field8.value;
    return kit != static_cast<uint32_t>(PeerTargetDevice::kPlacerCharacter) &&
           kit != static_cast<uint32_t>(PeerVolumeSensor::kCharacter) && kit != kToolKindsCharacter;
  }

  // The last of the client's simulated opponents (the zone charge's thrower is the first); 0 for none.
  static uint8_t ServerBotSeat(const PeerPlayers& players) {
    uint8_t seat = 0;
    for (const PeerPlayers::Player& q : players.All())
      if (q.simulated && q.side != players.ClientSide()) seat = q.seat;
    return seat;
  }

  // The second of the client's simulated opponents, the board's breaker being the first; never the
  // gunner (with two opponents there is none to spare: 0, no seat).
  uint8_t SecondOpponent(const PeerPlayers& players) const {
    const uint8_t gunner = PeerGunnerPlays() ? PeerMountedGun::Gunner(players) : 0;
    int seen = 0;
    for (const PeerPlayers::Player& p : players.All())
      if (p.simulated && p.side != 0 && p.side != players.ClientSide() && ++seen == 2)
        return p.seat == gunner ? 0 : p.seat;
    return 0;
  }

  // The map's one gun is left to the client when the client plays the gunner's kit itself.
  bool PeerGunnerPlays() const { return settings.clientCharacter != PeerMountedGun::kOperatorKit; }

  // The name the lobby's match sides give the same player.
  static std::string PlayerName(uint32_t playerId) { return "player-" + std::to_string(playerId); }

  // The client's own board: the slot's stage, for every client to see.
  void ClientBoard(const net::BattleMessage49& request, double now) {
    const PeerPlayers::Player* client = players->Find(kClientSeat);
    const int installedBefore = boards.Installed();
    std::shared_ptr<net::IBattleMessage> answer =
        boards.Answer(request, kClientSeat, client ? client->position : Point3{}, walls.Slots());
    // Only a taken install waits for its build; refusals and other stages are answered at once.
    if (settings.lateBoardAnswer && boards.Installed() > installedBefore) {
      lateBoardAnswers.emplace_back(now + kLateBoardAnswerSeconds, std::move(answer));
    } else {
      Send(*answer);
    }
    std::lock_guard lock(mutex);
    summary.clientBoards = boards.Installed();
    summary.clientBoardsRefused = boards.Refused();
  }

  // The answers to the client's board installs whose build has run by now.
  void SendLateBoardAnswers(double now) {
    std::erase_if(lateBoardAnswers, [&](const auto& due) {
      if (now < due.first) return false;
      Send(*due.second);
      return true;
    });
  }

  // The client's break of a board: the board down, for every client to see.
  void ClientBreak(const net::BattleMessage453& request) {
    if (std::shared_ptr<net::IBattleMessage> down = boards.Break(request, walls.Slots())) SendAll({down});
    std::lock_guard lock(mutex);
    summary.clientBoardsBroken = boards.Broken();
    summary.clientBreaksRefused = boards.BreaksRefused();
  }

  // The client's own wall brace: the server keeps the points it works on.
  void ClientBrace(const net::BattleMessage380& request) {
    braces.Take(request);
    std::lock_guard lock(mutex);
    summary.clientBracesBegun = braces.Begun();
    summary.clientBracesCancelled = braces.Cancelled();
    summary.clientBracesFinished = braces.Finished();
    summary.clientBracesRefused = braces.Refused();
  }

  // The client's own gun actions: the server keeps what each slot's gun is doing.
  void ClientGunAction(const net::BattleMessage411& request) {
    const int magazinesBefore = gunActions.Tally().magazines;
    gunActions.Take(request);
    guns.ReloadsTaken(gunActions.Tally().magazines - magazinesBefore);
    std::lock_guard lock(mutex);
    summary.gunActions = gunActions.Tally();
    summary.clientGuns = guns.GetCounts();
  }
  void ClientGunAim(const net::BattleMessage63& report) {
    gunActions.TakeAim(report);
    std::lock_guard lock(mutex);
    summary.gunActions = gunActions.Tally();
  }

  // The client's quick use: the server takes the pose its action starts from.
  void ClientQuickUse(const net::BattleMessage550& request) {
    quickUses.Take(request);
    std::lock_guard lock(mutex);
    summary.clientQuickUses = quickUses.Taken();
    summary.clientQuickUsesRefused = quickUses.Refused();
  }

  // The client's sight switches: the server keeps each slot's sight mode.
  void ClientSightSwitch(const net::BattleMessage191& request) {
    sightModes.Take(request);
    std::lock_guard lock(mutex);
    summary.clientSights = sightModes.Tally();
  }

  // The ground under the client's player: the server keeps its kind.
  void ClientGroundKind(const net::BattleMessage33& report) {
    ground.Take(report);
    std::lock_guard lock(mutex);
    summary.clientGroundReports = ground.Reports();
    summary.clientGroundChanges = ground.Changes();
    summary.clientGroundKind = ground.Kind();
  }

  // The client's player plays the character the host chose, with its own second item.
  void ClientCharacter(net::BattleData11& e) const {
    e.Field8 = settings.clientCharacter;
    // The client wears the sample skin set: the result showcase's first model plays its sounds.
    static constexpr uint32_t kSkinSetItem = 302;
    e.Field9.Add(net::NetU32(kSkinSetItem));
    if (settings.clientEquipment2) {
      e.Field11.Field1 = settings.clientEquipment2;
      e.Field11.Field2 = settings.clientItem2;
    }
    if (settings.clientEquipment1) {
      e.Field10.Field1 = settings.clientEquipment1;
      e.Field10.Field2 = settings.clientItem1;
    }
    ClientRifleParts(e.Field10);
  }

  // The client's rifle comes with a muzzle and a long grip fitted (part kind, its variant); the two-sight
  // rifle with a red dot on its sight mount, which the item's own holo variant replaces.
  static void ClientRifleParts(net::BattleData24& loadout) {
    static constexpr uint32_t kRifleItem = 10010;
    static constexpr uint32_t kSightRifleItem = 5101;
    static constexpr std::pair<uint32_t, uint32_t> kRifleParts[] = {{3602, 3510}, {3605, 3521}};
    static constexpr std::pair<uint32_t, uint32_t> kSightRifleParts[] = {{3601, 3500}};
    std::span<const std::pair<uint32_t, uint32_t>> parts;
    if (loadout.Field2.Value() == kRifleItem) parts = kRifleParts;
    if (loadout.Field2.Value() == kSightRifleItem) parts = kSightRifleParts;
    for (const auto& [kind, variant] : parts) {
      net::BattleData22 part;
      part.Field1 = kind;
      part.Field2 = net::NetU32(variant);
      loadout.Field3.Add(part);
    }
  }

  void SendBattleStart() {
    players = std::make_unique<PeerPlayers>(settings.seed, settings.peerPlayers, kClientSeat, clientPlayerId,
                                            settings.clientSide);
    players->SetThrowing(settings.grenades);
    if (PeerPlayers::Player* shooter = settings.launchedStrike ? players->Find(PeerLaunchedStrike::Shooter(*players)) : nullptr)
      shooter->secondSlot = PeerLaunchedStrike::kLauncherSlot;
    if (PeerPlayers::Player* carrier = settings.peerVariantTool ? players->Find(SecondOpponent(*players)) : nullptr) {
      carrier->secondSlot = kVariantToolSlot;
      carrier->secondAction = kVariantToolAction;
    }
    if (PeerPlayers::Player* holder = settings.peerKitItem ? players->Find(SecondOpponent(*players)) : nullptr)
      holder->secondSlot = settings.peerKitItem;
    players->SetReviving(settings.revives);
    thrownCharges.SetRepeatRemovals(settings.repeatRemovals);
    players->SetHandling(true);
    players->SetLying(settings.peersLie);
    barricade.SetBreakReports(settings.boardBreakReports);
    players->SetWalls(&walls);
    SendStartMessage(LateJoiner());
    SendEntryList();
  }

  // The battle start (the login's answer) with every player but the one left out.
  void SendStartMessage(const PeerPlayers::Player* leftOut) {
    net::BattleMessage1006 start;
    start.Data.Field1 = 1;
    start.Data.Field2.SetValue(settings.mapRow);
    start.Data.Field3.SetValue(settings.modeRow);
    start.Data.Field4.SetValue(0);
    if (settings.variantSelected) {
      start.Data.Field5 = net::NetU32();
      start.Data.Field5->SetValue(settings.variantSelected);
    }
    start.Data.Field8 = net::NetU32();
    start.Data.Field8->SetValue(1);
    for (const PeerPlayers::Player& p : players->All()) {
      if (&p != leftOut) (p.side == 1 ? start.Data.Field6 : start.Data.Field7).Add(Entry(p));
    }
    Send(start);
  }

  // The client back after its connection was dropped: its login is answered with the battle as it
  // stands (every player in it) and the round's current state; the match goes on where it was.
  void TakeReturn(double now) {
    awaitingReturn = false;
    SendStartMessage(nullptr);
    const Stage stage = CurrentStage();
    if (stage == Stage::Playing) {
      net::BattleMessage1017 state;
      state.Data.Round = Round(now, playPhase, stageEndsAt - now, std::nullopt);
      Send(state);
    }
    std::lock_guard lock(mutex);
    ++summary.clientReturns;
    // A link that keeps failing: the next drop a second after the return.
    if (summary.clientDrops < settings.dropClientTimes) {
      dropped = false;
      dropAt = now + 1.0;
    }
  }

  // Once, mid-round: the client's connection closes with no notice, as a lost link looks.
  void StepDrop(double now) {
    if (dropped || dropAt < 0 || now < dropAt) return;
    dropped = true;
    awaitingReturn = true;
    if (settings.dropWithUnknownMessage && summary.clientDrops == 0) peer.SendFault(BattlePeer::Fault::UnknownWithBody);
    peer.CloseClient();
    std::lock_guard lock(mutex);
    ++summary.clientDrops;
  }

  // The battle's entry list for the scripts' team registry: one entry per side, its number and its players.
  void SendEntryList() {
    net::BattleMessage223 list;
    list.Data.Field1 = settings.seed;
    int sides[2] = {0, 0};
    for (const PeerPlayers::Player& p : players->All()) ++sides[p.side == 1 ? 0 : 1];
    for (int side = 0; side < 2; ++side)
      list.Data.Field2.Add(net::BattleData26{net::NetU32(side + 1), net::NetS32(sides[side])});
    Send(list);
  }

  // Every player's standing for the scripts' team registry, at each round's end: its score (a hundred a
  // kill), kills, deaths and no assists.
  void SendTeamEntries() {
    net::BattleMessage2031 entries;
    for (const PeerPlayers::Player& p : players->All()) {
      net::BattleMessage2031Data e;
      e.Field1 = p.playerId;
      e.Field2 = p.kills * 100;
      e.Field3 = static_cast<uint8_t>(std::min(p.kills, 255));
      e.Field4 = static_cast<uint8_t>(std::min(p.deaths, 255));
      entries.Data.Field1.Add(e);
    }
    Send(entries);
  }

  // The player that joins after the battle start: the peer's last one, when asked for.
  const PeerPlayers::Player* LateJoiner() const {
    if (!settings.lateJoiner || !players || players->All().empty()) return nullptr;
    const PeerPlayers::Player& last = players->All().back();
    return last.simulated ? &last : nullptr;
  }

  // The late player joins before anyone moves: the client has loaded, the first round not begun.
  void SendLateJoin() {
    const PeerPlayers::Player* late = LateJoiner();
    if (!late) return;
    net::BattleMessage1015 joined;
    joined.Data.Field1.Add(Entry(*late));
    Send(joined);
  }

  // The rows of the timed effects the match gives (PeerBuffs).
  std::vector<uint32_t> EffectRows() const { return {buffs.FirstRow(), PeerBuffs::kSwapRow}; }

  // The mode's tuning of the loadout's gun: its row as configured (factors of
  // one), the mode's settings, then the notice that tells the override listeners.
  void SendTuning() {
    net::BattleMessage1000025 weapon;
    weapon.Data.Field1.SetValue(settings.equipment[0]);
    weapon.Data.Field2 = net::NetF32(1.0f);
    weapon.Data.Field3 = net::NetF32(1.0f);
    Send(weapon);
    buffs.SetFirstRow(settings.humEffect ? PeerBuffs::kHumRow : PeerBuffs::kConfigRow);
    const MatchKinds::Messages effectRows = MatchKinds::EffectRowsTuned(EffectRows(), PeerBuffs::kLasts);
    SendAll(effectRows);
    {
      std::lock_guard lock(mutex);
      summary.effectRowsTuned += static_cast<int>(effectRows.size());
    }
    SendAll(MatchTuning::AtStart());
    Send(net::BattleMessage1000017());
    // The owner of the client's item slot: its own player, as the map starts out.
    net::BattleMessage379 owners;
    owners.Data.Field1.Add(net::NetU8(kClientSeat));
    owners.Data.Field2 = net::NetU8(kClientSeat);
    Send(owners);
  }

  net::BattleRoundData Round(double now, int phase, double remaining, std::optional<int32_t> result) const {
    net::BattleRoundData r;
    r.ServerTime.SetValue(ServerTimeMs(now));
    r.Phase = phase;
    r.Remaining = static_cast<float>(std::max(0.0, remaining));
    if (result) r.Result = net::NetS32(*result);
    r.Length = static_cast<float>(settings.roundSeconds);
    r.Number.SetValue(round);
    return r;
  }

  void StartRound(double now) {
    ++round;
    // The round's start brings a player downed at the end of the last one up.
    midwayUpAt = -1;
    // A late answer of the round before would set a stage on this round's fresh walls.
    lateBoardAnswers.clear();
    roundKills[1] = roundKills[2] = 0;
    // The sides take each other's ends of the map every round.
    const bool switched = round % 2 == 0;
    players->Respawn(now, switched);
    if (switched) {
      std::lock_guard lock(mutex);
      ++summary.sideSwitches;
    }
    net::BattleMessage1016 start;
    start.Data.Round = Round(now, kPhasePreparation, settings.prepSeconds, std::nullopt);
    Send(start);
    // The battle camera's cull distances: the built-in layers at the far plane, the scene's own
    // layers nearer.
    if (round == 1) {
      net::BattleMessage1000040 cull;
      for (size_t layer = 0; layer < 32; ++layer) cull.Data.LayerCullDistances.items[layer].value = layer < 8 ? 0.0f : 150.0f;
      Send(cull);
    }
    // After the start, which brings the fallen back up where they lay.
    SendSpawnStates();
    SendRoundRefill();
    stageEndsAt = now + settings.prepSeconds;
    SetStage(Stage::Preparing);
  }

  // Where the round puts the peer's players: without it the client would see their first
  // reports far from where it last saw them and ask for each one's state.
  void SendSpawnStates() {
    const PeerPlayers::Messages states = players->SpawnStates();
    SendAll(states);
    std::lock_guard lock(mutex);
    summary.spawnStatesSent += static_cast<int>(states.size());
  }

  // A living player of the other side looks through one of the map's cameras for a while, once a
  // match: the last one the map lists that still stands, which the yard-wall bursts aimed at the
  // first are least likely to break.
  void PlanCameraWatch(double now) {
    const MapWalls::Prop* camera = nullptr;
    for (const MapWalls::Prop& prop : walls.Props()) {
      if (!prop.broken) camera = &prop;
    }
    if (!camera) return;
    for (const PeerPlayers::Player& p : players->All()) {
      if (p.simulated && p.alive && p.side != players->ClientSide()) {
        cameraWatch.Plan(now, p.seat, static_cast<uint32_t>(camera->id));
        return;
      }
    }
  }

  // Whom the watched camera has in sight as it scans: the living players of the client's side
  // within its reach whose chest no wall hides from it. The sight line starts just outside the
  // camera's own box, which would block it otherwise.
  std::vector<PeerCameraWatch::Found> CameraFinds(uint32_t id) const {
    constexpr float kCameraReach = 40.0f;
    constexpr float kChest = 1.2f;
    std::vector<PeerCameraWatch::Found> found;
    const MapWalls::Prop* camera = nullptr;
    for (const MapWalls::Prop& prop : walls.Props()) {
      if (static_cast<uint32_t>(prop.id) == id) camera = &prop;
    }
    if (!camera) return found;
    const MapWalls::Box& b = camera->box;
    const Point3 centre{(b.min.x + b.max.x) / 2, (b.min.y + b.max.y) / 2, (b.min.z + b.max.z) / 2};
    const float hx = (b.max.x - b.min.x) / 2, hy = (b.max.y - b.min.y) / 2, hz = (b.max.z - b.min.z) / 2;
    const float clear = std::sqrt(hx * hx + hy * hy + hz * hz) + 0.05f;
    for (const PeerPlayers::Player& p : players->All()) {
      if (!p.alive || p.side != players->ClientSide()) continue;
      const Point3 chest{p.position.x, p.position.y + kChest, p.position.z};
      const float dx = chest.x - centre.x, dy = chest.y - centre.y, dz = chest.z - centre.z;
      const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
      if (d <= clear || d > kCameraReach) continue;
      const Point3 from{centre.x + dx / d * clear, centre.y + dy / d * clear, centre.z + dz / d * clear};
      if (!walls.Blocks(from, chest)) found.push_back({p.seat, p.position});
    }
    return found;
  }

  SideTwoCameras::CameraState CameraStateOf(uint32_t id) const {
    for (const MapWalls::Prop& prop : walls.Props()) {
      if (static_cast<uint32_t>(prop.id) == id)
        return prop.broken ? SideTwoCameras::CameraState::Broken : SideTwoCameras::CameraState::Standing;
    }
    return SideTwoCameras::CameraState::Unknown;
  }

  bool CameraStands(uint32_t id) const {
    for (const MapWalls::Prop& prop : walls.Props()) {
      if (static_cast<uint32_t>(prop.id) == id) return !prop.broken;
    }
    return false;
  }

  // A new round gives every player a full rifle again.
  void SendRoundRefill() {
    Send(*players->RoundRefill());
  }

  void StartPlay(double now) {
    if (round == 1) {
      // The objective's feedback value and every player's name hint, once.
      net::BattleMessage655 feedback;
      feedback.Data.Field1 = settings.objectiveStart;
      Send(feedback);
      if (settings.noticeFlood) {
        peer.Flood(net::BattleMessage1100(), kNoticeFlood);
        Log::Info("loopback battle server: flooding the client with " + std::to_string(kNoticeFlood) + " empty notices");
      }
      if (settings.targetDevice) {
        if (auto device = targetDevice.Place(*players, kClientSeat)) Send(*device);
        std::lock_guard lock(mutex);
        summary.targetDevice = targetDevice.GetCounts();
      }
      if (settings.volumeSensor) {
        if (auto sensor = volumeSensor.Place(*players, kClientSeat)) Send(*sensor);
        std::lock_guard lock(mutex);
        summary.volumeSensors = volumeSensor.GetPlaced();
      }
      if (settings.itemWindows) {
        // A window opening now for four seconds, and the second one after it.
        constexpr uint32_t kKitRow = 64, kWindowMs = 4000;
        net::BattleMessage681 first;
        first.Data.Field1 = kKitRow;
        first.Data.Field3 = kWindowMs;
        Send(first);
        net::BattleMessage682 second;
        second.Data.Field1 = kKitRow;
        second.Data.Field2 = kWindowMs;
        second.Data.Field3 = kWindowMs;
        Send(second);
      }
      if (settings.dartSensor) SendCounted({sensorDarts.Lay(kClientSeat)}, sensorDarts, summary.sensorDarts);
      if (settings.deviceNotice)
        SendCounted(placeableDevices.Announce(kClientSeat, now), placeableDevices, summary.placeableDevices);
      for (const PeerPlayers::Player& p : players->All()) {
        net::BattleMessage386 name;
        name.Data.Field1 = p.seat;
        Send(name);
      }
    }
    net::BattleMessage1017 state;
    playPhase = kPhasePlay;
    state.Data.Round = Round(now, kPhasePlay, settings.roundSeconds, std::nullopt);
    Send(state);
    SendAll(WorldScript::RoundPlay(*players, round));
    if (settings.peerAreaDevice) SendCounted(areaDevice.Place(*players, round), areaDevice, summary.areaDevices);
    const bool carryAtStrike = settings.carryAtStrike && round == 1 &&
                               (settings.strikeClientAt >= 0 || settings.strikeAfterWire >= 0);
    roundCarrier = 0;
    if (carryAtStrike) {
      carryAtStrikeRound = round;
    } else {
      SendRoundCarry();
    }
    if (settings.peerThrow)
      SendAll(CarriedItems::RoundThrow(*players, round, [this](const PeerPlayers::Player& p) { return CarriesGrenade(p); }));
    if (round == 1 && settings.strikeClientAt >= 0) {
      nextStrikeAt = now + settings.strikeClientAt;
      if (settings.strikeRelays) strikeRelaysRound = round;
      // Someone of the other side is left to strike with, however well the client shoots.
      players->SpareLastOpponent(true);
      if (settings.visitorJoinAfterStrike >= 0) visitorAt = nextStrikeAt + settings.visitorJoinAfterStrike;
    }
    if (round == 1) charge.SetAiming(settings.peerTools);
    if (round == 1) charge.Plan(now);
    if (round == 1) supplyPack.Plan(now);
    if (round == 1 && settings.peerTools) {
      if (const uint8_t carrier = PeerSupplyPack::Carrier(*players)) interceptor.Plan(now, carrier);
      if (const uint8_t layer = PeerPlacedTool::WireLayer(*players)) wire.Plan(now, layer);
    }
    if (round == 1 && settings.peerZoneCharge) peerZoneCharge.Plan(now, settings.peerZoneChargeAfter);
    if (round == 2 && settings.droneRemoteView) {
      // The second round's play begins with a car of the client's drone put out at the map's anchor.
      net::BattleMessage119 anchor;
      anchor.Data.AnchorId.value = PeerTraversal::kAnchor;
      Send(anchor);
      std::lock_guard lock(mutex);
      ++summary.droneAnchorPlacements;
    }
    if (round == 1) toxinRemoval.Plan(now);
    if (round == 1) serverFlag.Plan(now, kClientSeat);
    if (round == 1 && settings.plateStages) plateStages.Plan(now);
    if (round == 1) blasts.Plan(now);
    if (round == 1) rope.Plan(now);
    if (round == 1) traversal.Plan(now);
    if (round == 2) vault.Plan(now);
    if (round == 2 && settings.launchedStrike) launchedStrike.Plan(now);
    if (round == 2 && PeerGunnerPlays()) peerGun.Plan(now);
    if (round == 2) ropeWindow.Plan(now);
    if (round == 1) flight.Plan(now);
    hunt.Reset();
    if (round == 1) barricade.Plan(now);
    if (round == 1) buffs.Plan(now, kClientSeat);
    mateDowned.SetReviveForm(settings.mateAwaitsRevive);
    scope.Plan(now, PeerScope::Aimer(*players));
    if (round == std::min(2, settings.rounds)) mateDowned.Plan(now);
    // The map's cameras hang on the yard wall's north face: the watch waits for the round in which
    // the client's side holds the north end, the one they look out on (the last round at the latest).
    const bool clientSideNorth = (players->ClientSide() == 1) == players->SidesSwitched();
    if (clientSideNorth || round >= settings.rounds) PlanCameraWatch(now);
    if (variant) SendVariant(variant->RoundPlay(now));
    if (objective) SendObjective(objective->RoundPlay());
    stageEndsAt = now + settings.roundSeconds;
    nextRoundStateAt = now + 1.0;
    // A second before the client's player is struck, so its death's replay runs over the volley again.
    if (round == 1 && settings.hostile) volleyAt = now + std::max(1.0, settings.strikeClientAt - 1.0);
    if (round == 1 && settings.dropClientAt >= 0) dropAt = now + settings.dropClientAt;
    SetStage(Stage::Playing);
  }

  void EndRound(double now) {
    // A strike the round did not see through ends with it, and so does a disabling effect still on.
    nextStrikeAt = -1;
    if (carryAtStrikeRound == round) {
      carryAtStrikeRound = 0;
      Log::Warning("loopback battle server: no strike came in round " + std::to_string(round) +
                   ", so its carrier took up no object");
    }
    droneDisableAt = -1;
    if (droneDisabledOn) {
      droneDisabledOn = false;
      Send(*DisablingEffect(false));
    }
    visitorAt = -1;
    players->SpareLastOpponent(false);
    if (relayedCarrier) {
      if (const PeerPlayers::Player* striker = players->Find(relayedCarrier)) SendAll(StrikeRelays::LetGo(*striker, round));
      relayedCarrier = 0;
    }
    SendAll(WorldScript::RoundEnd(*players));
    SendChargeAnswer(charge.TakeBack(placements));
    SendSupplyPack({supplyPack.EndNow(*players), {}});
    SendPlacedTool({interceptor.EndNow(*players), {}});
    SendPlacedTool({wire.EndNow(*players), {}});
    SendFlight(flight.EndNow());
    SendCounted(toxinRemoval.EndNow(*players), toxinRemoval, summary.toxinRemoval);
    carShot.EndNow();
    SendCounted({}, carShot, summary.carShot);
    SendCounted(blasts.RemoveAll(), blasts, summary.blasts);
    thrownCharges.Forget();
    SendCounted(zoneCharges.RemoveAll(), zoneCharges, summary.zoneCharges);
    SendCounted(primedGrenades.RemoveAll(), primedGrenades, summary.primedGrenades);
    SendCounted(sensorDarts.RemoveAll(), sensorDarts, summary.sensorDarts);
    SendCounted(areaDevice.EndNow(), areaDevice, summary.areaDevices);
    SendCounted(markerGrenades.RemoveAll(), markerGrenades, summary.markerGrenades);
    SendPeerZoneCharge(peerZoneCharge.EndNow());
    mounts.Forget();
    SendAll(peerGun.EndNow(now, *players));
    SendAll(launchedStrike.EndNow(*players));
    {
      std::lock_guard lock(mutex);
      summary.peerGun = peerGun.GetCounts();
    }
    guns.Forget();
    launches.Forget();
    SendBarricade(barricade.BreakNow(*players));
    SendAll(buffs.TakeOffNow());
    mateDowned.EndNow(*players);
    {
      std::lock_guard lock(mutex);
      summary.mateDowned = mateDowned.GetCounts();
    }
    SendAll(cameraWatch.EndNow());
    SendAll(clientCameras.EndNow());
    SendAll(scope.EndNow(*players, now));
    {
      std::lock_guard lock(mutex);
      summary.scope = scope.GetCounts();
    }
    // The side with more kills this round wins it; the same count is a draw.
    const int winner = roundKills[1] > roundKills[2] ? 1 : roundKills[2] > roundKills[1] ? 2 : 0;
    net::BattleMessage1017 state;
    // The result as the client's side sees it: 1 won, 2 lost, 0 drawn.
    const int clientSide = players->ClientSide();
    state.Data.Round = Round(now, kPhasePlay, 0, winner == clientSide ? 1 : winner != 0 ? 2 : 0);
    Send(state);
    net::BattleMessage1018 score;
    score.Data.Value.SetValue(static_cast<uint32_t>(roundKills[clientSide]));
    score.Data.Flag.value = winner == clientSide;
    Send(score);
    SendTeamEntries();
    {
      std::lock_guard lock(mutex);
      ++summary.roundsPlayed;
      if (winner) ++summary.roundsWon[winner];
    }
    if (round >= settings.rounds) SendBattleFinished(winner == clientSide);
    stageEndsAt = now + kRoundBreakSeconds;
    SetStage(Stage::RoundOver);
  }

  // The last round's end finishes the battle with its last kill as the final kill, which the client
  // replays; the battle's end with the result follows after the break.
  void SendHostileVolley(bool beforeTheStart) {
    if (!beforeTheStart) volleyAt = -1;
    std::vector<std::vector<uint8_t>> volley = HostileVolley::Messages();
    const int count = static_cast<int>(volley.size());
    for (auto& bytes : volley) peer.SendRaw(std::move(bytes));
    Log::Info("battle peer: sent the hostile volley of " + std::to_string(count) + " messages" +
              (beforeTheStart ? " before the battle start" : ""));
    // In the round the volley also names a player of the peer's and its gun, with reports that gun's
    // client never makes.
    std::vector<std::vector<uint8_t>> aimed;
    const uint8_t seat = kClientSeat + 1;
    if (!beforeTheStart && players && players->Find(seat)) aimed = HostileVolley::AimedAt(seat, kAimedSlot);
    std::vector<std::vector<uint8_t>> own;
    if (!beforeTheStart) own = HostileVolley::AimedAtClient(kClientSeat, kAimedSlot);
    const int ownCount = static_cast<int>(own.size());
    for (auto& bytes : own) peer.SendRaw(std::move(bytes));
    for (auto& bytes : aimed) peer.SendRaw(std::move(bytes));
    if (!beforeTheStart) peer.SendRaw(HostileVolley::UnknownThrownRemoval(seat));
    std::lock_guard lock(mutex);
    (beforeTheStart ? summary.hostileEarlyMessages : summary.hostileMessages) = count;
    summary.hostileOwnMessages = ownCount;
    if (!aimed.empty()) {
      summary.hostileAimedMessages = static_cast<int>(aimed.size());
      summary.hostileAimedSeat = seat;
    }
  }

  void SendBattleFinished(bool clientSideWon) {
    Send(*players->BattleFinished(clientSideWon));
  }

  void EndBattle(double now) {
    int winner = 0;
    {
      std::lock_guard lock(mutex);
      winner = summary.roundsWon[1] > summary.roundsWon[2] ? 1 : summary.roundsWon[2] > summary.roundsWon[1] ? 2 : 0;
      summary.winner = winner;
    }
    net::BattleMessage1009 end;
    end.Data.Field1 = static_cast<uint8_t>(winner);
    Send(end);
    // The match's tuning ends with it: the weapon row first, then the rest.
    SendAll(MatchTuning::AtEnd(settings.equipment[0]));
    const MatchKinds::Messages effectRows = MatchKinds::EffectRowsBack(EffectRows());
    SendAll(effectRows);
    {
      std::lock_guard lock(mutex);
      summary.effectRowsBack += static_cast<int>(effectRows.size());
    }
    Send(net::BattleMessage1000065());
    endedAt = now;
    SetStage(Stage::Ended);
  }

  // The client's quick message: the team lines of its mates, one mate's answer.
  void QuickMessage(const net::BattleMessage670& request) {
    std::vector<PeerQuickMessages::Mate> mates;
    int clientSide = 1;
    if (players) {
      for (const PeerPlayers::Player& p : players->All()) {
        mates.push_back({p.seat, p.side, p.simulated});
        if (p.seat == kClientSeat) clientSide = p.side;
      }
    }
    SendAll(quickMessages.Take(request.Data.Field1.value, kClientSeat, clientSide, mates));
    std::lock_guard lock(mutex);
    summary.quickMessages = quickMessages.GetCounts();
  }

  void OnMessage(const BattlePeer::Received& r, double now) {
    if (!r.message) {
      Log::Error("battle peer: a client message of id " + std::to_string(r.id) + " did not decode");
      std::lock_guard lock(mutex);
      ++summary.decodeErrors;
      return;
    }
    {
      std::lock_guard lock(mutex);
      ++summary.decoded;
    }
    if (r.id == kHeartbeatId) return;
    const Stage stage = CurrentStage();
    if (stage == Stage::WaitingForLogin) {
      if (r.id != kLoginId) {
        Error("request " + std::to_string(r.id) + " (" + r.message->Name() + ") before the battle login");
        return;
      }
      const auto& login = static_cast<const net::BattleMessage1005&>(*r.message);
      clientPlayerId = login.Data.Field2.value ? static_cast<uint32_t>(login.Data.Field2.value) : login.Data.Field1.value;
      // Out of order: the volley before the battle it would be about has begun.
      if (settings.hostile) SendHostileVolley(true);
      SendBattleStart();
      SetStage(Stage::WaitingForReady);
      return;
    }
    switch (r.id) {
      case kLoginId:
        if (awaitingReturn) {
          TakeReturn(now);
          return;
        }
        Error("a second battle login");
        return;
      case kBuildCheckId:
        Send(net::BattleBuildCheck::Make());
        return;
      case kReadyId:
        if (stage != Stage::WaitingForReady) {
          Error("the client said it had loaded twice");
          return;
        }
        clockStartedAt = now;
        if (players) players->SpareClientUntil(now + settings.spareClientSeconds);
        {
          net::BattleMessage1008 clock;
          clock.Data.Field1.SetValue(settings.clockMs);
          Send(clock);
        }
        // The mode's tuning once the client has loaded: its battle's begin puts every changed row back.
        SendTuning();
        SendLateJoin();
        StartRound(now);
        return;
      // The room and match flow's signals, which the scripts send: kept as read, for the summary.
      case net::BattleMessage600::MessageId: {
        const auto& m = static_cast<const net::BattleMessage600&>(*r.message);
        KeepMatchFlowSignal("600 (" + std::to_string(static_cast<int>(m.Data.Field1)) + ")");
        return;
      }
      case net::BattleMessage640::MessageId: {
        const auto& m = static_cast<const net::BattleMessage640&>(*r.message);
        const bool both = m.Data.Field2.has_value() && m.Data.Field3.has_value();
        KeepMatchFlowSignal("640 (" + std::to_string(m.Data.Field1.value) +
                            (both ? ", kind " + std::to_string(static_cast<int>(*m.Data.Field3)) : ", incomplete") + ")");
        return;
      }
      case net::BattleMessage2045::MessageId: {
        const auto& m = static_cast<const net::BattleMessage2045&>(*r.message);
        KeepMatchFlowSignal("2045 (" + std::to_string(static_cast<int>(m.Data.Field1)) + ")");
        return;
      }
      case net::BattleMessage1197::MessageId:
        KeepMatchFlowSignal("1197");
        return;
      case net::BattleMessage15::MessageId: {
        const auto& moved = static_cast<const net::BattleMessage15&>(*r.message);
        if (players) players->MoveClient(FromNet(moved.Data.CharacterPositions.Field1));
        std::lock_guard lock(mutex);
        ++summary.clientReportsRelayed;
        return;
      }
      case net::BattleMessage1::MessageId: {
        // Where the client's player stands: for the capture of a variant battle's point,
        const auto& pose = static_cast<const net::BattleMessage1&>(*r.message).Data.PoseComponents;
        const auto value = [](const std::optional<net::NetF32>& f) {
          return f ? std::optional<float>(f->value) : std::nullopt;
        };
        if (variant) variant->TakeClientPose(value(pose.Field1), value(pose.Field2), value(pose.Field3));
        // And for the peer's own players, who aim and walk at it.
        FollowClientPose(static_cast<const net::BattleMessage1&>(*r.message));
        return;
      }
      case net::BattleMessage159::MessageId: {
        // The client lost track of a player: its full state, as the peer has it.
        const auto& ask = static_cast<const net::BattleMessage159&>(*r.message);
        const PeerPlayers::Player* p = players ? players->Find(ask.Data.Field1.value) : nullptr;
        if (!p || !p->simulated) return;
        Send(*PeerPlayers::StateOf(*p));
        std::lock_guard lock(mutex);
        ++summary.statesSent;
        return;
      }
      case net::BattleMessage139::MessageId: {
        // The slot of an item the client's player uses: the server's answer.
        const auto& item = static_cast<const net::BattleMessage139&>(*r.message);
        const uint16_t slot = item.Data.SlotId.value;
        const bool droneView = settings.droneRemoteView && slot == droneSlot;
        net::BattleMessage140 answer;
        // A drone's remote view is taken only while the server has reported it ready.
        answer.Data.PlayerId = droneView && !droneReady ? kItemUseRefused : kItemUseAccepted;
        answer.Data.SlotId = item.Data.SlotId;
        Send(answer);
        if (droneView && droneReady) {
          // Used: the view waits out the countdown, shown quietly (the answer has its hint).
          droneReady = false;
          SendDroneNotice(kDroneCountdown, true, true);
        } else if (droneView) {
          Error("the client used its drone's remote view (slot " + std::to_string(slot) +
               ") that the server had not reported ready; refused");
        }
        std::lock_guard lock(mutex);
        ++summary.itemUsesAnswered;
        if (droneView) ++(answer.Data.PlayerId == kItemUseAccepted ? summary.droneRemoteUses : summary.droneRemoteRefused);
        return;
      }
      case net::BattleMessage175::MessageId: {
        // The client's thrown object: the server takes it (its flight goes to the other clients).
        const auto& made = static_cast<const net::BattleMessage175&>(*r.message);
        net::BattleMessage176 taken;
        taken.Data.Field1.value = true;
        taken.Data.Field2 = made.Data.ObjectId;
        Send(taken);
        primedGrenades.Made(made);
        // No item-used-up notice (138): the thrown object's id does not say which
        // of the player's items it came from, and a wrong one is an error on the client.
        std::lock_guard lock(mutex);
        ++summary.clientObjectsTaken;
        summary.primedGrenades = primedGrenades.GetCounts();
        return;
      }
      case net::BattleMessage185::MessageId: {
        // The client gave up the object in its hand before the throw.
        primedGrenades.Withdrawn(static_cast<const net::BattleMessage185&>(*r.message));
        std::lock_guard lock(mutex);
        summary.primedGrenades = primedGrenades.GetCounts();
        return;
      }
      case net::BattleMessage49::MessageId:
        if (players && stage == Stage::Playing) ClientBoard(static_cast<const net::BattleMessage49&>(*r.message), now);
        return;
      case net::BattleMessage453::MessageId:
        if (players && stage == Stage::Playing) ClientBreak(static_cast<const net::BattleMessage453&>(*r.message));
        return;
      case net::BattleMessage380::MessageId:
        if (players && stage == Stage::Playing) ClientBrace(static_cast<const net::BattleMessage380&>(*r.message));
        return;
      case net::BattleMessage411::MessageId:
        if (players) ClientGunAction(static_cast<const net::BattleMessage411&>(*r.message));
        return;
      case net::BattleMessage63::MessageId:
        if (players) ClientGunAim(static_cast<const net::BattleMessage63&>(*r.message));
        return;
      case net::BattleMessage520::MessageId: {
        // Whether the client's reporting weapon is in its hands: the server keeps the last report.
        const bool held = static_cast<const net::BattleMessage520&>(*r.message).Data.Field1.value;
        std::lock_guard lock(mutex);
        ++(held ? summary.clientWeaponHeldReports : summary.clientWeaponAwayReports);
        summary.clientWeaponHeld = held;
        return;
      }
      case net::BattleMessage23::MessageId: {
        // The client's weapon state byte: its gun's strike, 1 at nothing in reach, 2 at a target. The server
        // relays it to the other clients (24); the scripted players take nothing from it, so it is kept.
        const uint8_t mode = static_cast<const net::BattleMessage23&>(*r.message).Data.Field1.value;
        std::lock_guard lock(mutex);
        if (mode == 1 || mode == 2) {
          ++summary.clientStrikes;
          if (mode == 2) ++summary.clientStrikesOnTarget;
        } else {
          ++summary.clientStrikesRefused;
          Log::Warning("battle peer: the client's weapon state byte " + std::to_string(mode) +
                       " is no strike; refused");
        }
        return;
      }
      case net::BattleMessage550::MessageId:
        if (players && stage == Stage::Playing) ClientQuickUse(static_cast<const net::BattleMessage550&>(*r.message));
        return;
      case net::BattleMessage191::MessageId:
        if (players) ClientSightSwitch(static_cast<const net::BattleMessage191&>(*r.message));
        return;
      case net::BattleMessage33::MessageId:
        ClientGroundKind(static_cast<const net::BattleMessage33&>(*r.message));
        return;
      case net::BattleMessage200::MessageId: {
        const auto& launch = static_cast<const net::BattleMessage200&>(*r.message);
        SendCounted(blasts.Launched(launch), blasts, summary.blasts);
        SendCounted(thrownCharges.Launched(launch), thrownCharges, summary.thrownCharges);
        SendCounted(zoneCharges.Launched(launch, now), zoneCharges, summary.zoneCharges);
        SendCounted(markerGrenades.Launched(launch), markerGrenades, summary.markerGrenades);
        SendCounted(sensorDarts.Launched(launch), sensorDarts, summary.sensorDarts);
        return;
      }
      case net::BattleMessage431::MessageId:
        thrownCharges.Reported(static_cast<const net::BattleMessage431&>(*r.message));
        SendCounted({}, thrownCharges, summary.thrownCharges);
        return;
      case net::BattleMessage433::MessageId:
        markerGrenades.Moved(static_cast<const net::BattleMessage433&>(*r.message));
        SendCounted({}, markerGrenades, summary.markerGrenades);
        return;
      case net::BattleMessage183::MessageId:
        markerGrenades.Rested(static_cast<const net::BattleMessage183&>(*r.message));
        SendCounted({}, markerGrenades, summary.markerGrenades);
        return;
      case net::BattleMessage400::MessageId:
        return CountGuns(guns.StepUp(static_cast<const net::BattleMessage400&>(*r.message)));
      case net::BattleMessage404::MessageId:
        return CountGuns(guns.Mounted(static_cast<const net::BattleMessage404&>(*r.message)));
      case net::BattleMessage402::MessageId:
        return CountGuns(guns.Leave());
      case net::BattleMessage160::MessageId:
        return CountMounts([&] { mounts.InstallBegun(static_cast<const net::BattleMessage160&>(*r.message)); });
      case net::BattleMessage162::MessageId:
        return CountMounts([&] { mounts.Installed(static_cast<const net::BattleMessage162&>(*r.message)); });
      case net::BattleMessage164::MessageId:
        return CountMounts([&] { mounts.RetrieveBegun(static_cast<const net::BattleMessage164&>(*r.message)); });
      case net::BattleMessage166::MessageId:
        return CountMounts([&] { mounts.Retrieved(static_cast<const net::BattleMessage166&>(*r.message)); });
      case net::BattleMessage31::MessageId:
        if (players && stage == Stage::Playing) ChargeTriggered(static_cast<const net::BattleMessage31&>(*r.message), now);
        return;
      case net::BattleMessage128::MessageId:
        if (stage == Stage::Playing) ClientLaunch(static_cast<const net::BattleMessage128&>(*r.message), now);
        return;
      case net::BattleMessage179::MessageId:
        launches.Moved(static_cast<const net::BattleMessage179&>(*r.message));
        zoneCharges.Moved(static_cast<const net::BattleMessage179&>(*r.message));
        primedGrenades.Thrown(static_cast<const net::BattleMessage179&>(*r.message), now);
        sensorDarts.Moved(static_cast<const net::BattleMessage179&>(*r.message));
        SendCounted({}, sensorDarts, summary.sensorDarts);
        return;
      case net::BattleMessage211::MessageId:
        if (stage == Stage::Playing) ClientLaunchHit(static_cast<const net::BattleMessage211&>(*r.message), now);
        return;
      case net::BattleMessage374::MessageId: {
        if (!players || stage != Stage::Playing) return;
        const auto& use = static_cast<const net::BattleMessage374&>(*r.message);
        // An item used on a supply pack lying in the world, else an installed charge's set-off.
        const uint32_t kind = PackedIdUtil::GetKind(use.Data.ObjectId.value);
        if (kind == kSupplyPackKind)
          ClientSupplyPackUse(use);
        else
          InstalledChargeSetOff(use, kind == kHeatChargeKind ? heatCharges : plantedCharges);
        return;
      }
      case net::BattleMessage438::MessageId:
        if (players && stage == Stage::Playing) BlastGoneOff(static_cast<const net::BattleMessage438&>(*r.message), now);
        return;
      case net::BattleMessage493::MessageId: {
        // The client's mark on the map: the server puts the spot on every player's markers, keyed by the
        // player who marked it.
        net::BattleMessage494 marker;
        marker.Data.Field1 = kClientSeat;
        marker.Data.Field2 = static_cast<const net::BattleMessage493&>(*r.message).Data.Point;
        Send(marker);
        std::lock_guard lock(mutex);
        ++summary.clientMarks;
        return;
      }
      case net::BattleMessage17::MessageId: {
        // The client's window entry from its rope waits for the server's word.
        bool refused = false;
        {
          std::lock_guard lock(mutex);
          refused = settings.windowRefused && stage == Stage::Playing && summary.windowEntriesRefused == 0;
        }
        Send(WindowEntryAnswer(stage == Stage::Playing && !refused));
        std::lock_guard lock(mutex);
        ++summary.windowEntriesAnswered;
        if (refused) ++summary.windowEntriesRefused;
        return;
      }
      case net::BattleMessage362::MessageId: {
        const auto& report = static_cast<const net::BattleMessage362&>(*r.message);
        const bool fresh = !placements.Has(report.Data.Field1.value);
        SendAnswer(placements.Place(report, kClientSeat));
        // The objective device put down: the site it stands in holds it.
        if (objective && fresh && placements.Has(report.Data.Field1.value) &&
            PackedIdUtil::GetKind(report.Data.Field1.value) == kSurfaceDeviceKind) {
          const auto& at = report.Data.Field4.Field2;
          SendObjective(objective->DevicePlaced({at.X.value, at.Y.value, at.Z.value}, kClientSeat));
          objectiveDevice = report.Data.Field1.value;
          SendDeviceState();
        }
        if (fresh && placements.Has(report.Data.Field1.value) &&
            PackedIdUtil::GetKind(report.Data.Field1.value) == kLaidWireKind) {
          SettleLaidWire(report);
          if (round == 1 && settings.strikeAfterWire >= 0 && !strikeAfterWireSet) {
            strikeAfterWireSet = true;
            nextStrikeAt = now + settings.strikeAfterWire;
            players->SpareLastOpponent(true);
          }
        }
        return;
      }
      case net::BattleMessage653::MessageId: {
        // The client applied its objective value itself; the server keeps what it was told.
        const int value = static_cast<int>(static_cast<const net::BattleMessage653&>(*r.message).Data.Field1);
        if (settings.targetContest && stage == Stage::Playing)
          if (const std::optional<uint8_t> back = targetDevice.Contest(value)) {
            net::BattleMessage655 feedback;
            feedback.Data.Field1 = *back;
            Send(feedback);
            std::lock_guard lock(mutex);
            summary.targetDevice = targetDevice.GetCounts();
          }
        // The device placed in one of the round's active sites begins the device phase.
        if (objective && value == kObjectivePlaced && stage == Stage::Playing && playPhase != kPhaseDevice &&
            objective->HoldsInActiveSite()) {
          playPhase = kPhaseDevice;
          net::BattleMessage1017 state;
          state.Data.Round = Round(now, playPhase, stageEndsAt - now, std::nullopt);
          Send(state);
          {
            std::lock_guard lock(mutex);
            ++summary.objectiveDevicePhases;
          }
          SendDeviceState();
        }
        std::lock_guard lock(mutex);
        ++summary.clientObjectiveValues;
        summary.clientObjectiveLast = value;
        return;
      }
      case net::BattleMessage226::MessageId: {
        // The client's revive of a downed mate: started or abandoned.
        const auto& revive = static_cast<const net::BattleMessage226&>(*r.message);
        mateDowned.Revive(now, revive.Data.CharacterId.value, revive.Data.Field4);
        std::lock_guard lock(mutex);
        summary.mateDowned = mateDowned.GetCounts();
        return;
      }
      case net::BattleMessage660::MessageId: {
        std::lock_guard lock(mutex);
        ++summary.clientQuickDrops;
        return;
      }
      case net::BattleMessage659::MessageId: {
        // The device picked up again: no site holds it.
        if (objective) SendObjective(objective->DeviceTaken());
        std::lock_guard lock(mutex);
        ++summary.clientPickUps;
        return;
      }
      case net::BattleMessage366::MessageId: {
        const auto& recall = static_cast<const net::BattleMessage366&>(*r.message);
        if (thrownCharges.Holds(recall.Data.Field1.value)) {
          SendCounted(thrownCharges.TakenBack(recall, kClientSeat), thrownCharges, summary.thrownCharges);
          return;
        }
        if (sensorDarts.Holds(recall.Data.Field1.value)) {
          SendCounted(sensorDarts.TakenBack(recall, kClientSeat), sensorDarts, summary.sensorDarts);
          return;
        }
        const bool held = placements.Has(recall.Data.Field1.value);
        SendAnswer(placements.Recall(recall, kClientSeat));
        // The objective device taken back: no site holds it.
        if (objective && held && !placements.Has(recall.Data.Field1.value) &&
            PackedIdUtil::GetKind(recall.Data.Field1.value) == kSurfaceDeviceKind)
          SendObjective(objective->DeviceTaken());
        return;
      }
      case net::BattleMessage90::MessageId:
      case net::BattleMessage86::MessageId:
      case net::BattleMessage92::MessageId:
      case net::BattleMessage88::MessageId:
      case net::BattleMessage97::MessageId:
      case net::BattleMessage94::MessageId:
        DroneRequest(r.id, *r.message);
        return;
      case net::BattleMessage142::MessageId: {
        // Only the blocked-action report on the car it drives counts as the client's answer to the effect.
        const auto& report = static_cast<const net::BattleMessage142&>(*r.message);
        if (droneDisabledOn && static_cast<int>(report.Data.RequestKind) == kBlockedActionKind &&
            static_cast<uint64_t>(report.Data.ObjectId) == drone.Viewed()) {
          std::lock_guard lock(mutex);
          ++summary.droneBlockedReports;
        }
        return;
      }
      case net::BattleMessage463::MessageId: {
        // A state event goes to every player, its own included.
        const auto& event = static_cast<const net::BattleMessage463&>(*r.message);
        Send(*MatchKinds::RelayStateEvent(kClientSeat, event));
        std::string refused;
        if (settings.targetDevice) targetDevice.Hear(event, refused);
        if (!refused.empty()) Log::Warning("battle peer: " + refused);
        std::lock_guard lock(mutex);
        ++summary.stateEventsRelayed;
        // Kind 7 is a jump only from a car the client drives; other senders use the kind for their own.
        if (event.Data.Field1.value == kDroneJumpEvent && drone.Viewed() != 0) ++summary.droneJumps;
        summary.targetDevice = targetDevice.GetCounts();
        return;
      }
      case net::BattleMessage105::MessageId:
      case net::BattleMessage108::MessageId:
      case net::BattleMessage104::MessageId:
      case net::BattleMessage101::MessageId:
        CameraRequest(r.id, *r.message);
        return;
      case net::BattleMessage670::MessageId:
        QuickMessage(static_cast<const net::BattleMessage670&>(*r.message));
        return;
      case net::BattleMessage136::MessageId:
        if (players && stage == Stage::Playing) DroneGunShot(static_cast<const net::BattleMessage136&>(*r.message));
        return;
      case net::BattleMessage19::MessageId: {
        guns.ShotTaken();
        {
          std::lock_guard lock(mutex);
          ++summary.clientShots;
          summary.clientGuns = guns.GetCounts();
        }
        if (!players || stage != Stage::Playing) return;
        const auto& shot = static_cast<const net::BattleMessage19&>(*r.message);
        for (const net::NetShotRay& ray : shot.Data.Rays) {
          // A hit naming a character (id 0 is none) tells which of its zones the client's ray met.
          if (ray.Hit && ray.Hit->Field1.value != 0) {
            std::lock_guard lock(mutex);
            ++summary.clientZones[ray.Hit->Field3.value];
          }
          ClientShot(FromNet(ray.Ray.Field1), FromNet(ray.Ray.Field2));
        }
        return;
      }
      case net::BattleMessage3::MessageId:
        if (players && stage == Stage::Playing)
          ClientStateReport(static_cast<const net::BattleMessage3&>(*r.message).Data.ReportKind.value, now);
        return;
      case net::BattleMessage155::MessageId: {
        const auto& shot = static_cast<const net::BattleMessage155&>(*r.message);
        const bool taken = melee.Take(shot);
        {
          std::lock_guard lock(mutex);
          summary.clientMelee = melee.GetCounts();
        }
        if (!taken) return;
        if (!players || stage != Stage::Playing) return;
        ClientShot(FromNet(shot.Data.Field1.Field1), FromNet(shot.Data.Field1.Field2));
        return;
      }
      default:
        return;
    }
  }

  // A placement or recall the server refused is the client's fault: an error, nothing sent.
  void SendAnswer(ObjectPlacements::Answer answer) {
    if (!answer.error.empty()) {
      Error(answer.error);
      return;
    }
    SendAll(answer.messages);
    std::lock_guard lock(mutex);
    // The client's own: the peer's players' charges go into the same world.
    summary.clientObjectsPlaced = placements.PlacedBy(kClientSeat);
    summary.clientObjectsRecalled = placements.RecalledBy(kClientSeat);
    summary.clientChargesPlanted = placements.PlacedBy(kClientSeat, kPlantedChargeKind);
    summary.clientHeatCharges = placements.PlacedBy(kClientSeat, kHeatChargeKind);
    summary.clientSupplyPacks = placements.PlacedBy(kClientSeat, kSupplyPackKind);
    summary.clientInterceptors = placements.PlacedBy(kClientSeat, kInterceptorKind);
    summary.clientSurfaceDevices = placements.PlacedBy(kClientSeat, kSurfaceDeviceKind);
    summary.clientTwoSidedDevices = placements.PlacedBy(kClientSeat, kTwoSidedDeviceKind);
    summary.clientTwoSidedHeld = placements.Holding(kClientSeat, kTwoSidedDeviceKind);
  }

  // The server holds the laid wire where the placement put it, and moves the wire's entity
  // there on every client: a tween of its local position (the wire has no parent).
  void SettleLaidWire(const net::BattleMessage362& report) {
    net::BattleMessage610 move;
    move.Data.Field1 = report.Data.Field1;
    move.Data.Field2 = net::NetF32(kWireSettleSeconds);
    move.Data.Field3 = report.Data.Field4.Field2;
    Send(move);
    std::lock_guard lock(mutex);
    ++summary.clientWiresSettled;
  }

  // The peer's own player's charge: a refusal is the peer's own fault, logged, nothing sent.
  void SendSupplyPack(ObjectPlacements::Answer answer) {
    if (!answer.error.empty()) {
      Log::Error("battle peer: its player's supply pack: " + answer.error);
      return;
    }
    SendAll(answer.messages);
    std::lock_guard lock(mutex);
    summary.peerSupplyPack = supplyPack.GetCounts();
  }

  void SendPlacedTool(ObjectPlacements::Answer answer) {
    if (!answer.error.empty()) {
      Log::Error("battle peer: its player's placed tool: " + answer.error);
      return;
    }
    SendAll(answer.messages);
    std::lock_guard lock(mutex);
    summary.peerInterceptor = interceptor.GetCounts();
    summary.peerWire = wire.GetCounts();
  }

  void SendChargeAnswer(ObjectPlacements::Answer answer) {
    if (!answer.error.empty()) {
      Log::Error("battle peer: its player's charge: " + answer.error);
      return;
    }
    SendAll(answer.messages);
    std::lock_guard lock(mutex);
    summary.peerObjectsPlaced = charge.Placed();
    summary.peerObjectsRecalled = charge.Recalled();
    summary.peerDeviceReports = charge.DeviceReports();
  }

  // The client's use of the map's cameras: a camera taken, its looks, the leave. Its looks are
  // relayed to the other clients, of which the loopback match has none.
  void CameraRequest(uint32_t id, const net::IBattleMessage& message) {
    SideTwoCameras::Answer answer;
    if (id == net::BattleMessage105::MessageId) {
      const uint32_t camera = static_cast<const net::BattleMessage105&>(message).Data.Field1.value;
      answer = clientCameras.Take(camera, CameraStateOf(camera));
      if (settings.breakWatchedCamera && !watchedBreakDone && !watchedBreak && answer.error.empty() &&
          CameraStands(camera))
        watchedBreak = std::make_pair(Now() + kWatchedBreakDelay, camera);
    } else if (id == net::BattleMessage108::MessageId) {
      const auto& look = static_cast<const net::BattleMessage108&>(message).Data;
      std::optional<float> yaw, pitch;
      if (look.Field3) yaw = look.Field3->value;
      if (look.Field2) pitch = look.Field2->value;
      answer = clientCameras.Look(look.Field1.value, yaw, pitch);
    } else if (id == net::BattleMessage101::MessageId) {
      const auto& scan = static_cast<const net::BattleMessage101&>(message).Data;
      clientCameras.Scan(scan.Field1.value, static_cast<int>(scan.Characters.Items().size()));
    } else {
      answer = clientCameras.Leave();
    }
    if (!answer.error.empty()) {
      Error(answer.error);
    } else {
      SendAll(answer.toAll);
    }
    std::lock_guard lock(mutex);
    summary.clientCameras = clientCameras.GetCounts();
  }

  // A notice for the client's drone item by its slot (98).
  void SendDroneNotice(uint8_t notice, bool start, bool quiet) {
    net::BattleMessage98 m;
    m.Data.SlotId.value = droneSlot;
    m.Data.Notice.value = notice;
    m.Data.Start.value = start;
    m.Data.Quiet.value = quiet;
    Send(m);
    std::lock_guard lock(mutex);
    if (notice == kDroneReady) ++summary.droneReadyNotices;
  }

  // The client's scout drone: its cars, the views through them and the leaves.
  void DroneRequest(uint32_t id, const net::IBattleMessage& message) {
    PeerDrone::Messages out;
    switch (id) {
      case net::BattleMessage90::MessageId: {
        const auto& placed = static_cast<const net::BattleMessage90&>(message).Data;
        drone.Placed(static_cast<uint64_t>(placed.ObjectId));
        droneSlot = static_cast<uint16_t>(static_cast<uint64_t>(placed.ObjectId) & 0xFFFF);
        // An opponent comes out in front of it, for its gun.
        if (players && CurrentStage() == Stage::Playing)
          hunt.StandBeforeCar(*players, walls.Empty() ? nullptr : &walls, FromNet(placed.Placement.Field1),
                              placed.Placement.Field2.Y.value);
        break;
      }
      case net::BattleMessage86::MessageId: {
        const auto car = static_cast<uint64_t>(static_cast<const net::BattleMessage86&>(message).Data.ObjectId);
        out = drone.Switch(car);
        // An opponent shoots the car down while the client's player still looks through it.
        if (settings.droneShotDriven && !out.empty()) carShot.Plan(car, Now());
        if (settings.droneDisabled && !out.empty() && !droneDisableDone) {
          droneDisableDone = true;
          droneDisableAt = Now() + kDroneDisableAfter;
        }
        break;
      }
      case net::BattleMessage92::MessageId:
        drone.Pose();
        break;
      case net::BattleMessage88::MessageId:
        drone.Scan();
        break;
      case net::BattleMessage97::MessageId: {
        const uint64_t car = drone.Viewed();
        out = drone.Leave();
        droneDisableAt = -1;
        if (droneDisabledOn) {
          // Left under the effect: the effect ends with the drive.
          droneDisabledOn = false;
          Send(*DisablingEffect(false));
          std::lock_guard lock(mutex);
          ++summary.droneDisabledLeaves;
        }
        hunt.LeaveCar();
        if (!settings.droneRemoteView) {
          // The car the client leaves stays out where the other side may shoot it down.
          carShot.Plan(car, Now());
        } else if (car != 0 && !out.empty()) {
          // A car left out can be looked through from afar: the remote view is ready for its item.
          SendAll(out);
          out.clear();
          droneReady = true;
          SendDroneNotice(kDroneReady, false, false);
        }
        break;
      }
      case net::BattleMessage94::MessageId: {
        const auto car = static_cast<uint64_t>(static_cast<const net::BattleMessage94&>(message).Data.ObjectId);
        if (drone.IsOut(car)) {
          std::lock_guard lock(mutex);
          ++summary.droneTakenBack;
        }
        drone.TakenBack(car);
        carShot.TakenBack(car);
        hunt.LeaveCar();
        break;
      }
      default:
        return;
    }
    SendAll(out);
    std::lock_guard lock(mutex);
    summary.droneCarsPlaced = drone.Placements();
    summary.droneViews = drone.Views();
    summary.dronePoses = drone.Poses();
    summary.droneScans = drone.Scans();
    summary.droneLeaves = drone.Leaves();
    summary.hunterCarStands = hunt.CarStands();
  }

  // The disabling effect on the client's player, due while it still drives its drone.
  void StepDroneDisabling(double now) {
    if (droneDisableAt < 0 || now < droneDisableAt) return;
    droneDisableAt = -1;
    if (drone.Viewed() == 0) return;
    droneDisabledOn = true;
    Send(*DisablingEffect(true));
    std::lock_guard lock(mutex);
    ++summary.droneDisablings;
  }
  static std::shared_ptr<net::BattleMessage371> DisablingEffect(bool on) {
    auto effect = std::make_shared<net::BattleMessage371>();
    effect->Data.Field1 = kClientSeat;
    effect->Data.Field2 = kDisablingStatus;
    effect->Data.Field3.value = on ? 1.0f : 0.0f;
    return effect;
  }

  // The client's drone fires its gun at the characters it has on screen: every client is told of the
  // shot and of the living players of the other side it reached, where the client saw them.
  void DroneGunShot(const net::BattleMessage136& shot) {
    const PeerPlayers::Player* client = players->Find(kClientSeat);
    auto hits = std::make_shared<net::BattleMessage137>();
    hits->Data.Field1 = kClientSeat;
    hits->Data.Field2 = shot.Data.Origin;
    const auto& bones = shot.Data.BonePositions.Items();
    const auto& ids = shot.Data.CharacterIds.Items();
    int reached = 0;
    for (size_t i = 0; i < std::min(bones.size(), ids.size()); ++i) {
      const uint8_t seat = ids[i].value;
      const PeerPlayers::Player* target = players->Find(seat);
      if (!client || !target || !target->alive || target->side == client->side) continue;
      hits->Data.Field3.Add(bones[i]);
      hits->Data.Field4.Add(net::NetU8(seat));
      ++reached;
    }
    Send(*hits);
    std::lock_guard lock(mutex);
    ++summary.droneGunShots;
    summary.droneGunHits += reached;
  }

  // The peer's players' board on a slot of the map, put up and broken.
  void SendBarricade(const PeerBarricade::Messages& messages) {
    if (messages.empty() && barricade.OutOfReach() == summary.peerBarricadesOutOfReach) return;
    SendAll(messages);
    std::lock_guard lock(mutex);
    summary.peerBarricadesPutUp = barricade.PutUp();
    summary.peerBarricadesBroken = barricade.Broken();
    summary.peerBreaksReported = barricade.BreaksReported();
    summary.peerBarricadesOutOfReach = barricade.OutOfReach();
  }

  void ClientShot(const Point3& origin, const Point3& direction) {
    const int killsBefore = players->GetCounts().kills;
    PeerPlayers::Messages out = players->ClientShot(origin, direction);
    const int newKills = players->GetCounts().kills - killsBefore;
    roundKills[players->ClientSide()] += newKills;
    {
      std::lock_guard lock(mutex);
      if (!out.empty()) ++summary.clientHits;
      summary.clientKills += newKills;
    }
    SendAll(out);
    if (out.empty()) ShotAtTheLevel(origin, direction);
  }

  // A shot that struck no player may break a block of a wall segment or a camera prop first in its way.
  void ShotAtTheLevel(const Point3& origin, const Point3& direction) {
    SendAll(levelHits.Shot(walls, kClientSeat, origin, direction, PeerPlayers::kShotRange));
    const LevelHits::Counts& counts = levelHits.GetCounts();
    if (round == 1 && CurrentStage() == Stage::Playing && settings.strikeAfterBreaks >= 0 && !strikeAfterBreaksSet &&
        counts.blockHits > 0 && counts.propsBroken > 0) {
      strikeAfterBreaksSet = true;
      nextStrikeAt = Now() + settings.strikeAfterBreaks;
      players->SpareLastOpponent(true);
    }
    std::lock_guard lock(mutex);
    summary.level = counts;
  }

  // A scripted act of the peer's players: its messages go out and its counts into the summary.
  template <class Act, class Counts>
  void StepAct(double now, Act& act, Counts& counts) {
    SendAll(act.Step(now, *players));
    std::lock_guard lock(mutex);
    counts = act.GetCounts();
  }

  // One of the peer's players flies its drone.
  void StepFlight(double now) { SendFlight(flight.Step(now, *players, kClientSeat)); }
  void SendFlight(PeerFlight::Messages out) {
    SendAll(out);
    std::lock_guard lock(mutex);
    summary.flight = flight.GetCounts();
  }

  // A player of the other side watches through a map camera and scans.
  void StepScope(double now) {
    PeerScope::Messages out = scope.Step(now, *players);
    if (out.empty()) return;
    SendAll(std::move(out));
    std::lock_guard lock(mutex);
    summary.scope = scope.GetCounts();
  }

  void StepCameraWatch(double now) {
    const uint32_t camera = cameraWatch.GetCamera();
    SendAll(cameraWatch.Step(now, CameraStands(camera), [this, camera] { return CameraFinds(camera); }));
    std::lock_guard lock(mutex);
    summary.cameraScans = cameraWatch.Scans();
    summary.cameraRevealed = cameraWatch.Revealed();
  }

  // The client's player is down and watches a mate: its opponents wound the mates it may watch.
  void StepMateWounds(double now) {
    if (!settings.woundWatchedMates && !settings.fellWatchedMates) return;
    const PeerPlayers::Player* own = players->Find(kClientSeat);
    if (!own || own->alive) {
      clientDownSince.reset();
      mateVolleys = 0;
      return;
    }
    if (!clientDownSince) clientDownSince = now;
    constexpr double kFirstVolley = 6.0, kVolleyGap = 2.0;
    constexpr int kVolleys = 3;
    // Felling goes on while a mate stands: each volley takes a share of every mate's health.
    const bool fell = settings.fellWatchedMates;
    if ((!fell && mateVolleys >= kVolleys) || now < *clientDownSince + kFirstVolley + kVolleyGap * mateVolleys) return;
    ++mateVolleys;
    const PeerPlayers::Messages out = players->WoundMatesOfClient(fell);
    int hits = 0, kills = 0;
    for (const auto& m : out) {
      hits += dynamic_cast<const net::BattleMessage137*>(m.get()) ? 1 : 0;
      kills += dynamic_cast<const net::BattleMessage51*>(m.get()) ? 1 : 0;
    }
    SendAll(out);
    std::lock_guard lock(mutex);
    summary.matesWounded += hits;
    summary.matesFelled += kills;
  }

  // An opponent shoots the camera the client's player watches through: the client leaves it by itself.
  void StepWatchedBreak(double now) {
    if (!watchedBreak || now < watchedBreak->first) return;
    const uint32_t camera = watchedBreak->second;
    watchedBreak.reset();
    watchedBreakDone = true;
    const PeerPlayers::Player* own = players->Find(kClientSeat);
    uint8_t shooter = 0;
    for (const auto& p : players->All()) {
      if (own && p.side != own->side) {
        shooter = p.seat;
        break;
      }
    }
    for (size_t i = 0; i < walls.Props().size(); ++i) {
      if (static_cast<uint32_t>(walls.Props()[i].id) != camera || walls.Props()[i].broken) continue;
      auto broken = std::make_shared<net::BattleMessage103>();
      broken->Data.Field1 = camera;
      broken->Data.Field2 = shooter;
      broken->Data.Field3 = LevelHits::kShotReason;
      walls.BreakProp(i);
      clientCameras.Broke(camera);
      SendAll({broken});
      std::lock_guard lock(mutex);
      ++summary.watchedCamerasBroken;
      return;
    }
  }

  // The client's report of a change of its stance: on its first way down to lying or up from it in the
  // round (as the settings say which), the server tells its agent it is downed.
  void ClientStateReport(int32_t code, double now) {
    using MidwayDown = Settings::MidwayDown;
    const bool lyingDown = code >= 11 && code <= 14, gettingUp = code >= 15 && code <= 18;
    if (settings.knockDownMidway == MidwayDown::Never || midwayDownRound == round) return;
    if (!(settings.knockDownMidway == MidwayDown::LyingDown ? lyingDown : gettingUp)) return;
    const PeerPlayers::Player* client = players->Find(kClientSeat);
    if (!client || !client->alive) return;
    midwayDownRound = round;
    midwayUpAt = now + PeerKnockDown::kNoticeFirstGap;
    if (players->ClientSparedUntil() < midwayUpAt + 1) players->SpareClientUntil(midwayUpAt + 1);
    Send(*PeerKnockDown::Notice(client->seat, PeerKnockDown::kNoticeDowned));
    std::lock_guard lock(mutex);
    ++summary.midwayDown.downs;
  }

  void StepMidwayUp(double now) {
    if (midwayUpAt < 0 || now < midwayUpAt) return;
    midwayUpAt = -1;
    const PeerPlayers::Player* client = players->Find(kClientSeat);
    if (!client || !client->alive) return;
    Send(*PeerKnockDown::Notice(client->seat, PeerKnockDown::kNoticeRevived));
    std::lock_guard lock(mutex);
    ++summary.midwayDown.ups;
  }

  // In the last round, once the client's player is done (as the settings say when that is).
  void StepKnockDown(double now) {
    using KnockDown = Settings::KnockDown;
    if (settings.knockDownClient == KnockDown::Never || round < settings.rounds) return;
    if (drone.Leaves() > droneLeavesSeen) droneLeavesSeen = drone.Leaves(), droneLeftAt = now;
    const double idleSince = settings.knockDownClient == KnockDown::AfterDroneLeave
                                 ? droneLeftAt
                                 : stageEndsAt - PeerKnockDown::kIdleBeforeEnd;
    // The notices take the client's player through each downed form: it is kept alive for them until
    // they are over, however slowly its plan went.
    if (settings.knockDownByNotices && !knockDown.Finished() && players->ClientSparedUntil() < stageEndsAt + 1)
      players->SpareClientUntil(stageEndsAt + 1);
    SendAll(knockDown.Step(now, stageEndsAt, idleSince, *players));
    std::lock_guard lock(mutex);
    summary.knockDown = knockDown.GetCounts();
  }

  // The client's pose report carries the parts of its position that changed: its player follows them,
  // so the peer knows where it stands between its rarer position reports (15).
  void FollowClientPose(const net::BattleMessage1& pose) {
    const PeerPlayers::Player* own = players ? ClientPlayer() : nullptr;
    if (!own) return;
    const net::BattleData5& c = pose.Data.PoseComponents;
    Point3 at = own->position;
    if (c.Field1) at.x = c.Field1->value;
    if (c.Field2) at.y = c.Field2->value;
    if (c.Field3) at.z = c.Field3->value;
    players->MoveClient(at);
  }

  // The client's grenade went off: the blast's hits and kills count as its shots' do,
  // and the same blast breaks the wall segments' blocks in its reach.
  void BlastGoneOff(const net::BattleMessage438& report, double now) {
    const int goOffsBefore = blasts.GetCounts().clientGoOffs;
    SendCounted(CountingClientKills([&] { return blasts.WentOff(report, *players, now); }), blasts, summary.blasts);
    if (blasts.GetCounts().clientGoOffs > goOffsBefore) BlastAtTheLevel(PeerBlasts::Centre(report), PeerBlasts::kBlastReach);
  }

  void BlastAtTheLevel(const Point3& centre, float reach) {
    SendAll(levelHits.Blast(walls, centre, reach));
    std::lock_guard lock(mutex);
    summary.level = levelHits.GetCounts();
  }

  // What a blast of the client's made, its kills counted as its shots' are.
  template <class Blast>
  PeerPlayers::Messages CountingClientKills(Blast blast) {
    const int killsBefore = players->GetCounts().kills;
    PeerPlayers::Messages out = blast();
    const int newKills = players->GetCounts().kills - killsBefore;
    roundKills[players->ClientSide()] += newKills;
    std::lock_guard lock(mutex);
    summary.clientKills += newKills;
    return out;
  }

  // A trigger sets off the client's thrown charges while one is out; with none out and an installed charge
  // down, the installed charge's set-off (374) follows.
  void ChargeTriggered(const net::BattleMessage31& report, double now) {
    if (!thrownCharges.HasChargeOut()) {
      for (ClientPlantedCharges* installed : {&plantedCharges, &heatCharges}) {
        if (placements.Holding(kClientSeat, installed->Kind()) == 0) continue;
        installed->Triggered();
        std::lock_guard lock(mutex);
        summary.plantedCharges = plantedCharges.GetCounts();
        summary.heatCharges = heatCharges.GetCounts();
        return;
      }
    }
    ThrownChargeTriggered(report, now);
  }

  // The client's use of a supply pack in the world: taken when the pack is there.
  void ClientSupplyPackUse(const net::BattleMessage374& use) {
    const bool there = placements.Has(use.Data.ObjectId.value);
    if (!there)
      Error("the client used supply pack " + std::to_string(use.Data.ObjectId.value) + " (item " +
            std::to_string(use.Data.SlotId.value) + "), which is not in the world");
    // A use of the pack there takes one of its pieces: the server grants it to the box.
    if (there) {
      net::BattleMessage375 granted;
      granted.Data.Field1 = kClientSeat;
      granted.Data.Field2.value = use.Data.SlotId.value;
      granted.Data.Field3 = use.Data.ObjectId;
      granted.Data.Field4.value = true;
      Send(granted);
    }
    std::lock_guard lock(mutex);
    ++(there ? summary.clientSupplyUses : summary.clientSupplyUsesRefused);
  }

  // The client's installed charge set off: its blast's hits and kills count as its shots' do.
  void InstalledChargeSetOff(const net::BattleMessage374& request, ClientPlantedCharges& installed) {
    SendAll(CountingClientKills([&] { return installed.SetOff(request, kClientSeat, placements, *players); }));
    for (const Point3& centre : installed.TakeBlasts()) BlastAtTheLevel(centre, ClientPlantedCharges::kBlastReach);
    std::lock_guard lock(mutex);
    summary.plantedCharges = plantedCharges.GetCounts();
    summary.heatCharges = heatCharges.GetCounts();
  }

  // The client's launched rounds: the server stops each where it hits and ends it.
  void ClientLaunch(const net::BattleMessage128& request, double now) {
    std::string error;
    launches.Launched(request, now, error);
    if (!error.empty()) Error(error);
    SendCounted({}, launches, summary.clientLaunches);
  }

  void ClientLaunchHit(const net::BattleMessage211& report, double now) {
    std::string error;
    PeerPlayers::Messages out = launches.Hit(report, now, error);
    if (!error.empty()) Error(error);
    SendCounted(out, launches, summary.clientLaunches);
  }

  // The client's thrown charge set off by its trigger: the blasts' hits and kills count as its shots' do.
  void ThrownChargeTriggered(const net::BattleMessage31& report, double now) {
    SendCounted(CountingClientKills([&] { return thrownCharges.Triggered(report, *players, now); }), thrownCharges,
                summary.thrownCharges);
    // The charge's blast breaks the map's blocks in its reach as the grenade's does.
    for (const Point3& centre : thrownCharges.TakeBlasts()) BlastAtTheLevel(centre, ClientThrownCharges::kBlastReach);
  }

  void CountGuns(const ClientGuns::Messages& answers) {
    SendAll(answers);
    std::lock_guard lock(mutex);
    summary.clientGuns = guns.GetCounts();
  }

  template <class Take>
  void CountMounts(Take take) {
    take();
    std::lock_guard lock(mutex);
    summary.clientMounts = mounts.GetCounts();
  }

  void SendPeerZoneCharge(const PeerZoneCharge::Messages& out) {
    SendAll(out);
    std::lock_guard lock(mutex);
    summary.peerZoneCharge = peerZoneCharge.GetCounts();
  }

  void StepHunt(double now) {
    if (!hunt.Step(now, *players, walls.Empty() ? nullptr : &walls)) return;
    std::lock_guard lock(mutex);
    summary.hunterStands = hunt.Stands();
  }

  void SendRoundCarry() {
    const PeerPlayers::Player* carrier = CarriedItems::Carrier(*players);
    roundCarrier = carrier ? carrier->seat : 0;
    SendAll(CarriedItems::RoundPlay(*players, round, settings.carriedPickUp));
  }

  // The striker relays its doings at the client's player; when only the round's carrier is left to strike,
  // its relays carry no object of their own.
  void SendStrikeRelays() {
    const PeerPlayers::Player* own = ClientPlayer();
    const PeerPlayers::Player* striker = own ? StrikeRelays::Striker(*players, *own, roundCarrier) : nullptr;
    if (!striker) return;
    const bool withObject = striker->seat != roundCarrier;
    SendAll(StrikeRelays::Before(*striker, *own, round, withObject));
    if (withObject) relayedCarrier = striker->seat;
  }

  // The scripted strike on the client's player: a hit each interval until it is down.
  void StepStrike(double now) {
    if (nextStrikeAt < 0 || now < nextStrikeAt) return;
    nextStrikeAt = now + BattleMatch::kStrikeInterval;
    if (carryAtStrikeRound == round) {
      carryAtStrikeRound = 0;
      SendRoundCarry();
    }
    if (strikeRelaysRound == round) {
      strikeRelaysRound = 0;
      SendStrikeRelays();
    }
    // Its death counts for the other side with the step's other deaths.
    PeerPlayers::Messages out = players->StrikeClient(settings.strikeKillKind);
    const PeerPlayers::Player* own = ClientPlayer();
    if (!own || !own->alive) {
      nextStrikeAt = -1;
      players->SpareLastOpponent(false);
    }
    SendAll(out);
  }

  // The visitor: the next free seat on the client's side, beside the client's player; the server moves it no
  // further (it stands where it joined).
  void StepVisitor(double now) {
    if (visitorAt < 0 || now < visitorAt) return;
    visitorAt = -1;
    PeerPlayers::Player visitor;
    for (const PeerPlayers::Player& p : players->All()) visitor.seat = std::max<uint8_t>(visitor.seat, p.seat);
    ++visitor.seat;
    visitor.playerId = kVisitorPlayerId;
    visitor.side = players->ClientSide();
    visitor.simulated = false;
    net::BattleMessage1015 joined;
    joined.Data.Field1.Add(Entry(visitor));
    Send(joined);
    std::lock_guard lock(mutex);
    ++summary.visitorJoins;
  }
  static constexpr uint32_t kVisitorPlayerId = 9100;

  // A client that keeps sending them must not grow the summary without end: the first few tell the road.
  void KeepMatchFlowSignal(const std::string& text) {
    constexpr size_t kKeptSignals = 16;
    std::lock_guard lock(mutex);
    if (summary.matchFlowSignals.size() < kKeptSignals) summary.matchFlowSignals.push_back(text);
  }

  const PeerPlayers::Player* ClientPlayer() const {
    for (const PeerPlayers::Player& p : players->All()) {
      if (!p.simulated) return &p;
    }
    return nullptr;
  }

  void CountStep() {
    const PeerPlayers::Counts& c = players->GetCounts();
    int clientDeaths = 0;
    std::vector<Summary::RosterLine> roster;
    for (const PeerPlayers::Player& p : players->All()) {
      if (!p.simulated) clientDeaths = p.deaths;
      roster.push_back({p.playerId, p.side, p.kills, p.deaths});
    }
    std::lock_guard lock(mutex);
    summary.kills = c.kills;
    summary.roster = std::move(roster);
    summary.shots = c.shots;
    summary.positionReports = c.positionReports + c.poseReports;
    summary.lieDowns = c.lieDowns;
    summary.throws = c.throws;
    summary.throwActions = c.throwActions;
    summary.missesRelayed = c.misses;
    summary.revives = c.revives;
    summary.blockedByWalls = c.blockedByWalls;
    summary.routes = c.routes;
    summary.routesWalledIn = c.routesWalledIn;
    summary.clientDeaths = clientDeaths;
    summary.clientHitsTaken = c.hitsOnClient;
  }

  void Step() {
    const double now = Now();
    const double dt = std::clamp(now - lastStep, 0.0, 0.25);
    lastStep = now;
    std::deque<BattlePeer::Received> got;
    {
      std::lock_guard lock(mutex);
      got.swap(inbox);
    }
    for (const auto& r : got) OnMessage(r, now);
    const Stage stage = CurrentStage();
    if (!players) return;
    if (stage == Stage::Preparing || stage == Stage::Playing || stage == Stage::RoundOver) {
      const int killsBefore = players->GetCounts().kills;
      std::vector<int> sideDeathsBefore(3, 0);
      for (const auto& p : players->All()) sideDeathsBefore[p.side] += p.deaths;
      const PeerPlayers::Player* own = players->Find(kClientSeat);
      const int ownDeathsBefore = own ? own->deaths : 0;
      SendAll(stage == Stage::RoundOver ? players->Hold(now) : players->Step(now, dt, stage == Stage::Playing));
      if (stage == Stage::Playing) StepStrike(now);
      if (stage == Stage::Playing) SendLateBoardAnswers(now);
      if (stage == Stage::Playing) StepVisitor(now);
      if (stage == Stage::Playing) SendChargeAnswer(charge.Step(now, *players, placements));
      if (stage == Stage::Playing) SendSupplyPack(supplyPack.Step(now, *players, placements));
      if (stage == Stage::Playing) SendPlacedTool(interceptor.Step(now, *players, placements));
      if (stage == Stage::Playing) SendPlacedTool(wire.Step(now, *players, placements));
      if (stage == Stage::Playing)
        SendCounted(blasts.Step(now, *players, [this](const PeerPlayers::Player& p) { return CarriesGrenade(p); }),
                    blasts, summary.blasts);
      if (stage == Stage::Playing) SendCounted(thrownCharges.Step(now), thrownCharges, summary.thrownCharges);
      if (stage == Stage::Playing) SendCounted(zoneCharges.Step(now), zoneCharges, summary.zoneCharges);
      if (stage == Stage::Playing && settings.deviceNotice)
        SendCounted(placeableDevices.Step(now), placeableDevices, summary.placeableDevices);
      if (stage == Stage::Playing) SendCounted(primedGrenades.Step(now), primedGrenades, summary.primedGrenades);
      if (stage == Stage::Playing) SendPeerZoneCharge(peerZoneCharge.Step(now, *players));
      if (stage == Stage::Playing) SendCounted(launches.Step(now), launches, summary.clientLaunches);
      if (stage == Stage::Playing) StepHunt(now);
      if (stage == Stage::Playing) StepAct(now, rope, summary.rope);
      if (stage == Stage::Playing) StepAct(now, traversal, summary.traversal);
      if (stage == Stage::Playing) StepAct(now, vault, summary.vault);
      if (stage == Stage::Playing) StepAct(now, launchedStrike, summary.launchedStrike);
      if (stage == Stage::Playing) StepAct(now, peerGun, summary.peerGun);
      if (stage == Stage::Playing) StepAct(now, ropeWindow, summary.ropeWindow);
      if (stage == Stage::Playing) StepFlight(now);
      if (stage == Stage::Playing) StepWatchedBreak(now);
      if (stage == Stage::Playing) StepMateWounds(now);
      if (stage == Stage::Playing) SendCounted(toxinRemoval.Step(now, *players), toxinRemoval, summary.toxinRemoval);
      if (stage == Stage::Playing) StepAct(now, serverFlag, summary.serverFlag);
      if (stage == Stage::Playing) StepAct(now, plateStages, summary.plateStages);
      if (stage == Stage::Playing) SendCounted(carShot.Step(now, *players, kClientSeat), carShot, summary.carShot);
      if (stage == Stage::Playing) StepDroneDisabling(now);
      if (stage == Stage::Playing) StepKnockDown(now);
      if (stage == Stage::Playing) StepMidwayUp(now);
      if (stage == Stage::Playing) StepAct(now, mateDowned, summary.mateDowned);
      if (stage == Stage::Playing) SendBarricade(barricade.Step(now, *players, walls.Slots()));
      if (stage == Stage::Playing) SendAll(buffs.Step(now));
      if (stage == Stage::Playing) StepCameraWatch(now);
      if (stage == Stage::Playing) StepScope(now);
      if (stage == Stage::Playing) StepVariant(now);
      if (stage == Stage::Playing) StepDrop(now);
      own = players->Find(kClientSeat);
      if (stage == Stage::Playing && own && own->deaths > ownDeathsBefore) Send(*WorldScript::AtClientFall());
      if (players->GetCounts().kills != killsBefore) {
        // A death on one side is a kill for the other.
        std::vector<int> sideDeaths(3, 0);
        for (const auto& p : players->All()) sideDeaths[p.side] += p.deaths;
        roundKills[2] += sideDeaths[1] - sideDeathsBefore[1];
        roundKills[1] += sideDeaths[2] - sideDeathsBefore[2];
      }
      CountStep();
    }
    switch (stage) {
      case Stage::Preparing:
        if (now >= stageEndsAt) StartPlay(now);
        break;
      case Stage::Playing:
        if (now >= nextRoundStateAt && now < stageEndsAt) {
          nextRoundStateAt = now + 1.0;
          net::BattleMessage1017 state;
          state.Data.Round = Round(now, playPhase, stageEndsAt - now, std::nullopt);
          Send(state);
        }
        if (volleyAt >= 0 && now >= volleyAt && now < stageEndsAt) SendHostileVolley(false);
        if (now >= stageEndsAt) EndRound(now);
        break;
      case Stage::RoundOver:
        if (now < stageEndsAt) break;
        if (round >= settings.rounds) {
          EndBattle(now);
        } else {
          StartRound(now);
        }
        break;
      case Stage::Ended:
        if (!closed && now - endedAt >= kCloseAfterEndSeconds) {
          closed = true;
          // Once the result has had its time the peer's players leave, then the client's link closes.
          for (const PeerPlayers::Player& p : players->All()) {
            if (!p.simulated) continue;
            net::BattleMessage1013 left;
            left.Data.Field1.SetValue(p.seat);
            Send(left);
          }
          if (settings.hostile) {
            // Counted before it goes: the client closes on it, and a test reads the summary once it has.
            {
              std::lock_guard lock(mutex);
              summary.hostileOversized = true;
            }
            peer.SendRaw(HostileVolley::Oversized());
          }
          net::BattleMessage2002 bye;
          bye.Data.Field1 = kDisconnectLeft;
          Send(bye);
        }
        break;
      default:
        break;
    }
  }

  void Run() {
    std::unique_lock lock(mutex);
    while (!stopping) {
      lock.unlock();
      Step();
      lock.lock();
      changed.wait_for(lock, kStep, [this] { return stopping; });
    }
  }
};

BattleMatch::BattleMatch(Settings settings) : impl_(std::make_shared<Impl>(std::move(settings))) {}

BattleMatch::~BattleMatch() { Stop(); }

int BattleMatch::Start(int port, BattlePeer::Mode mode) {
  Impl* impl = impl_.get();
  impl->peer.SetObserver([impl](const BattlePeer::Received& r) {
    {
      std::lock_guard lock(impl->mutex);
      impl->inbox.push_back(r);
    }
    impl->changed.notify_all();
  });
  impl->peer.SetTrickledStart(impl->settings.trickledStart);
  const int bound = impl->peer.Start(mode, port);
  impl->origin = Clock::now();
  impl->thread = std::thread([impl] { impl->Run(); });
  return bound;
}

void BattleMatch::Stop() {
  if (!impl_->thread.joinable()) return;
  {
    std::lock_guard lock(impl_->mutex);
    impl_->stopping = true;
  }
  impl_->changed.notify_all();
  impl_->thread.join();
  impl_->peer.Stop();
}

int BattleMatch::Port() const { return impl_->peer.Port(); }

BattleMatch::Summary BattleMatch::GetSummary() const {
  const size_t chunks = impl_->peer.ChunksSent();
  std::lock_guard lock(impl_->mutex);
  Summary summary = impl_->summary;
  summary.chunksSent = chunks;
  return summary;
}

bool BattleMatch::Ended() const { return GetSummary().stage == Stage::Ended; }

bool BattleMatch::WaitForEnd(std::chrono::milliseconds timeout) {
  std::unique_lock lock(impl_->mutex);
  return impl_->changed.wait_for(lock, timeout, [this] { return impl_->summary.stage == Stage::Ended; });
}

BattlePeer& BattleMatch::Peer() { return impl_->peer; }

}  // namespace kestrel::peers
