#pragma once
// The per-battle object through which every change of battle state passes.
// It owns the session clock and the command timeline, stamps the commands it
// is given and hands them on by its state, and drives the per-frame work of
// the battle. States: 0 created (local commands run at once, received ones
// are dropped), 1 live, 2 rewinding (all dropped), 3 replaying (received
// commands queue for later, local ones are refused), 4 ending the replay (all
// dropped), 5 catching up (as live). A base class: the battle mode row names
// the subclass Create makes. Main thread only.

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "battle/DelayedCall.h"
#include "battle/session/CommandTimeline.h"
#include "battle/session/Focus.h"
#include "battle/util/CharacterRegistry.h"
#include "config/tables/LayoutTracker.h"
#include "ecs/PackedId.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Quaternion.h"
#include "net/battle/messages/data.gen.h"
#include "engine/Vector.h"
#include "settings/SessionClock.h"

namespace kestrel::config {
class BattleModeRow;
class ConfigRow52;
class ConfigRow54;
class ConfigRow88;
}

namespace kestrel {
class StepSequence;
}

namespace kestrel::battle {

class BattleContext;
class CameraPose;
class BattleSoundBanks;
class CameraRig;
class CharacterSpawnInfo;
class ParticipantInfo;
class IBattleAgent;
class IBattleCharacter;
class ICameraTarget;
class IFocusTarget;
class SpectatorRoster;
class ReplayDirector;
class DeathCamera;
class ISceneItem;
class IViewingProp;

/// The keys of a battle's config rows and the start's side facts.
struct BattleSetupInfo {
  int32_t keyA = 0;
  int32_t keyB = 0;
  int32_t keyC = 0;
  std::optional<int32_t> value;
  int32_t localTeam = 0;
  bool flag = false;
};

/// One player of the interface lists.
struct PlayerEntry {
  ecs::PackedId id;
  std::string name;
  int32_t teamId = 0;
  int32_t configId = 0;
  uint32_t playerUid = 0;
};

/// How characters and their agents are made: the character layer installs these.
class TeamList;

struct CharacterHooks {
  enum class AgentKind { kRemote, kLocalProxy, kLocal };
  /// The character of the record (it keeps the record), or null when it cannot be made.
  std::function<IBattleCharacter*(std::unique_ptr<CharacterSpawnInfo> info, bool remote)> createCharacter;
  /// The agent made from the prefab for the character, named `name`; null
  /// when the prefab's agent is not of the kind's class (the hook logs it).
  std::function<IBattleAgent*(AgentKind kind, IBattleCharacter* character,
                              const engine::Ref<engine::GameObject>& prefab, const std::string& name)>
      createAgent;
  /// The team-1 list of a battle whose local team is 1 (the battle mode
  /// service); a plain list without the hook or when it gives none.
  std::function<std::shared_ptr<TeamList>()> createModeService;
  /// What the character layer keeps for a battle and lets go as the battle ends (pooled device bodies).
  std::function<void()> releaseBattle;
};

/// What the battle start asks of the application.
struct BattleAppHooks {
  std::function<void()> hideLoadingView;
  std::function<void(int state)> setMusicState;
  /// The participant records the start built (the local player's last), kept by the main game module.
  std::function<void(const std::vector<std::shared_ptr<ParticipantInfo>>&)> participantsBuilt;
  /// The battle result handed to the main game (which posts the application's event).
  std::function<void(const std::shared_ptr<void>& result)> battleResult;
  /// The round-end presenter's result object, kept by the main game.
  std::function<void(const std::shared_ptr<void>& resultObject)> roundEndResult;
  /// The scripts' notice some seconds after the result.
  std::function<void()> resultNotice;
  /// A battle object removed from the main game.
  std::function<void(ecs::PackedId id)> removeObject;
  /// The battle has started, its manager in place (the application gives it its round-end presenter).
  std::function<void()> battleStarted;
};

/// One shot of a remote player: where it starts, its direction and how far it reaches.
struct RemoteShot {
  engine::Vector3 origin;
  engine::Vector3 direction;
  float distance = 0;
};

/// One trail of a remote shot: the player whose character shows it and its two ends, when given.
struct ShotTrail {
  uint8_t player = 0;
  std::optional<engine::Vector3> from;
  std::optional<engine::Vector3> to;
};

/// A blast or spread of one owner: its centre, the target positions and the
/// hit players in the same order (the list may be missing).
struct BlastRecord {
  uint8_t ownerId = 0;
  engine::Vector3 centre;
  std::vector<engine::Vector3> targets;
  std::optional<std::vector<uint8_t>> hitIds;
};

/// One hit of an attacker: the victim, the ray when both its ends are known, the part and two positions.
struct HitRecord {
  uint8_t victimId = 0;
  std::optional<engine::Vector3> rayStart;
  std::optional<engine::Vector3> rayEnd;
  uint8_t part = 0;
  engine::Vector3 first;
  engine::Vector3 second;
};

/// What a kill's card shows of the victim.
struct KillLoadout {
  ISceneItem* linkedObject = nullptr;
  IViewingProp* cameraAnchor = nullptr;
  std::pair<uint16_t, uint16_t> itemPair{255, 255};
  int32_t itemCount = 0;
};

/// What the battle-finished message says of the final kill.
struct FinalKillRecord {
  /// Non-zero: the local side won (music state 6, else 7).
  int32_t result = 0;
  /// Broadcast with event 40016.
  float value = 0;
  /// 0: no final kill to replay.
  uint8_t killerId = 0;
  /// Logged when the killer is not found.
  int64_t idValue = 0;
  /// The replay kind (the director's mode and the replay view's value).
  int32_t kind = 0;
  /// The second player's id, value and position, when the message has them.
  std::optional<uint8_t> secondPlayerId;
  std::optional<int64_t> secondValue;
  std::optional<engine::Vector3> secondPosition;
};

class BattleMode;

class BattleSession {
 public:
  enum State { kCreated = 0, kLive = 1, kRewinding = 2, kReplaying = 3, kEndingReplay = 4, kCatchingUp = 5 };
  using Factory = std::function<std::unique_ptr<BattleSession>(BattleContext* context)>;
  static constexpr const char* kClassPrefix = "kestrel::battle::";
  static constexpr const char* kClassSuffix = "Session";

  explicit BattleSession(BattleContext* context);
  virtual ~BattleSession();
  BattleSession(const BattleSession&) = delete;
  BattleSession& operator=(const BattleSession&) = delete;

  /// Registers a session class under its composed name (prefix, the mode
  /// row's session kind, suffix); the base class is registered as "Battle".
  static void RegisterClass(const std::string& kind, Factory factory);
  static std::string ComposeClassName(const std::string& kind);
  /// The session class the mode row names, or null (logged) when there is none.
  static std::unique_ptr<BattleSession> Create(const config::BattleModeRow* modeRow, BattleContext* context);

  static void SetCharacterHooks(CharacterHooks hooks);
  static const CharacterHooks& GetCharacterHooks();
  static void SetAppHooks(BattleAppHooks hooks);
  static const BattleAppHooks& GetAppHooks();

  static constexpr const char* kScenePrefabFolder = "Scenes/";
  static constexpr const char* kScenePrefabPrefix = "Scene_";
  static constexpr const char* kSceneSoundBank = "Battle_Scene";
  static constexpr int kSceneView = 30;
  static constexpr int kSceneTextEvent = 20000;
  static constexpr const char* kHiddenPrefab = "Battle/HiddenObjects";
  static constexpr const char* kPiecePrefab = "Battle/MeshPiece";
  static constexpr int kPiecePoolSize = 50;
  static constexpr const char* kRemoteAgentName = "RemoteAgent";
  static constexpr const char* kLocalProxyName = "LocalProxyAgent";
  static constexpr const char* kLocalAgentName = "LocalAgent";
  static constexpr int kBattleMusicState = 5;
  static constexpr int kModeView = 5;
  static constexpr int kDeviceView = 13;

  // ---- battle start ----
  /// Looks the rows up and queues the four common loading steps (scene
  /// content, sound banks, the hidden prefab, the mode content).
  void LoadRows(const BattleSetupInfo& info, StepSequence& sequence);
  void AddRemoteCharacterStep(std::unique_ptr<CharacterSpawnInfo> info, StepSequence& sequence);
  /// Also sets the local player id.
  void AddLocalCharacterStep(std::unique_ptr<CharacterSpawnInfo> info, StepSequence& sequence);
  void RunSequence(StepSequence& sequence);
  void LoadSceneContent();
  void LoadHiddenPrefab();
  void CreateRemoteCharacter(std::unique_ptr<CharacterSpawnInfo> info);
  void CreateLocalCharacter(std::unique_ptr<CharacterSpawnInfo> info);
  /// The first start message: clock reset, state 1, focus, published lists, views.
  void Start(float startTime);
  /// A start message's time in milliseconds: Start for the first, StartRound for later ones.
  void OnStartMessage(uint32_t timeMs);
  /// Every later start message: clock reset and state 1 (a final-kill replay ends without catch-up).
  void StartRound(float startTime);
  /// The round facts of a battle played in rounds (the round messages write them).
  struct RoundState {
    int phase = 0;
    int32_t remainingMs = 0;
    int32_t lengthMs = 0;
    /// Absent while the round is undecided; 1 is a round won.
    std::optional<int32_t> result;
  };
  /// Null for a mode without rounds.
  RoundState* GetRoundState() { return HasRounds() ? &roundState_ : nullptr; }
  virtual bool HasRounds() const { return true; }
  /// A round's result changed.
  virtual void OnRoundResult(std::optional<int32_t> result) { (void)result; }
  /// Set while a round end waits for the next round's start.
  bool IsRoundPending() const { return roundPending_; }
  void SetRoundPending(bool pending) { roundPending_ = pending; }
  /// Set once the server has handed over the state of the level's static objects.
  bool HasPendingObjectState() const { return objectStatePending_; }
  void SetObjectStatePending(bool pending) { objectStatePending_ = pending; }
  /// The round start's spectator steps for a local player without a live
  /// character: the roster made, then watched (nothing without a roster).
  void MakeSpectatorRoster();
  void WatchSpectatorRoster();
  /// The local player's agent watched again.
  void FocusLocalAgent();
  /// A player left the battle (the mode subclasses' part).
  virtual void OnPlayerLeave(uint32_t playerNumber) { (void)playerNumber; }
  /// Once a frame from whatever the local player drives (the character, or a device looked through), with
  /// its team; nothing here, modes that follow the local team override it.
  virtual void TickLocalTeam(int32_t team) { (void)team; }
  /// Starts without the loading sequence around an existing character and agent.
  void BeginLive(IBattleCharacter* character, IBattleAgent* agent);
  void AddJoinedPlayers(const std::vector<const net::BattleData11*>& records);
  void RemoveLeftPlayers(const std::vector<const net::BattleData11*>& records);
  /// Joined players a rewind is holding until their replayed join.
  int HeldJoinerCount() const { return static_cast<int>(heldJoiners_.size()); }
  /// Puts every held joiner back in the battle (a replay ended or was cut off before their join replayed).
  void RestoreHeldJoiners();
  void RegisterCharacter(IBattleCharacter* character);
  void UnregisterCharacter(IBattleCharacter* character);
  /// The battle manager's roster, made on first need; null without a local agent with a character id.
  static std::shared_ptr<SpectatorRoster> GetOrCreateRoster();
  /// Refills the battle manager's piece pool with 50 pieces.
  void PrewarmPool();
  const std::vector<PlayerEntry>& GetPlayerEntries() const { return playerEntries_; }
  CameraPose* GetCameraPose() const { return cameraPose_.get(); }
  CameraRig* GetCameraRig() const { return cameraRig_.get(); }

  // ---- focus and camera ----
  void SetFocus(IFocusTarget* focus);
  /// Focuses a device focus made from the device's pose and view value; null is logged.
  void FocusDevice(const IFocusDevice* device);
  DeviceFocus* GetDeviceFocus() const { return objectFocus_.get(); }
  /// True when the target changed.
  bool SetCameraTarget(ICameraTarget* target);
  /// The camera step, after every update of the frame.
  void LateUpdateCamera();
  IFocusTarget* GetFocusTarget() const { return focus_; }
  IFocusTarget* GetPreviousFocus() const { return previousFocus_; }
  ICameraTarget* GetCameraTarget() const { return cameraTarget_; }

  int GetState() const { return state_; }
  /// True from the session's making until the battle's loading has finished
  /// (the loading's last step clears it); the battle-start message waits for it.
  bool IsLoading() const { return loading_; }
  void SetLoading(bool loading) { loading_ = loading; }
  /// Stores the state and tells the connection layer whether a battle runs.
  void SetState(int state);
  /// The running replay ends when the given player (the local one) next acts;
  /// none clears the wait.
  void WaitForReplayEnd(std::optional<uint8_t> player) { replayEndPlayer_ = player; }
  std::optional<uint8_t> GetReplayEndPlayer() const { return replayEndPlayer_; }
  /// Ends the replay when the session waits for this player's number and it is
  /// the local player's, or when it is the answer to the local character's
  /// device request (OnControlAnswer); true when it ended the wait.
  bool EndReplayForPlayer(uint8_t player);
  /// Rewinds `seconds` and replays from there: the history from then on is
  /// prepared newest first (the clock at each command's time), the clock is
  /// left at the start and the replay listeners told; onFinished joins the
  /// timeline's finished callbacks, onStarted (may be null) runs last.
  void StartReplay(const std::function<void()>& onStarted, std::function<void()> onFinished, float seconds);
  /// In a replay only: its finished callbacks run now.
  void FinishReplay();
  /// Leaves a running replay: the rest of it runs at once, then the commands
  /// received meanwhile are caught up in fixed steps from just before the
  /// first of them to the live time, within this call; without any the clock
  /// jumps to the live time. The replay listeners are told.
  void EndReplay();
  /// One catch-up step: 1/30 s (never past the live time), the due commands,
  /// the battle manager, the agents of characters that are not blocked, the
  /// character registry and the battle context.
  void CatchUpStep();
  /// The catch-up's step and how far before the first received command it begins.
  static constexpr float kCatchUpStep = 0.033333335f;
  static constexpr float kCatchUpLead = 0.06666667f;

  /// The command intake; false when the command is refused (it is disposed then).
  bool Submit(ITimelineCommand* command, bool remote);
  bool SubmitRemote(ITimelineCommand* command) { return Submit(command, true); }

  /// Early update: ticks the clock while live or replaying.
  void TickClock();
  /// Update: the timeline (or the replay), the agents, the registry, the scheduler.
  void Update();
  void ClearTimeline();
  /// The battle's end: agents torn down, views and effects cleared, the character layer's battle state let go.
  void Release();

  float GetNow() const { return clock_.GetNow(); }
  float GetElapsed() const { return clock_.GetElapsed(); }
  float GetFrameStep() const { return clock_.GetDelta(); }
  float GetLiveElapsed() const { return clock_.GetLiveElapsed(); }
  settings::SessionClock& GetClock() { return clock_; }
  CommandTimeline& GetTimeline() { return timeline_; }
  BattleContext* GetContext() const { return context_; }
  /// Forgets the context (the main game drops it while the session stays).
  void DetachContext() { context_ = nullptr; }
  CharacterRegistry& GetCharacters() { return characters_; }

  /// The battle's scene row and map row (looked up when the battle starts).
  const config::ConfigRow88* GetRow88() const { return row88_; }
  void SetRow88(const config::ConfigRow88* row) { row88_ = row; }
  const config::ConfigRow52* GetRow52() const { return row52_; }
  void SetRow52(const config::ConfigRow52* row) { row52_ = row; }
  /// The battle's map row (its sound banks load with the battle's own).
  const config::ConfigRow54* GetRow54() const { return row54_; }
  void SetRow54(const config::ConfigRow54* row) { row54_ = row; }
  const config::BattleModeRow* GetBattleModeRow() const { return modeRow_; }
  /// The key of the touch controls' layout row (ConfigTable34): the override
  /// when one is set, else 1 (the posture and controller rules grow here; a
  /// mounted-gun controller selects 2).
  int GetControlLayoutId() const { return controlLayoutOverride_.value_or(1); }
  void SetControlLayoutId(std::optional<int> id) { controlLayoutOverride_ = id; }
  /// The unit control views' layout keys (ConfigTable73 for team 1, ConfigTable74 for team 2); 0 while unset.
  int GetLayoutId() const { return unitLayout_.Get(); }
  void SetLayoutId(std::optional<int> id) { unitLayout_.Set(id.value_or(-1)); }
  int GetSideTwoLayoutId() const { return sideTwoLayout_.Get(); }
  void SetSideTwoLayoutId(std::optional<int> id) { sideTwoLayout_.Set(id.value_or(-1)); }
  /// The match flow's setters of the running battle's two layout keys: a negative value clears
  /// the key (it reads 0 again). Without a running battle the call is logged and dropped.
  static void SetUnitLayout(int id);
  static void SetSideTwoLayout(int id);
  void SetBattleModeRow(const config::BattleModeRow* row) { modeRow_ = row; }

  /// The battle mode that made the session (its start and end hooks run at the battle's start and
  /// release); null for a session class without a mode.
  BattleMode* GetMode() const { return mode_.get(); }
  void SetMode(std::shared_ptr<BattleMode> mode) { mode_ = std::move(mode); }

  bool IsStarted() const { return started_; }
  void SetStarted(bool started) { started_ = started; }
  bool IsReplaying() const { return state_ == kReplaying; }
  /// A replay and its end run recorded commands again: what they show was counted when they came live.
  bool IsRerunningRecorded() const { return state_ == kReplaying || state_ == kEndingReplay; }
  bool IsRewinding() const { return state_ == kRewinding; }
  bool IsLiveOrCatchingUp() const { return state_ == kLive || state_ == kCatchingUp; }

  uint8_t GetLocalPlayerId() const { return localPlayerId_; }
  void SetLocalPlayerId(uint8_t id) { localPlayerId_ = id; }
  float GetBattleStartElapsed() const { return battleStartElapsed_; }
  void SetBattleStartElapsed(float elapsed) { battleStartElapsed_ = elapsed; }

  /// The running battle's local agent, or null.
  static IBattleAgent* GetLocalAgent();
  /// The frames in which Update ran the local agent (its engine update is the session's).
  uint64_t GetLocalAgentFrames() const { return localAgentFrames_; }
  /// While held, Update leaves the local agent out: the battle's frame without it (what the battle bench
  /// measures beside the whole frame).
  void HoldLocalAgent(bool held) { localAgentHeld_ = held; }
  /// Whether the local player may look through cameras: not while its character
  /// is on team 1 and the context's server value (the mode value) is 1.
  static bool IsCameraAccessAllowed();
  /// Whether the running battle's camera follows the local player's own character.
  static bool IsLocalAgentFocused();
  /// The context's player table entry, or null.
  IBattleAgent* GetAgentById(int playerId) const;
  /// The local agent for the local id, else the player table's entry (logged when the context has none).
  IBattleAgent* FindAgent(int playerId) const;
  /// The character of the running battle's player: the player table first,
  /// then the local agent when its character has that network id.
  static IBattleCharacter* GetCharacterById(int playerId);
  IBattleCharacter* FindCharacter(int playerId) const { return GetCharacterById(playerId); }
  /// The team of the player's character, 0 without one.
  static int GetTeamId(int playerId);
  /// The config text of the player's character's row; empty, with an error
  /// line, when the player has no character or the character no row.
  static std::string GetCharacterDisplayName(int playerId);

  std::optional<engine::Vector2> GetMoveOverride() const { return moveOverride_; }
  void SetMoveOverride(engine::Vector2 move, bool hasValue) {
    moveOverride_ = hasValue ? std::optional<engine::Vector2>(move) : std::nullopt;
  }
  /// While false the camera look input is ignored (the scripts switch it).
  bool IsLookInputEnabled() const { return lookInputEnabled_; }
  void SetLookInputEnabled(bool enabled) { lookInputEnabled_ = enabled; }
  /// While set, a killed body stays animated (no rag-doll hand-over).
  bool IsRagdollSuppressed() const { return ragdollSuppressed_; }
  void SetRagdollSuppressed(bool on) { ragdollSuppressed_ = on; }
  int GetOverrideValue() const { return overrideValue_; }
  void SetOverrideValue(int value) { overrideValue_ = value; }
  /// The value set by the scripts, or 1 when none (the value derived from the
  /// local agent's held object comes with the agents); a negative value clears it.
  int GetOverrideModeA() const { return overrideModeA_.value_or(1); }
  /// Also clears the input state's mode flag.
  void SetOverrideModeA(int value);
  /// The set value, or 0 when none; a negative value clears it.
  int GetOverrideModeB() const { return overrideModeB_.value_or(0); }
  void SetOverrideModeB(int value) { SetOptional(overrideModeB_, value); }
  int GetOverrideModeC() const { return overrideModeC_.value_or(0); }
  void SetOverrideModeC(int value) { SetOptional(overrideModeC_, value); }
  bool GetSequenceDone() const { return sequenceDone_; }
  void SetSequenceDone(bool done) { sequenceDone_ = done; }
  const engine::Quaternion& GetReplayRotation() const { return replayRotation_; }

  /// Last interaction state per player and scene item (4 none) or prop (3 none).
  std::map<std::pair<uint8_t, ecs::PackedId>, int>& GetItemInteractions() { return itemInteractions_; }
  std::map<std::pair<uint8_t, ecs::PackedId>, int>& GetPropInteractions() { return propInteractions_; }

  /// The pending round-end action and final-kill replay start; cancelled on release.
  void SetBattleResultCall(DelayedCall::Handle handle) { battleResultCall_ = std::move(handle); }
  void SetFinalKillReplayCall(DelayedCall::Handle handle) { finalKillReplayCall_ = std::move(handle); }

  // ---- kills, the kill replay and the battle's end ----
  /// The script event of the battle's end (true) and of its final value.
  static constexpr int kBattleEndEvent = 40001;
  static constexpr int kBattleEndValueEvent = 40016;
  /// The hint hidden when the local player dies.
  static constexpr int kDeathHiddenHint = 11200;
  /// The view hidden when the final-kill replay begins.
  static constexpr int kFinalKillHiddenView = 26;
  static constexpr int kWonMusicState = 6;
  static constexpr int kLostMusicState = 7;
  static constexpr float kPortraitDelay = 0.2f;
  static constexpr float kResultNoticeDelay = 5.0f;
  /// The final-kill replay shows this much after the freeze-frame time.
  static constexpr float kFinalKillExtra = 7.0f;
  /// The highest reason a battle-closed message names.
  static constexpr int kLastCloseReason = 9;
  /// Kill kinds whose killer to show is the local player's own second agent.
  static bool ShowsLocalProxy(int32_t kind) { return kind == 255 || kind == 8; }
  /// The first and second zoom and the hold: the freeze-frame time.
  static float FreezeFrameTime();

  /// What the kill of one player shows: the spectated player's death camera,
  /// the followed killer's, or the local player's kill replay.
  void PresentKill(uint8_t victimId, uint8_t killerId, int64_t killValue, int32_t kind, engine::Vector3 position);
  /// The death camera becomes the focus and zooms on the target; the callback runs at its end.
  void StartDeathCamera(IBattleCharacter* target, std::function<void()> callback);
  /// The local character is shown through the local proxy from now on (the local id becomes 0).
  void DetachLocalPlayer();
  /// After the local player's death a new round has it back: whatever of the kill's presentation
  /// still runs ends, the proxy goes, and a new local agent takes the character up again and
  /// becomes the focus. Nothing while the local player is attached or the battle has finished.
  void ReturnLocalPlayer();
  /// What became of the local player in the running battle.
  struct LocalLife {
    int hits = 0;               ///< hits shown on its character
    int deaths = 0;             ///< kills of the local player presented
    double watchedSeconds = 0;  ///< seconds from a death to the return, on the engine clock
    int returns = 0;            ///< times a new round had it back
  };
  static LocalLife& GetLocalLife();
  /// Hides the kill's views, ends the replay and moves to spectating.
  void FinishKillReplay(int killerId);
  /// The view moves through a transition focus to the roster's next player.
  void EnterSpectating();
  /// The battle-finished message: the end events, the final-kill replay after the freeze-frame time, the music.
  void OnBattleFinished(const FinalKillRecord& message);
  /// The battle-closed message; a reason above 9 is logged as unknown and the battle closes as usual.
  void OnBattleClosed(int32_t reason);
  /// The battle-result message: handed to the main game, the round-end presenter, the scripts' notice 5 s later.
  void OnBattleResult(std::shared_ptr<void> result);
  void BeginFinalKillReplay(const FinalKillRecord& message, float freezeTime);
  ReplayDirector& GetReplayDirector() { return *replayDirector_; }
  /// How a killer's portrait is captured (the render capture installs it); none gives no portrait.
  using PortraitCapture = std::function<std::shared_ptr<void>(int killerId)>;
  static void SetPortraitCapture(PortraitCapture capture);
  /// One render of the battle manager's capture camera at the pose into a
  /// temporary texture of the render target's (or the screen's) size; null
  /// without the manager, its main camera or its capture camera. The caller
  /// gives the texture back with RenderTexture::ReleaseTemporary.
  static engine::Ref<engine::RenderTexture> Capture(engine::Vector3 position, engine::Quaternion rotation);
  /// The player's face: the local one from just in front, another from the
  /// portrait distance ahead, else right, else left of the head, whichever the
  /// line of sight reaches first. Null without a live agent or camera.
  engine::Ref<engine::RenderTexture> CapturePortrait(int playerId);
  /// The portrait capture of the running session: the texture goes back to
  /// the temporary pool when its last holder lets it go (an overwritten or
  /// unused portrait too).
  static PortraitCapture MakePortraitCapture();
  /// The layer the capture camera leaves out (the first-person arms).
  static constexpr const char* kCaptureExcludedLayer = "FirstPerson";
  /// The local player's portrait camera: above and in front of its head.
  static constexpr float kLocalPortraitHeight = 0.15f;
  static constexpr float kLocalPortraitDistance = 0.4f;
  const std::shared_ptr<void>& GetKillerPortrait() const { return killerPortrait_; }

  // ---- received battle events ----
  /// At most this many shots of one remote message are traced.
  static constexpr size_t kMaxRemoteShots = 4;
  /// The tags of colliders a remote shot passes into without an impact.
  static constexpr std::array<const char*, 3> kNoImpactTags{"NoImpact", "Water", "Foliage"};
  static constexpr uint8_t kFireAction = 44;
  static constexpr int kLocalPlayerHint = 11404;
  /// A remote player's shots: the weapon's and the character's fire, then up
  /// to four rays, their impacts and tracers; hitPoints gets one point per ray.
  void OnRemoteShots(int playerId, int fireMode, const std::vector<RemoteShot>& shots,
                     std::vector<engine::Vector3>& hitPoints);
  /// The trails of a shot: each one whose player has a character and which has both ends is drawn
  /// between them; answers how many were drawn.
  int ApplyShotTrails(uint8_t shooter, const std::vector<ShotTrail>& trails);
  /// A player placed or threw an item with the extra equipment.
  void OnExtraItemUsed(int playerId, const std::shared_ptr<void>& itemRecord, ISceneItem* item,
                       engine::Vector3 position, engine::Vector3 angles);
  static void RemoveObject(ecs::PackedId id);
  /// The tracers and blast views of one blast, then the shot hits when the owner is local.
  void OnBlast(const BlastRecord& record);
  /// The victim's death, the killer's notice and what the kill shows.
  KillLoadout OnKill(uint8_t victimId, int32_t kind, int32_t part, uint8_t killerId, int64_t killValue, int32_t a,
                     int32_t b, engine::Vector3 position);
  static KillLoadout GetKillLoadout(IBattleAgent* agent);
  /// Brings the victim back to what the kill saved, before a replay runs it again.
  void RestoreAfterKill(uint8_t victimId, const KillLoadout& saved);
  /// The local agent's item answer; an item it does not hold is logged and changes nothing.
  void ApplyItemUseResult(uint16_t itemId, bool accepted, bool announce);
  /// The local agent's item use ends; an item it does not hold is logged and changes nothing.
  void ConsumeLocalItem(uint16_t itemId);
  /// The target's shown items become the pair with value 2 and the position; nothing for an unknown target.
  void ShowTargetItems(uint8_t actorId, uint8_t targetId, std::pair<int32_t, int32_t> items,
                       engine::Vector3 position);
  /// A missing or dead agent is logged.
  void ForwardToAgent(int playerId, int32_t a, int32_t b, int32_t c, int32_t d, int32_t e) const;
  /// The (code, value) pair for the state of a live player's agent (the local agent for the local id).
  void ForwardToAgentPair(int playerId, int32_t a, int32_t b) const;
  static void SetLocalAgentTarget(int32_t a, int32_t b, int32_t c);
  static void NotifyLinkedObject(ecs::PackedId id);
  void OnSceneItemPlaced(ecs::PackedId id, engine::Vector3 position, engine::Vector3 angles);
  void OnSceneItemRetrieved(ecs::PackedId id);
  static void DespawnAllSceneItems();
  /// Returns the interaction state stored before; a session state above 5 raises std::invalid_argument.
  int OnSceneItemInteraction(int playerId, ecs::PackedId id, int interactionState, bool release);
  int OnPropInteraction(int playerId, IViewingProp* prop, int interactionState, bool release);
  void OnHits(int attackerId, const std::vector<HitRecord>& hits);
  static void OnHitEffect(int attackerId, int victimId, int32_t p, int32_t q, engine::Vector3 position);
  void ShowLocalHint(int playerId) const;
  static bool IsSceneItemUsable(ecs::PackedId id);
  /// False only while the local player is on team 1 in phase 1.
  static bool IsOutsidePreparation();
  /// Whether something the shots meet lies straight above the point (a roof,
  /// a floor above): the local character's cover test.
  static bool IsPointCovered(const engine::Vector3& point);
  static constexpr float kCoverRayLength = 100.0f;
  /// Asks the server for the next device (team 1: scene items) or camera to
  /// watch through; false when there is none to ask for.
  bool RequestDeviceControl();
  /// The scene item a character views next: the one it views while still usable, else the one after
  /// it in the selectable ring (the first for none); none without items.
  ecs::PackedId NextViewItem(const IBattleCharacter& character) const;
  /// The spectate-list prop a character views next: after its camera anchor, else the prop it views
  /// while not destroyed, else the one after it (the first for none); 0 without one.
  int32_t NextViewProp(const IBattleCharacter& character) const;
  /// Device control ended: the next device, else the roster or the player's own view.
  void ReturnControl();
  static void RequestLeaveDevice();
  /// The server's answer to a device request of the local character ends the wait and the replay.
  void OnControlAnswer(int playerId);
  bool IsAwaitingControl() const { return awaitingControl_; }

  // Operations the mode subclasses override.
  virtual bool GetModeOption() const { return false; }
  /// A yes/no of the mode that the stage notices follow; false here.
  virtual bool GetStageFlag() const { return false; }
  virtual void OnBattleStarted(float startTime) { (void)startTime; }
  virtual void OpenBattleViews();
  virtual void OnPhaseChanged(std::optional<int> previous);
  /// The loading sequence's mode-content step; completes it at once here.
  virtual void LoadModeContent(int value, StepSequence& sequence);
  virtual void OnObjectiveSiteState(int stateKind, bool quiet) {
    (void)stateKind;
    (void)quiet;
  }
  /// Without a scene row: the scene's sound bank and the scene view (30, layer 4);
  /// with one: event 20000 carries the row's text. The modes call it.
  virtual void AnnounceScene();
  virtual void RefreshModeView();

 private:
  static void SetOptional(std::optional<int>& slot, int value) {
    slot = value < 0 ? std::nullopt : std::optional<int>(value);
  }
  IBattleAgent* MakeAgent(CharacterHooks::AgentKind kind, IBattleCharacter* character, const std::string& prefab,
                          const char* name);
  /// The local character's proxy (kept inactive) and its local agent, made from the settings' prefabs.
  void MakeLocalAgents(IBattleCharacter* character);
  void ReportCameraTarget();
  /// The device sound parameter back to 0 when the camera followed a device.
  void ReleaseCameraTarget();
  void MakeCamera();
  struct KillRecord;
  void StartKillReplay(std::shared_ptr<KillRecord> kill);
  void OnDeathCameraDone(const std::shared_ptr<KillRecord>& kill);
  void DecideKillReplay(const std::shared_ptr<KillRecord>& kill);
  void SwitchOffScreenEffects();
  static void HideHintPanels();
  /// The local player's own view again: its agent, or the roster while it is blocked.
  void ReturnToOwnView();
  /// An item interaction released with its item gone: the local player's own character (after the
  /// features' one-second wait when they have one), else as ReturnToOwnView.
  void ReturnFromGoneItem(int playerId);
  bool IsOwnFocusKind(bool prop) const;
  bool IsLocalCharacter(int playerId) const;
  /// The local player's character: the local agent's, and once the player is detached at death the
  /// local proxy's, which shows the same character.
  IBattleCharacter* LocalCharacter() const;

  const config::ConfigRow88* row88_ = nullptr;
  const config::ConfigRow52* row52_ = nullptr;
  const config::ConfigRow54* row54_ = nullptr;
  const config::BattleModeRow* modeRow_ = nullptr;
  std::optional<int> controlLayoutOverride_;
  std::shared_ptr<BattleMode> mode_;
  config::LayoutId unitLayout_;
  config::LayoutId sideTwoLayout_;
  BattleContext* context_;
  settings::SessionClock clock_;
  float battleStartElapsed_ = 0;
  DelayedCall::Handle battleResultCall_;
  bool started_ = false;
  uint64_t localAgentFrames_ = 0;
  bool localAgentHeld_ = false;
  RoundState roundState_;
  bool roundPending_ = false;
  bool objectStatePending_ = false;
  CommandTimeline timeline_;
  std::map<std::pair<uint8_t, ecs::PackedId>, int> itemInteractions_;
  std::map<std::pair<uint8_t, ecs::PackedId>, int> propInteractions_;
  uint8_t localPlayerId_ = 0;
  engine::Quaternion replayRotation_;
  DelayedCall::Handle finalKillReplayCall_;
  DelayedCall::Handle killReplayCall_;
  std::unique_ptr<ReplayDirector> replayDirector_;
  std::unique_ptr<IFocusTarget> transitionFocus_;
  std::shared_ptr<void> killerPortrait_;
  /// The engine time of the local player's detachment; negative while it is attached.
  double detachedAt_ = -1;
  std::optional<uint8_t> replayEndPlayer_;
  bool awaitingControl_ = false;
  bool returningPlayer_ = false;  ///< the round's start is bringing the dead player back
  int state_ = kCreated;
  bool loading_ = true;
  CharacterRegistry characters_;
  /// Joined players that a replay's rewind took back before their join, kept whole (character and agent)
  /// so their recorded commands stay sound for this replay and the next; the replayed join restores them.
  std::map<int, std::pair<IBattleCharacter*, IBattleAgent*>> heldJoiners_;
  bool sequenceDone_ = false;
  std::optional<engine::Vector2> moveOverride_;
  int overrideValue_ = 1;
  bool lookInputEnabled_ = true;
  bool ragdollSuppressed_ = false;
  std::optional<int> overrideModeA_;
  std::optional<int> overrideModeB_;
  std::optional<int> overrideModeC_;
  std::vector<PlayerEntry> playerEntries_;
  std::unique_ptr<BattleSoundBanks> soundBanks_;
  int modeValue_ = 0;
  std::unique_ptr<CameraPose> cameraPose_;
  std::unique_ptr<CameraRig> cameraRig_;
  IFocusTarget* focus_ = nullptr;
  IFocusTarget* previousFocus_ = nullptr;
  std::unique_ptr<DeviceFocus> objectFocus_;
  // An ended device focus stays alive until the next one or the release: its
  // end runs inside its own exit.
  std::unique_ptr<DeviceFocus> endedFocus_;
  void DropEndedFocus();
  ICameraTarget* cameraTarget_ = nullptr;
};

}  // namespace kestrel::battle
