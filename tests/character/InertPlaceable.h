/*
 * Implements the placeable interface with empty bodies and constant answers, so calls may come in
 * any order and leave nothing behind.
 */
#pragma once
// A placeable object that does nothing, for tests of the placeable kinds.

#include "character/core/PlaceableItem.h"

namespace kestrel::character::testing {

class InertPlaceable : public IPlaceableObject {
 public:
  // The item pointer is dropped, so this object never calls back into its item.
  void Attach(PlaceableItemBase*) override {}
  int32_t GetState() const override { return 0; }
  // Discarded: after SetState(3), GetState still returns 0.
  void SetState(int32_t) override {}
  int32_t GetObjectKind() const override { return 0; }
  void OnCreated() override {}
  void OnPlaced() override {}
  void OnApplied() override {}
  void OnRemoved() override {}
  ecs::PackedId GetId() const override { return {}; }
  // Not stored; GetId keeps returning a default-constructed id.
  void SetId(ecs::PackedId) override {}
  engine::Vector3 GetPosition() const override { return {}; }
  engine::Quaternion GetRotation() const override { return engine::Quaternion::identity(); }
  engine::Ref<engine::Transform> GetTransform() const override { return {}; }
  void SetVisible(bool) override {}
};

}  // namespace kestrel::character::testing
