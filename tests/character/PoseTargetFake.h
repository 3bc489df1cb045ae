#pragma once
// A command target with an active flag, a position and a rotation (a device
// body, an item view's object): the values the facade's commands last set.

#include "battle/commands/Properties.h"
#include "engine/Quaternion.h"
#include "engine/Vector.h"

namespace kestrel::character::testing {

template <class Interface>
class PoseTargetFake final : public Interface {
 public:
  bool active = true;
  engine::Vector3 position;
  engine::Quaternion rotation = engine::Quaternion::identity();
  bool Get(battle::prop::SetActive) const override { return active; }
  void Set(battle::prop::SetActive, const bool& v) override { active = v; }
  engine::Vector3 Get(battle::prop::SetPosition) const override { return position; }
  void Set(battle::prop::SetPosition, const engine::Vector3& v) override { position = v; }
  engine::Quaternion Get(battle::prop::SetRotation) const override { return rotation; }
  void Set(battle::prop::SetRotation, const engine::Quaternion& v) override { rotation = v; }
};

}  // namespace kestrel::character::testing
