// The kill of the local player and the battle's final kill: the death camera,
// the killer's portrait, the replay of the last seconds and the way back to
// live time and to spectating; the battle's end and result messages.

#include <algorithm>
#include <cctype>
#include <string>
#include <utility>
#include <vector>

#include "battle/BattleContext.h"
#include "battle/BattleManager.h"
#include "battle/commands/CommandCenter.h"
#include "battle/ports/BattleNoticePanel.h"
#include "battle/ports/Hints.h"
#include "battle/ports/Views.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleAgents.h"
#include "battle/session/BattleSession.h"
#include "battle/session/Focus.h"
#include "battle/session/KillReplayStats.h"
#include "battle/session/ReplayFocus.h"
#include "battle/session/SessionCameras.h"
#include "battle/session/SpectatorRoster.h"
#include "config/tables/battle_tables.gen.h"
#include "core/EventMessenger.h"
#include "core/Log.h"
#include "engine/Time.h"
#include "render/RendererVisibility.h"
#include "settings/BattleSettings.h"

namespace kestrel::battle {

namespace {
// The function-local static is built on first use and shared by every session. It starts as an
// empty function, so callers test it before calling; calling an empty std::function throws.
BattleSession::PortraitCapture& PortraitHook() {
  static BattleSession::PortraitCapture capture;
  return capture;
}

bool IsLiveAgent(const IBattleAgent* agent) { return agent && agent->IsLive(); }

IBattleCharacter* CharacterOf(IBattleAgent* agent) { return agent ? agent->GetCharacter() : nullptr; }

engine::Vector3 ForwardOf(const IBattleCharacter* character) {
  return character ? character->GetRotation() * engine::Vector3(0, 0, 1) : engine::Vector3();
}

/// Delayed calls of a session run only while it is still the running one.
bool IsRunning(const BattleSession* session) { return ActiveBattle::GetSession() == session; }

// The flag is set before the reference is dropped, because other holders of the call see the
// cancellation through that shared object. An empty handle is accepted, so callers need no test of
// their own.
void Cancel(DelayedCall::Handle& handle) {
  if (handle) handle->Cancelled = true;
  handle.reset();
}

/// The target view moves out from the character in slow motion and back; the view then returns to `after`
/// (unless the focus moved on meanwhile). Nothing without a target view or a character, or while the
/// view runs already (the time scale it saved would be the slowed one).
void ShowInSlowMotion(BattleSession* session, IBattleCharacter* character, IFocusTarget* after) {
  ITargetViewFocus* view = SessionCameras::GetTargetView();
  if (!view || !character || view->IsRunning()) return;
  view->SaveTimeScale();
  session->SetFocus(view);
  ++GetKillReplayStats().final.slowMotion;
  // The callback can run long after this function returns and holds plain pointers. IsRunning only
  // compares the session's address, so it has to stand first in the condition: a session that is
  // no longer the running one is not dereferenced.
  view->StartOn(character, [session, view, after] {
    ++GetKillReplayStats().final.slowMotionDone;
    if (IsRunning(session) && session->GetFocusTarget() == view) session->SetFocus(after);
  });
}

/// The killer camera set up for the local player's death; null when it has no pose of its own to show
/// (a character killer is followed through the replay director). A delegating camera shows its clip shot.
/// `cameraKindOut` is the kind set up, 0 without a killer camera.
IFocusTarget* KillerCameraFor(int64_t killer, engine::Vector3 from, int32_t kind, IBattleAgent* victim,
                              IFocusTarget* fallback, int& cameraKindOut) {
  cameraKindOut = 0;
  IKillerCameraFocus* camera = SessionCameras::GetKillerCamera();
  if (!camera) return nullptr;
  IBattleCharacter* character = CharacterOf(victim);
  // Without a victim character the place the kill came from stands in for the fallen position, and
  // without a victim at all that place serves as the head position too. SetupKill therefore gets
  // usable points in each case.
  const engine::Vector3 at = character ? character->GetPosition() : from;
  const engine::Vector3 head = victim ? victim->GetHeightOffsetPosition() : at;
  // Kills shown through the local proxy are seen in a clip shot from the place they came from.
  const int cameraKind = BattleSession::ShowsLocalProxy(kind) ? IKillerCameraFocus::kDelegate
                                                               : IKillerCameraFocus::kFollow;
  camera->SetupKill(ecs::PackedId(static_cast<uint64_t>(killer)), from, head, at, victim, cameraKind, fallback);
  cameraKindOut = cameraKind;
  // IsFinished is read after SetupKill, so it tells about the shot just set up. A follow camera
  // that is finished at once gives null and the caller focuses the replay director instead, while
  // a delegating camera is returned either way.
  return cameraKind == IKillerCameraFocus::kDelegate || !camera->IsFinished() ? camera : nullptr;
}
}  // namespace

KillReplayStats& GetKillReplayStats() {
  static KillReplayStats stats;
  return stats;
}

// Copies the text while `word` marks where the current name begins in the output. Each "::" cuts
// the output back to that mark, which drops the qualifier just copied. For "a::B<c::D>" the 'a' is
// dropped, '<' moves the mark to 2, the 'c' is dropped there, and the result is "B<D>".
void CountPreparedForReplay(const std::string& description) {
  // "kestrel::battle::routing::PieceHitCommand" -> "PieceHitCommand", inside template arguments too.
  std::string kind;
  kind.reserve(description.size());
  size_t word = 0;
  for (size_t i = 0; i < description.size(); ++i) {
    // At the last character the compared piece is one character long, which cannot equal "::", so
    // the test does not read past the end.
    if (description.compare(i, 2, "::") == 0) {
      kind.resize(word);
      // Steps over the second colon; the loop's own increment steps over the first.
      ++i;
      continue;
    }
    const char c = description[i];
    const bool part = std::isalnum(static_cast<unsigned char>(c)) || c == '_';
    kind.push_back(c);
    // A character that cannot be part of a name, such as '<', ',' or a space, is kept, and the
    // next name starts after it.
    if (!part) word = kind.size();
  }
  ++GetKillReplayStats().prepared[kind];
}

std::string DescribePreparedForReplay(const KillReplayStats& stats) {
  std::vector<std::pair<std::string, int>> kinds(stats.prepared.begin(), stats.prepared.end());
  // The pairs come out of the map sorted by name, and the stable sort keeps that order among equal
  // counts. Counts A 2, B 5, C 2 give "9 (B 5, A 2, C 2)"; an empty map gives "0 ()".
  std::stable_sort(kinds.begin(), kinds.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
  int total = 0;
  std::string list;
  for (const auto& [kind, count] : kinds) {
    total += count;
    list += (list.empty() ? "" : ", ") + kind + " " + std::to_string(count);
  }
  return std::to_string(total) + " (" + list + ")";
}

// What one death of the local player needs from the kill message to the end of its replay. The
// delayed calls and callbacks share it through a shared_ptr, so it lives as long as the last of
// them that still refers to it.
struct BattleSession::KillRecord {
  uint8_t victimId = 0;
  uint8_t killerId = 0;
  int64_t killValue = 0;
  int32_t kind = 0;
  engine::Vector3 position;
  // Not owned. StartKillReplay sets it, and the replay director gets it as its target once the
  // replay is decided.
  IBattleAgent* killer = nullptr;
  uint8_t savedFirst = 1;
  uint8_t savedSecond = 1;
  // The pending call that ends the replay after its shown length. It is kept here so that the
  // replay's end callback can cancel it when the replay ends earlier.
  DelayedCall::Handle finishCall;

  // The switches are static, so they affect all rendering and not just this kill. StartKillReplay
  // calls this either when it gives up for want of a killer or after the portrait was taken.
  void RestoreSwitches() const {
    render::RendererVisibilitySwitches::First = savedFirst;
    render::RendererVisibilitySwitches::Second = savedSecond;
  }
};

void BattleSession::SetPortraitCapture(PortraitCapture capture) { PortraitHook() = std::move(capture); }

// The length of the freeze frame in seconds. It delays the replay decision after the death camera
// and the final kill's replay, and it is also part of how far both replays rewind.
float BattleSession::FreezeFrameTime() {
  const auto& s = settings::BattleSettings::GetInstance().InterfaceSettings;
  return s.FirstZoomTime + s.SecondZoomTime + s.FreezeHold;
}

void BattleSession::HideHintPanels() {
  battle::Hints::Clear(0);
  battle::Hints::ClearScrollItems();
  battle::BattleNoticePanel::HideAll();
  battle::BattleNoticePanel::SetValue(0);
}

void BattleSession::SwitchOffScreenEffects() {
  if (BattleManager* manager = BattleManager::GetInstance()) {
    manager->SetScreenFader(false, nullptr);
    manager->SetOverlayEnabled(false);
    manager->SetTintStrength(1.0f);
  }
  battle::Hints::Hide(kDeathHiddenHint);
}

// Sorts a kill into one of three cases, tested in this order: the player watched through the
// roster fell, a replay is running, or the local player fell. The first two return early, so
// neither can start a kill replay.
void BattleSession::PresentKill(uint8_t victimId, uint8_t killerId, int64_t killValue, int32_t kind,
                                engine::Vector3 position) {
  BattleManager* manager = BattleManager::GetInstance();
  SpectatorRoster* roster = manager ? manager->GetSpectatorRoster().get() : nullptr;
  if (roster && focus_ == roster && roster->GetWatchedId() == victimId) {
    // The watched player fell: watch the next one; with nobody else, look at the fall.
    roster->Advance();
    if (roster->GetWatchedId() == victimId) {
      DeathCamera* camera = &manager->GetDeathCamera();
      Log::InfoFormat("battle: the watched player {0} fell with nobody left to watch: the death camera looks at the fall",
                      static_cast<int>(victimId));
      StartDeathCamera(roster->GetWatchedCharacter(), [this, camera] {
        // If something else took the focus while the death camera ran, control is left with it.
        if (!IsRunning(this) || focus_ != camera) return;
        Log::Info("battle: the death camera of the last watched player is done: control goes back");
        ReturnControl();
      });
    }
    return;
  }
  // During a replay a kill matters just when the replay's target is the victim and the director
  // accepts kills. The death camera then gets no callback, since nothing has to follow it.
  if (state_ == kReplaying) {
    IBattleAgent* target = replayDirector_->GetTarget();
    IBattleCharacter* character = CharacterOf(target);
    if (character && character->GetCharacterId() == victimId && replayDirector_->AcceptsKills())
      StartDeathCamera(character, nullptr);
    return;
  }
  // localPlayerId_ is 0 while the local player is down, so a victim id of 0 has to be ruled out
  // separately or it would match. The same zero stops a second kill message for a player already
  // detached.
  if (victimId == 0 || victimId != localPlayerId_) return;
  auto kill = std::make_shared<KillRecord>();
  kill->victimId = victimId;
  kill->killerId = killerId;
  kill->killValue = killValue;
  kill->kind = kind;
  kill->position = position;
  StartKillReplay(std::move(kill));
}

void BattleSession::StartKillReplay(std::shared_ptr<KillRecord> kill) {
  // Read before DetachLocalPlayer sets the member to 0; the killer test and the error message
  // below still need the real id.
  const uint8_t localId = localPlayerId_;
  ++GetLocalLife().deaths;
  DetachLocalPlayer();
  // The old values are saved before both switches are forced to 1. They stay at 1 until the
  // portrait has been taken.
  kill->savedFirst = render::RendererVisibilitySwitches::First;
  kill->savedSecond = render::RendererVisibilitySwitches::Second;
  render::RendererVisibilitySwitches::First = 1;
  render::RendererVisibilitySwitches::Second = 1;
  (void)GetOrCreateRoster();
  SwitchOffScreenEffects();

  BattleContext* context = ActiveBattle::GetContext();
  IBattleAgent* proxy = context ? context->GetLocalProxy() : nullptr;
  // A player who killed himself is shown through the proxy, because DetachLocalPlayer has just
  // torn down the local agent. Kinds for which ShowsLocalProxy holds take the proxy too, whoever
  // the killer id names.
  if (kill->killerId == localId || ShowsLocalProxy(kill->kind)) {
    kill->killer = proxy;
  } else {
    kill->killer = GetAgentById(kill->killerId);
  }
  // Without a live killer the sequence ends here: no death camera starts and no portrait call is
  // scheduled, so the switches have to be restored on the spot.
  if (!IsLiveAgent(kill->killer)) {
    Log::ErrorFormat("BattleSession: no killer {0} to show for the death of player {1} (local player {2})",
                     static_cast<int>(kill->killerId), static_cast<int>(kill->victimId), static_cast<int>(localId));
    kill->RestoreSwitches();
    return;
  }
  IBattleCharacter* fallen = CharacterOf(proxy);
  if (!fallen && context) fallen = CharacterOf(context->GetLocalAgent());
  StartDeathCamera(fallen, [this, kill] {
    if (IsRunning(this)) OnDeathCameraDone(kill);
  });
  // The portrait is taken while both switches are still 1, and just after that they get their
  // saved values back. OnDeathCameraDone reads killerPortrait_, so kPortraitDelay has to pass
  // before the death camera ends, or it finds no portrait.
  DelayedCall::Run(
      [this, kill] {
        if (!IsRunning(this)) return;
        if (BattleManager::EffectsEnabled() && PortraitHook()) killerPortrait_ = PortraitHook()(kill->killerId);
        kill->RestoreSwitches();
      },
      kPortraitDelay);
}

// Focuses the death camera and then starts it on the target. Without a battle manager the callback
// is dropped and not called, so whatever the caller chained to it does not happen.
void BattleSession::StartDeathCamera(IBattleCharacter* target, std::function<void()> callback) {
  BattleManager* manager = BattleManager::GetInstance();
  if (!manager) {
    Log::Error("BattleSession: no battle manager for the death camera");
    return;
  }
  DeathCamera& camera = manager->GetDeathCamera();
  // The focus moves before the sequence starts because the callbacks passed in compare focus_ with
  // this camera and give up when it is another.
  SetFocus(&camera);
  camera.StartSequence(target, std::move(callback));
}

void BattleSession::OnDeathCameraDone(const std::shared_ptr<KillRecord>& kill) {
  BattleManager* manager = BattleManager::GetInstance();
  // A focus that has moved on means that something else took over the view. The chain stops here,
  // and no replay decision is scheduled for this kill.
  if (!manager || focus_ != &manager->GetDeathCamera()) return;
  HideHintPanels();
  BattleContext* context = ActiveBattle::GetContext();
  if (killerPortrait_) {
    // The context is given the portrait before the session drops its own reference, so the picture
    // is not released in between. A missing portrait is logged but does not hold back the replay.
    if (context) context->ToggleKillerView(true, kill->killerId, killerPortrait_);
    killerPortrait_.reset();
  } else {
    Log::ErrorFormat("BattleSession: no killer portrait for the death of player {0} (local player {1})",
                     static_cast<int>(kill->victimId), static_cast<int>(localPlayerId_));
  }
  // At most one decision may be pending, so one left from an earlier death is cancelled before its
  // handle is overwritten.
  Cancel(killReplayCall_);
  killReplayCall_ = DelayedCall::RunCancellable(
      [this, kill] {
        if (IsRunning(this)) DecideKillReplay(kill);
      },
      FreezeFrameTime());
}

void BattleSession::DecideKillReplay(const std::shared_ptr<KillRecord>& kill) {
  // Cleared first, because ReturnLocalPlayer takes a handle that is still set and not cancelled as
  // a kill that was never decided.
  killReplayCall_.reset();
  BattleContext* context = ActiveBattle::GetContext();
  if (!context) return;
  context->ToggleKillerView(false, 0, nullptr);
  // Once the battle is finished the kill is not replayed, and spectating is not entered from here
  // either; OnBattleFinished schedules the final kill's presentation.
  if (context->IsBattleFinished()) return;
  const auto& s = settings::BattleSettings::GetInstance().InterfaceSettings;
  const float before = s.ReplayBefore;
  const float after = s.ReplayAfter;
  IBattleAgent* proxy = context->GetLocalProxy();
  IBattleCharacter* proxyCharacter = CharacterOf(proxy);
  const auto [d1, d2] = proxyCharacter ? proxyCharacter->GetDyingDurations() : std::pair<float, float>{0, 0};
  const int killerId = kill->killerId;
  KillReplayStats& stats = GetKillReplayStats();
  // The battle must have run for at least the timeline's window plus 3 seconds. With a window of
  // 10, a death decided at 12 seconds is too short (13 > 12), while at 13 seconds it is replayed.
  // A kill that is too short goes straight on to spectating.
  if (timeline_.GetWindow() + 3.0f > clock_.GetElapsed() - battleStartElapsed_) {
    ++stats.tooShort;
    Log::InfoFormat("battle: no kill replay, the round is shorter than {0} s", timeline_.GetWindow() + 3.0f);
    FinishKillReplay(killerId);
    return;
  }
  // The director is given its target, kill data and mode even when the killer camera takes the
  // focus, because that camera receives the director as its fallback.
  replayDirector_->SetTarget(kill->killer);
  replayDirector_->SetKillData({kill->killValue, kill->position, ForwardOf(proxyCharacter),
                                proxyCharacter ? proxyCharacter->GetPosition() : engine::Vector3(), proxy});
  replayDirector_->SetMode(1);
  int cameraKind = 0;
  IFocusTarget* camera =
      KillerCameraFor(kill->killValue, kill->position, kill->kind, proxy, replayDirector_.get(), cameraKind);
  SetFocus(camera ? camera : replayDirector_.get());
  ++stats.started;
  stats.cameraKind = cameraKind;
  stats.cameraFocused = camera != nullptr;
  stats.seconds = before + after;
  const double startedAt = engine::Time::time();
  stats.playing = true;
  Log::InfoFormat("battle: kill replay {0} of player {1}'s death by player {2} (killer camera kind {3}, {4}, {5} s)",
                  stats.started, static_cast<int>(kill->victimId), killerId, cameraKind,
                  camera ? "its own view" : "through the replay director", before + after);
  // The last argument is how far to rewind: the dying durations and the freeze frame, which stand
  // for the time since the death, plus `before`. With durations of 1 and 1, a freeze of 3 and
  // `before` of 4 that is 9 seconds. The first callback starts the timed finish, the second cleans
  // up.
  StartReplay(
      [this, kill, before, after] {
        if (BattleContext* c = ActiveBattle::GetContext()) c->SetReplayViewState(1);
        // The finish is timed from this callback and not from the call to StartReplay, so the full
        // `before + after` seconds count from when the replay runs.
        kill->finishCall = DelayedCall::RunCancellable(
            [this] {
              if (IsRunning(this)) FinishReplay();
            },
            before + after);
      },
      [this, kill, killerId, startedAt] {
        // When the replay was cut short the timed finish is still pending. Left alone, it would
        // call FinishReplay later, during whatever the session is doing by then.
        Cancel(kill->finishCall);
        KillReplayStats& done = GetKillReplayStats();
        done.playing = false;
        ++done.finished;
        done.playedSeconds = static_cast<double>(engine::Time::time()) - startedAt;
        Log::InfoFormat("battle: kill replay {0} back to live time after {1} s", done.started, done.playedSeconds);
        // The statistics above are process-wide and are updated in any case, but this step works
        // on the session and so needs it to be the running one.
        if (IsRunning(this)) FinishKillReplay(killerId);
      },
      (d1 + d2) + (FreezeFrameTime() + before));
  // The prompt gets a function and not a fixed position. The function looks up the context and the
  // proxy anew on each call, so it holds no pointer to a character that may be gone, and it yields
  // a default vector when there is none.
  context->ToggleReplayPrompt(
      true, killerId,
      [] {
        BattleContext* c = ActiveBattle::GetContext();
        IBattleCharacter* character = c ? CharacterOf(c->GetLocalProxy()) : nullptr;
        return character ? character->GetPosition() : engine::Vector3();
      },
      before + after);
}

// The common way out of a kill's presentation, used both after a replay and when the round was too
// short for one. It takes down the hints, killer camera and prompt before EndReplay, and then
// hands the view to the spectator roster.
void BattleSession::FinishKillReplay(int killerId) {
  HideHintPanels();
  if (IKillerCameraFocus* camera = SessionCameras::GetKillerCamera()) camera->End();
  if (BattleContext* context = ActiveBattle::GetContext()) {
    context->ToggleReplayPrompt(false, killerId, nullptr, 0);
    context->SetReplayViewState(0);
  }
  EndReplay();
  EnterSpectating();
}

void BattleSession::EnterSpectating() {
  if (!focus_) return;
  std::unique_ptr<IFocusTarget> transition = std::make_unique<ViewProxyFocus>(focus_->GetCameraTarget());
  SetFocus(transition.get());
  // The swap hands the earlier transition to the local pointer, which destroys it when this
  // function returns. Resetting the member before the SetFocus above would have left a focus
  // pointer to a destroyed object.
  transitionFocus_.swap(transition);  // the earlier one is no longer the focus nor the previous one
  std::shared_ptr<SpectatorRoster> roster = GetOrCreateRoster();
  if (!roster) return;
  // The roster picks whom to watch before it gets the focus, so that it does not take the view
  // without a choice made.
  roster->Advance();
  SetFocus(roster.get());
  // ReturnLocalPlayer sets returningPlayer_ around the FinishReplay call that can lead here, since
  // a player who is coming back needs no device to watch through.
  if (!returningPlayer_ && settings::BattleSettings::GetInstance().InterfaceSettings.AutoDeviceControl)
    RequestDeviceControl();
}

BattleSession::LocalLife& BattleSession::GetLocalLife() {
  static LocalLife life;
  return life;
}

// Puts the proxy in the local agent's place and tears the agent down. Both the kill replay and the
// final kill call this; a second call does nothing, because the first one has set the id to 0.
void BattleSession::DetachLocalPlayer() {
  if (localPlayerId_ == 0) return;
  localPlayerId_ = 0;
  detachedAt_ = engine::Time::time();
  BattleContext* context = ActiveBattle::GetContext();
  if (!context) return;
  IBattleAgent* local = context->GetLocalAgent();
  IBattleAgent* proxy = context->GetLocalProxy();
  if (proxy) {
    if (engine::GameObject* object = proxy->GetGameObject().get()) object->SetActive(true);
    proxy->Initialise();
    // The proxy takes over the player's entry in the context under the same id, so a lookup there
    // finds the proxy from now on. ReturnLocalPlayer erases that entry again.
    if (IBattleCharacter* character = proxy->GetCharacter()) context->GetPlayers()[character->GetCharacterId()] = proxy;
    proxy->OnBattleStart();
  } else {
    Log::Error("BattleSession: no local proxy to show the local character through");
  }
  // The roster is made while the local character is known; the proxy stands for it there.
  (void)GetOrCreateRoster();
  if (local) {
    // Neither the focus nor the camera may go on following the agent that is torn down.
    if (auto* localFocus = dynamic_cast<IFocusTarget*>(local)) {
      if (focus_ == localFocus) {
        // The camera target is compared while the agent still exists, and cleared just when it
        // belongs to this agent; a target set by something else stays.
        if (cameraTarget_ == localFocus->GetCameraTarget()) cameraTarget_ = nullptr;
        focus_ = nullptr;
      }
      if (previousFocus_ == localFocus) previousFocus_ = nullptr;
    }
    local->Teardown();
    // Its teardown destroys its object: nothing may reach it through the context or the killer camera afterwards.
    context->SetLocalAgent(nullptr);
    SessionCameras::SetLocalAgent(nullptr);
  }
}

// Undoes DetachLocalPlayer at a round's start: it ends whatever the kill still shows, removes the
// proxy and makes a new local agent. It does nothing while the player is not detached, after the
// battle has finished, or without a proxy character.
void BattleSession::ReturnLocalPlayer() {
  if (localPlayerId_ != 0 || !context_ || context_->IsBattleFinished()) return;
  IBattleAgent* proxy = context_->GetLocalProxy();
  IBattleCharacter* character = proxy ? proxy->GetCharacter() : nullptr;
  if (!character) return;
  // The kill's presentation ends here: a replay still running is cut short (what arrived meanwhile is
  // caught up before the round's clock starts), its views and camera go.
  if (state_ == kReplaying) {
    if (GetKillReplayStats().playing) {
      ++GetKillReplayStats().cutByRound;
      Log::InfoFormat("battle: kill replay {0} cut short by the round's start", GetKillReplayStats().started);
    }
    // The replay's end would start the spectating: the player is back instead, and asks for no device.
    returningPlayer_ = true;
    FinishReplay();
    returningPlayer_ = false;
  }
  EndReplay();
  // DecideKillReplay clears this handle when it runs, so one that is still set and not cancelled
  // means the freeze frame was not over yet.
  if (killReplayCall_ && !killReplayCall_->Cancelled) {
    // Died too near the round's end for the freeze frame to end before the next round's start.
    ++GetKillReplayStats().undecided;
    Log::Info("battle: no kill replay, the next round started before it was decided");
  }
  Cancel(killReplayCall_);
  killerPortrait_.reset();
  context_->ToggleKillerView(false, 0, nullptr);
  if (IKillerCameraFocus* camera = SessionCameras::GetKillerCamera()) camera->End();
  replayDirector_->SetTarget(nullptr);
  // The roster holds the proxy, and the focus may be either: nothing may follow them once it goes.
  SetFocus(nullptr);
  // Cleared after the focus and before the transition focus is destroyed, so that neither focus
  // member can go on pointing at it.
  previousFocus_ = nullptr;
  transitionFocus_.reset();
  if (BattleManager* manager = BattleManager::GetInstance()) manager->SetSpectatorRoster(nullptr);
  // The id is read while the proxy is still whole; erasing the entry and setting localPlayerId_
  // below both depend on it.
  const int id = character->GetCharacterId();
  context_->GetPlayers().erase(id);
  proxy->Teardown();
  context_->SetLocalProxy(nullptr);
  MakeLocalAgents(character);
  IBattleAgent* local = context_->GetLocalAgent();
  // localPlayerId_ is set after this test, so when no live agent was made the session still counts
  // the player as detached.
  if (!IsLiveAgent(local)) {
    Log::ErrorFormat("BattleSession: no local agent to have player {0} back", id);
    return;
  }
  localPlayerId_ = static_cast<uint8_t>(id);
  // Up again with its own health, nothing linked.
  local->OnRevive(nullptr, nullptr, {0, 0}, 0);
  local->OnBattleStart();
  SetFocus(dynamic_cast<IFocusTarget*>(local));
  LocalLife& life = GetLocalLife();
  ++life.returns;
  // A negative detachedAt_ means that no time was noted. A player detached at 100 who is back at
  // 112.5 adds 12.5 seconds; max keeps a clock that reads lower than before from taking time off
  // the sum.
  if (detachedAt_ >= 0) life.watchedSeconds += std::max(0.0, static_cast<double>(engine::Time::time()) - detachedAt_);
  detachedAt_ = -1;
  Log::InfoFormat("battle: player {0} is back for the round", id);
}

// The end is announced at once, while the final kill's presentation waits for the freeze time. The
// message is copied into the delayed call because the reference may not outlive this function.
void BattleSession::OnBattleFinished(const FinalKillRecord& message) {
  EventMessenger::Broadcast<bool>(kBattleEndEvent, true);
  EventMessenger::Broadcast<float>(kBattleEndValueEvent, message.value);
  const float freeze = FreezeFrameTime();
  Cancel(finalKillReplayCall_);
  finalKillReplayCall_ = DelayedCall::RunCancellable(
      [this, message, freeze] {
        if (!IsRunning(this)) return;
        battle::Views::Hide(kFinalKillHiddenView);
        BeginFinalKillReplay(message, freeze);
        finalKillReplayCall_.reset();
      },
      freeze);
  if (GetAppHooks().setMusicState) GetAppHooks().setMusicState(message.result != 0 ? kWonMusicState : kLostMusicState);
}

void BattleSession::OnBattleClosed(int32_t reason) {
  // An unknown reason is just logged; the battle's end is broadcast all the same.
  if (reason < 0 || reason > kLastCloseReason) Log::ErrorFormat("BattleSession: unknown battle-closed reason {0}", reason);
  EventMessenger::Broadcast<bool>(kBattleEndEvent, true);
}

// Passes the result to the host and the round-end presenter, then schedules the notice. The
// callbacks capture nothing and look up the context and hooks when they run, so they do not depend
// on this session still existing.
void BattleSession::OnBattleResult(std::shared_ptr<void> result) {
  const BattleAppHooks& app = GetAppHooks();
  if (app.battleResult) app.battleResult(result);
  BattleManager* manager = BattleManager::GetInstance();
  if (manager && manager->GetRoundEndPresenter()) {
    manager->GetRoundEndPresenter()->Show(result, [](std::shared_ptr<void> resultObject) {
      if (BattleContext* context = ActiveBattle::GetContext()) context->SetRoundFlag(1);
      if (GetAppHooks().roundEndResult) GetAppHooks().roundEndResult(resultObject);
    });
  }
  // A second result cancels the pending notice and starts its delay afresh, so one notice follows,
  // not two.
  Cancel(battleResultCall_);
  battleResultCall_ = DelayedCall::RunCancellable(
      [] {
        if (GetAppHooks().resultNotice) GetAppHooks().resultNotice();
      },
      kResultNoticeDelay);
}

void BattleSession::BeginFinalKillReplay(const FinalKillRecord& message, float freezeTime) {
  KillReplayStats::Final& stats = GetKillReplayStats().final;
  // Tested before anything is changed, so a battle that ended without a killer leaves focus,
  // effects and the local player as they are.
  if (message.killerId == 0) {
    ++stats.noKill;
    return;
  }
  SwitchOffScreenEffects();
  // A replay of the local player's death may still be running. It is ended first, so that its
  // callbacks have run before the director gets the final killer as its target.
  FinishReplay();
  EndReplay();
  BattleContext* context = ActiveBattle::GetContext();
  if (context) {
    for (auto& [id, agent] : context->GetPlayers()) {
      // CharacterOf accepts a null agent and dynamic_cast passes null through, so entries without
      // a character or without this property are skipped.
      if (auto* target = dynamic_cast<IProperty<prop::PlayAction>*>(CharacterOf(agent))) CommandCenter::ClearAction(target);
    }
    IBattleAgent* local = context->GetLocalAgent();
    if (IsLiveAgent(local)) {
      local->SignalMoveStateIfIdle();
      if (auto* target = dynamic_cast<IProperty<prop::PlayAction>*>(CharacterOf(local))) CommandCenter::ClearAction(target);
    }
  }
  // Has to follow the clearing above, because it tears down the local agent and takes it out of
  // the context.
  DetachLocalPlayer();
  IBattleAgent* killer = GetAgentById(message.killerId);
  if (!IsLiveAgent(killer)) {
    Log::ErrorFormat("BattleSession: no final killer for battle-finished message {0}", message.idValue);
    return;
  }
  replayDirector_->SetTarget(killer);
  // The second player's id, value and position are optional and are dereferenced just when all
  // three are present; otherwise the director keeps the kill data it has.
  if (message.secondPlayerId && message.secondValue && message.secondPosition) {
    IBattleAgent* second = GetAgentById(*message.secondPlayerId);
    if (IsLiveAgent(second)) {
      IBattleCharacter* character = CharacterOf(second);
      replayDirector_->SetKillData({*message.secondValue, *message.secondPosition,
                                    character ? character->GetPosition() : engine::Vector3(), ForwardOf(character),
                                    second});
    }
  }
  replayDirector_->SetMode(message.kind);
  SetFocus(replayDirector_.get());
  const bool inMode = modeRow_ && modeRow_->GetColumn10() > 0;
  // Here the battle must be strictly longer than the window plus 3 seconds: with a window of 10,
  // 13 seconds are too short and 13.5 are enough. A missing mode row counts as a mode without
  // replays.
  if (!inMode || !(timeline_.GetWindow() + 3.0f < clock_.GetElapsed() - battleStartElapsed_)) {
    // The deciding kill is not replayed: the killer is shown in slow motion, then followed as before.
    ++(inMode ? stats.tooShort : stats.notInMode);
    ShowInSlowMotion(this, CharacterOf(killer), replayDirector_.get());
    return;
  }
  ++stats.started;
  // Copied out of the message because the end callback runs after this function has returned, when
  // the message reference may be gone.
  const int32_t kind = message.kind;
  StartReplay([] {
        if (BattleContext* c = ActiveBattle::GetContext()) c->SetReplayViewState(1);
      },
      [kind] {
        if (BattleContext* c = ActiveBattle::GetContext()) {
          c->ToggleReplayView(false, 0, kind);
          c->SetReplayViewState(0);
        }
      },
      freezeTime + kFinalKillExtra);
  if (context) context->ToggleReplayView(true, message.killerId, kind);
}

}  // namespace kestrel::battle
