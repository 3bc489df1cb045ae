/*
 * Hands the culling group its camera whichever of Awake and SetCamera comes first, and disposes
 * the group in OnDestroy.
 */
#include "world/SceneVisibilityGroup.h"

namespace kestrel::world {

void SceneVisibilityGroup::Awake() {
  group_ = std::make_unique<engine::CullingGroup>();
  if (camera_) group_->SetTargetCamera(camera_);
}

void SceneVisibilityGroup::SetCamera(engine::Ref<engine::Camera> camera) {
  camera_ = std::move(camera);
  if (group_) group_->SetTargetCamera(camera_);
}

void SceneVisibilityGroup::OnDestroy() {
  if (group_) group_->Dispose();
  group_.reset();
}

}  // namespace kestrel::world
