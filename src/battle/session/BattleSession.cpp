/*
 * Decides what happens to each battle command, runs the battle's frame and carries a replay from
 * rewind to live time. Submit stamps a command with the session clock and passes it to the
 * timeline; TickClock moves that clock, and Update then runs whatever the timeline has due before
 * the agents, the registry and the camera. StartReplay and EndReplay move the state and the clock
 * together, since both the intake and the frame branch on the state. Several lookups go through
 * ActiveBattle instead of the session's own context, so they answer for the running battle.
 * Release takes everything down in an order that keeps objects alive while others still point at
 * them.
 */
#include "battle/session/BattleSession.h"
#include "battle/session/KillReplayStats.h"

#include <algorithm>
#include <unordered_map>

#include "battle/BattleContext.h"
#include "battle/BattleManager.h"
#include "battle/audio/BattleSoundBanks.h"
#include "battle/effects/Effects.h"
#include "battle/modes/StandardBattleMode.h"
#include "battle/ports/Texts.h"
#include "battle/ports/Views.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleAgents.h"
#include "battle/session/CameraRig.h"
#include "battle/session/CharacterSpawnInfo.h"
#include "battle/session/Focus.h"
#include "battle/session/InputState.h"
#include "battle/session/ReplayFocus.h"
#include "battle/session/SessionCameras.h"
#include "battle/util/SessionScheduler.h"
#include "config/tables/battle_tables.gen.h"
#include "config/tables/character_tables.gen.h"
#include "core/Log.h"
#include "engine/Time.h"
#include "engine/physics/Physics.h"
#include "net/lobby/LobbyConnectionManager.h"
#include "render/culling/VisibilityManager.h"
#include "settings/BattleSettings.h"
#include "util/VisibilityCullingManager.h"

namespace kestrel::battle {

namespace {
// The map is a function-local static, built on the first call, so RegisterClass works even when
// called during another file's static initialization.
std::unordered_map<std::string, BattleSession::Factory>& Classes() {
  // The base class's sessions are the standard mode's: the mode makes them and they keep it.
  static std::unordered_map<std::string, BattleSession::Factory> classes{
      {BattleSession::ComposeClassName("Battle"), [](BattleContext* context) {
         auto mode = std::make_shared<StandardBattleMode>();
         std::unique_ptr<BattleSession> session = mode->CreateSession(context);
         session->SetMode(std::move(mode));
         return session;
       }}};
  return classes;
}

// One second is added to the longer of the two rewinds: settings of 8 and 10 give a window of 11.
// The constructor reads it once, so a later settings change does not reach an existing session's
// timeline.
float TimelineWindow() {
  const auto& replay = settings::BattleSettings::GetInstance().InterfaceSettings;
  return static_cast<float>(std::max(replay.DeathReplayRewind, replay.RoundReplayRewind)) + 1.0f;
}
}  // namespace

BattleSession::BattleSession(BattleContext* context)
    : context_(context),
      timeline_(TimelineWindow()),
      replayRotation_(engine::Quaternion::Euler(0, 180, 0)),
      replayDirector_(std::make_unique<ReplayDirector>()) {
  // The state already has this value; the call is made for its other effect, telling the
  // connection layer that no battle is running.
  SetState(kCreated);
}

namespace {
void SetLayoutOf(void (BattleSession::*set)(std::optional<int>), int id, const char* what) {
  BattleSession* session = ActiveBattle::GetSession();
  if (!session) {
    Log::ErrorFormat("BattleSession: {0} {1} set with no battle running", what, id);
    return;
  }
  (session->*set)(id);  // a negative id clears
}
}  // namespace

void BattleSession::SetUnitLayout(int id) { SetLayoutOf(&BattleSession::SetLayoutId, id, "unit layout"); }
void BattleSession::SetSideTwoLayout(int id) {
  SetLayoutOf(&BattleSession::SetSideTwoLayoutId, id, "side-two layout");
}

BattleSession::~BattleSession() {
  // Commands go back to their pools before the objects they act on go.
  timeline_.Clear();
}

std::string BattleSession::ComposeClassName(const std::string& kind) { return kClassPrefix + kind + kClassSuffix; }

void BattleSession::RegisterClass(const std::string& kind, Factory factory) {
  // Registering a kind a second time replaces its factory, and that includes the built-in "Battle"
  // entry.
  Classes()[ComposeClassName(kind)] = std::move(factory);
}

std::unique_ptr<BattleSession> BattleSession::Create(const config::BattleModeRow* modeRow, BattleContext* context) {
  const std::string kind = modeRow ? modeRow->GetColumn3() : std::string();
  // A row whose kind is "Battle" gives "kestrel::battle::BattleSession". The lookup is an exact
  // match on the whole composed string.
  const std::string name = ComposeClassName(kind);
  auto it = Classes().find(name);
  if (it == Classes().end()) {
    Log::Error("BattleSession: no session class " + name);
    return nullptr;
  }
  // An empty std::function can be registered, and calling it would throw std::bad_function_call,
  // so it is caught here and logged.
  if (!it->second) {
    Log::Error("BattleSession: " + name + " has no constructor taking a battle context");
    return nullptr;
  }
  std::unique_ptr<BattleSession> session = it->second(context);
  if (!session) {
    Log::Error("BattleSession: " + name + " is not a battle session class");
    return nullptr;
  }
  // The row is set only after the factory returns, so a session's constructor still finds the mode
  // row null.
  session->SetBattleModeRow(modeRow);
  return session;
}

void BattleSession::SetState(int state) {
  state_ = state;
  net::LobbyConnectionManager::GetInstance().SetBattleRunning(state != kCreated);
}

// The command is given up on every path: it is disposed here or handed to the timeline, so the
// caller must not touch it afterwards. True does not mean that it ran, because commands dropped in
// the created, rewinding and ending states also answer true.
bool BattleSession::Submit(ITimelineCommand* command, bool remote) {
  switch (state_) {
    case kCreated:
      if (!remote) command->Execute();
      command->Dispose();
      return true;
    case kLive:
    case kCatchingUp:
      // While catching up, this is the simulated time of the current step, not the live time, so a
      // command issued by a step is recorded in sequence with the ones around it.
      command->SetTime(clock_.GetNow());
      timeline_.ExecuteAndRecord(command);
      return true;
    case kRewinding:
    case kEndingReplay:
      command->Dispose();
      return true;
    case kReplaying:
      if (!remote) {
        command->Dispose();
        return false;
      }
      // Received during a replay: stamped with the live time, run in the catch-up.
      command->SetTime(clock_.GetElapsed());
      timeline_.Schedule(command);
      return true;
    default:
      Log::Error("BattleSession: state " + std::to_string(state_) + " cannot take " + command->Describe() +
                 " (frame " + std::to_string(engine::Time::frameCount()) + ")");
      command->Dispose();
      return false;
  }
}

bool BattleSession::EndReplayForPlayer(uint8_t player) {
  if (replayEndPlayer_ && *replayEndPlayer_ == player && player == localPlayerId_) {
    EndReplay();
    return true;
  }
  // The interaction that answers the local character's device request ends its wait (and the replay).
  if (!awaitingControl_) return false;
  OnControlAnswer(player);
  // The answer is read back from the flag, since OnControlAnswer decides whether this player's
  // interaction really ended the wait.
  return !awaitingControl_;
}

void BattleSession::StartReplay(const std::function<void()>& onStarted, std::function<void()> onFinished,
                                float seconds) {
  // Set before the timeline is rewound, so that anything submitted while commands are being
  // prepared is disposed instead of recorded.
  SetState(kRewinding);
  float start = clock_.GetNow() - seconds;
  auto jump = [this](ITimelineCommand& command) {
    clock_.SetTime(command.GetTime());
    CountPreparedForReplay(command.Describe());
  };
  // The requested start is only a proposal: at time 40 with 8 seconds it is 32, but the clock and
  // the listeners get the value BeginReplay returns.
  start = timeline_.BeginReplay(jump, start);
  if (onFinished) timeline_.AddReplayFinished(std::move(onFinished));
  SetState(kReplaying);
  clock_.SetTime(start);
  ReplayListeners::GetInstance().NotifyReplayStart(start);
  // By now the state is replaying and the clock is at the start, so a local command submitted from
  // this callback is refused.
  if (onStarted) onStarted();
}

void BattleSession::FinishReplay() {
  // Only the callbacks run here. The state stays at replaying until EndReplay is called.
  if (state_ == kReplaying) timeline_.FireReplayFinished();
}

void BattleSession::EndReplay() {
  // This also stops re-entry: a command run by the ending that calls EndReplay again finds the
  // state already changed.
  if (state_ != kReplaying) return;
  awaitingControl_ = false;
  replayEndPlayer_.reset();
  SetState(kEndingReplay);
  timeline_.EndReplay([this](ITimelineCommand& command) { clock_.SetTime(command.GetTime()); });
  // A join whose replayed execution failed leaves its player held: back in the battle all the same.
  RestoreHeldJoiners();
  if (std::optional<float> earliest = timeline_.GetEarliestPendingTime()) {
    SetState(kCatchingUp);
    // With the first received command at 50.0 and live time at 50.2, the clock restarts near
    // 49.933 and reaches live time in about eight steps. The lead puts the clock before that
    // command, so a step crosses its time.
    clock_.SetTime(*earliest - kCatchUpLead);
    InputState::GetInstance().ResetFrame();
    while (clock_.GetNow() < clock_.GetElapsed()) CatchUpStep();
    SetState(kLive);
  } else {
    SetState(kLive);
    clock_.SetTime(clock_.GetElapsed());
  }
  // Told last, so listeners find the session live and the clock at live time on both paths.
  ReplayListeners::GetInstance().NotifyReplayEnd(clock_.GetNow());
}

void BattleSession::CatchUpStep() {
  const float now = clock_.GetNow();
  float next = std::min(now + kCatchUpStep, clock_.GetElapsed());
  // A float near 1048576 has a spacing of 0.125, so adding 1/30 rounds back to the same value and
  // the loop in EndReplay would never finish.
  if (next <= now) next = clock_.GetElapsed();  // a time too large for the step goes straight to live
  clock_.SetTime(next);
  timeline_.AdvanceTo(clock_.GetNow());
  if (BattleManager* manager = BattleManager::GetInstance()) manager->Tick();
  BattleContext* context = ActiveBattle::GetContext();
  if (context) {
    if (ecs::EntityWorldHost::HasInstance()) ecs::EntityWorldHost::Instance().Update();
    for (auto& [id, agent] : context->GetPlayers()) {
      if (!agent) continue;
      IBattleCharacter* character = agent->GetCharacter();
      // An agent without a character still ticks; only a blocked character holds its agent back.
      if (!character || !character->IsBlocked()) agent->Tick();
    }
  }
  // Both passes run here because all catch-up steps happen inside one call, with no engine frame
  // between them.
  characters_.Tick();
  characters_.LateTick();
  if (context) context->Tick();
}

void BattleSession::TickClock() {
  // The other states set the clock explicitly or have not started it, so a tick there would
  // disturb the time they chose.
  if (state_ == kLive || state_ == kReplaying) clock_.Tick();
}

void BattleSession::Update() {
  if (state_ == kCreated) return;
  InputState::GetInstance().Update();
  if (state_ == kReplaying) {
    timeline_.PlayReplayUntil(clock_.GetNow());
  } else if (state_ == kLive) {
    timeline_.AdvanceTo(clock_.GetNow());
  }
  BattleContext* context = ActiveBattle::GetContext();
  if (context) {
    // The entity systems first: the interaction candidates they offer are applied by the local
    // agent's input step in this frame, not the next.
    if (ecs::EntityWorldHost::HasInstance()) ecs::EntityWorldHost::Instance().Update();
    // The local agent runs once a frame even where the player table holds it too.
    IBattleAgent* local = context->GetLocalAgent();
    for (auto& [id, agent] : context->GetPlayers()) {
      if (agent && agent != local) agent->Tick();
    }
    // Its frame reads this frame's input, which the main game clears after the session's update.
    if (local && local->IsLive() && !localAgentHeld_) {
      local->Tick();
      ++localAgentFrames_;
    }
  }
  if (focus_) focus_->OnFocusUpdate();
  if (BattleManager* manager = BattleManager::GetInstance()) manager->Tick();
  characters_.Tick();
  if (context) {
    context->Tick();
    // Scheduled work waits while a replay runs and resumes once the state has left replaying.
    if (state_ != kReplaying) SessionScheduler::Update();
  }
  // The focus is read again because the ticks above may have changed it, and its target is taken
  // after the characters have moved.
  if (focus_) SetCameraTarget(focus_->GetCameraTarget());
  if (cameraTarget_ && cameraPose_) cameraTarget_->UpdatePose(*cameraPose_);
}

// The two pending replay starts are cancelled with the history they would replay; the
// battle-result call is left alone. The flag must be set before the reset, which gives up the
// handle.
void BattleSession::ClearTimeline() {
  timeline_.Clear();
  for (DelayedCall::Handle* call : {&finalKillReplayCall_, &killReplayCall_}) {
    if (*call) (*call)->Cancelled = true;
    call->reset();
  }
}

void BattleSession::Release() {
  // The mode's end hook comes first, while the agents, the context and the focus still exist.
  if (mode_) mode_->OnBattleEnd();
  // The focus is a raw pointer that can be the local agent itself, so it is let go before any
  // agent is torn down.
  SetFocus(nullptr);
  DropEndedFocus();
  objectFocus_.reset();
  ReleaseCameraTarget();
  HiddenSceneObjects::Clear();
  if (context_) {
    for (auto& [id, agent] : context_->GetPlayers()) {
      if (agent) agent->Teardown();
    }
    context_->GetPlayers().clear();
    // A battle ending mid-replay: the players still held out go with the rest.
    for (auto& [id, held] : heldJoiners_) {
      if (held.second) held.second->Teardown();
    }
  }
  heldJoiners_.clear();
  if (auto culling = util::VisibilityCullingManager::Instance()) culling->Clear();
  if (auto* visibility = render::VisibilityManager::GetInstance()) visibility->ClearTargetCamera();
  if (EffectManager* effects = EffectManager::GetInstance()) effects->ClearAll();
  EffectPool::Clear();
  battle::Views::CloseAll();
  if (context_) {
    if (IBattleAgent* local = context_->GetLocalAgent()) {
      local->Teardown();
      context_->SetLocalAgent(nullptr);
      SessionCameras::SetLocalAgent(nullptr);
    }
  }
  ReplayListeners::GetInstance().Clear();
  InputState::GetInstance().ResetAll();
  SessionScheduler::Reset();
  characters_.ReleaseAll();
  if (const auto& release = GetCharacterHooks().releaseBattle) release();
  // Cleared only after the last step that reads it. From here GetAgentById answers null.
  context_ = nullptr;
  for (DelayedCall::Handle* call : {&battleResultCall_, &killReplayCall_, &finalKillReplayCall_}) {
    if (*call) (*call)->Cancelled = true;
    call->reset();
  }
  replayDirector_->Reset();
  killerPortrait_.reset();
  // The battle's banks go with it; a set kept after its unload would skip the next battle's loads.
  if (soundBanks_) soundBanks_->UnloadAll();
  soundBanks_.reset();
}

void BattleSession::SetOverrideModeA(int value) {
  InputState::GetInstance().ModeFlag = false;
  // Zero is a stored value, not a cleared one: after 0 the getter gives 0, after -1 it gives its
  // default of 1.
  SetOptional(overrideModeA_, value);
}

IBattleAgent* BattleSession::GetLocalAgent() {
  BattleContext* context = ActiveBattle::GetContext();
  return context ? context->GetLocalAgent() : nullptr;
}

bool BattleSession::IsLocalAgentFocused() {
  BattleSession* session = ActiveBattle::GetSession();
  IBattleAgent* local = GetLocalAgent();
  // The cast gives the agent's IFocusTarget address, the one focus_ holds. The check on focus_
  // keeps two nulls from comparing equal when the agent is no focus target.
  return session && local && session->focus_ && session->focus_ == dynamic_cast<IFocusTarget*>(local);
}

bool BattleSession::IsCameraAccessAllowed() {
  BattleContext* context = ActiveBattle::GetContext();
  IBattleAgent* local = GetLocalAgent();
  IBattleCharacter* character = local ? local->GetCharacter() : nullptr;
  return !(character && character->GetTeamId() == 1 && context && context->GetServerValue() == 1);
}

IBattleAgent* BattleSession::GetAgentById(int playerId) const {
  if (!context_) return nullptr;
  auto it = context_->GetPlayers().find(playerId);
  return it == context_->GetPlayers().end() ? nullptr : it->second;
}

IBattleAgent* BattleSession::FindAgent(int playerId) const {
  // The local agent wins over a table entry with the same id; without a local agent the table is
  // still tried.
  if (playerId == localPlayerId_ && context_ && context_->GetLocalAgent()) return context_->GetLocalAgent();
  if (!context_) {
    Log::Error("BattleSession: no player table to find player " + std::to_string(playerId) + " in");
    return nullptr;
  }
  return GetAgentById(playerId);
}

IBattleCharacter* BattleSession::GetCharacterById(int playerId) {
  BattleContext* context = ActiveBattle::GetContext();
  if (!context) return nullptr;
  IBattleAgent* agent = nullptr;
  auto it = context->GetPlayers().find(playerId);
  // An entry that is not live is passed over, so a dead remote player gives null here, and team 0
  // from GetTeamId, although FindAgent still returns its agent.
  if (it != context->GetPlayers().end() && it->second && it->second->IsLive()) agent = it->second;
  if (!agent) {
    IBattleAgent* local = context->GetLocalAgent();
    IBattleCharacter* character = local ? local->GetCharacter() : nullptr;
    if (!character || character->GetCharacterId() != playerId) return nullptr;
    return character;
  }
  return agent->GetCharacter();
}

int BattleSession::GetTeamId(int playerId) {
  IBattleCharacter* character = GetCharacterById(playerId);
  return character ? character->GetTeamId() : 0;
}

std::string BattleSession::GetCharacterDisplayName(int playerId) {
  IBattleCharacter* character = GetCharacterById(playerId);
  const CharacterSpawnInfo* info = character ? character->GetSpawnInfo() : nullptr;
  const config::CharacterRow* row = info ? info->GetCharacterRow() : nullptr;
  if (!row) {
    Log::Error("battle session: no character row for player " + std::to_string(playerId));
    return {};
  }
  return battle::Texts::Get(row->GetColumn3());
}

bool BattleSession::IsPointCovered(const engine::Vector3& point) {
  const int mask = settings::BattleSettings::GetInstance().LayerMasks.ShotLayers;
  // The ray goes straight up and ends after 100 units, so a roof 101 units above the point does
  // not count as cover.
  return engine::Physics::Raycast(point, engine::Vector3(0, 1, 0), kCoverRayLength, mask);
}

}  // namespace kestrel::battle
