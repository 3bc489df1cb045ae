#include "render/PoseSnapshot.h"

#include "engine/GameObject.h"

namespace kestrel {

void PoseSnapshot::Awake() {
  entries_.clear();
  engine::Ref<engine::GameObject> object = gameObject();
  if (!object) return;
  for (const engine::Ref<engine::Transform>& t : object->GetComponentsInChildren<engine::Transform>(false))
    if (t) entries_.push_back({t, t->localPosition(), t->localRotation()});
}

void PoseSnapshot::Restore() const {
  for (const Entry& e : entries_) {
    engine::Transform* t = e.transform.get();
    if (!t) continue;
    t->SetLocalPosition(e.localPosition);
    t->SetLocalRotation(e.localRotation);
  }
}

}  // namespace kestrel
