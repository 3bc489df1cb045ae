#include "world/GameMain.h"

#include "battle/BattleClient.h"
#include "battle/BattleContext.h"
#include "battle/BattleManager.h"
#include "battle/session/BattleSession.h"
#include "battle/systems/BattleSystems.h"
#include "config/ConfigTables.h"
#include "config/tables/battle_tables.gen.h"
#include "core/Log.h"
#include "render/quality/QualityManager.h"
#include "settings/BattleSettings.h"
#include "world/PhysicsStepper.h"

namespace kestrel::world {

bool GameMain::StartBattle() {
  render::QualityManager::GetInstance().ApplyBattleSettings();
  if (!startData_) {
    Log::Error("GameMain: a battle starts without start data");
    return false;
  }
  battle::BattleClient* router = battle::BattleClient::Current();
  if (router) router->SetSession(nullptr);
  if (battle::BattleSession* old = battle::ActiveBattle::GetSession()) old->Release();
  if (battle::BattleContext* old = battle::ActiveBattle::GetContext()) old->Teardown();
  battle::ActiveBattle::Clear();
  if (battleSystems_) battle::BattleSystems::GetInstance().Release();
  battleSystems_ = false;
  battleLoading_.reset();
  const auto& markerSettings = settings::BattleSettings::GetInstance().MarkerSettings;
  markers_ = std::make_unique<PositionMarkerRegistry>(markerSettings);
  markerPlacer_ = std::make_unique<PositionMarkerPlacer>(markerSettings);
  if (!battle::BattleManager::GetInstance()) battle::BattleManager::Begin();

  const net::BattleMessage1006Fields& info = startData_->info;
  auto modes = config::ConfigTables::GetBattleModeTable();
  const config::BattleModeRow* modeRow = modes ? modes->GetRow(static_cast<int32_t>(info.Field3.Value())) : nullptr;
  if (!modeRow) {
    Log::Error("GameMain: no battle mode row " + std::to_string(info.Field3.Value()) + "; the battle does not start");
    return false;
  }
  auto context = std::make_unique<battle::BattleContext>();
  context->Setup(battle::BattleContext::TeamPairs(info.Field6), battle::BattleContext::TeamPairs(info.Field7));
  battle::BattleContext* contextPtr = context.get();
  battle::ActiveBattle::SetContext(std::move(context));
  std::unique_ptr<battle::BattleSession> session = battle::BattleSession::Create(modeRow, contextPtr);
  if (!session) {
    Log::Error("GameMain: no battle session for mode " + std::to_string(info.Field3.Value()));
    return false;
  }
  battle::ActiveBattle::SetSession(std::move(session));
  if (router) router->SetSession(battle::ActiveBattle::GetSession());
  battle::BattleSystems::GetInstance().Init();
  battleSystems_ = true;
  return true;
}

std::shared_ptr<BattleLoadSequence> GameMain::BeginBattleLoading() {
  if (!StartBattle()) return nullptr;
  session::BattleLoadDescription description{startData_->info};
  auto sequence = std::make_shared<BattleLoadSequence>();
  sequence->AddBattleSteps(description);
  sequence->ComputeTotalWeight();
  battleLoading_ = sequence;
  return sequence;
}

bool GameMain::AttachContextLoading(StepSequence& sequence) {
  battle::BattleContext* context = battle::ActiveBattle::GetContext();
  battle::BattleSession* session = battle::ActiveBattle::GetSession();
  if (!context || !session || !startData_) {
    Log::Error("GameMain: no battle to load");
    return false;
  }
  context->SetSession(session);
  context->Begin(startData_->info, startData_->header, sequence);
  return true;
}

void GameMain::EndBattle() {
  if (battle::BattleClient* router = battle::BattleClient::Current()) router->SetSession(nullptr);
  if (battle::BattleSession* session = battle::ActiveBattle::GetSession()) session->Release();
  if (battle::BattleContext* context = battle::ActiveBattle::GetContext()) context->Teardown();
  battle::ActiveBattle::Clear();
  if (battleSystems_) battle::BattleSystems::GetInstance().Release();
  battleSystems_ = false;
  markers_.reset();
  markerPlacer_.reset();
  battleLoading_.reset();
  slotOwners_.Release();
  PhysicsStepper::GetInstance().ClearHolders();
  if (endBattle_) endBattle_();
}

const std::vector<battle::PlayerEntry>* GameMain::GetPlayerEntries() const {
  battle::BattleSession* session = battle::ActiveBattle::GetSession();
  return session ? &session->GetPlayerEntries() : nullptr;
}

bool GameMain::HasSceneRow() const {
  battle::BattleSession* session = battle::ActiveBattle::GetSession();
  return session && session->GetRow88();
}

bool GameMain::GetEffectsEnabled() const { return battle::BattleManager::EffectsEnabled(); }
void GameMain::SetEffectsEnabled(bool on) { battle::BattleManager::SetEffectsEnabled(on); }

void GameMain::EarlyUpdate() {
  if (battle::BattleSession* session = battle::ActiveBattle::GetSession()) session->TickClock();
}

void GameMain::Update() {
  if (battle::BattleSession* session = battle::ActiveBattle::GetSession()) session->Update();
  if (battleSystems_) battle::BattleSystems::GetInstance().Update();
  if (markers_) markers_->Update();
}

void GameMain::LateUpdate() {
  if (battle::BattleSession* session = battle::ActiveBattle::GetSession()) session->LateUpdateCamera();
}

namespace {
battle::BattleContext* Context() { return battle::ActiveBattle::GetContext(); }
}  // namespace

void GameMain::AddTracked(battle::IScenePropKey* prop) {
  if (battle::BattleContext* c = Context()) c->AddSceneProp(prop);
}
void GameMain::RemoveTracked(battle::IScenePropKey* prop) {
  if (battle::BattleContext* c = Context()) c->RemoveSceneProp(prop);
}
void GameMain::AddObject(battle::IWorldObject* object) {
  if (battle::BattleContext* c = Context()) c->AddWorldObject(object);
}
void GameMain::RemoveObject(ecs::PackedId id) {
  if (battle::BattleContext* c = Context()) c->RemoveWorldObject(id);
}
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
void GameMain::UnregisterByKey(battle::IInteraction* interaction) {
  if (battle::BattleContext* c = Context()) c->RemoveInteractionOf(interaction);
}

void GameMain::InstallQualityHooks() {
  render::QualityManager::SetGameMainHooks([](int frames) { GetInstance().SetPresentationInterval(frames); },
                                           [](bool on) { GetInstance().SetRigStageEnabled(on); });
}

}  // namespace kestrel::world
