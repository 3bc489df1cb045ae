#include "render/PoseSnapshot.h"

#include "engine/GameObject.h"

namespace kestrel {

void PoseSnapshot::Awake() {
  entries_.clear();
  engine::Ref<engine::GameObject> object = gameObject();
  if (!object) return;
  // The object's own place belongs to whoever shows it (the rag-doll node moves it onto its character
  // first), so only the hierarchy below it is kept.
  const engine::Transform* own = object->transform().get();
  for (const engine::Ref<engine::Transform>& t : object->GetComponentsInChildren<engine::Transform>(false))
    if (t && t.get() != own) entries_.push_back({t, t->localPosition(), t->localRotation()});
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
