#pragma once
// The local character beside operable openings and interact targets the
// test shapes: what each target is asked and told is counted.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "ThrownWorld.h"
#include "character/OpeningFake.h"
#include "battle/systems/BattleHints.h"
#include "character/CharacterTimers.h"
#include "character/OperableTargets.h"
#include "character/items/BarricadeController.h"
#include "character/items/WallReinforcementController.h"
#include "engine/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "settings/BattleSettings.h"
#include "settings/ToolAssets.h"

namespace kestrel::character::testing {

/// A wall target in reach when `inReach`, operated from `point`.
class Wall final : public InteractTarget {
 public:
  int64_t GetTargetId() const override { return id; }
  bool IsInReach(engine::Vector3, engine::Vector3, engine::Vector3) const override { return inReach; }
  engine::Quaternion GetOperateRotation(const engine::Quaternion&) const override {
    return engine::Quaternion::identity();
  }
  engine::Vector3 GetOperatePosition(const engine::Quaternion&) const override { return point; }
  int32_t GetTargetKind() const override { return kind; }
  int64_t id = 0;
  bool inReach = true;
  int32_t kind = 0;
  engine::Vector3 point{0, 0, 1};
};

class OperableWorld : public ThrownWorld {
 protected:
  void SetUp() override {
    ThrownWorld::SetUp();
    battle::BattleHints::GetInstance().Init();
    settings_ = &const_cast<settings::BattleSettings&>(settings::BattleSettings::GetInstance());
    savedMask_ = settings_->LayerMasks.BodyCastLayers;
    settings_->LayerMasks.BodyCastLayers = 1 << kBlockLayer;
  }
  void TearDown() override {
    for (auto& o : made_) engine::Object::DestroyImmediate(o.get());
    settings_->LayerMasks.BodyCastLayers = savedMask_;
    battle::BattleHints::GetInstance().Init();
    ThrownWorld::TearDown();
  }
  /// A frame that also runs the character's timers.
  void Step(float dt = 0.05f) {
    Frame(dt);
    agent_->GetPresenter().Update();
  }
  /// An opening on its own object, entered by the controller.
  Opening& AddOpening(BarricadeController& b, int64_t id, engine::Vector3 point = {0, 0, 3}) {
    auto o = engine::GameObject::Create("Opening");
    made_.push_back(o);
    Opening* t = o->AddComponent<Opening>().get();
    t->id = id;
    t->point = point;
    b.OnTargetEnter(o.get());
    return *t;
  }
  /// A thin post `x` metres to the side of the way to z = 3, on the body-cast layer.
  void AddPost(float x) {
    auto o = engine::GameObject::Create("Post");
    o->SetLayer(kBlockLayer);
    o->transform()->SetPosition({x, 1, 1.5f});
    o->AddComponent<engine::BoxCollider>()->SetSize({0.04f, 4, 0.04f});
    made_.push_back(o);
    engine::Physics::SyncTransforms();
  }
  static int32_t Pending() { return battle::BattleHints::GetInstance().GetPendingHint(); }

  static constexpr int kBlockLayer = 9;
  settings::BattleSettings* settings_ = nullptr;
  int32_t savedMask_ = 0;
  std::vector<engine::Ref<engine::GameObject>> made_;
};

}  // namespace kestrel::character::testing
