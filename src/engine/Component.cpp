/*
 * Forwards identity and lookup calls to the owning game object, and turns activation changes into
 * lifecycle hooks. Without an owner the calls fall back to an empty reference, the component's own
 * name or the tag "Untagged". RefreshEnabledState compares the owner's activity with flags kept on
 * the component and runs the hook that is due.
 */
#include "engine/Component.h"

#include "engine/ComponentRegistry.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Player.h"
#include "engine/detail/Guard.h"

namespace kestrel::engine {

// Only the Object part is copied: owner and lifecycle flags take their defaults, so a clone starts
// unowned and not yet awoken.
Component::Component(const Component& other) : Object(other) {}

Component::~Component() = default;

Ref<GameObject> Component::gameObject() const { return Ref<GameObject>(owner_); }

Ref<Transform> Component::transform() const { return owner_ ? owner_->transform() : Ref<Transform>(); }

std::string Component::name() const { return owner_ ? owner_->name() : Object::name(); }

void Component::SetName(std::string name) {
  if (owner_) {
    owner_->SetName(std::move(name));
  } else {
    Object::SetName(std::move(name));
  }
}

const std::string& Component::tag() const {
  static const std::string kUntagged = "Untagged";
  return owner_ ? owner_->tag() : kUntagged;
}

bool Component::CompareTag(std::string_view tag) const { return this->tag() == tag; }

Ref<Component> Component::GetComponent(std::string_view typeName) const {
  return owner_ ? owner_->GetComponent(typeName) : Ref<Component>();
}

std::unique_ptr<Component> Component::Clone() const {
  // Looks up the dynamic type, so an unregistered subclass is not sliced by its base's copier but
  // ends in the error and null.
  const ComponentRegistry::Entry* e = ComponentRegistry::Find(typeid(*this));
  if (e && e->copy) return e->copy(*this);
  if (e && e->create) {
    Debug::LogWarning("Component '" + e->name + "' is not copyable; the clone gets a default one.");
    return e->create();
  }
  Debug::LogError("Component '" + TypeName() + "' on '" + name() +
                  "' cannot be cloned: register it or override Clone.");
  return nullptr;
}

void Component::RefreshEnabledState() {
  if (destroyed_ || !owner_) return;
  if (owner_->activeInHierarchy_ && !awoken_) {
    // The flags change before their hooks run, so a hook that leads back here does not fire twice.
    awoken_ = true;
    detail::Guarded(this, [&] { Awake(); });
  }
  // Awake may have changed anything; look again.
  if (destroyed_ || !owner_) return;
  bool should = owner_->activeInHierarchy_ && IsEnabledSelf();
  if (should && !enableCalled_) {
    enableCalled_ = true;
    if (Player* player = owner_->player()) player->NoteStartPending();
    detail::Guarded(this, [&] { OnEnable(); });
  } else if (!should && enableCalled_) {
    enableCalled_ = false;
    detail::Guarded(this, [&] { OnDisable(); });
  }
}

}  // namespace kestrel::engine
