#pragma once
// The local character with thrown items of its own: the scene-object maker
// files recording objects with the battle, so throws, retrieves and
// triggers can be followed through the requests they send.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "battle/BattleContext.h"
#include "battle/context/BattleObjects.h"
#include "battle/context/SceneObjectFactory.h"
#include "battle/session/ActiveBattle.h"
#include "character/items/ItemActionController.h"
#include "character/items/ThrownObjectInterfaces.h"
#include "character/weapons/WeaponWorld.h"
#include "core/PackedIdUtil.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "support/LogCapture.h"

namespace kestrel::character::testing {

/// A thrown object: launched, retrieved and set off are counted.
class Placed final : public battle::IWorldObject,
                     public battle::ILaunchable,
                     public IRetrievable,
                     public IRetrieveHandler,
                     public IRemoteTriggered {
 public:
  Placed(ecs::PackedId id, engine::Vector3 at) : id_(id), object_(engine::GameObject::Create("Placed")) {
    object_->transform()->SetPosition(at);
  }
  ~Placed() override { engine::Object::DestroyImmediate(object_.get()); }
  ecs::PackedId GetId() const override { return id_; }
  void Launch(const engine::Vector3& p, const engine::Quaternion&, const engine::Vector3&) override {
    ++launched;
    object_->transform()->SetPosition(p);
  }
  engine::Ref<engine::Transform> GetRetrieveTransform() const override { return object_->transform(); }
  void OnRetrieved() override { ++retrieved; }
  void TriggerRemotely() override { ++triggered; }
  int launched = 0, retrieved = 0, triggered = 0;

 private:
  ecs::PackedId id_;
  engine::Ref<engine::GameObject> object_;
};

class ThrownWorld : public WeaponWorld {
 protected:
  void SetUp() override {
    WeaponWorld::SetUp();
    battle::SceneObjectFactory::SetMaker([this](ecs::PackedId id, const engine::Vector3& p, const engine::Quaternion&,
                                                int32_t, int32_t) -> battle::IWorldObject* {
      objects_.push_back(std::make_unique<Placed>(id, p));
      return objects_.back().get();
    });
    {
      kestrel::testing::LogCapture quiet;  // the loadout grenade holds its slot
      item_ = std::make_unique<ArmedThrownItem>(kGrenade, c_.get());
    }
  }
  void TearDown() override {
    for (auto& o : objects_)
      if (Context().FindWorldObject(o->GetId()) == o.get()) Context().RemoveWorldObject(o->GetId());
    battle::SceneObjectFactory::SetMaker({});
    WeaponWorld::TearDown();
    objects_.clear();
  }
  static battle::BattleContext& Context() { return *battle::ActiveBattle::GetContext(); }

  template <class T, class Item = Equipment>
  T& Adopt(Item& item) {
    auto* c = static_cast<T*>(agent_->AdoptController(std::make_unique<T>(*agent_, item)));
    c->Setup();
    driven_ = c;
    return *c;
  }
  /// An object of the owner's, filed with the battle at the point.
  Placed& File(uint32_t kind, engine::Vector3 at, uint32_t owner = 0xFFFFFFFF) {
    const uint32_t who = owner == 0xFFFFFFFF ? static_cast<uint32_t>(agent_->GetCharacterId()) : owner;
    const ecs::PackedId id(PackedIdUtil::Compose(kind, who, static_cast<uint32_t>(objects_.size() + 1), 2));
    objects_.push_back(std::make_unique<Placed>(id, at));
    Context().AddWorldObject(objects_.back().get());
    return *objects_.back();
  }
  /// A point `d` metres along the character's aim.
  engine::Vector3 Ahead(float d) const { return c_->GetViewPoint() + c_->GetAimDirection() * d; }
  ActionState* Current(const EquipmentController& c) const {
    return const_cast<EquipmentController&>(c).GetStateMachine().GetCurrent();
  }
  std::vector<uint32_t> Ids() const {
    std::vector<uint32_t> ids;
    for (const auto& e : channels_.sent) ids.push_back(std::get<0>(e));
    return ids;
  }
  /// Runs the completion of the hand switch the agent was last asked for.
  void CompleteSwitch() {
    ASSERT_TRUE(agent_->GetLastSwitchRequest());
    auto done = agent_->GetLastSwitchRequest()->Completion;
    ASSERT_TRUE(done);
    done();
  }

  static constexpr int32_t kGrenade = 10020, kInteract = 10210;
  std::unique_ptr<ArmedThrownItem> item_;
  std::vector<std::unique_ptr<Placed>> objects_;
};

}  // namespace kestrel::character::testing
