#pragma once
// The battle scene's rig of the end of a battle: the camera the featured
// players are seen through and the scene objects the end view dims while the
// scripts run their action (the one at the default index stays). Main thread
// only.

#include <memory>
#include <vector>

#include "core/BattleSingleton.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"

namespace kestrel::battle {

class BattleSceneRig final : public BattleSingleton<BattleSceneRig> {
 public:
  static constexpr int kDefaultIndex = 0;

  engine::Ref<engine::Camera> SceneCamera;
  std::vector<engine::Ref<engine::GameObject>> SceneObjects;

  const engine::Ref<engine::Camera>& GetSceneCamera() const { return SceneCamera; }
  const std::vector<engine::Ref<engine::GameObject>>& GetSceneObjects() const { return SceneObjects; }

  std::unique_ptr<engine::Component> Clone() const override {
    return std::unique_ptr<engine::Component>(new BattleSceneRig(*this));
  }
};

}  // namespace kestrel::battle
