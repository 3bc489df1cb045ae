#pragma once
// A small battle server over the loopback battle peer: one client at a time
// logs in (1005) and is sent the battle start with two sides (the client and
// the peer's own players, each with a sample loadout), the build check is
// echoed, and once the client says it has loaded (1007) the clock starts and
// the rounds run: round start (preparation), round state (play, then each
// second), the round's end with its result and score, and after the last
// round the battle end, the peer's players leaving (1013) and the link's
// close. The sides switch their ends of the map every round. The mode's
// tuning (a weapon row override and the listeners' notice) comes with the
// battle start and is restored at its end. Between the rounds the peer's
// players walk, report, shoot and die (PeerPlayers); the client's shots are
// checked against the peer's own positions, its position reports move its
// player there, its item reports (139) are answered with their result and
// its thrown objects (175) are taken (176), its placed objects (362) shown
// to everyone (363) and taken back (366, removed with 368); a player the client lost track of
// (159) is sent its full state (1130). Once a match, when asked for, its players
// take the client's player down in the first round (hits, its health, the kill);
// the next round's start has it up again. The map's walls, read from the same
// scene file the client loads, stop sight and shots.
//
// It checks the client as it goes: every message must decode, and a request
// out of its order (anything but the login before the login, the ready
// report before the battle start) is counted as an error and logged.
//
// Runs a thread of its own that steps the match every 20 ms; every public
// operation is safe from any thread.

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "peers/BattlePeer.h"
#include "peers/ClientBoards.h"
#include "peers/ClientBraces.h"
#include "peers/ClientGunActions.h"
#include "peers/ClientQuickUses.h"
#include "peers/ClientSightModes.h"
#include "peers/ClientLaunches.h"
#include "peers/ClientGround.h"
#include "peers/LevelHits.h"
#include "peers/ClientPlantedCharges.h"
#include "peers/ClientTriggerThrows.h"
#include "peers/ClientThrownCharges.h"
#include "peers/ClientMeleeSwings.h"
#include "peers/ClientMounts.h"
#include "peers/ClientGuns.h"
#include "peers/ClientZoneCharges.h"
#include "peers/ClientPrimedGrenades.h"
#include "peers/ClientPlaceableDevices.h"
#include "peers/ClientSensorDarts.h"
#include "peers/PeerAreaDevice.h"
#include "peers/PeerBlasts.h"
#include "peers/PeerQuickMessages.h"
#include "peers/PeerScope.h"
#include "peers/PeerPlayers.h"
#include "peers/PeerKnockDown.h"
#include "peers/PeerMateDowned.h"
#include "peers/PeerTargetDevice.h"
#include "peers/PeerVolumeSensor.h"
#include "peers/PeerRope.h"
#include "peers/PeerPlacedTool.h"
#include "peers/PeerSupplyPack.h"
#include "peers/PeerZoneCharge.h"
#include "peers/PeerCarShot.h"
#include "peers/PeerServerFlag.h"
#include "peers/PeerPlateStages.h"
#include "peers/PeerToxinRemoval.h"
#include "peers/PeerFlight.h"
#include "peers/PeerTraversal.h"
#include "peers/PeerVault.h"
#include "peers/PeerLaunchedStrike.h"
#include "peers/PeerMountedGun.h"
#include "peers/SideTwoCameras.h"
#include "peers/PeerRopeWindow.h"
#include "peers/VariantPoints.h"
#include "peers/PeerObjectiveSites.h"

namespace kestrel::peers {

class BattleMatch {
 public:
  struct Settings {
    uint64_t seed = 1;
    int rounds = 2;
    /// The play phase of a round.
    double roundSeconds = 6.0;
    /// The preparation phase before each round's play.
    double prepSeconds = kPrepSeconds;
    /// Simulated players on each side (the client joins the first).
    int peerPlayers = 3;
    uint32_t mapRow = 10;
    uint32_t modeRow = 3;
    /// Every player's loadout: equipment and item rows of the sample tables.
    uint32_t equipment[2] = {1001, 1002};
    uint32_t items[2] = {10010, 10020};
    /// The client's player's character row, and its second loadout item in place of every player's
    /// (0 keeps that).
    uint32_t clientCharacter = 1;
    /// The side the client's player plays on (1 or 2); its mates are on it with it.
    int clientSide = 1;
    uint32_t clientEquipment2 = 0;
    uint32_t clientItem2 = 0;
    /// The client's player's first loadout item in place of every player's (0 keeps that).
    uint32_t clientEquipment1 = 0;
    uint32_t clientItem1 = 0;
    /// The battle clock at its start.
    uint32_t clockMs = 2000;
    /// Seconds from the clock's start in which the peer's fire wounds the
    /// client's player but does not kill it (a scripted player's plan time).
    double spareClientSeconds = 0;
    /// The peer's players throw their grenades, once a round each.
    bool grenades = true;
    /// One of the client's opponents plays the kit with the zone charge and launches it once a
    /// match with its fuse time left (PeerZoneCharge).
    bool peerZoneCharge = false;
    /// Seconds into the first round's play of that launch.
    double peerZoneChargeAfter = PeerZoneCharge::kThrowAfter;
    /// The peer's placed tools: the supply pack's carrier also sets its interceptor down, and one of
    /// the client's opponents plays the wire's kit and lays its wire; each takes its tool back later.
    /// The charge's placer reports its aim before it places the charge.
    bool peerTools = false;
    /// The release of each of the client's thrown charges is followed by its removal in the two other
    /// modes (ClientThrownCharges::SetRepeatRemovals).
    bool repeatRemovals = false;
    /// A BotTable row one of the client's opponents plays as one of the server's own bots (its
    /// entry names the row); 0, every player a person.
    int32_t serverBot = 0;
    /// The client's drone has a remote view: a car it leaves out is kept for it (no opponent shoots it
    /// down), the server reports the remote view ready, and a use of it starts the countdown.
    bool droneRemoteView = false;
    /// The car the client's player looks through is shot down by an opponent while it is driven (PeerCarShot),
    /// once a match.
    bool droneShotDriven = false;
    /// A second after the client's player starts driving its drone, the server puts a disabling effect
    /// on it (status 7), lifted again once the drone is left; once a match.
    bool droneDisabled = false;
    /// The objective's value the first round's play starts with: 1, the objective carried; 0, no
    /// device out (the surface device's kit, which can put one down only then).
    uint8_t objectiveStart = 1;
    /// The target device's kit: an opponent's device stands in front of the client's player when the first
    /// round's play begins (the objective value placed), for the client to work its device on.
    bool targetDevice = false;
    /// The target device's match, contested: the client's first work on the device is set back as it begins.
    bool targetContest = false;
    /// The sensor's kit: an opponent's sensor stands on the doorway's mount volume in front of the client's
    /// player when the first round's play begins.
    bool volumeSensor = false;
    /// The dart kit's pick-up: a sensor device of the client's dart item lies in front of its player when the
    /// first round's play begins, for it to take back.
    bool dartSensor = false;
    /// The placeable device kit's notice: two devices of its placeable item are announced out in front of the
    /// client's player when the first round's play begins, and given back a few seconds later.
    bool deviceNotice = false;
    /// The first timed effect on the client's player is the sample's hum (PeerBuffs::kHumRow).
    bool humEffect = false;
    /// The first round's play begins with a flood of empty notices (1100), more than the client queues.
    bool noticeFlood = false;
    /// Chunks the first messages after each handshake are cut into (BattlePeer::SetTrickledStart); 0: whole.
    size_t trickledStart = 0;
    /// The client's first window entry from its rope is turned away (answered 0); later ones get through.
    bool windowRefused = false;
    /// The first round's carried object is taken up as the strike on the client's player begins, not at the
    /// play's start (a strike timed by its lead or by the first wire).
    bool carryAtStrike = false;
    /// Just before the first round's strike on the client's player the striker's doings are relayed
    /// (StrikeRelays), so the death's replay takes them back.
    bool strikeRelays = false;
    /// An opponent has the server's area device out behind it each round, taken out at the round's end.
    bool peerAreaDevice = false;
    /// The server walks a bare plate slot of the depot through its stages once a match (PeerPlateStages).
    bool plateStages = false;
    /// The first round's play begins with both use windows for the client's rope kit item (row 64).
    bool itemWindows = false;
    /// The carried object of each round is picked up rather than let go (CarriedItems).
    bool carriedPickUp = false;
    /// A simulated player throws its grenade at each round's play start (CarriedItems::RoundThrow).
    bool peerThrow = false;
    /// A fallen player of the peer's is revived mid-round, once a round each.
    bool revives = true;
    /// The peer's players lie down at every second stop of their routes instead of crouching.
    bool peersLie = false;
    /// The peer's board is broken by an opponent playing the board's kit, whose client's break action
    /// (the board's linked breaker) is relayed ahead of the board going down (PeerBarricade).
    bool boardBreakReports = false;
    /// The client's board install is answered once the board's build has run (kLateBoardAnswerSeconds), not
    /// at once.
    bool lateBoardAnswer = false;
    /// The camera the client's player takes is broken by one of its opponents, once, 1.5 s later.
    bool breakWatchedCamera = false;
    /// While the client's player is down (from 6 s after its fall, the kill replay's time), its
    /// standing mates are wounded by their opponents three times, 2 s apart: whom it watches is hit.
    bool woundWatchedMates = false;
    /// As woundWatchedMates, but the volleys go on until none of the mates stands: the client watches
    /// its mates fall one after another, the last one to the end.
    bool fellWatchedMates = false;
    /// The mate the server downs goes down beside the client's player and waits for its revive (the
    /// reviver's kit) instead of getting up by itself.
    bool mateAwaitsRevive = false;
    /// One of the client's opponents carries a launcher too and, in the second round, kills the client's
    /// player with a launched round (PeerLaunchedStrike).
    bool launchedStrike = false;
    /// One of the client's opponents plays the tool kinds' kit and now and then takes its variant tool
    /// out instead of its grenade (the client shows another player's tool in its variants).
    bool peerVariantTool = false;
    /// One of the client's opponents plays the client's kit and now and then takes the kit's item of
    /// this slot out instead of its grenade (the client shows another player holding that item); 0: none.
    uint16_t peerKitItem = 0;
    /// The map's scene file, whose walls the peer's sight and the client's shots respect; empty for none.
    std::string mapScene;
    /// The folder the scene's assets are read from (its wall segments' fracture prefabs); empty: the peer
    /// knows no wall segment.
    std::string mapResources;
    /// The peer's last player is left out of the battle start and joins once the client has loaded.
    bool lateJoiner = false;
    /// Seconds into the first round's play at which the peer's players take the client's player
    /// down, a hit every kStrikeInterval until it falls; it is up again with the next round.
    /// Negative for never.
    double strikeClientAt = -1;
    /// Seconds after the client's first laid wire of the first round at which that strike begins,
    /// in place of strikeClientAt: a replay of the death then holds the wire, however late it came.
    /// Negative for never.
    double strikeAfterWire = -1;
    /// Seconds after the client's shots of the first round have broken both a wall block and a prop
    /// at which that strike begins, in place of strikeClientAt: a replay of the death then holds both
    /// breaks. Negative for never.
    double strikeAfterBreaks = -1;
    /// The kill kind that strike's kill of the client's player carries; none: a shot's.
    std::optional<int32_t> strikeKillKind;
    /// A battle of objective points: the selected one of the scene prefab's variant switcher, which
    /// the start names as its mode value and whose capture the server runs (VariantPoints); 0 for none.
    uint32_t variantSelected = 0;
    std::string variantPrefab;
    /// A battle of the objective mode: the scene prefab holding its objective sites, which the server
    /// names and whose states it keeps (PeerObjectiveSites); empty for none.
    std::string objectivePrefab;
    /// When the server knocks the client's player down and gets it up again, once a match near the
    /// last round's end (PeerKnockDown): never, a few seconds before the end, or after its drone's
    /// leave (the last act of a plan that flies the drone).
    enum class KnockDown { Never, BeforeTheEnd, AfterDroneLeave };
    KnockDown knockDownClient = KnockDown::Never;
    /// Through the agent-state notices (downed, the further forms, up) rather than the full state.
    bool knockDownByNotices = false;
    /// With the notices: the chain that goes from each downed form into each other and up again.
    bool knockDownChain = false;
    /// The server knocks the client's player down on its way between lying and another stance, once a
    /// round: at its first report of the round that it lies down (codes 11 to 14) or that it gets up from
    /// lying (15 to 18); the downed notice, and the notice that it is up again a moment later.
    enum class MidwayDown { Never, LyingDown, GettingUp };
    MidwayDown knockDownMidway = MidwayDown::Never;
    /// A misbehaving server (HostileVolley): before the battle start and again a second into the
    /// first round's play it sends every message the match never sends, naming nothing of the
    /// battle; at its close, before the goodbye, a message past the longest text a reader takes.
    bool hostile = false;
    /// Seconds into the first round's play at which the server closes the client's connection once,
    /// with no notice, as a lost link looks; the client's next login is taken as its return to the
    /// running battle. Negative for never.
    double dropClientAt = -1;
    /// How many times in all: each later drop follows the client's return by a second.
    int dropClientTimes = 1;
    /// The first drop is preceded by a message of a kind the client has no handler for (a server of a
    /// newer protocol), which the client must refuse without reading on.
    bool dropWithUnknownMessage = false;
    /// Seconds after the first round's strike on the client begins at which a visitor, a player of the
    /// client's side named in no earlier list, joins the running round (its death's replay rewinds over
    /// the join). Negative for never.
    double visitorJoinAfterStrike = -1;
  };

  /// Seconds of the preparation phase of each round unless the settings say otherwise, and of the
  /// pause after a round's end.
  static constexpr double kPrepSeconds = 0.5;
  static constexpr double kRoundBreakSeconds = 0.5;
  /// Seconds between two hits of the strike on the client's player.
  static constexpr double kStrikeInterval = 0.3;
  /// The client's battle player id in the battle start.
  static constexpr uint8_t kClientSeat = 1;
  /// The item slot of the peer's players' gun, which the hostile volley's aimed reports name.
  static constexpr uint16_t kAimedSlot = 1;

  enum class Stage { WaitingForLogin, WaitingForReady, Preparing, Playing, RoundOver, Ended };

  struct Summary {
    Stage stage = Stage::WaitingForLogin;
    int roundsPlayed = 0;
    int roundsWon[3] = {0, 0, 0};  ///< by side (1, 2); a draw counts for neither
    int winner = 0;                ///< the side that won the battle, 0 for a draw or none yet
    int kills = 0;
    /// Every player of the battle with its own kills and deaths, in the battle start's order.
    struct RosterLine {
      uint32_t playerId = 0;
      int side = 1;
      int kills = 0;
      int deaths = 0;
    };
    std::vector<RosterLine> roster;
    int clientKills = 0;
    int clientDeaths = 0;
    int clientHitsTaken = 0;       ///< hits of the peer's players on the client's player, the strike's among them
    int clientShots = 0;           ///< every shot request; only those of the play phase are checked
    int clientHits = 0;
    /// The client's rays that met a character's hit zone, by the zone the client named.
    std::map<int, int> clientZones;
    int shots = 0;                 ///< of the peer's own players
    int positionReports = 0;       ///< the peer's own players' position and pose relays
    int lieDowns = 0;              ///< their stops made lying down (Settings::peersLie)
    int watchedCamerasBroken = 0;  ///< cameras broken while the client watched (Settings::breakWatchedCamera)
    int matesWounded = 0;          ///< hits on the client's mates while it was down (Settings::woundWatchedMates)
    int matesFelled = 0;           ///< the client's mates killed while it was down (Settings::fellWatchedMates)
    int clientReportsRelayed = 0;  ///< the client's position reports taken by the peer
    int sideSwitches = 0;          ///< rounds begun with the sides' ends of the map switched
    int itemUsesAnswered = 0;      ///< the client's item reports (139) answered with their result (140)
    int clientObjectsTaken = 0;    ///< the client's thrown objects (175) the server took (176)
    int windowEntriesAnswered = 0; ///< the client's window entries from its rope (17) answered (1144)
    int windowEntriesRefused = 0;  ///< of those, turned away (answered 0)
    int clientMarks = 0;           ///< the client's marks on the map (493), put on every player's markers (494)
    int stateEventsRelayed = 0;    ///< the client's state events (463) relayed to every player (464)
    int effectRowsTuned = 0;       ///< the timed effects' config rows the mode tuned (1000027)
    int effectRowsBack = 0;        ///< and gave back at the match's end (1000028)
    int clientObjectsPlaced = 0;   ///< the client's placed objects (362) shown to everyone (363)
    int clientChargesPlanted = 0;  ///< of them, the planted charges (object kind 7)
    int clientHeatCharges = 0;     ///< of them, the heat charges (object kind 24)
    int clientSupplyPacks = 0;     ///< of them, the supply packs (object kind 14)
    int clientInterceptors = 0;    ///< of them, the interceptors (object kind 38)
    int clientWiresSettled = 0;    ///< of them, the laid wires (kind 28) the server moved to its own record (610)
    int clientSurfaceDevices = 0;  ///< of them, the devices put on a free spot (object kind 35)
    int clientTwoSidedDevices = 0;  ///< the two-sided devices set up (object kind 29)
    int clientTwoSidedHeld = 0;     ///< of them, in the world after the last answer
    int clientObjectiveValues = 0; ///< the objective values the client set (653): placing, placed, dropped, none
    int clientObjectiveLast = -1;  ///< the last of them; -1 before the first
    int clientQuickDrops = 0;      ///< the client's drops of its device at its feet (660)
    int clientPickUps = 0;         ///< the client's pick-ups of its dropped device (659)
    int clientObjectsRecalled = 0; ///< the client's objects taken back (366) and removed (368)
    int peerObjectsPlaced = 0;     ///< the peer's players' charges shown to everyone (363)
    int peerObjectsRecalled = 0;   ///< the peer's players' charges taken back and removed (368)
    int peerDeviceReports = 0;     ///< their device reports beside those: deploy start (361), its phase (192), recalled (385)
    PeerSupplyPack::Counts peerSupplyPack;  ///< the peer's carrier's supply pack: its place action, placement and put-away
    PeerPlacedTool::Counts peerInterceptor; ///< with peerTools: the carrier's interceptor placed and taken back
    PeerPlacedTool::Counts peerWire;        ///< and the opponent's wire
    int peerBarricadesPutUp = 0;   ///< boards the peer's players put up on the map's slots (48)
    int peerBarricadesBroken = 0;  ///< and broke (454)
    int peerBreaksReported = 0;    ///< the breaks relayed with the breaker's board action (30, type 2)
    int peerBarricadesOutOfReach = 0;  ///< their builders refused for standing out of the slot's reach
    int clientBoards = 0;         ///< the client's own boards put up on its install requests
    int clientBoardsRefused = 0;  ///< and refused (out of reach, or no such slot)
    int clientBoardsBroken = 0;   ///< boards the client broke, sent down to every client
    int clientBreaksRefused = 0;  ///< and breaks refused (out of reach, or no such slot)
    int clientWeaponHeldReports = 0;  ///< the client's reports that its reporting weapon came into the hands
    int clientWeaponAwayReports = 0;  ///< and left them
    bool clientWeaponHeld = false;    ///< the last report
    int clientStrikes = 0;            ///< the client's gun strikes (23)
    int clientStrikesOnTarget = 0;    ///< of them at a target in reach
    int clientStrikesRefused = 0;     ///< and reports with a byte that is no strike
    int clientBracesBegun = 0;      ///< the client's wall braces begun on a wall point (380)
    int clientBracesCancelled = 0;  ///< and cancelled
    int clientBracesFinished = 0;   ///< and finished
    int clientBracesRefused = 0;    ///< requests refused (no pose, no work begun, an unknown phase)
    ClientGunActions::Counts gunActions;  ///< the client's gun actions (411): reloads, rounds loaded, chambered
    int clientQuickUses = 0;         ///< the client's quick uses taken (550)
    int clientQuickUsesRefused = 0;  ///< and refused (a pose that is no place or no turn)
    ClientSightModes::Counts clientSights;  ///< the client's sight switches (191)
    int clientGroundReports = 0;    ///< the client's ground kind reports (33)
    int clientGroundChanges = 0;    ///< of them naming a new kind
    int clientGroundKind = -1;      ///< the kind kept last; -1 when none came
    int droneCarsPlaced = 0;       ///< the client's scout drone cars put down (90)
    int droneViews = 0;            ///< views through them the server gave (86 answered by 87)
    int dronePoses = 0;            ///< the driven car's poses (92)
    int droneScans = 0;            ///< its scans (88)
    int droneLeaves = 0;           ///< leaves (97) answered by the interaction's end (87)
    int droneJumps = 0;            ///< the driven car's jumps, as its owner's state events report them (463, kind 7)
    int droneGunShots = 0;         ///< its gun's shots (136) told to every client (137)
    int droneGunHits = 0;          ///< the players of the other side they reached
    int droneReadyNotices = 0;     ///< the remote view reported ready for the drone's slot (98)
    int droneRemoteUses = 0;       ///< its uses (139 for the drone's slot) answered, each with a countdown (98)
    int droneRemoteRefused = 0;    ///< uses reported while the server had not reported the view ready
    int droneTakenBack = 0;        ///< cars the client took back (94) that the server had out
    int droneAnchorPlacements = 0; ///< the client's cars the server put out at the map's anchor (119)
    int droneDisablings = 0;       ///< disabling effects put on the client's player while it drove (371)
    int droneBlockedReports = 0;   ///< the client's blocked-action reports under the effect (142)
    int droneDisabledLeaves = 0;   ///< drone leaves under the effect (97)
    PeerQuickMessages::Counts quickMessages;  ///< the client's quick messages and their team lines
    int statesSent = 0;            ///< players' full states (1130) sent when the client asked (159)
    int spawnStatesSent = 0;       ///< players' full states (1130) sent at the round starts
    int throws = 0;                ///< grenades the peer's own players threw
    int throwActions = 0;          ///< their throwers' holds and throws relayed (194)
    int missesRelayed = 0;         ///< their shots that struck nobody, relayed as rays (20)
    PeerBlasts::Counts blasts;     ///< the impact grenades, the client's and the peer's players'
    ClientThrownCharges::Counts thrownCharges;  ///< the client's thrown charges and their triggers
    ClientZoneCharges::Counts zoneCharges;      ///< the client's zone charges, landed and removed
    ClientPrimedGrenades::Counts primedGrenades;  ///< the client's primed grenades, thrown and gone off
    ClientSensorDarts::Counts sensorDarts;        ///< the client's sensor darts, thrown and taken out
    ClientPlaceableDevices::Counts placeableDevices;  ///< the client's placeable devices announced and given back
    PeerZoneCharge::Counts peerZoneCharge;      ///< the opponent's zone charge launched with time left
    ClientGuns::Counts clientGuns;              ///< the client's turns on the map's mounted guns
    ClientMounts::Counts clientMounts;          ///< the client's devices installed on mount points and taken back
    ClientMeleeSwings::Counts clientMelee;      ///< the client's melee swings' hit tests (155), whenever they came
    ClientLaunches::Counts clientLaunches;  ///< the client's launched rounds (128) and their hits (211)
    int clientSupplyUses = 0;         ///< the client's uses of a supply pack in the world (374)
    int clientSupplyUsesRefused = 0;  ///< and of one not there
    ClientPlantedCharges::Counts plantedCharges;  ///< the client's planted charges set off
    ClientPlantedCharges::Counts heatCharges;     ///< the client's heat charges set off
    ClientTriggerThrows::Counts markerGrenades;   ///< the client's marker grenades (object kind 30)
    int hunterStands = 0;          ///< stands near the client's player its hunter took (PeerHunt)
    int hunterCarStands = 0;       ///< and ahead of the client's drone put down
    LevelHits::Counts level;       ///< the map's segment blocks and props the client's shots broke
    PeerRope::Counts rope;         ///< the rope climb of one of the peer's players
    PeerTraversal::Counts traversal;  ///< one of the peer's players climbs the dock's anchor and leaps off
    PeerVault::Counts vault;       ///< one of the peer's players climbs onto the west yard's low wall and leaps off
    PeerLaunchedStrike::Counts launchedStrike;  ///< an opponent's launched round killing the client's player
    PeerMountedGun::Counts peerGun;  ///< one of the peer's players steps up to the depot's gun, fires and leaves
    PeerRopeWindow::Counts ropeWindow;  ///< one of the peer's players enters the east ground window from a rope
    PeerKnockDown::Counts knockDown;  ///< the client's player knocked down and got up again
    /// The client's player knocked down on its way between stances, and got up again.
    struct MidwayDownCounts {
      int downs = 0;
      int ups = 0;
    } midwayDown;
    PeerMateDowned::Counts mateDowned;  ///< a mate of the client's downed through the forms by the notices
    PeerTargetDevice::Counts targetDevice;  ///< the opponent's device put out and the client's works on it
    int volumeSensors = 0;  ///< the opponent's sensors put out on the doorway's volume
    PeerAreaDevice::Counts areaDevices;  ///< the server's area devices made and taken out
    PeerFlight::Counts flight;     ///< one of the peer's players flies its drone
    PeerPlateStages::Counts plateStages;  ///< the bare plate slot's stages the server sent
    PeerServerFlag::Counts serverFlag;  ///< the server's flag raised on the client's player and an opponent, then lowered
    PeerToxinRemoval::Counts toxinRemoval;  ///< one of the peer's players clears the toxin off itself
    PeerCarShot::Counts carShot;   ///< the client's drone car left out in the world, shot down
    SideTwoCameras::Counts clientCameras;  ///< the client's own camera views (105, 108, 104)
    PeerScope::Counts scope;       ///< one of the client's mates aiming through its linked rifle's scope
    int cameraScans = 0;           ///< scans of the map camera a player of the other side looked through (102)
    int cameraRevealed = 0;        ///< the players of the client's side they found
    int revives = 0;               ///< the peer's fallen players revived mid-round
    int blockedByWalls = 0;        ///< sight lines and client shots a wall stopped
    int routes = 0;                ///< routes the peer's players drew round the walls
    int routesWalledIn = 0;        ///< the times one of them found no open leg
    size_t walls = 0;              ///< the map's blocking colliders the peer read
    int hostileEarlyMessages = 0;  ///< the hostile volley's messages sent before the battle start
    int hostileMessages = 0;       ///< and in the first round
    int hostileAimedMessages = 0;  ///< then the reports aimed at a player of the peer's and its gun
    uint8_t hostileAimedSeat = 0;  ///< that player
    int hostileOwnMessages = 0;    ///< and the answers about the client's own gun it never asked for
    bool hostileOversized = false; ///< its oversized message sent
    int visitorJoins = 0;          ///< visitors who joined the running round
    std::vector<std::string> matchFlowSignals;  ///< the client's room and match flow signals, as read
    int clientDrops = 0;           ///< the client's connections the server closed mid-round
    int clientReturns = 0;         ///< logins after a drop taken as the client's return to the battle
    size_t decoded = 0;            ///< client messages decoded, heartbeats included
    size_t chunksSent = 0;         ///< chunks of the messages sent a few bytes at a time
    int decodeErrors = 0;
    int outOfOrder = 0;
    std::map<uint32_t, int> sentById;  ///< the peer's messages to the client, by id
    size_t variantPoints = 0;          ///< the objective points read from the variant prefab
    VariantPoints::Counts variant;     ///< the selected point's captures
    size_t objectiveSites = 0;                  ///< the objective sites read from the objective prefab
    PeerObjectiveSites::Counts objective;       ///< what the server told of them
    int objectiveDevicePhases = 0;              ///< rounds whose device phase the placed device began
    int objectiveDeviceStates = 0;              ///< the states the server gave that device (658)
  };

  explicit BattleMatch(Settings settings);
  ~BattleMatch();
  BattleMatch(const BattleMatch&) = delete;
  BattleMatch& operator=(const BattleMatch&) = delete;

  /// Listens on 127.0.0.1 (port 0 picks one) and starts the match thread; returns the port.
  int Start(int port = 0, BattlePeer::Mode mode = BattlePeer::Mode::Enciphered);
  void Stop();
  int Port() const;

  Summary GetSummary() const;
  bool Ended() const;
  /// Waits until the battle end has been sent.
  bool WaitForEnd(std::chrono::milliseconds timeout);
  BattlePeer& Peer();

 private:
  struct Impl;
  std::shared_ptr<Impl> impl_;
};

const char* StageName(BattleMatch::Stage stage);

}  // namespace kestrel::peers
