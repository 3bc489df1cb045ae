#include "world/level/BreakableSceneObject.h"

#include "battle/audio/BattleAudio.h"
#include "battle/effects/EffectSpawner.h"
#include "config/ConfigTables.h"
#include "config/tables/item_use_tables.gen.h"
#include "core/PackedIdUtil.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "platform/SoundIds.h"
#include "render/props/LevelMarkers.h"
#include "session/AssetProvider.h"
#include "settings/SceneSettings.h"
#include "battle/util/LevelActivity.h"

namespace kestrel::world {

using engine::Quaternion;

void BreakEffectSet::Play(const engine::Ref<engine::GameObject>& target) const {
  if (!target) return;
  const engine::Ref<engine::Transform> t = target->transform();
  if (firstEffectId > 0) {
    battle::EffectSpawner::PlayConfiguredEffect(firstEffectId, t->TransformPoint(effectOffset),
                                                t->rotation() * Quaternion::Euler(effectRotation));
  }
  if (secondEffectId > 0) battle::EffectSpawner::PlayConfiguredEffect(secondEffectId, t->position(), t->rotation());
}

void BreakableSceneObject::Setup() {
  RunSetupHook();
  if (effects) {
    PreloadEffect(effects->secondEffectId);
    PreloadEffect(effects->firstEffectId);
  }
  own_ = gameObject();
}

void BreakableSceneObject::PreloadEffect(int effectId) {
  if (effectId <= 0) return;
  auto table = config::ConfigTables::GetEffectTable();
  const config::EffectRow* row = table ? table->GetRow(effectId) : nullptr;
  if (!row) return;
  auto& assets = session::AssetProvider::GetInstance();
  const std::string prefix = battle::EffectSpawner::kAssetPrefix;
  for (const std::string* path : {&row->GetPrefabPathLevel3(), &row->GetPrefabPathLevel2(), &row->GetPrefabPathDefault()}) {
    (void)assets.Load<engine::GameObject>(prefix + *path);
  }
}

void BreakableSceneObject::Break() {
  engine::Ref<engine::GameObject> own = own_ ? own_ : gameObject();
  const engine::Ref<engine::Transform> t = own->transform();
  if (engine::Ref<render::ObjectTypeTag> tag = own->GetComponent<render::ObjectTypeTag>()) {
    if (settings::SceneSettings* scene = settings::SceneSettings::GetInstance()) {
      const settings::SceneNameEntry debris = scene->GetSceneName(tag->GetObjectType());
      if (!debris.IsEmpty()) {
        battle::EffectSpawner::PlayEffect(debris.Text, std::nullopt, true, t->position(), t->rotation(),
                                          static_cast<float>(debris.Value));
      }
    }
  }
  if (soundSwitch != 0) {
    auto emitter = battle::BattleAudio::PlayAt(kEmitterKey, platform::SoundEventIds::Get(kBreakSoundEvent), t->position());
    battle::BattleAudio::SetSwitch(static_cast<int32_t>(platform::SoundSwitchGroups::Get(kBreakSwitchGroup).Group),
                                   soundSwitch, emitter);
  }
  if (effects) effects->Play(own);
  if (own->activeSelf()) ++battle::LevelActivity::Current().objectsBroken;
  own->SetActive(false);
}

void BreakableSceneObject::PlayEffects() {
  if (effects) effects->Play(own_ ? own_ : gameObject());
}

void BreakableSceneObject::Restore() {
  engine::Ref<engine::GameObject> own = own_ ? own_ : gameObject();
  own->SetActive(true);
}

uint64_t BreakableSceneObject::GetPackedId() const {
  return PackedIdUtil::ComposeKindOwner(kIdKind, static_cast<uint32_t>(GetId()));
}

std::unique_ptr<engine::Component> BreakableSceneObject::Clone() const {
  auto copy = std::make_unique<BreakableSceneObject>();
  copy->id = id;
  copy->soundSwitch = soundSwitch;
  if (effects) copy->effects = std::make_unique<BreakEffectSet>(*effects);
  return copy;
}

}  // namespace kestrel::world
