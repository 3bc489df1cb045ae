#include "battle/BattleManager.h"

#include <algorithm>

#include "battle/BattleContext.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/CameraRig.h"
#include "engine/Object.h"

namespace kestrel::battle {

namespace {
std::function<void(int)>& SceneSwitch() {
  static std::function<void(int)> hook;
  return hook;
}
}  // namespace

BattleManager& BattleManager::Begin() {
  End();
  engine::Ref<engine::GameObject> object = engine::GameObject::Create("BattleManager");
  return *object->AddComponent<BattleManager>();
}

void BattleManager::End() {
  BattleManager* current = GetInstance();
  if (!current) return;
  engine::Object::DestroyImmediate(current->gameObject().get());
}

namespace {
bool& EffectsSwitch() {
  static bool on = true;
  return on;
}
}  // namespace

bool BattleManager::EffectsEnabled() { return EffectsSwitch(); }
void BattleManager::SetEffectsEnabled(bool on) { EffectsSwitch() = on; }

void BattleManager::SetSceneSwitchHook(std::function<void(int)> hook) { SceneSwitch() = std::move(hook); }

void BattleManager::OnInit() {
  static uint64_t nextScope = 0;
  BattleSingleton::OnInit();
  scopeId_ = ++nextScope;
  piecePool.reserve(4);
}

void BattleManager::OnRelease() {
  for (auto& piece : piecePool) {
    if (piece) engine::Object::DestroyImmediate(piece.get());
  }
  piecePool.clear();
  BattleSingleton::OnRelease();
}

engine::Ref<engine::GameObject> BattleManager::GetBattleCamera() const {
  engine::Transform* camera = camera_.get();
  return camera ? camera->gameObject() : nullptr;
}

BattleContext* BattleManager::GetBattleContext() { return ActiveBattle::GetContext(); }

void BattleManager::OnBattleStart() {
  if (BattleContext* context = GetBattleContext()) context->RaiseBattleStarted();
  if (SceneSwitch()) SceneSwitch()(kBattleSceneState);
}

void BattleManager::Tick() {}

void BattleManager::ApplyCameraPose(CameraPose& pose, CameraRig* rig) {
  (void)pose;
  if (rig) rig->Step();
}

void BattleManager::SetToggle(bool on) {
  if (on == toggle_) return;
  toggle_ = on;
  // A snapshot, so that handlers may subscribe or unsubscribe while raised.
  std::vector<std::shared_ptr<ToggleHandler>> snapshot;
  snapshot.reserve(handlers_.size());
  for (const auto& e : handlers_) snapshot.push_back(e.handler);
  for (const auto& h : snapshot) (*h)(on);
}

int BattleManager::AddToggleChanged(ToggleHandler handler) {
  if (!handler) return 0;
  const int token = nextToken_++;
  handlers_.push_back({token, std::make_shared<ToggleHandler>(std::move(handler))});
  return token;
}

void BattleManager::RemoveToggleChanged(int token) {
  std::erase_if(handlers_, [token](const Entry& e) { return e.token == token; });
}

}  // namespace kestrel::battle
