#pragma once
// The client itself as a host stage: the engine's frame loop, the start scene
// with its update flow (against a given update server, or a loopback update
// peer started here), then the main scene, whose launcher runs the module
// start-up and the boot scripts up to the lobby, where the scripts sign in to
// the lobby server (a given one, or a loopback lobby peer started here); then
// battle channel 2 to a loopback battle peer (the enciphered handshake and the
// build check). With the loopback lobby peer, a scripted match follows the
// sign-in: statuses, the match assignment and start, then the battle start
// message from the battle peer, which the scripts turn into a battle. With
// --battle the host logs in on channel 2 itself: the peer's battle start, the
// scripts' battle and its loading, the clock and a few battle frames.
#include <atomic>
#include <map>
#include <memory>
#include <set>
#include <optional>
#include <string>
#include <vector>

#include "engine/Object.h"
#include "engine/Transform.h"
#include "engine/Vector.h"
#include "engine/physics/Physics.h"
#include "host/AppEvents.h"
#include "host/LobbyTour.h"
#include "host/TesterTools.h"
#include "host/RoomMatchRoad.h"
#include "host/NetworkWait.h"
#include "host/HostStage.h"
#include "host/VariantWatch.h"
#include "host/ObjectiveWatch.h"
#include "host/VoiceServer.h"
#include "host/WalkerScene.h"
#include "net/battle/runtime/RequestKinds.h"
#include "peers/ClientPlantedCharges.h"
#include "peers/ClientLaunches.h"
#include "peers/ClientPrimedGrenades.h"
#include "peers/PeerPlateStages.h"
#include "peers/ClientPlaceableDevices.h"
#include "peers/ClientSensorDarts.h"
#include "peers/PeerAreaDevice.h"
#include "peers/PeerLaunchedStrike.h"
#include "peers/ClientThrownCharges.h"
#include "peers/PeerScope.h"
#include "peers/ClientTriggerThrows.h"
#include "peers/ClientMounts.h"
#include "peers/ClientGuns.h"
#include "peers/ClientZoneCharges.h"
#include "peers/PeerBlasts.h"
#include "peers/PeerQuickMessages.h"
#include "peers/PeerPlacedTool.h"
#include "peers/PeerSupplyPack.h"
#include "peers/PeerZoneCharge.h"
#include "peers/SideTwoCameras.h"

namespace kestrel::engine {
class AppController;
class Player;
}
namespace kestrel::ui {
class IBattleMarker;
}
namespace kestrel::app {
class StartupUpdate;
}
namespace kestrel::bot {
class Bot;
struct BotPlan;
}
namespace kestrel::peers {
class BattleMatch;
class BattlePeer;
class LobbyPeer;
class UpdatePeer;
}

namespace kestrel::host {

class ClientStage final : public HostStage {
 public:
  ClientStage();
  ~ClientStage() override;

  /// The battle the loopback peer starts: its mode and map rows, the player's
  /// loadout (equipment and item rows), clock time and the frames run once started.
  static constexpr uint32_t kBattleModeRow = 3;
  /// The mode row of the lobby's match on that map: the sample's solo mode, whose
  /// map setup the preparation screens show (the battle's own mode has none).
  static constexpr uint32_t kLobbyModeRow = 1;
  /// The lobby's mode with a marked player (--marked-mode).
  static constexpr uint32_t kMarkedModeRow = 4;
  static constexpr uint32_t kBattleMapRow = 10;
  /// The items of the two item types the loadout step offers with --prep-items (the first of each equipped).
  static constexpr int64_t kPrepItemsA[2] = {41, 42};
  static constexpr int64_t kPrepItemsB[2] = {61, 62};
  /// Every second match of a run of several plays the objective points' mode on the same map: its
  /// mode row, the point the server selects, and the scene prefab (below the data folder) holding them.
  static constexpr uint32_t kVariantModeRow = 900;
  static constexpr uint32_t kVariantModeRowB = 902;  // the points' second mode, with its own views
  static constexpr uint32_t kVariantSelected = 1;
  static constexpr const char* kVariantPrefab = "bundles/battle/Scenes/Scene_variant_depot.prefab";
  /// The objective mode on the same map (the objective character's match) and the prefab of its sites.
  static constexpr uint32_t kObjectiveModeRow = 901;
  static constexpr const char* kObjectivePrefab = "bundles/battle/Scenes/Scene_objective_depot.prefab";
  /// The scene of that map row, below the data folder; the client loads it from the maps bundle.
  static constexpr const char* kBattleMapScene = "bundles/maps/Maps/depot/depot.scene";
  static constexpr uint32_t kLoadoutEquipment[2] = {1001, 1002};
  static constexpr uint32_t kLoadoutItems[2] = {10010, 10020};
  static constexpr uint32_t kBattleClockMs = 2000;
  /// The player's waits below count seconds of frame time, so they last as long at any frame rate;
  /// a long frame counts as at most this much, so one stall does not cut a wait short.
  static constexpr double kLongestWaitStep = 0.1;
  /// Seconds the player looks at the battle's end screen before going on (the
  /// server's close of the link comes meanwhile), and at the result pages
  /// before following their steps.
  static constexpr double kResultSeconds = 1.0;
  /// Frames after the end screen's own delay before the player goes on: the
  /// round result it opens then has drawn once.
  static constexpr int kEndScreenMargin = 2;
  /// Seconds from the lobby's result by which the end screen's showcase has named its first player
  /// (its two steps come 1 and 8 seconds apart), with a margin.
  static constexpr double kShowcaseWatchSeconds = 10.0;
  /// The most seconds the player waits on the match result pages' own steps
  /// (the countdown to the experience page, its fill and rank change).
  static constexpr double kResultSettleSeconds = 20.0;
  /// Seconds between two taps of a player tapping through the result pages' animations.
  static constexpr double kTapSeconds = 0.2;
  /// Frames each preparation step stays up before the next is asked for (it has drawn).
  static constexpr int kPrepStepFrames = 2;
  /// Seconds an alert stays up before the player closes it (the lobby's own screens, the settings
  /// pages and the voice panel, have their time meanwhile, before the match closes them).
  static constexpr double kAlertSeconds = 0.5;
  /// Seconds the host waits for the lobby's result once the battle has ended.
  static constexpr double kResultWaitSeconds = 10.0;
  /// The most seconds of battle the bot's plan may take; then the battle goes on without it.
  static constexpr double kBotSecondsLimit = 60.0;
  /// Without a bot's plan to keep to, rounds this long or longer take the strike kUnplannedStrikeAt
  /// seconds into the first round's play instead: the kill replay plays through (about 8 s from the
  /// strike with the sample settings) and the client watches a mate for the rest of the round.
  static constexpr double kUnplannedStrikeAt = 6.0;
  static constexpr double kUnplannedStrikeRound = 18.0;
  /// The running frame at which the host lists the local player's item controllers.
  static constexpr int kControllersFrame = 10;

  std::string Name() const override { return "client"; }
  bool Start(HostContext& context, std::string& error) override;
  FrameResult Frame(const FrameInfo& frame, std::string& error) override;
  void Stop() override;
  /// While held the bot sets no input (it lets go of everything once): the battle bench's frame without
  /// the player.
  void HoldBot(bool held);

 private:
  bool StartUpdate(std::string& error);
  /// Battle channel 2 to a loopback battle peer, once the lobby is reached.
  void StartBattleLink();
  /// The battle's steps: login, start, build check, the scripts' battle, clock, rounds, end, result.
  void FollowBattle();
  /// The battle as the client sees it each frame: rounds, deaths, remote players moving.
  void WatchBattle();
  void ReportRoundEndSummary();
  /// Reports each turn of the scene switch's gate, the object the battle hooks' script switches.
  void WatchSceneSwitch();
  /// The culling road: on before the battle starts, off (every character view shown) 8 s after the local player is in.
  void StepCulling();
  void EndCulling();
  /// Back from the battle to the lobby, with the lobby's result of the match.
  void ReturnToLobby();
  /// Back in the lobby with matches still to play: this match's summary, then
  /// everything of the next one starts afresh (a new battle match, the lobby's
  /// next match, a new bot on the same plan).
  bool NextMatch(std::string& error);
  void ReportSummary();
  /// The router's table against the kinds that arrived in this match.
  void ReportRoutes();
  /// The impact grenades of the match, the client's side and the battle server's.
  void ReportImpactGrenades(const peers::PeerBlasts::Counts& blasts);
  /// The client's held (primed) objects, when it held any.
  void ReportSensorDarts(const peers::ClientSensorDarts::Counts& server);
  void ReportPlaceableDevices(const peers::ClientPlaceableDevices::Counts& server);
  void ReportAreaDevices(const peers::PeerAreaDevice::Counts& server);
  void ReportHeldThrowables(int taken, const peers::ClientPrimedGrenades::Counts& server);
  /// The peer's throwers' hands and its placer's device reports as the server relayed them, and what the
  /// client played of them.
  void ReportRemoteItemRelays(int throws, int throwActions, int deviceReports);
  void ReportRemoteScope(const peers::PeerScope::Counts& scope);
  void ReportCharacterEmitters();
  /// The clips' animation events sent so far and what their sound receivers did.
  void ReportAnimationEvents();
  void ReportRemoteSupplyPack(const peers::PeerSupplyPack::Counts& pack);
  void ReportRemotePlacedTools(const peers::PeerPlacedTool::Counts& interceptor, const peers::PeerPlacedTool::Counts& wire);
  /// The peer's missed shots relayed as rays, and what the client presented of them.
  void ReportRemoteRayShots(int relayed);
  void ReportThrownCharges(const peers::ClientThrownCharges::Counts& charges);
  void ReportZoneCharges(const peers::ClientZoneCharges::Counts& charges);
  void ReportRemoteZoneCharge(const peers::PeerZoneCharge::Counts& charge);
  void ReportPlateStages(const peers::PeerPlateStages::Counts& c);
  void ReportClientMounts(const peers::ClientMounts::Counts& mounts);
  void ReportClientGuns(const peers::ClientGuns::Counts& guns);
  void ReportLaunches(const peers::ClientLaunches::Counts& counts);
  void ReportLaunchedStrike(const peers::PeerLaunchedStrike::Counts& counts);
  /// The installed charges of one kind, named `what` ("planted charges", "heat charges").
  void ReportPlantedCharges(const peers::ClientPlantedCharges::Counts& charges, const char* what = "planted charges");
  void ReportMarkerGrenades(const peers::ClientTriggerThrows::Counts& grenades);
  void ReportQuickMessages(const peers::PeerQuickMessages::Counts& counts);
  void ReportClientCameras(const peers::SideTwoCameras::Counts& counts);
  /// The wall segments, cameras and rope climb of the level, the client's and the peer's sides.
  void ReportLevelParts();
  /// Messages of the id the router received in this match.
  int ReceivedThisMatch(uint32_t id) const;
  FrameResult ServeFrame(std::string& error);
  bool StartMatchServer(int port, std::string& error);
  bool StartLobby(std::string& error);
  /// The frame's input, before anything of the frame reads it: the bot plays,
  /// and the local character's travel is measured.
  void InputFrame();
  void FollowLobbyDrop();
  void PressConnectionDialog(const char* where);
  void FollowBattleDrop();
  void ReportConnectionDialog(const char* where, std::string& last, const std::string& suffix, bool reportClosed);
  void FollowMatchLobbyDrop();
  void FollowMatchRecheck();
  /// The clock of a timed lobby follower: false while it is done, before the sign-in, without a lobby peer
  /// or (with lobbyFlowOnly) outside the lobby's flow; otherwise it counts the frame's seconds and tells
  /// whether `at` seconds have passed.
  bool LobbyStepDue(bool done, bool lobbyFlowOnly, double& seconds, double at);
  void FollowSessionEnd();
  void FollowNoName();
  void FollowServerClosing();
  void FollowLobbyBurst();
  void FollowRoomEvents();
  void FollowLobbyStall();
  void FollowRestart();
  void FollowSceneTour();
  void FollowControls();
  /// On --look-tracking: counts the look assist's targets as the local agent takes and drops them.
  void FollowLookTarget();
  /// Each change of the battle controls' crosshair: the widget now current and whether it shows.
  void FollowCrosshair();
  /// The heads-up's first thrown-object marker, made and let go.
  void FollowThrownMarker();
  /// The battle's last lines: the requests sent by kind beside what the peer decoded, the travel.
  void ReportBattleSummary();
  /// What became of the battle's final kill, once the result screens have had their time.
  void ReportFinalKill();
  /// What the battle heads-up showed of the map and of the timed effects on the followed character.
  void ReportHeadsUp();
  /// The sign-in's progress once the lobby is reached; false (with the error) when it was refused.
  bool FollowSignIn(std::string& error);
  /// The scripted match once signed in: statuses, the assignment, the match start, then the battle start.
  void FollowMatch();

  HostContext* context_ = nullptr;
  std::unique_ptr<engine::AppController> controller_;
  std::unique_ptr<engine::Player> player_;
  std::unique_ptr<peers::UpdatePeer> updatePeer_;
  /// The update peer's new place of its version file on --update-fault redirect.
  std::string movedVersionPath_;
  std::vector<std::string> unsizedPaths_;  // the release's files served without their size
  /// The update peer also serves the players' pictures and takes the region reports,
  /// so it stays up after the update.
  bool peerServesOn_ = false;
  static constexpr const char* kRegionReportPath = "region";
  std::string regionReportPath_;
  std::unique_ptr<peers::BattleMatch> match_;
  /// Only the battle match runs (--serve-battle), no client.
  bool servingOnly_ = false;
  /// --walker-scene: the walker's test scene runs in place of everything else.
  std::unique_ptr<WalkerScene> walkerScene_;
  std::string battleServer_;
  std::unique_ptr<peers::LobbyPeer> lobbyPeer_;
  std::vector<std::unique_ptr<peers::BattlePeer>> regionPeers_;
  std::unique_ptr<app::StartupUpdate> update_;
  std::unique_ptr<bot::Bot> bot_;
  /// The bot's plan, for the bot of each further match, and the seconds it may take.
  std::unique_ptr<bot::BotPlan> botPlan_;
  double botPlanSeconds_ = 0;
  /// The character whose plan the bot plays (its own plan is loaded again when a match plays another).
  int botCharacter_ = 0;
  /// Loads the bot's plan from the file and gives it a new bot; false (with the reason) leaves the bot as it was.
  bool LoadBotPlanFile(const std::string& path, std::string& planError);
  /// Lobby matches ended so far; the lobby's match id and text of the current one.
  int matchesDone_ = 0;
  int64_t matchId_ = 501;
  bool reportedMatches_ = false;
  std::string matchText_ = "sample-match";
  /// What the router had received before this match, and the battle start data it had.
  std::map<uint32_t, int> receivedBefore_;
  const void* earlierStartData_ = nullptr;
  /// The lobby's match assignment of the match before, which this match's replaces.
  const void* earlierAssignment_ = nullptr;
  /// The lobby's result of the last match, kept so the next match waits for its own.
  std::shared_ptr<const void> earlierResult_;
  /// The round-end presenter's summary last reported (the main game keeps the latest).
  std::shared_ptr<void> presentedSummary_;
  /// What the client handed to battle channel 2's socket, by kind.
  net::RequestTally sent_;
  bool countingRequests_ = false;
  bool reportedBattleSummary_ = false;
  bool botReported_ = false;
  bool botHeld_ = false;
  double travelled_ = 0;
  std::optional<engine::Vector3> lastPosition_;
  /// The battle frame at which the bot's plan ended (0 without a bot).
  bool reportedMainScene_ = false;
  // Frames the failure prompt has been on screen; the player reads it before pressing.
  int failurePromptFrames_ = 0;
  int appUpdateFrames_ = 0;
  bool reportedRunning_ = false;
  bool reportedLobby_ = false;
  enum class BattleStep { None, Connecting, LoggingIn, Handshake, Loading, Clock, Running, Ended, Done };
  BattleStep battleStep_ = BattleStep::None;
  /// This frame's step of the player's waits (see kLongestWaitStep).
  double waitStep_ = 0;
  int battleFrames_ = 0;
  double battleSeconds_ = 0;
  int endedFrames_ = 0;
  double endedSeconds_ = 0;
  /// The frame since the battle's end at which the end screen's own delay had passed (-1: not yet).
  int endScreenUpAt_ = -1;
  /// The seconds since the battle's end at which the end screen's continue was pressed (-1: not yet).
  double continuedAt_ = -1;
  double lobbyDoneAt_ = -1;
  /// The bot's player taps through the result pages' animations: the seconds of its last tap (-1: none
  /// yet) and its taps.
  double tappedAt_ = -1;
  int taps_ = 0;
  /// The end screen's script action: the frame of the battle's end it was tapped at (-1: not yet)
  /// and whether the end scene's objects are all back up after it.
  int endActionAt_ = -1;
  bool endActionBack_ = false;
  /// The rosters page's player actions have been tapped (once a match).
  bool actedOnRosters_ = false;
  /// The experience page's rank detail has been opened (once a match).
  bool openedRankDetail_ = false;
  bool backInLobby_ = false;
  /// The hostile lobby's faults sent after the last match, and the client's new sessions after them.
  struct HostileLobby {
    size_t sent = 0;
    bool lost = false;
    bool reported[5] = {};
    int recovered = 0;
    double seconds = 0;
  } hostileLobby_;
  bool HostileLobbyDone();
  /// Whether the lobby answered the result pages' action requests the player sent, or the wait for it is over.
  bool ResultActionsAnswered();
  std::string HostileDrops() const;
  bool reportedSummary_ = false;
  /// The battle as the client saw it.
  struct Seen {
    int rounds = 0;
    int roundsWon = 0;
    int roundsLost = 0;
    int lastPhase = 0;
    bool lastDecided = false;
    int deaths = 0;
    /// Players seen up again after they were down (a revive, a new round).
    int revives = 0;
    int players = 0;
    std::map<uint8_t, bool> dead;
    std::map<uint8_t, std::pair<float, float>> firstPosition;
    std::set<uint8_t> moved;
    /// The other players' slow attribute as their characters' boards hold it, and its changes seen.
    std::map<uint8_t, float> slow;
    int slowSet = 0;
    int slowLifted = 0;
    /// The server's flag as each character holds it (the client's own player's among them), and its changes seen.
    std::map<uint8_t, bool> serverFlag;
    int serverFlagsUp = 0;
    int serverFlagsDown = 0;
    int serverFlagsUpOnOwn = 0;
    /// The local player's battle id; its proxy stands in the player table while it is dead.
    int localSeat = 0;
    /// The names the client shows for players whose entries name one of the server's bots, by seat.
    std::map<uint8_t, std::string> botNames;
    std::string lobbyState;
    /// What the match result pages' rosters showed, side by side.
    std::string resultRosters;
    int routed = 0;
    int kinds = 0;
    VariantWatch variant;
    ObjectiveWatch objective;
    /// The scene switch's gate as last seen: 1 up, 0 down, -1 not seen yet.
    int gate = -1;
  } seen_;
  int servedStage_ = -1;
  /// Battles the server-only run has served to their end; whether the current one is over.
  int servedMatches_ = 0;
  bool servedOver_ = false;
  bool reportedSignIn_ = false;
  bool lobbyDropped_ = false, lobbyDropSeenDown_ = false, lobbyDropSignedInAgain_ = false;
  std::string lobbyDropDialog_;  // the connection dialog's message last reported while reconnecting
  double lobbyDropSeconds_ = 0;
  int lobbyDropsDone_ = 0;  // connections closed so far
  double connectionDialogSeconds_ = 0;              // how long the connection dialog with a button has been up
  bool battleDropSeen_ = false, battleDropSeenDown_ = false, battleDropBack_ = false;
  std::string battleDropDialog_;  // the connection dialog's message last reported while the battle link is down
  bool matchLobbyDropped_ = false, matchLobbyBack_ = false, matchLobbyOver_ = false;
  std::string matchLobbyDialog_;  // the connection dialog's message last reported after the match's lobby drop
  // The match held back until the client, signed in again, asks whether its session survived (1043).
  std::optional<peers::LobbyPeer::MatchScript> recheckMatch_;
  std::shared_ptr<std::atomic<int>> recheckAsks_ = std::make_shared<std::atomic<int>>(0);
  // The result pages' action requests the loopback lobby answered (its thread counts them), and whether
  // the run waits for that answer before it stops.
  std::shared_ptr<std::atomic<int>> resultActionAnswers_ = std::make_shared<std::atomic<int>>(0);
  int resultActionAnswersAtTap_ = 0;
  bool resultActionsSent_ = false, resultActionsAnswered_ = false;
  double resultActionWait_ = 0;
  std::string recheckDialog_;
  bool recheckAnswered_ = false, recheckBack_ = false, recheckDone_ = false;
  bool sessionEnded_ = false, sessionEndSeenDown_ = false, sessionEndSignedInAgain_ = false;
  double sessionEndSeconds_ = 0;
  double noNameSeconds_ = 0;
  bool noNameStatusSent_ = false;
  // --server-closing: seconds in the lobby since the sign-in, the status sent, the outcome reported.
  double closingSeconds_ = 0;
  bool closingSent_ = false, closingReported_ = false;
  // --lobby-burst: seconds in the lobby since the sign-in, the burst sent, the outcome reported.
  double burstSeconds_ = 0;
  bool burstSent_ = false, burstReported_ = false;
  int burstBefore_ = 0;
  // --room-events: seconds since the sign-in, the pushes sent (0 before), the report made.
  double roomEventsSeconds_ = 0;
  int roomEventsPushed_ = 0;
  int64_t roomMateId_ = 0;  // the mate of the room whose life was pushed
  bool roomEventsReported_ = false;
  bool lobbyStallAnswered_ = false, lobbyStallSignedIn_ = false;
  AppEvents appEvents_;
  LobbyTour lobbyTour_;
  TesterTools testerTools_;
  RoomMatchRoad roomMatch_;
  NetworkWait networkWait_;
  VoiceServer voiceServer_;
  std::string sessionEndDialog_;  // the connection dialog's message last reported after the ended session
  bool restartPressed_ = false, restartSeenDown_ = false, restartSignedInAgain_ = false;
  bool matchRequested_ = false;
  /// Frames since the last tap on the preparation screen, and the step last reported.
  int prepFrames_ = 0;
  /// The loadout step's weapon option has been changed (once a match).
  bool pickedOption_ = false;
  /// The loadout step's weapon cell has been worked (the third match only).
  bool tappedCell_ = false;
  bool tappedItem_ = false;
  /// Another start slot has been asked for on the slot step (the third match only).
  bool tappedSlot_ = false;
  /// The slot step's markers have been tapped (once, the third match only).
  bool tappedMarkers_ = false;
  /// The slot step's tab has taken the player back to it (the third match only).
  bool tappedTab_ = false;
  /// The roster overlay's open button has been tapped (the third match only).
  bool tappedRoster_ = false;
  /// The ready step's mark button: taps made and the label last tapped.
  int markTaps_ = 0;
  std::string markLabel_;
  bool askedMode_ = false;
  int prepStepShown_ = 0;
  /// Seconds the lobby's alert has been up.
  double alertSeconds_ = 0;
  bool reportedRegions_ = false;
  int reportedStatus_ = 0;
  bool reportedAssignment_ = false;
  bool reportedMatchStart_ = false;
  bool reportedLocalAgent_ = false;
  bool askedLobbyAsks_ = false;
  bool askedSideValues_ = false;
  bool askedScriptTour_ = false;
  bool askedSceneTour_ = false;
  bool sceneTourReported_ = false;
  int sceneTourReleases_ = 0;
  /// Seconds of battle the culling road has counted; below 0 while it has not switched the culling on.
  double cullingSeconds_ = -1;
  bool cullingDone_ = false;
  int leanSeen_ = -1;  // the local character's lean state last reported on --control-modes
  bool aimSeen_ = false;  // and whether its sight was up
  bool replaySkipped_ = false;  // the kill replay's skip tapped on --skip-replay
  /// The crosshair last reported: its id (0: none) and whether it showed.
  int crosshairSeen_ = -1;
  bool crosshairShown_ = false;
  std::shared_ptr<ui::IBattleMarker> thrownMarker_;
  bool thrownMarkerDone_ = false;
  /// On --look-tracking: the look target last seen, how often one was taken and dropped, and the
  /// frames one was held.
  engine::Ref<engine::Transform> lookTargetSeen_;
  bool lookTargetHeld_ = false;
  int lookTargetsTaken_ = 0;
  int lookTargetsDropped_ = 0;
  int lookTargetFrames_ = 0;
  /// What the battle's map scene held for the physics when the battle started.
  std::string battleScene_;
  /// The battle's physics steps and the most the simulation held at once while it ran.
  int64_t battleSteps_ = 0;
  int64_t lastStepCount_ = 0;
  engine::Physics::Membership physicsPeak_;
  bool reportedBattleStart_ = false;
  int modulesStarted_ = 0;
};

}  // namespace kestrel::host
