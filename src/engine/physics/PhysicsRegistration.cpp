/*
 * Makes the physics components known to the component registry and describes how their serialized
 * fields are applied. Colliders share one helper that registers the type and adds the common
 * fields, after which each type chains its own; Rigidbody is set up separately. Plain values go
 * straight to setters, while enums, flags and materials pass through readers that check the value
 * first and return false, without changing the component, when it does not fit.
 */
#include <string>

#include "engine/ComponentRegistry.h"
#include "engine/SerializedFields.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"

namespace kestrel::engine {

namespace {

// Builds a reader for an enum stored as an integer. The range is tested before the cast, so with
// limits 0 and 3 a stored 4 is refused and the setter is not called.
template <class T, class E>
auto ThroughEnum(void (T::*setter)(E), int lo, int hi) {
  return [setter, lo, hi](T& o, const FieldValue& v) {
    int value = 0;
    if (!v.Get(value) || value < lo || value > hi) return false;
    (o.*setter)(static_cast<E>(value));
    return true;
  };
}

// An explicit null clears the material. Otherwise a new one is filled completely and assigned only
// at the end, so a bad member leaves the collider's previous material in place.
bool ReadMaterial(Collider& c, const FieldValue& v) {
  if (v.IsNull()) {
    c.SetSharedMaterial(nullptr);
    return true;
  }
  if (!v.IsObject()) return false;
  auto m = std::make_shared<PhysicMaterial>();
  auto number = [&](const char* key, float& out) {
    FieldValue f = v.Member(key);
    // A null member is accepted and keeps the default of PhysicMaterial; only a value of the wrong
    // kind fails.
    return f.IsNull() || f.Get(out);
  };
  auto combine = [&](const char* key, PhysicMaterialCombine& out) {
    FieldValue f = v.Member(key);
    int mode = 0;
    if (f.IsNull()) return true;
    if (!f.Get(mode) || mode < 0 || mode > 3) return false;
    out = static_cast<PhysicMaterialCombine>(mode);
    return true;
  };
  FieldValue name = v.Member("name");
  if (!name.IsNull() && !name.Get(m->name)) return false;
  if (!number("dynamicFriction", m->dynamicFriction) || !number("staticFriction", m->staticFriction) ||
      !number("bounciness", m->bounciness) || !combine("frictionCombine", m->frictionCombine) ||
      !combine("bounceCombine", m->bounceCombine))
    return false;
  c.SetSharedMaterial(std::move(m));
  return true;
}

// T must offer SetIsTrigger and SetContactOffset and convert to Collider for ReadMaterial. The
// builder is returned so that callers can chain further fields.
template <class T>
SerializedFields::Builder<T> ColliderFields(const std::string& type) {
  ComponentRegistry::Register<T>(type);
  auto fields = SerializedFields::Of<T>(type);
  fields.Setter("isTrigger", &T::SetIsTrigger)
      .Setter("contactOffset", &T::SetContactOffset)
      .Custom("material", [](T& c, const FieldValue& v) { return ReadMaterial(c, v); });
  return fields;
}

}  // namespace

void RegisterPhysicsComponents() {
  ColliderFields<BoxCollider>("BoxCollider")
      .Setter("center", &BoxCollider::SetCenter)
      .Setter("size", &BoxCollider::SetSize);
  ColliderFields<SphereCollider>("SphereCollider")
      .Setter("center", &SphereCollider::SetCenter)
      .Setter("radius", &SphereCollider::SetRadius);
  ColliderFields<CapsuleCollider>("CapsuleCollider")
      .Setter("center", &CapsuleCollider::SetCenter)
      .Setter("radius", &CapsuleCollider::SetRadius)
      .Setter("height", &CapsuleCollider::SetHeight)
      .Custom("direction", [](CapsuleCollider& c, const FieldValue& v) {
        int axis = 0;
        // 0, 1 and 2 stand for x, y and z; BuildShape uses the number as an index into the scale.
        if (!v.Get(axis) || axis < 0 || axis > 2) return false;
        c.SetDirection(axis);
        return true;
      });
  ColliderFields<MeshCollider>("MeshCollider").Setter("convex", &MeshCollider::SetConvex);
  // A controller accepts isTrigger like the others, but the world never treats it as a trigger.
  ColliderFields<CharacterController>("CharacterController")
      .Setter("center", &CharacterController::SetCenter)
      .Setter("radius", &CharacterController::SetRadius)
      .Setter("height", &CharacterController::SetHeight)
      .Setter("slopeLimit", &CharacterController::SetSlopeLimit)
      .Setter("stepOffset", &CharacterController::SetStepOffset)
      .Setter("skinWidth", &CharacterController::SetSkinWidth)
      .Setter("minMoveDistance", &CharacterController::SetMinMoveDistance)
      .Setter("enableOverlapRecovery", &CharacterController::SetEnableOverlapRecovery);

  ComponentRegistry::Register<Rigidbody>("Rigidbody");
  SerializedFields::Of<Rigidbody>("Rigidbody")
      .Setter("mass", &Rigidbody::SetMass)
      .Setter("drag", &Rigidbody::SetDrag)
      .Setter("angularDrag", &Rigidbody::SetAngularDrag)
      .Setter("useGravity", &Rigidbody::SetUseGravity)
      .Setter("isKinematic", &Rigidbody::SetIsKinematic)
      .Setter("detectCollisions", &Rigidbody::SetDetectCollisions)
      .Custom("collisionDetectionMode", ThroughEnum(&Rigidbody::SetCollisionDetectionMode, 0, 3))
      .Custom("constraints", [](Rigidbody& b, const FieldValue& v) {
        int flags = 0;
        // 126 is binary 1111110, so only bits 1 to 6 may be set: 10 (8 + 2) passes, while 1, 128
        // and negative numbers are refused.
        if (!v.Get(flags) || (flags & ~126) != 0) return false;
        b.SetConstraints(static_cast<RigidbodyConstraints>(flags));
        return true;
      })
      .Setter("sleepThreshold", &Rigidbody::SetSleepThreshold);
}

}  // namespace kestrel::engine
