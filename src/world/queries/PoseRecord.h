#pragma once
// The target pose an action state carries from finding a move to applying it:
// a world position and rotation, the object the pose belongs to and the
// objects that go with it. A clone shares the objects list with its source.
// Main thread only.

#include <memory>
#include <optional>
#include <vector>

#include "ecs/PackedId.h"
#include "engine/Behaviour.h"
#include "engine/Object.h"
#include "engine/Quaternion.h"

namespace kestrel::world {

class PoseRecord {
 public:
  using ObjectList = std::vector<engine::Ref<engine::Object>>;

  PoseRecord() : objects_(std::make_shared<ObjectList>()) {}

  engine::Vector3 GetPosition() const { return position_; }
  void SetPosition(engine::Vector3 position) { position_ = position; }
  engine::Quaternion GetRotation() const { return rotation_; }
  void SetRotation(engine::Quaternion rotation) { rotation_ = rotation; }
  std::optional<ecs::PackedId> GetLinkedId() const { return linkedId_; }
  void SetLinkedId(std::optional<ecs::PackedId> id) { linkedId_ = id; }
  ObjectList& GetObjects() { return *objects_; }
  const ObjectList& GetObjects() const { return *objects_; }

  /// The rotation's forward points nearly straight down (dot with down above 0.9).
  bool IsPointingDown() const { return engine::Vector3::Dot(rotation_ * engine::Vector3::forward(), engine::Vector3::down()) > 0.9f; }
  /// A copy of every field; the objects list stays shared.
  PoseRecord Clone() const { return *this; }

 private:
  std::shared_ptr<ObjectList> objects_;
  std::optional<ecs::PackedId> linkedId_;
  engine::Vector3 position_;
  engine::Quaternion rotation_ = engine::Quaternion::identity();
};

/// A scene marker with no data.
class PoseMarker final : public engine::Behaviour {
 public:
  std::unique_ptr<engine::Component> Clone() const override {
    return std::unique_ptr<engine::Component>(new PoseMarker(*this));
  }
};

/// A scene component with two hooks that do nothing.
class PoseHooks final : public engine::Behaviour {
 public:
  void Begin() {}
  void End() {}
  std::unique_ptr<engine::Component> Clone() const override {
    return std::unique_ptr<engine::Component>(new PoseHooks(*this));
  }
};

}  // namespace kestrel::world
