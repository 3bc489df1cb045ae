#include "util/VisibilityCullingManager.h"

namespace kestrel::util {

namespace {
engine::Ref<VisibilityCullingManager>& Slot() {
  static engine::Ref<VisibilityCullingManager> instance;
  return instance;
}
}  // namespace

engine::Ref<VisibilityCullingManager> VisibilityCullingManager::Instance() { return Slot(); }
void VisibilityCullingManager::SetInstance(engine::Ref<VisibilityCullingManager> manager) { Slot() = manager; }

void VisibilityCullingManager::Awake() { Slot() = engine::Ref<VisibilityCullingManager>(this); }

void VisibilityCullingManager::OnDestroy() {
  if (Slot().get() == this) Slot() = nullptr;
}

}  // namespace kestrel::util
