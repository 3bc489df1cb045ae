#pragma once
// The placed-tool world with a device tool: anchor models filed by object
// kind, a floor to place on, an item view whose model records what it is
// shown, and the device phase (the objective controller) made fresh for every
// test.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "DeployableToolWorld.h"
#include "battle/modes/ObjectiveController.h"
#include "character/core/ItemView.h"
#include "character/items/DeviceSupport.h"
#include "core/StateRegistry.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "world/queries/PhysicsQuery.h"

namespace kestrel::character::testing {

/// The item model's side of a recall: every call is written to the log.
class RecordingModel final : public engine::Behaviour, public IRecallingModel {
 public:
  std::vector<std::string>* log = nullptr;
  /// Runs at the recall from behind.
  std::function<void()> onBehind;
  engine::Vector3 recallPosition;
  void SetRecallPose(const engine::Vector3& p, const engine::Quaternion&) override {
    recallPosition = p;
    Write("pose");
  }
  void ShowBehindRecall() override {
    Write("behind");
    if (onBehind) onBehind();
  }
  void ResetModel() override { Write("reset"); }
  std::unique_ptr<engine::Component> Clone() const override {
    return std::unique_ptr<engine::Component>(new RecordingModel(*this));
  }

 private:
  void Write(const char* what) {
    if (log) log->push_back(what);
  }
};

class ModelView final : public engine::Behaviour, public IItemView {
 public:
  engine::Ref<engine::GameObject> model;
  engine::Ref<engine::Object> GetPrimaryObject() const override { return engine::Ref<engine::Object>(model.get()); }
  ActiveValue Get(battle::prop::SetActive) const override { return active_; }
  void Set(battle::prop::SetActive, const ActiveValue& v) override { active_ = v; }
  std::unique_ptr<engine::Component> Clone() const override {
    return std::unique_ptr<engine::Component>(new ModelView(*this));
  }

 private:
  ActiveValue active_{};
};

/// A held state that allows use and interaction.
class OpenHandsState final : public ActionState {
 public:
  bool CanUseItem() const override { return true; }
  bool CanInteract() const override { return true; }
  bool GetRule17() const override { return true; }
};

class DeviceWorld : public DeployableToolWorld {
 protected:
  void TearDown() override {
    item_->SetLinkedView({});
    item_->SetAsset({});
    for (auto& o : made_)
      if (o) engine::Object::DestroyImmediate(o.get());
    made_.clear();
    log_.clear();
    StateRegistry::Clear();
    if (battle::ObjectiveController::Exists())
      engine::Object::DestroyImmediate(battle::ObjectiveController::GetInstance()->gameObject().get());
    DeployableToolWorld::TearDown();
  }

  template <class T>
  T& MakeDevice(engine::Object& config) {
    item_->SetAsset(engine::Ref<engine::Object>(&config));
    T& t = Adopt<T>(*item_);
    agent_->SetHeldController(&t);
    return t;
  }
  /// The rifle in hand, in a state that allows use and interaction.
  void HoldOpenHands() {
    auto* hands = agent_->AdoptController(std::make_unique<EquipmentController>(*agent_, *rifle_));
    hands->SetDefaultState(hands->AddState<OpenHandsState>(nullptr));
    hands->GetDefaultState()->Enter();
    hands->UpdateStates();
    agent_->SetHeldController(hands);
  }
  engine::Ref<engine::GameObject> Made(const char* name) {
    made_.push_back(engine::GameObject::Create(name));
    return made_.back();
  }
  /// An anchor model filed under the kind: anchors at the given local offsets, the root at the origin.
  world::AnchorSet& FileAnchors(int32_t kind, std::vector<engine::Vector3> offsets) {
    engine::Ref<engine::GameObject> root = Made("Anchors");
    engine::Ref<world::AnchorSet> set = root->AddComponent<world::AnchorSet>();
    set->root = root->transform();
    for (const engine::Vector3& offset : offsets) {
      engine::Ref<engine::GameObject> child = Made("Anchor");
      child->transform()->SetParent(root->transform(), false);
      child->transform()->SetLocalPosition(offset);
      set->anchors.push_back(child->transform());
    }
    StateRegistry::Set(kind, set);
    return *set;
  }
  /// A wide floor whose top is at height 0.
  void Floor() {
    engine::Ref<engine::GameObject> floor = Made("Floor");
    floor->transform()->SetPosition({0, -0.5f, 0});
    floor->AddComponent<engine::BoxCollider>()->SetSize({40, 1, 40});
    engine::Physics::SyncTransforms();
  }
  /// A box collider of the size at the point.
  void Block(engine::Vector3 at, engine::Vector3 size) {
    engine::Ref<engine::GameObject> block = Made("Block");
    block->transform()->SetPosition(at);
    block->AddComponent<engine::BoxCollider>()->SetSize(size);
    engine::Physics::SyncTransforms();
  }
  /// An item view whose model writes to the log.
  RecordingModel& LinkModel() {
    engine::Ref<engine::GameObject> model = Made("Model");
    engine::Ref<RecordingModel> recording = model->AddComponent<RecordingModel>();
    recording->log = &log_;
    engine::Ref<engine::GameObject> view = Made("View");
    engine::Ref<ModelView> v = view->AddComponent<ModelView>();
    v->model = model;
    item_->SetLinkedView(engine::Ref<engine::Object>(v.get()));
    return *recording;
  }
  static int32_t Phase() { return GetDevicePhase(); }
  void Stand(engine::Vector3 at, float yaw = 0) {
    c_->SetPositionKeepViewPoint(at);
    c_->SetRotation(engine::Quaternion::Euler(0, yaw, 0));
    c_->StoreViewYawRotation(engine::Quaternion::Euler(0, yaw, 0));
  }

  std::vector<engine::Ref<engine::GameObject>> made_;
  std::vector<std::string> log_;
};

}  // namespace kestrel::character::testing
