/*
 * Puts effects into the battle scene through session commands, so that a rewind can undo them.
 * Spawn turns a table row into a prefab name, submits the create command and schedules the remove
 * command; the commands call Create and Remove, and the PrepareReplay of each calls the opposite.
 * Create takes a SceneEffect from its pool and leaves it to the registry as a raw pointer, which
 * Remove or the registry's OnDestroy wraps again and returns to the pool. Tints and prefab
 * instances have pools of their own and go back in SceneEffect::Release.
 */
#include "battle/effects/SceneEffect.h"

#include <string>
#include <utility>

#include "battle/manager/SceneEffects.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleSession.h"
#include "battle/util/SessionScheduler.h"
#include "config/ConfigTables.h"
#include "config/tables/WeaponPartRules.h"
#include "config/tables/item_use_tables.gen.h"
#include "core/GameObjectUtil.h"
#include "core/ListPool.h"
#include "core/Log.h"
#include "render/PrefabSpawner.h"
#include "render/pool/ObjectPool.h"
#include "render/pool/PrefabRegistry.h"
#include "render/quality/QualityManager.h"
#include "session/AssetProvider.h"
#include "settings/GameLayers.h"

namespace kestrel::battle {

namespace {
constexpr int kPreloadCount = 1;

/// Registers the prefab under its name on first use; false when it cannot be.
bool EnsurePrefab(const std::string& name) {
  if (render::PrefabRegistry::Contains(name)) return true;
  engine::Ref<engine::GameObject> prefab = session::AssetProvider::GetInstance().Load<engine::GameObject>(name);
  if (!prefab) {
    Log::Error("SceneEffect: no prefab could be loaded for " + name);
    return false;
  }
  try {
    render::PrefabRegistry::Register(name, prefab, kPreloadCount);
  } catch (const std::exception& e) {
    Log::Error(std::string("SceneEffect: the prefab ") + name + " could not be registered: " + e.what());
    return false;
  }
  return true;
}
}  // namespace

// ---- SceneEffect

SceneEffect::~SceneEffect() { Release(); }

void SceneEffect::Init(ecs::PackedId ownerId, const std::string& name, float startTime, engine::Vector3 position,
                       engine::Quaternion rotation) {
  // The values are stored before anything can fail: Create registers even an effect without an
  // instance, and the remove command reads them back for its undo.
  ownerId_ = ownerId;
  startTime_ = startTime;
  name_ = name;
  position_ = position;
  rotation_ = rotation;
  if (!EnsurePrefab(name)) return;
  engine::Ref<engine::GameObject> instance = render::PrefabSpawner::SpawnObject(name, nullptr, position, rotation, false);
  engine::Ref<ClockedParticleEffect> component = instance ? instance->GetComponent<ClockedParticleEffect>() : nullptr;
  if (!component) {
    // An instance without the component goes back at once rather than stay with nobody to remove it.
    if (instance) {
      Log::Error("SceneEffect: the prefab " + name + " has no clocked particle effect");
      render::ObjectPool::DespawnStatic(instance);
    }
    return;
  }
  component_ = component;
  component->SetStartTime(startTime);
  engine::Ref<engine::GameObject> object = component->gameObject();
  object->SetActive(true);
  if (render::QualityManager::GetInstance().GetQualityOption() <= 1) {
    GameObjectUtil::SetLayerRecursively(object, settings::GameLayers::Get(SceneEffects::kLowQualityLayerEntry));
  }
  tint_ = TypePool<RendererFade>::GetInstance().Get();
  tint_->Init(component->GetRenderers());
}

void SceneEffect::Release() {
  if (tint_) {
    // Disposed before pooling, or an idle tint would keep its subscription to the toggle.
    tint_->Dispose();
    TypePool<RendererFade>::GetInstance().Release(std::move(tint_));
  }
  if (engine::Ref<ClockedParticleEffect> component = component_) {
    // Untimed before it is parked, so a pooled instance never stays in the manager's set.
    component->SetStartTime(-1);
    // Without an object pool there is nowhere to park the instance, so it is destroyed.
    if (render::ObjectPool::HasInstance()) {
      render::ObjectPool::GetInstance()->Despawn(component);
    } else {
      engine::Object::Destroy(component->gameObject());
    }
  }
  // Cleared so that a further call, such as the destructor's after Remove, has no instance left to
  // give back.
  component_ = nullptr;
}

ClockedParticleEffect* SceneEffect::GetComponent() const { return component_.get(); }

// ---- SceneEffectRegistry

bool SceneEffectRegistry::Add(SceneEffect* effect) {
  if (!effect) return false;
  const uint64_t key = effect->GetOwnerId().value;
  if (effects_.count(key)) {
    Log::Error(kDuplicate + std::to_string(key));
    return false;
  }
  effects_.emplace(key, effect);
  return true;
}

SceneEffect* SceneEffectRegistry::Get(ecs::PackedId ownerId) const {
  auto it = effects_.find(ownerId.value);
  return it == effects_.end() ? nullptr : it->second;
}

void SceneEffectRegistry::OnDestroy() {
  // The effects still live go back to their pool with the registry that knew them.
  std::map<uint64_t, SceneEffect*> left;
  // Swapping first leaves effects_ empty, so Get finds none of these effects while they are being
  // released.
  left.swap(effects_);
  for (auto& [key, effect] : left) {
    (void)key;
    effect->Release();
    // The unique_ptr takes back the ownership that Create let go. The tally does not count these
    // as ended, so played can stay above ended.
    TypePool<SceneEffect>::GetInstance().Release(std::unique_ptr<SceneEffect>(effect));
  }
  Deregister(this);
}

// ---- SceneEffects

void SceneEffects::Spawn(ecs::PackedId ownerId, int effectId, engine::Vector3 position, engine::Quaternion rotation,
                         float startTime) {
  auto table = config::ConfigTables::GetEffectTable();
  const config::EffectRow* row = table ? table->GetRow(effectId) : nullptr;
  if (!row) {
    Log::Error(kUnknownEffect + std::to_string(effectId));
    return;
  }
  BattleSession* session = ActiveBattle::GetSession();
  if (!session) return;
  // The quality option is read here and settled into the name that the commands keep, so an undo
  // and replay uses the same prefab even if the setting has changed since.
  const std::string name =
      kPrefabPrefix + config::EffectPrefabPath(*row, render::QualityManager::GetInstance().GetQualityOption());
  session->Submit(CreateSceneEffectCommand::Get()->Init(ownerId, name, startTime, position, rotation), false);
  // A row without a lifetime stays until it is removed: no end in the past.
  const std::optional<float> lifetime = config::EffectLifetime(*row);
  if (!lifetime) return;
  // With a start of 12 and a lifetime of 3 the removal is scheduled for 15. The callback captures
  // just the owner id and asks for the session again, because the one used here may have ended by
  // then.
  SessionScheduler::RunAt(
      [ownerId] {
        if (BattleSession* live = ActiveBattle::GetSession()) {
          live->Submit(RemoveSceneEffectCommand::Get()->Init(ownerId), false);
        }
      },
      startTime + *lifetime);
}

namespace {
SceneEffects::Tally tally;
}  // namespace

const SceneEffects::Tally& SceneEffects::GetTally() { return tally; }
void SceneEffects::ResetTally() { tally = {}; }

SceneEffect* SceneEffects::Create(ecs::PackedId ownerId, const std::string& name, float startTime,
                                  engine::Vector3 position, engine::Quaternion rotation) {
  std::unique_ptr<SceneEffect> effect = TypePool<SceneEffect>::GetInstance().Get();
  effect->Init(ownerId, name, startTime, position, rotation);
  if (!SceneEffectRegistry::GetInstance()->Add(effect.get())) {
    // Refused: its instance must not stay in the scene with nobody to remove it.
    effect->Release();
    TypePool<SceneEffect>::GetInstance().Release(std::move(effect));
    return nullptr;
  }
  // Undoing a removal comes through here as well, so a rewind can raise the count above the number
  // of Spawn calls. An effect whose prefab was unavailable counts too.
  ++tally.played;
  return effect.release();
}

void SceneEffects::Remove(ecs::PackedId ownerId) {
  if (!SceneEffectRegistry::Exists()) return;
  SceneEffectRegistry* registry = SceneEffectRegistry::GetInstance().get();
  SceneEffect* effect = registry->Get(ownerId);
  if (!effect) return;
  effect->Release();
  // The pointer must leave the registry before the pool gets the effect, or Get could hand out one
  // that is idle or reused.
  registry->Remove(ownerId);
  TypePool<SceneEffect>::GetInstance().Release(std::unique_ptr<SceneEffect>(effect));
  ++tally.ended;
}

SceneEffect* SceneEffects::Get(ecs::PackedId ownerId) {
  return SceneEffectRegistry::Exists() ? SceneEffectRegistry::GetInstance()->Get(ownerId) : nullptr;
}

// ---- commands

void CreateSceneEffectCommand::Dispose() {
  ownerId_ = ecs::PackedId();
  name_.clear();
  startTime_ = 0;
  position_ = {};
  rotation_ = engine::Quaternion::identity();
  PooledCommand<CreateSceneEffectCommand>::Dispose();
}

void RemoveSceneEffectCommand::Execute() {
  SceneEffect* effect = SceneEffects::Get(ownerId_);
  // Set on every execution, so undoing a removal that found nothing creates nothing.
  removed_ = effect != nullptr;
  if (!effect) return;
  // Copied before Remove, which gives the effect back to its pool; the pointer must not be used
  // after that.
  name_ = effect->GetName();
  startTime_ = effect->GetStartTime();
  position_ = effect->GetPosition();
  rotation_ = effect->GetRotation();
  SceneEffects::Remove(ownerId_);
}

void RemoveSceneEffectCommand::PrepareReplay() {
  // The original start time is passed on, not the time of the rewind, so the effect does not begin
  // anew.
  if (removed_) SceneEffects::Create(ownerId_, name_, startTime_, position_, rotation_);
}

void RemoveSceneEffectCommand::Dispose() {
  // Back to the initial values, so a reused command carries no earlier owner or name.
  ownerId_ = ecs::PackedId();
  removed_ = false;
  name_.clear();
  startTime_ = 0;
  position_ = {};
  rotation_ = engine::Quaternion::identity();
  PooledCommand<RemoveSceneEffectCommand>::Dispose();
}

}  // namespace kestrel::battle
