/*
 * Spreads one global detail level to the LOD groups of entities. Setting a different level raises
 * a dirty flag; the copy system then writes a request to each matching entity, the apply system
 * carries it out and removes it, and the clear system lowers the flag last. An entity made by Init
 * exists so that the clear system has something to match. The end of the file registers these
 * systems along with those of the other battle features.
 */
#include "battle/features/LodForcing.h"

#include "ecs/EntityWorldHost.h"
#include "ecs/SystemTypes.h"
#include "ecs/instances/GameComponents.h"
#include "engine/GameObject.h"
#include "engine/LODGroup.h"
#include "render/quality/QualityManager.h"

namespace kestrel::settings {

namespace {
struct ForcingState {
  bool dirty = false;
  int32_t level = 0;
};
ForcingState& State() {
  static ForcingState state;
  return state;
}
}  // namespace

// Options 0 and 1 map to level 1, options 2 and 3 to level 0; any other value gives no level, and
// Init then keeps the current one.
std::optional<int32_t> LodForcing::LevelForOption(int option) {
  if (option == 0 || option == 1) return 1;
  if (option == 2 || option == 3) return 0;
  return std::nullopt;
}

void LodForcing::Init() {
  // A second Init reuses the living entity, so there is still a single one for LodClearSystem to
  // run on.
  if (!ecs::EntityWorldHost::IsAlive(entity_)) {
    entity_ = ecs::EntityWorldHost::GetWorld().CreateEntity();
    ecs::EntityWorldHost::AddComponentValue(entity_, ecs::LodSetting{0});
  }
  const int option = render::QualityManager::GetInstance().GetQualityOption();
  // An option below 0 still forces level 1.
  if (option < 2) {
    SetLevel(1);
  } else if (const std::optional<int32_t> level = LevelForOption(option)) {
    SetLevel(*level);
  }
  // Raised even if the level did not change, so that the groups are forced again after each Init.
  State().dirty = true;
}

void LodForcing::Release() {
  if (ecs::EntityWorldHost::IsAlive(entity_)) ecs::EntityWorldHost::GetWorld().DestroyEntity(entity_);
  entity_ = {};
}

void LodForcing::SetLevel(int32_t level) {
  // Compared before the new value is stored; setting the same level again causes no work.
  if (level != State().level) State().dirty = true;
  State().level = level;
}

int32_t LodForcing::GetLevel() { return State().level; }
bool LodForcing::IsDirty() { return State().dirty; }

void LodForcing::RegisterSystems() {
  // Systems can be added only until the set is fixed; later calls do nothing.
  if (ecs::EntitySystemTypes::Fixed()) return;
  ecs::EntitySystemTypes::Register<LodCopySystem>();
  ecs::EntitySystemTypes::Register<LodApplySystem>().After<LodCopySystem>();
  // Clearing must come last: if the flag fell before the copy system ran, the entities would miss
  // the new level.
  ecs::EntitySystemTypes::Register<LodClearSystem>().After<LodCopySystem>().After<LodApplySystem>();
}

const ecs::ComponentBitSet& LodCopySystem::GetAllOfMask() const {
  return ecs::ComponentTypeRegistry::GetMask<ecs::LodGroupRef>();
}

void LodCopySystem::Execute(ecs::EntityId entity) {
  ecs::LodGroupRef* target = ecs::EntityWorldHost::TryGetComponent<ecs::LodGroupRef>(entity);
  // A dirty flag reaches all matching entities, while a non-zero Refresh asks for just this one,
  // for example when the level itself has not changed.
  if (!target || (!LodForcing::IsDirty() && target->Refresh == 0)) return;
  ecs::EntityWorldHost::SetComponentValue(entity, ecs::ForcedLod{LodForcing::GetLevel()});
  target->Refresh = 0;
}

const ecs::ComponentBitSet& LodApplySystem::GetAllOfMask() const {
  return ecs::ComponentTypeRegistry::GetMask<ecs::LodGroupRef, ecs::ForcedLod>();
}

void LodApplySystem::Execute(ecs::EntityId entity) {
  ecs::LodGroupRef* target = ecs::EntityWorldHost::TryGetComponent<ecs::LodGroupRef>(entity);
  if (!target) return;
  engine::LODGroup* group = target->Group.get();
  if (!engine::IsAlive(group)) {
    // Nothing to force: the entity's pending one-time set-up marker and the request are taken off.
    ecs::EntityWorldHost::TryRemoveComponent<ecs::BehaviourResolveRequest>(entity);
    ecs::EntityWorldHost::TryRemoveComponentValue<ecs::ForcedLod>(entity);
    return;
  }
  bool exists = false;
  const ecs::ForcedLod request = ecs::EntityWorldHost::TryGetComponentValue<ecs::ForcedLod>(entity, exists);
  // A disabled or inactive group is not forced, yet its request is still removed below; it needs a
  // new Refresh or level change to get another.
  if (exists && group->enabled() && group->gameObject() && group->gameObject()->activeInHierarchy()) {
    group->ForceLOD(request.level);
  }
  ecs::EntityWorldHost::TryRemoveComponentValue<ecs::ForcedLod>(entity);
}

const ecs::ComponentBitSet& LodClearSystem::GetAllOfMask() const {
  return ecs::ComponentTypeRegistry::GetMask<ecs::LodSetting>();
}

// Matches the entity carrying LodSetting and ignores which one it is, since the flag is global.
void LodClearSystem::Execute(ecs::EntityId) { State().dirty = false; }

}  // namespace kestrel::settings

#include "battle/features/OperationTargetArbiter.h"
#include "battle/features/SpotCheck.h"
#include "battle/features/SyncSystems.h"

namespace kestrel::settings {

// Must be called before the system set is fixed; the check here covers all four groups at once.
void RegisterBattleFeatureSystems() {
  if (ecs::EntitySystemTypes::Fixed()) return;
  RegisterSyncSystems();
  RegisterInteractionSystems();
  LodForcing::RegisterSystems();
  RegisterSpotCheckSystems();
}

}  // namespace kestrel::settings
