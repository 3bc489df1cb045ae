#pragma once
// The scene's culling-group visibility component: its culling group measures
// against the camera it is given.

#include <memory>

#include "engine/Behaviour.h"
#include "engine/Camera.h"
#include "engine/CullingGroup.h"

namespace kestrel::world {

class SceneVisibilityGroup final : public engine::Behaviour {
 public:
  /// Keeps the camera; the group, once made, takes it as its target.
  void SetCamera(engine::Ref<engine::Camera> camera);
  const engine::Ref<engine::Camera>& GetCamera() const { return camera_; }
  engine::CullingGroup* GetGroup() const { return group_.get(); }
  std::unique_ptr<engine::Component> Clone() const override { return std::make_unique<SceneVisibilityGroup>(); }

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  engine::Ref<engine::Camera> camera_;
  std::unique_ptr<engine::CullingGroup> group_;
};

}  // namespace kestrel::world
