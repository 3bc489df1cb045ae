#pragma once
// Command line of the headless client.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kestrel::host {

struct HostOptions {
  std::optional<long> frames;     ///< stop after this many frames
  std::optional<double> seconds;  ///< stop after this much real time
  std::string dataDir = "data";
  /// The update server's root address; empty starts the loopback update peer.
  std::string updateAddress;
  /// Skip the start-up update and load the main scene at once.
  bool noUpdate = false;
  /// Seconds the whole start-up update may take; unset keeps the flow's default.
  std::optional<double> updateTimeout;
  /// What the loopback update server gets wrong: "" nothing, "list" the resource
  /// list's bytes, "file" the first listed file's bytes.
  std::string updateFault;
  /// The persistent data folder (installed updates, preferences); empty keeps
  /// the engine's default below the working folder.
  std::string persistentDir;
  /// The lobby server as host and port; empty starts a loopback lobby peer in-process.
  std::string lobbyHost;
  int lobbyPort = 0;
  /// Contact no lobby at all.
  bool noLobby = false;
  /// Enter the battle the loopback battle peer starts (else stop at the build check).
  bool battle = false;
  /// The battle server the lobby's match names, as host and port; empty starts
  /// the loopback battle match in-process.
  std::string battleHost;
  int battlePort = 0;
  /// The loopback lobby starts no match after the sign-in: the run stays in the lobby.
  bool noMatch = false;
  /// The loopback lobby closes the client's connection once, a while after the sign-in.
  bool lobbyDrop = false;
  /// How many of the client's connections it closes: the first after the sign-in, the rest as they arrive.
  int lobbyDrops = 1;
  /// A visitor joins the loopback battle match's first round a second after the strike on the client's
  /// player begins, so the player's death replay takes the join back and makes it again.
  bool midRoundJoin = false;
  /// The loopback battle match closes the client's battle connection once, mid-round.
  bool battleDrop = false;
  /// How many times: the first mid-round, each later one a second after the client's return.
  int battleDrops = 1;
  /// With battleDrop: the first drop comes after a message of a kind the client has no handler for.
  bool battleDropUnknown = false;
  /// The loopback lobby closes the client's lobby connection once in the match's first round, the battle
  /// connection staying up.
  bool matchLobbyDrop = false;
  /// The loopback lobby holds the player in its match and closes the connection before the assignment: the
  /// session check after the new sign-in waits for it.
  bool matchRecheck = false;
  /// The loopback lobby ends the client's session after the sign-in, as when the account signs in elsewhere.
  bool sessionEnd = false;
  /// The loopback lobby does not answer the first connection's sign-in until the game flow's watchdog
  /// has given up on it; the player retries from the dialog.
  bool lobbyStall = false;
  /// Once signed in, the device plays the application's events: notifications allowed, the push
  /// service's registration, a push and the game's reminder shown and opened, a trip to the
  /// background, and links that open the game.
  bool appEvents = false;
  /// Once signed in and the lobby's own steps are done, the player reopens the heads-up layout
  /// editor, resets it and answers its close's question (a road without a match).
  bool lobbyTour = false;
  /// Once signed in, the scripts take the scene flow to the idle state, the battle scene and back to the
  /// lobby, each through its transition (a road without a match).
  bool sceneTour = false;
  /// The device starts with nothing reachable; the SDK's network alert is answered by the player.
  bool noNetwork = false;
  /// The loopback lobby refuses the party panel's seat move with a result code.
  bool partyRefusal = false;
  /// The loopback lobby's match plays the marked-player mode; on the ready step the player
  /// volunteers and withdraws again, and only then does the lobby start the match.
  bool markedMode = false;
  /// The loopback lobby's player is not yet placed: its first match's result keeps it unranked, the
  /// second places it in the first tier.
  bool rankPlacement = false;
  /// The loopback lobby's first ranked match takes the player down a tier (the second tier's first
  /// star to the first tier's top).
  bool rankLoss = false;
  /// The loopback lobby's loadout step also offers two items of each item type, and the player equips
  /// the second of the first item type from its cell.
  bool prepItems = false;
  /// The sample scripts confirm both sides' values in the match report once the player reaches the
  /// preparation's last step.
  bool sideValues = false;
  /// Once the local player is in the battle, the sample scripts use their hooks into it until their
  /// timer fires.
  bool battleHooks = false;
  /// Once the local player is in the battle the renderer culling goes on, as the quality overlay's
  /// switch puts it, and off again with every character view shown a few seconds later.
  bool culling = false;
  /// The player plays with the control settings' other button modes: the lean buttons as toggles (a
  /// tap leans to that side, the next stands upright again) and the aim button held (the sight is up
  /// while a finger holds it).
  bool controlModes = false;
  /// The player's automatic action setting is on once it is in the battle (the stowed rope throws itself).
  bool autoRope = false;
  /// The battle settings' look assist tracks a target all the time (searched once per interval,
  /// dropped on move input) rather than holding it only after a shot.
  bool lookTracking = false;
  /// On the match result pages the player taps the tab bar's action buttons, which the loopback lobby
  /// answers.
  bool resultActions = false;
  /// The battle plays the objective points' second mode, whose session opens its own set of views.
  bool variantB = false;
  /// The player taps the kill replay's skip button as soon as the replay's image view shows it.
  bool skipReplay = false;
  /// The battle peer's players set their placed tools down and take them back (the interceptor, the wire).
  bool peerTools = false;
  /// With the dart character: the battle peer lays a sensor device of the player's dart item in front of it
  /// when the first round's play begins, for it to take back.
  bool dartPickup = false;
  /// With the placeable device character: the battle peer announces two of the player's devices already out
  /// in front of it when the first round's play begins, and gives them back a few seconds later.
  bool deviceNotice = false;
  /// With the target device character: the battle peer sets the player's first work on the opponent's device
  /// back as it begins.
  bool targetContest = false;
  /// The battle peer follows each release of a client's thrown charge with its removal in the two other modes.
  bool repeatRemovals = false;
  /// The loopback lobby's account has no name yet; the lobby pushes the lobby status once after the sign-in.
  bool noName = false;
  /// The loopback lobby pushes its status 2 (the service closing) once while the player is in the lobby.
  bool serverClosing = false;
  /// The loopback lobby sends a burst of pushes larger than the client's receive queue once in the lobby.
  bool lobbyBurst = false;
  /// Press the settings' restart button once after the sign-in.
  bool restart = false;
  /// The loopback lobby pushes a room's life once after the sign-in: the player's room, a mate who
  /// joins, changes, takes the room over and leaves, and the room's closing.
  bool roomEvents = false;
  bool roomMatch = false;
  /// With --room-match: the lobby sends the room's roster, with the next match's loadout, while the results are up.
  bool resultsRoster = false;
  /// Serve only the loopback battle match on this port (no client runs).
  int serveBattlePort = 0;
  /// The loopback battle match: its rounds, each round's play time, the
  /// peer's own players per side and the seed of everything they choose.
  int rounds = 2;
  double roundSeconds = 20.0;
  /// Whether --round-seconds was given; without it a bot plays rounds of its plan's length.
  bool roundSecondsGiven = false;
  /// Seconds before the first round's end at which the peer's players take the client's player down:
  /// its fall (at most three hits), the death camera and the killer's view take about 2.6 s with the
  /// sample settings, so the kill replay starts shortly before the round ends, plays on through
  /// the round's end and is cut short by the next round's start. Rounds too short for the replay's
  /// history (under about 9 s with the sample settings) go without it.
  /// A road that checks the kill replay against the battle's end may give it more margin.
  double strikeLead = 3.0;
  /// --strike-lead was given (it cannot be combined with --strike-after-wire).
  bool strikeLeadGiven = false;
  /// Seconds after the client's first laid wire at which that strike begins instead (none: by the lead).
  std::optional<double> strikeAfterWire;
  /// The kill kind the loopback battle's strike on the client's player ends with (none: a shot's).
  std::optional<int> strikeKind;
  /// The preparation phase before each round's play (the peer's own when not given).
  std::optional<double> prepSeconds;
  /// Seconds the player stays on the battle's end screen before going on (none: as soon as it may).
  std::optional<double> resultLinger;
  int peerPlayers = 3;
  /// The side the loopback battle puts the client's player on.
  int side = 1;
  uint64_t seed = 1;
  /// The peer's fire wounds the client's player all match long and never takes it down
  /// (no command-line option: a measured battle that must stay the same frame after frame).
  bool spareClient = false;
  /// The loopback peers send bad input after a normal start (the client's error paths).
  bool hostilePeer = false;
  /// The loopback battle server's players lie down at every second stop instead of crouching.
  bool peersLie = false;
  /// The loopback battle server's board is broken by an opponent with the board's kit, its break action relayed.
  bool boardBreakReports = false;
  /// The loopback battle server answers the client's board install only once the board's build has run.
  bool lateBoardAnswer = false;
  /// The loopback battle server's players shoot down the scout drone car the client's player drives.
  bool droneShotDriven = false;
  /// The loopback battle server puts a disabling effect on the client's player while it drives its scout drone.
  bool droneDisabled = false;
  /// The loopback battle server's timed effect on the player is the sample's hum (its motion speed row and
  /// screen level) in place of the haste.
  bool humEffect = false;
  /// A simulated player throws its grenade at each round's play start (the server's throw notice).
  bool peerThrow = false;
  /// The loopback battle server floods the client with empty notices as the first round's play begins.
  bool noticeFlood = false;
  /// The loopback battle server sends its opening a few bytes at a time.
  bool trickledStart = false;
  /// The loopback battle server turns the client's first window entry from its rope away.
  bool windowRefused = false;
  /// The loopback battle's carrier takes up the first round's object as the strike on the client's player begins.
  bool carryAtStrike = false;
  /// The battle server's knock-down goes through the chain of downed notices (each form into each other).
  bool downForms = false;
  /// The loopback battle server breaks the map camera the client's player watches through, once.
  bool breakWatchedCamera = false;
  /// The loopback battle server wounds the standing mates of the client's player while it is down.
  bool woundWatchedMates = false;
  /// The loopback battle server relays the striker's doings just before its first-round strike.
  bool strikeRelays = false;
  /// The loopback lobby's activities also hold the daily slots' entry and the main activity, with entries of
  /// more than one reward.
  bool activityRewards = false;
  /// Once a round the loopback battle server knocks the client's player down on its way to lying, or on
  /// its way up from lying.
  bool downLyingDown = false;
  bool downGettingUp = false;
  /// The loopback lobby closes its service to the player (status 2) once in the match's first round.
  bool serviceClosed = false;
  /// The loopback battle server shoots the standing mates of the client's player while it is down,
  /// until none stands.
  bool fellWatchedMates = false;
  /// Once signed in, the host places the developer overlay and plays a tester at its panels and the log
  /// console (a road without a match).
  bool testerTools = false;
  /// In place of the start-up the host loads the walker's test scene and a developer walks it.
  bool walkerScene = false;
  /// With --character: an opponent plays the same kit and now and then holds the kit's item of this
  /// slot out; 0: none.
  int peerKitItem = 0;
  /// Seconds after the client's first-round shots have broken a wall block and a prop at which the
  /// loopback battle's strike begins instead of by the lead (none: by the lead).
  std::optional<double> strikeAfterBreaks;
  /// Lobby matches played one after another before the run stops (with
  /// --serve-battle: the battles served).
  int matches = 1;
  /// The headless player drives the local character from a plan.
  bool bot = false;
  uint64_t botSeed = 1;
  /// The plan file; empty is the chosen character's plan in the data folder's bots folder.
  std::string botPlan;
  /// The local player's character row; 0 is the road's own: the second sample character with
  /// --battle, the first otherwise.
  int character = 0;
  bool verbose = false;
  /// Print each view opened, hidden and closed on standard output.
  bool uiTrace = false;
  bool help = false;
};

/// Parses the arguments after the program name; on a bad command line returns
/// nullopt and sets `error` to a one-line reason.
std::optional<HostOptions> ParseHostOptions(const std::vector<std::string>& args, std::string& error);

const char* HostUsage();

/// The sample characters the loopback battle can give the local player.
inline constexpr int kFirstCharacter = 1;
inline constexpr int kSecondCharacter = 3;
/// A character who carries the shield into the `--battle` match (played only when chosen).
inline constexpr int kShieldCharacter = 2000;
/// The character the local player plays: the chosen one, else the road's own.
int ChosenCharacter(const HostOptions& o);

/// The sample character of the primed grenade and the wall brace, picked for every second match.
inline constexpr int kFourthCharacter = 2500;
/// A character who carries the two-sight rifle into battle (played only when chosen).
inline constexpr int kScopeCharacter = 5100;
/// A character who carries the supply pack into the `--battle` match (played only when chosen).
inline constexpr int kSupplyCharacter = 5200;
/// A character who carries a launcher as its second weapon (played only when chosen).
inline constexpr int kLauncherCharacter = 6860;
/// A character who carries the zone charge in the grenade's place (played only when chosen).
inline constexpr int kZoneCharacter = 7300;
/// A character who carries a device it installs on the map's mount points (played only when chosen).
inline constexpr int kMountCharacter = 7610;
/// A character whose kit carries a hatchet, a weapon swung through its alternate row (played only when chosen).
inline constexpr int kHatchetCharacter = 7620;
/// A character whose kit carries a heat charge, a charge thrown and set off with its trigger that sticks where
/// it lands, and a marker grenade (played only when chosen).
inline constexpr int kStintCharacter = 7700;
/// A character whose kit carries the item that operates the map's mounted gun (played only when chosen).
inline constexpr int kOperateCharacter = 7630;
/// A character whose kit carries a device put down on the free spot in front (played only when chosen).
inline constexpr int kSurfaceCharacter = 7800;
/// A character whose scout drone the server lets it look through from afar once a car is left out
/// (played only when chosen).
inline constexpr int kDroneCharacter = 8000;
/// A character whose kit revives a downed mate (played only when chosen).
inline constexpr int kReviveCharacter = 7900;
/// A character whose kit carries a device set up in front and worked from either side (played only when chosen).
inline constexpr int kTwoSidedCharacter = 7950;
/// A character whose kit carries a device worked on an opponent's device placed in the world (played only
/// when chosen).
inline constexpr int kTargetCharacter = 8100;
/// A character whose kit carries a sensor, whose match has an opponent's sensor on the doorway in front
/// (played only when chosen).
inline constexpr int kSensorCharacter = 8800;
/// A character whose kit carries the board with its breaker: it boards a slot up and breaks the board again
/// (played only when chosen).
inline constexpr int kBreakerCharacter = 8200;
/// A character whose second weapon tells the server when it is in the hands, and whose extra gun is taken
/// out and put back from its panel button (played only when chosen).
inline constexpr int kExtraGunCharacter = 8210;
/// A character whose kit carries the device put down on the free spot in front, played in the objective
/// mode on the depot's objective sites (played only when chosen).
inline constexpr int kObjectiveCharacter = 8400;
/// A character whose kit entries are of the kinds no other sample has: one with only its agent hook and two
/// that reuse its loadout weapons (played only when chosen).
inline constexpr int kEntryKindsCharacter = 8900;
/// A character whose guns fire in bursts: a carbine of three shots a pull and one of two (played only
/// when chosen).
inline constexpr int kBurstCharacter = 8500;
/// A character whose player changes its mind half-way between two stances (played only when chosen).
inline constexpr int kStanceCharacter = 9000;
/// A character whose kit throws a sensor dart that takes the orientation of the first surface it meets
/// (played only when chosen).
inline constexpr int kDartCharacter = 9100;
/// A character who carries a toxin remover beside its guns (played only when chosen).
inline constexpr int kRemovalCharacter = 9500;
/// A character whose kit holds the plain tool kinds: a tool in four model variants with its companion, two
/// items that join the character's entity, two sub-item tools, a timed-use tool, a linked-object tool and
/// the plain tool kinds without a controller of their own (played only when chosen).
inline constexpr int kToolKindsCharacter = 9600;
/// A character whose kit holds a device of the plain placeable kind, set down in front and taken back
/// (played only when chosen).
inline constexpr int kPlaceableDeviceCharacter = 9700;
/// A character whose first loadout gun is a second-hand one: it starts with its second gun in hand and the
/// first in use beside it (played only when chosen).
inline constexpr int kInUseCharacter = 9800;
/// The character of the lobby match of this index (from 0): the chosen one, else every second
/// match of several plays the fourth sample character and the others the road's own.
int MatchCharacter(const HostOptions& o, int matchIndex);

}  // namespace kestrel::host
