#pragma once
// The local character beside operable openings and interact targets the
// test shapes: what each target is asked and told is counted, its stage is
// its own, and the board, breaker and wall items carry their tool configs.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "ThrownWorld.h"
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

/// An opening: a side by the eye's x (front when x >= 0), its operate point `reach` ahead on z.
class Opening final : public engine::Behaviour,
                      public OperableTarget,
                      public battle::IProperty<battle::prop::SetStage> {
 public:
  std::unique_ptr<engine::Component> Clone() const override { return std::make_unique<Opening>(*this); }
  int64_t GetTargetId() const override { return id; }
  int32_t GetTargetKind() const override { return kind; }
  bool IsBusy() const override { return busy; }
  bool CanOperate(bool, engine::Vector3, engine::Vector3, engine::Vector3, int32_t& code) const override {
    code = refusal;
    return refusal == 0;
  }
  bool CanOperateLinked(bool, engine::Vector3, engine::Vector3, engine::Vector3, int32_t& code) const override {
    code = linkedRefusal;
    return linkedRefusal == 0;
  }
  engine::Quaternion GetOperateRotation(bool) const override { return engine::Quaternion::Euler(0, 90, 0); }
  engine::Vector3 GetOperatePosition(bool) const override { return point; }
  void OnStarted(bool s) override { started.push_back(s); }
  void OnCancelled() override { ++cancelled; }
  void OnLinkedStarted() override { ++linkedStarted; }
  void OnLinkedCancelled() override { ++linkedCancelled; }
  void OnLinkedCompleted() override { ++linkedCompleted; }
  engine::Vector3 GetEffectPosition(bool) const override { return point; }
  bool GetSide(engine::Vector3 eye) const override { return eye.x >= 0; }
  engine::Vector3 GetLookPoint(engine::Vector3) const override { return point; }
  battle::IProperty<battle::prop::SetStage>* GetStageTarget() override { return this; }
  uint32_t Get(battle::prop::SetStage) const override { return stage; }
  void Set(battle::prop::SetStage, const uint32_t& v) override { stage = v; }

  int64_t id = 0;
  int32_t kind = 0, refusal = 0, linkedRefusal = 0;
  bool busy = false;
  uint32_t stage = 0;
  engine::Vector3 point{0, 0, 3};
  std::vector<bool> started;
  int cancelled = 0, linkedStarted = 0, linkedCancelled = 0, linkedCompleted = 0;
};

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
