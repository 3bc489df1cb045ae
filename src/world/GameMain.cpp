/*
 * Carries a battle from its start data to its end and drives it each frame. StartBattle creates
 * the context and session and hands them to ActiveBattle, BeginBattleLoading and
 * AttachContextLoading supply the loading steps, and EndBattle takes everything apart again.
 * Between those calls the frame methods pass control to the active session, the battle systems and
 * the markers. Most other methods look up the active context on each call and fall back to a
 * default or do nothing when there is none. The install functions connect rendering code to this
 * singleton through callbacks.
 */
#include "world/GameMain.h"

#include <algorithm>

#include "battle/BattleClient.h"
#include "battle/BattleContext.h"
#include "battle/BattleManager.h"
#include "battle/ParticipantInfo.h"
#include "battle/ports/Prompts.h"
#include "battle/ports/Views.h"
#include "battle/session/BattleAgents.h"
#include "battle/session/BattleSession.h"
#include "battle/session/CharacterSpawnInfo.h"
#include "battle/session/InputState.h"
#include "battle/systems/BattleSystems.h"
#include "config/ConfigTables.h"
#include "config/tables/battle_tables.gen.h"
#include "config/tables/map_tables.gen.h"
#include "core/BattleSessionInfo.h"
#include "core/Log.h"
#include "core/StepOnceInit.h"
#include "ecs/EntityWorldHost.h"
#include "engine/Material.h"
#include "net/lobby/ConnectionHolder.h"
#include "net/lobby/lobby.gen.h"
#include "render/culling/VisibilityProbe.h"
#include "render/props/SceneProp.h"
#include "render/quality/QualityManager.h"
#include "session/MaterialParamManager.h"
#include "session/ScreenEffectSlots.h"
#include "settings/BattleSettings.h"
#include "settings/ConfigText.h"
#include "world/PhysicsStepper.h"

namespace kestrel::world {

namespace {
// Constructed on first use, so it does not depend on the order in which statics of different files
// are initialised.
GameMain::FlowHooks& Flow() {
  static GameMain::FlowHooks hooks;
  return hooks;
}
}  // namespace

void GameMain::SetFlowHooks(FlowHooks hooks) { Flow() = std::move(hooks); }

// Clears away a battle that is still active before building the new one. Only the check for start
// data comes before that: without data the old battle stays untouched, while any later failure
// returns false with the old battle already gone.
bool GameMain::StartBattle() {
  if (!startData_) {
    Log::Error("GameMain: a battle starts without start data");
    return false;
  }
  battle::BattleClient* router = battle::BattleClient::Current();
  // The router lets go of the session first, so it cannot pass a message to one that is being
  // released.
  if (router) router->SetSession(nullptr);
  if (battle::BattleSession* old = battle::ActiveBattle::GetSession()) old->Release();
  if (battle::BattleContext* old = battle::ActiveBattle::GetContext()) old->Teardown();
  battle::ActiveBattle::Clear();
  // The flag records an Init of the systems that still awaits its Release, so neither is run twice
  // in a row.
  if (battleSystems_) battle::BattleSystems::GetInstance().Release();
  battleSystems_ = false;
  battleLoading_.reset();
  if (markers_) markers_->Clear();
  markers_.reset();
  // The battle preset; it also sets the graph detail switch.
  render::QualityManager::GetInstance().ApplyBattleSettings();
  const auto& markerSettings = settings::BattleSettings::GetInstance().MarkerSettings;
  markers_ = std::make_unique<PositionMarkerRegistry>(markerSettings);
  markerPlacer_ = std::make_unique<PositionMarkerPlacer>(markerSettings);
  if (!battle::BattleManager::GetInstance()) battle::BattleManager::Begin();

  const net::BattleMessage1006Fields& info = startData_->info;
  auto modes = config::ConfigTables::GetBattleModeTable();
  // A missing table and a missing row both end as a null row and are handled together below.
  const config::BattleModeRow* modeRow = modes ? modes->GetRow(static_cast<int32_t>(info.Field3.Value())) : nullptr;
  if (!modeRow) {
    Log::Error("GameMain: no battle mode row " + std::to_string(info.Field3.Value()) + "; the battle does not start");
    return false;
  }
  auto context = std::make_unique<battle::BattleContext>();
  context->Setup(battle::BattleContext::TeamPairs(info.Field6), battle::BattleContext::TeamPairs(info.Field7));
  // Taken before the move, which leaves `context` null; the session is created with this pointer.
  battle::BattleContext* contextPtr = context.get();
  battle::ActiveBattle::SetContext(std::move(context));
  std::unique_ptr<battle::BattleSession> session = battle::BattleSession::Create(modeRow, contextPtr);
  if (!session) {
    Log::Error("GameMain: no battle session for mode " + std::to_string(info.Field3.Value()));
    return false;
  }
  battle::ActiveBattle::SetSession(std::move(session));
  // The router gets the session only once it is installed as the active one.
  if (router) router->SetSession(battle::ActiveBattle::GetSession());
  battle::BattleSystems::GetInstance().Init();
  battleSystems_ = true;
  // The hook is optional and runs when context, session and systems are all in place.
  if (Flow().battleStarting) Flow().battleStarting(0);
  // Without session info, or in any mode other than 1 and 2, no views are preloaded and the start
  // still succeeds.
  if (BattleSessionInfo* info = net::ConnectionHolder::GetInstance().GetSessionInfo()) {
    const int mode = info->GetMode();
    if (mode == 1 || mode == 2) battle::Views::PreloadViews(mode);
  }
  return true;
}

// Starts the battle and returns the sequence that loads it, or null when the start failed. The
// sequence is shared with battleLoading_, which holds it until the battle ends or another one
// starts.
std::shared_ptr<BattleLoadSequence> GameMain::BeginBattleLoading() {
  if (!StartBattle()) return nullptr;
  session::BattleLoadDescription description{startData_->info};
  auto sequence = std::make_shared<BattleLoadSequence>();
  sequence->AddBattleSteps(description);
  // Computed after the steps are added, since the total depends on them.
  sequence->ComputeTotalWeight();
  battleLoading_ = sequence;
  return sequence;
}

// Connects the active battle's context to its session and to the prompts, then lets it begin with
// the given sequence. It needs a StartBattle that succeeded and should run once per context,
// because every call adds the three handlers again.
bool GameMain::AttachContextLoading(StepSequence& sequence) {
  battle::BattleContext* context = battle::ActiveBattle::GetContext();
  battle::BattleSession* session = battle::ActiveBattle::GetSession();
  if (!context || !session || !startData_) {
    Log::Error("GameMain: no battle to load");
    return false;
  }
  // The context knows its session before Begin runs.
  context->SetSession(session);
  // The handlers capture nothing and look the singleton up when they fire, so the context holds no
  // pointer to this object.
  context->KillerViewToggled.Add([](bool show, int32_t player, const battle::BattleContext::ObjectRef& data) {
    GetInstance().OnPlayerPrompt(show, player, data);
  });
  context->ReplayPromptToggled.Add(
      [](bool show, int32_t player, const std::function<engine::Vector3()>& data, float seconds) {
        GetInstance().OnTimedPlayerPrompt(show, player, data, seconds);
      });
  context->ReplayViewToggled.Add([](const bool& show, const int32_t& player, const int32_t& value) {
    GetInstance().OnDeathReplayNotice(show, player, value);
  });
  context->Begin(startData_->info, startData_->header, sequence);
  return true;
}

// Takes the battle apart from the outside in: the router is detached, the session released, the
// context torn down, and only then is ActiveBattle cleared. Each part is tested for presence, so a
// battle that was only partly started can be ended too.
void GameMain::EndBattle() {
  if (battle::BattleClient* router = battle::BattleClient::Current()) router->SetSession(nullptr);
  markerPlacer_.reset();
  if (battle::BattleSession* session = battle::ActiveBattle::GetSession()) {
    session->Release();
    // Queued and recorded commands go back to their pools while the battle they act on is still there.
    session->ClearTimeline();
  }
  // Comes after the session's release, so the session still has a working context while it shuts
  // down.
  if (battle::BattleContext* context = battle::ActiveBattle::GetContext()) context->Teardown();
  battle::ActiveBattle::Clear();
  if (battleSystems_) battle::BattleSystems::GetInstance().Release();
  battleSystems_ = false;
  if (markers_) markers_->Clear();
  markers_.reset();
  battleLoading_.reset();
  // The callback already finds no active battle, whereas the player table, the slot owners and the
  // attributes are cleared only after it returns.
  if (endBattle_) endBattle_();
  PhysicsStepper::GetInstance().ClearHolders();
  playerTable_->Clear();
  slotOwners_.Release();
  attributes_.Clear();
}

// Drops the context alone and leaves the session active, unlike EndBattle. Without a context it
// does nothing, so a repeated call is harmless.
void GameMain::ReleaseContext() {
  battle::BattleContext* context = battle::ActiveBattle::GetContext();
  if (!context) return;
  context->Teardown();
  // A session that stays must not reach the destroyed context.
  if (battle::BattleSession* session = battle::ActiveBattle::GetSession()) session->DetachContext();
  battle::ActiveBattle::SetContext(nullptr);
}

// The context's address wins while there is one; the fallback serves the time outside a battle.
std::string GameMain::GetServerAddress() const {
  battle::BattleContext* c = battle::ActiveBattle::GetContext();
  return c ? c->GetServerAddress() : fallbackServerAddress_;
}

int32_t GameMain::GetServerValue() const {
  battle::BattleContext* c = battle::ActiveBattle::GetContext();
  return c ? c->GetServerValue() : fallbackServerValue_;
}

// A value set during a battle goes to the context only, so the fallback keeps its earlier value
// and is what GetServerValue returns once the context is gone.
void GameMain::SetServerValue(int32_t value) {
  if (battle::BattleContext* c = battle::ActiveBattle::GetContext()) c->SetServerValue(value);
  else fallbackServerValue_ = value;
}

GameMain::ObjectRef GameMain::GetContextObject() const {
  battle::BattleContext* c = battle::ActiveBattle::GetContext();
  if (!c) {
    Log::Error("GameMain: the context's collision shapes are asked for without a battle");
    return nullptr;
  }
  return c->GetCollisionShapes();
}

// Reads false without a context, so callers need no test of their own.
bool GameMain::IsContextFlagSet() const {
  battle::BattleContext* c = battle::ActiveBattle::GetContext();
  return c && c->GetStateFlag();
}

void GameMain::CloseBattleViews() {
  for (int id : kBattleViews) battle::Views::Close(id);
}

void GameMain::LeaveBattleChannel() {
  net::ConnectionHolder::GetInstance().CloseChannel(kBattleChannel);
  // The hook is optional and is told after the channel has been closed.
  if (Flow().notifyState) Flow().notifyState();
}

// Ignores null and a volume that is already listed. The list holds plain pointers and owns
// nothing, so a volume must be removed before it is destroyed.
void GameMain::AddAreaVolume(IAreaVolume* area) {
  if (area && std::find(areas_.begin(), areas_.end(), area) == areas_.end()) areas_.push_back(area);
}

void GameMain::RemoveAreaVolume(IAreaVolume* area) { std::erase(areas_, area); }

// Asks the volumes in the order they were added, so the earliest one wins where several overlap.
// No value means that the point lies in none of them.
std::optional<std::string> GameMain::FindAreaName(engine::Vector3 point) {
  for (IAreaVolume* area : GetInstance().areas_) {
    if (!area->ContainsPoint(point)) continue;
    auto areas = config::ConfigTables::GetConfigTable53();
    return settings::ConfigText::GetNameText(areas.get(), area->GetNameRowId());
  }
  return std::nullopt;
}

namespace {
/// The display name of the player's character; empty for a player without one.
std::string DisplayNameOf(int32_t playerId) {
  battle::BattleContext* context = battle::ActiveBattle::GetContext();
  if (!context) return {};
  auto it = context->GetPlayers().find(playerId);
  // The player may be unknown, listed with a null agent, or still without a character; each case
  // ends in a null character and thus in an empty name.
  battle::IBattleCharacter* character = it != context->GetPlayers().end() && it->second ? it->second->GetCharacter() : nullptr;
  const battle::CharacterSpawnInfo* info = character ? character->GetSpawnInfo() : nullptr;
  return info ? info->GetDisplayName() : std::string();
}
// Views outlive the context: once it is gone the flag reads false.
bool ContextFlag() { return GameMain::GetInstance().IsContextFlagSet(); }
}  // namespace

// Shows or closes the prompt about the killer. Opening it first hides the death notice;
// OnDeathReplayNotice does the reverse and closes this prompt and the timed one.
void GameMain::OnPlayerPrompt(bool show, int32_t playerId, const std::shared_ptr<void>& data) {
  if (!show) {
    battle::Views::ClosePrompt(battle::PromptView::Player);
    return;
  }
  battle::Views::HidePrompt(battle::PromptView::DeathNotice);
  const std::string name = DisplayNameOf(playerId);
  Log::InfoFormat("battle: the killer's view shows {0} (player {1})", name, playerId);
  // The flag is passed as a function, so the view can read its current state later instead of a
  // copy from the moment of opening.
  battle::Views::OpenPrompt(battle::PromptView::Player,
                            battle::PlayerPromptData{name, 1, playerId, data, &ContextFlag});
}

void GameMain::OnTimedPlayerPrompt(bool show, int32_t playerId, const std::function<engine::Vector3()>& data,
                                   float seconds) {
  if (!show) {
    battle::Views::ClosePrompt(battle::PromptView::Timed);
    return;
  }
  // The context may be gone by now; the prompt then opens with a null root object and an empty
  // name.
  battle::BattleContext* c = battle::ActiveBattle::GetContext();
  battle::Views::OpenPrompt(
      battle::PromptView::Timed,
      battle::TimedPromptData{DisplayNameOf(playerId), seconds, data, c ? c->GetRootObject() : nullptr, &ContextFlag});
}

void GameMain::OnDeathReplayNotice(bool show, int32_t playerId, int32_t value) {
  if (!show) {
    battle::Views::ClosePrompt(battle::PromptView::DeathNotice);
    return;
  }
  // The two prompts are closed before the notice opens, so it does not share the screen with them.
  battle::Views::ClosePrompt(battle::PromptView::Player);
  battle::Views::ClosePrompt(battle::PromptView::Timed);
  battle::Views::HidePrompts();
  battle::Views::OpenPrompt(battle::PromptView::DeathNotice,
                            battle::DeathNoticeData{DisplayNameOf(playerId), battle::DeathNoticeData::kSeconds, value});
}

// Stores the result and turns the message's player ids into showcase entries, in the order of the
// message. The result is recorded even without a battle; the entries then stay empty. A player who
// cannot be resolved is logged and skipped, so there can be fewer entries than ids.
void GameMain::BuildResultEntries(const net::LobbyRecord111& message) {
  engine::Shader::EnableKeyword(kResultKeyword);
  lastResult_ = MatchResult{static_cast<int>(message.GetField0()), static_cast<int>(message.GetField1())};
  // Cleared before the context test, so entries of an earlier result never remain.
  entries_.clear();
  battle::BattleContext* context = battle::ActiveBattle::GetContext();
  if (!context) return;
  battle::IBattleAgent* local = context->GetLocalAgent();
  const battle::CharacterSpawnInfo* localInfo =
      local && local->GetCharacter() ? local->GetCharacter()->GetSpawnInfo() : nullptr;
  for (int64_t uid : message.GetField2()) {
    battle::IBattleAgent* agent = nullptr;
    // The local player is recognised by the uid in the spawn info and needs no lookup; everyone
    // else goes through the id map to a player index.
    if (localInfo && static_cast<int64_t>(localInfo->GetPlayerUid()) == uid) {
      agent = local;
    } else {
      uint8_t index = 0;
      auto& players = context->GetPlayers();
      auto it = players.end();
      // `it` stays at the end when the id is unknown. Searching with the untouched index 0 would
      // show whoever holds that index.
      if (context->GetIdIndexMap().TryGetIndex(static_cast<uint32_t>(uid), index)) it = players.find(index);
      if (it == players.end() || !it->second) {
        Log::ErrorFormat("GameMain: result player {0} has no agent; left out of the results", uid);
        continue;
      }
      agent = it->second;
    }
    entries_.push_back(ShowcaseEntry::FromCharacter(agent->GetCharacter(), uid));
  }
}

// There is nothing to prepare; the empty step only satisfies the module interface.
engine::EnumeratorPtr GameMain::Init() {
  return std::make_shared<StepOnceInit>([] {}, "the main game's init cannot be reset");
}

void GameMain::Release() {
  // Tests first because EndBattle also runs the end callback and clears shared tables, even when
  // no battle is active.
  if (!battle::ActiveBattle::IsEmpty()) EndBattle();
}

void GameMain::EarlyUpdate() {
  session::MaterialParamManager::GetInstance().ResetFrame();
  // Shown screen effects last one frame: whatever keeps one shown activates it again each frame.
  session::ScreenEffectSlots::GetInstance().Clear();
  // The clock ticks here, ahead of the session's work in Update.
  if (battle::BattleSession* session = battle::ActiveBattle::GetSession()) session->TickClock();
}

// Runs one frame of the battle: the session, then the systems, then the markers. While suspended_
// is set the whole step is left out, including the input reset, but EarlyUpdate and LateUpdate do
// not look at the flag and go on.
void GameMain::Update() {
  if (suspended_) return;
  // Without a session the entity world, if one exists, is updated directly.
  if (battle::BattleSession* session = battle::ActiveBattle::GetSession()) session->Update();
  else if (ecs::EntityWorldHost::HasInstance()) ecs::EntityWorldHost::Instance().Update();
  if (battleSystems_) battle::BattleSystems::GetInstance().Update();
  if (markers_) markers_->Update();
  // Reset last, so everything updated above could still read this frame's input.
  battle::InputState::GetInstance().ResetFrame();
}

void GameMain::LateUpdate() {
  if (battle::BattleSession* session = battle::ActiveBattle::GetSession()) session->LateUpdateCamera();
}

namespace {
battle::BattleContext* Context() { return battle::ActiveBattle::GetContext(); }
}  // namespace

// This and the registration methods below pass the object on to the active context. Outside a
// battle the call is dropped, not queued, so an object that registers too early is unknown to the
// next battle.
void GameMain::AddTracked(battle::IScenePropKey* prop) {
  if (battle::BattleContext* c = Context()) c->AddSceneProp(prop);
}
void GameMain::RemoveTracked(battle::IScenePropKey* prop) {
  // A prop kept out for a taken id must not take the holder's entry with it.
  battle::BattleContext* c = Context();
  if (c && prop && c->GetSceneProp<battle::IScenePropKey>(prop->GetPropId()) == prop) c->RemoveSceneProp(prop);
}
void GameMain::AddObject(battle::IWorldObject* object) {
  if (battle::BattleContext* c = Context()) c->AddWorldObject(object);
}
void GameMain::RemoveObject(ecs::PackedId id) {
  if (battle::BattleContext* c = Context()) c->RemoveWorldObject(id);
}
// Returns null without a battle, as FindKeyed does.
battle::IWorldObject* GameMain::FindObject(ecs::PackedId id) const {
  battle::BattleContext* c = Context();
  return c ? c->FindWorldObject(id) : nullptr;
}
void GameMain::AddKeyed(battle::IItemObject* object) {
  if (battle::BattleContext* c = Context()) c->AddItemObject(object);
}
void GameMain::RemoveKeyed(ecs::PackedId id) {
  if (battle::BattleContext* c = Context()) c->RemoveItemObject(id);
}
battle::IItemObject* GameMain::FindKeyed(ecs::PackedId id) const {
  battle::BattleContext* c = Context();
  return c ? c->FindItemObject(id) : nullptr;
}
void GameMain::RegisterByKey(battle::IInteraction* interaction) {
  if (battle::BattleContext* c = Context()) c->AddInteraction(interaction);
}
void GameMain::UnregisterKey(ecs::PackedId id) {
  if (battle::BattleContext* c = Context()) c->RemoveInteraction(id);
}
// Removes by the object itself, for callers that do not have the id UnregisterKey needs.
void GameMain::UnregisterByKey(battle::IInteraction* interaction) {
  if (battle::BattleContext* c = Context()) c->RemoveInteractionOf(interaction);
}

// Lets scene props report their registration without knowing this class. The cast picks out the
// props that also implement IScenePropKey; others are passed over silently.
void GameMain::InstallScenePropHooks() {
  render::ScenePropBase::SetRegistrationHooks(
      [](render::ScenePropBase& prop) {
        if (auto* key = dynamic_cast<battle::IScenePropKey*>(&prop)) GetInstance().AddTracked(key);
      },
      [](render::ScenePropBase& prop) {
        if (auto* key = dynamic_cast<battle::IScenePropKey*>(&prop)) GetInstance().RemoveTracked(key);
      });
}

void GameMain::InstallCullingSources() {
  render::VisibilityProbe::SetSources(
      []() -> engine::Camera* {
        // Fetched on every query, so a manager or camera that is replaced later is picked up.
        battle::BattleManager* manager = battle::BattleManager::GetInstance();
        return manager ? manager->mainCamera.get() : nullptr;
      },
      []() -> std::optional<bool> {
        battle::BattleContext* c = Context();
        // No value means that there is no battle, which the probe can tell apart from a stop flag
        // that is off.
        return c ? std::optional<bool>(c->GetStopFlag()) : std::nullopt;
      });
}

// Gives the quality manager a way to set the presentation interval and the graph detail flag on
// this singleton, which is looked up at the time of the call.
void GameMain::InstallQualityHooks() {
  render::QualityManager::SetGameMainHooks([](int frames) { GetInstance().SetPresentationInterval(frames); },
                                           [](bool on) { GetInstance().SetGraphDetailFlag(on); });
}

}  // namespace kestrel::world
