/*
 * Spawns effects by path, or by table id after turning the row into a path and a lifetime. The id
 * methods all end in SpawnEffect, which fills the shared request, has the factory make the effect
 * and then sets its pooling and layer. A negative duration stands for endless throughout and
 * becomes infinity only in the request.
 */
#include "battle/effects/EffectSpawner.h"

#include <limits>

#include "config/ConfigTables.h"
#include "config/tables/WeaponPartRules.h"
#include "config/tables/item_use_tables.gen.h"
#include "core/GameObjectUtil.h"
#include "core/Log.h"
#include "render/quality/QualityManager.h"

namespace kestrel::battle {

EffectParams& EffectSpawner::Request() {
  // Allocated once and never deleted, so it stays usable during static destruction. It keeps the
  // last spawn's values, so SpawnEffect has to set each field again, even a delay of 0.
  static auto* request = new EffectParams();
  return *request;
}

engine::Ref<engine::GameObject> EffectSpawner::SpawnEffect(const std::string& path,
                                                           std::shared_ptr<EffectObject>* effect,
                                                           std::optional<int> layer, bool returnToPool,
                                                           engine::Vector3 position, engine::Quaternion rotation,
                                                           float duration) {
  // Cleared first, so that each early return leaves the caller with null and not an older effect.
  if (effect) *effect = nullptr;
  if (path.empty() || !Enabled) return nullptr;
  EffectParams& request = Request();
  request.SetName(path);
  request.SetPosition(position);
  request.SetRotation(rotation);
  // Only negative values mean endless; a duration of 0 is passed on as 0.
  request.SetDuration(duration < 0 ? std::numeric_limits<float>::infinity() : duration);
  request.SetDelay(0);
  std::shared_ptr<EffectObject> made = EffectFactory::GetInstance().Spawn<EffectObject>(request);
  if (!made) return nullptr;
  made->SetReturnToPool(returnToPool);
  // Without a layer the object keeps the layers it came with.
  if (layer) GameObjectUtil::SetLayerRecursively(made->GetGameObject(), *layer);
  if (effect) *effect = made;
  return made->GetGameObject();
}

namespace {
// An id of 0 or below means "no effect"; a positive id the table lacks is a data fault worth a line.
const config::EffectRow* RowOf(int effectId) {
  if (effectId <= 0) return nullptr;
  auto table = config::ConfigTables::GetEffectTable();
  const config::EffectRow* row = table ? table->GetRow(effectId) : nullptr;
  if (!row) Log::WarningFormat("effect {0}: no effect table row; nothing is spawned", effectId);
  return row;
}
const std::string& PathOf(const config::EffectRow& row) {
  return config::EffectPrefabPath(row, render::QualityManager::GetInstance().GetQualityOption());
}
// -1 is the spawner's "until removed".
float LifetimeOf(const config::EffectRow& row, bool endless) {
  // A row without a lifetime also gives -1, so its effect is endless even when the caller did not
  // ask for that.
  return endless ? -1.0f : config::EffectLifetime(row).value_or(-1.0f);
}
}  // namespace

engine::Ref<engine::GameObject> EffectSpawner::PlayConfiguredEffect(int effectId, engine::Vector3 position,
                                                                    engine::Quaternion rotation,
                                                                    std::optional<int> layer) {
  // Tested before the row lookup, so a disabled spawner logs no warning for an unknown id.
  if (!Enabled) return nullptr;
  const config::EffectRow* row = RowOf(effectId);
  if (!row) return nullptr;
  return SpawnEffect(PathOf(*row), nullptr, layer, true, position, rotation, LifetimeOf(*row, false));
}

bool EffectSpawner::TryPlayConfiguredEffect(int effectId, engine::Vector3 position, engine::Quaternion rotation,
                                            std::shared_ptr<EffectObject>* effect, bool endless) {
  if (effect) *effect = nullptr;
  const config::EffectRow* row = RowOf(effectId);
  if (!row) return false;
  // The result tells whether a game object came back, so it is also false when the row exists but
  // spawning is disabled or its path is empty.
  return static_cast<bool>(
      SpawnEffect(PathOf(*row), effect, std::nullopt, true, position, rotation, LifetimeOf(*row, endless)));
}

}  // namespace kestrel::battle
