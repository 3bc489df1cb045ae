#pragma once

#include <cstdint>

#include "character/items/PlaceableDeviceController.h"

namespace kestrel::character::testing {

/// A placed object that is only an id: the remote module's tests and fuzzers need nothing more of it.
class StubPlacedObject final : public IPlacedObject {
 public:
  explicit StubPlacedObject(uint64_t id) : id_(id) {}
  ecs::PackedId GetId() const override { return id_; }
  engine::Vector3 GetPosition() const override { return {}; }
  engine::Quaternion GetRotation() const override { return engine::Quaternion::identity(); }
  engine::Ref<engine::Transform> GetTransform() const override { return {}; }
  engine::Vector3 GetAimPoint() const override { return {}; }
  void ExcludeFromQueries() override {}
  void RestoreQueries() override {}

 private:
  ecs::PackedId id_;
};

}  // namespace kestrel::character::testing
