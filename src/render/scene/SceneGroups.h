#pragma once
// Level objects collected by an int group id, so battle code can run one
// action on every live member of a group when the match phase changes.
// Members join when they wake and release when they go; a member stays in its
// group's list until the whole registry is dropped with the last release, and
// walks skip the destroyed ones. Main thread only.

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/Behaviour.h"

namespace kestrel::render {

class SceneGroupMember final : public engine::Behaviour {
 public:
  int32_t groupId = 0;
  void Register();
  void Unregister();
  std::unique_ptr<engine::Component> Clone() const override { return std::make_unique<SceneGroupMember>(*this); }

 protected:
  void Awake() override { Register(); }
  void OnDestroy() override { Unregister(); }

 private:
  bool registered_ = false;
};

class SceneGroupRegistry {
 public:
  using Members = std::vector<engine::Ref<SceneGroupMember>>;
  static void Add(SceneGroupMember& member);
  /// The last release drops the registry; a release without one is logged and does nothing.
  static void Release(SceneGroupMember& member);
  /// Null without a registry or a list for the group.
  static const Members* Find(int32_t groupId);
  /// The live members of the group, in the order they joined.
  static void ForEach(int32_t groupId, const std::function<void(SceneGroupMember&)>& action);
  static bool Exists();
};

}  // namespace kestrel::render
