/*
 * Keeps a table from scene id to set-up object so that hits and undos can find a breakable by id,
 * even while it is hidden. Setup fills the table and loads the effects; ApplyHitState leads to
 * Break, and RevertHitState to Restore. Breaking and restoring just switch the object's active
 * flag, so the component outlives a break. The table holds plain pointers, so an object has to
 * take itself out before it dies.
 */
#include "world/level/BreakableSceneObject.h"

#include <iterator>
#include <unordered_map>

#include "battle/audio/BattleAudio.h"
#include "battle/effects/EffectSpawner.h"
#include "config/ConfigTables.h"
#include "config/tables/item_use_tables.gen.h"
#include "core/Log.h"
#include "core/PackedIdUtil.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "platform/SoundIds.h"
#include "render/props/LevelMarkers.h"
#include "session/AssetProvider.h"
#include "settings/SceneSettings.h"
#include "battle/util/LevelActivity.h"

namespace kestrel::world {

namespace {
// Kept past exit: an object torn down late must still find the table.
std::unordered_map<int32_t, BreakableSceneObject*>& SetUp() {
  static auto* objects = new std::unordered_map<int32_t, BreakableSceneObject*>();
  return *objects;
}
}  // namespace

using engine::Quaternion;

void BreakEffectSet::Play(const engine::Ref<engine::GameObject>& target) const {
  if (!target) return;
  const engine::Ref<engine::Transform> t = target->transform();
  battle::LevelActivity& seen = battle::LevelActivity::Current();
  if (firstEffectId > 0) {
    // The offset is in the object's local space and the extra rotation is applied after the
    // object's own, so both turn with it.
    battle::EffectSpawner::PlayConfiguredEffect(firstEffectId, t->TransformPoint(effectOffset),
                                                t->rotation() * Quaternion::Euler(effectRotation));
    ++seen.objectEffectsPlayed;
  }
  if (secondEffectId > 0) {
    battle::EffectSpawner::PlayConfiguredEffect(secondEffectId, t->position(), t->rotation());
    ++seen.objectEffectsPlayed;
  }
}

void BreakableSceneObject::Setup() {
  RunSetupHook();
  if (effects) {
    PreloadEffect(effects->secondEffectId);
    PreloadEffect(effects->firstEffectId);
  }
  own_ = gameObject();
  // Id 0 means unregistered, and a repeated id replaces the earlier object's entry.
  if (GetId() != 0) SetUp()[GetId()] = this;
}

BreakableSceneObject::~BreakableSceneObject() { Forget(); }

void BreakableSceneObject::Forget() {
  auto& all = SetUp();
  // Matching by pointer and not by id spares an entry that a later object with the same id has
  // taken over. It also makes the second call, from the destructor after OnDestroy, harmless.
  for (auto it = all.begin(); it != all.end();) it = it->second == this ? all.erase(it) : std::next(it);
}

BreakableSceneObject* BreakableSceneObject::Find(int32_t sceneId) {
  auto it = SetUp().find(sceneId);
  return it == SetUp().end() ? nullptr : it->second;
}

void BreakableSceneObject::ApplyHitState() {
  engine::Ref<engine::GameObject> own = own_ ? own_ : gameObject();
  // Tests the object's own flag, so an inactive parent does not stop the hit.
  if (!own->activeSelf()) return;
  Log::InfoFormat("breakable object {0} broken by a hit", GetId());
  Break();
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
    // A missing tag, missing settings or an empty entry skips just the debris; the sound, the
    // effects and the hiding still follow.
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
  // Counted before the flag is cleared, since afterwards the test would always fail. Break called
  // directly on a hidden object plays everything again but adds nothing here.
  if (own->activeSelf()) ++battle::LevelActivity::Current().objectsBroken;
  own->SetActive(false);
}

void BreakableSceneObject::PlayEffects() {
  if (effects) effects->Play(own_ ? own_ : gameObject());
}

namespace {
int& Restored() {
  static int restored = 0;
  return restored;
}
}  // namespace

int BreakableSceneObject::RestoredCount() { return Restored(); }

void BreakableSceneObject::Restore() {
  engine::Ref<engine::GameObject> own = own_ ? own_ : gameObject();
  // Counts real changes from hidden to shown; restoring a standing object leaves the number alone.
  if (!own->activeSelf()) ++Restored();
  own->SetActive(true);
}

std::optional<ecs::PackedId> BreakableSceneObject::GetPackedId() const {
  return ecs::PackedId(PackedIdUtil::ComposeKindOwner(kIdKind, static_cast<uint32_t>(GetId())));
}

std::unique_ptr<engine::Component> BreakableSceneObject::Clone() const {
  // The effect set is copied deeply because each object owns its own. own_ stays empty, so the
  // copy looks up its own game object and not the source's.
  auto copy = std::make_unique<BreakableSceneObject>();
  copy->id = id;
  copy->soundSwitch = soundSwitch;
  if (effects) copy->effects = std::make_unique<BreakEffectSet>(*effects);
  return copy;
}

}  // namespace kestrel::world
