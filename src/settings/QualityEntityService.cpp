/*
 * Keeps one entity and its mode in a function-local static that Begin fills and End empties. Begin
 * runs End first, so a repeated Begin leaves a single entity. The mode is worked out only there,
 * so a later change of the quality option shows at the next Begin.
 */
#include "settings/QualityEntityService.h"

#include "ecs/EntityWorldHost.h"
#include "render/quality/QualityManager.h"

namespace kestrel::settings {

namespace {
struct State {
  ecs::EntityId entity;
  int mode = 0;
};
State& Current() {
  static State state;
  return state;
}
}  // namespace

void QualityEntityService::Begin() {
  End();
  State& state = Current();
  state.mode = ModeFor(render::QualityManager::GetInstance().GetQualityOption());
  state.entity = ecs::EntityWorldHost::GetWorld().CreateEntity();
  ecs::EntityWorldHost::AddComponentValue(state.entity, QualityModeValue{state.mode});
}

void QualityEntityService::End() {
  State& state = Current();
  if (ecs::EntityWorldHost::IsAlive(state.entity)) ecs::EntityWorldHost::GetWorld().DestroyEntity(state.entity);
  // Only the entity is cleared: GetQualityMode keeps answering with the last mode after End.
  state.entity = ecs::EntityId();
}

int QualityEntityService::GetQualityMode() { return Current().mode; }
ecs::EntityId QualityEntityService::GetEntity() { return Current().entity; }

}  // namespace kestrel::settings
