#pragma once
// What item controllers build on: the base of the controllers of items the
// character holds as its weapon, the creation of the scene object a
// deployable item places, and a state machine that is itself a state of
// another machine. Main thread only.

#include <cstdint>

#include "character/core/EquipmentController.h"
#include "ecs/PackedId.h"
#include "engine/Quaternion.h"
#include "engine/Vector.h"

namespace kestrel::battle {
class IWorldObject;
}

namespace kestrel::character {

class AttachableItem;

/// The controller of an item held as the character's weapon.
class HeldItemController : public EquipmentController {
 public:
  using EquipmentController::EquipmentController;
  /// The item as a held item; an item of another class is logged and gives null.
  AttachableItem* GetHeldItem() const;
};

class ItemObjectUtil {
 public:
  /// The controller's item's physics object under the id at the pose, for the
  /// team of the controller's character; null (logged) when nothing makes it.
  static battle::IWorldObject* Create(const EquipmentController& controller, ecs::PackedId id,
                                      const engine::Vector3& position, const engine::Quaternion& rotation);
};

/// A machine of T states that is a T state of its parent machine. Entering,
/// leaving and updating it as a state do nothing: the owner runs its inner
/// states with Update.
template <class T>
class SubStateMachine : public T, public StateMachine<T> {
 public:
  explicit SubStateMachine(StateMachine<T>* parent = nullptr) : parent_(parent) {}
  StateMachine<T>* GetParent() const { return parent_; }
  /// Asks the parent to change to this machine; nothing without a parent.
  void Enter() override {
    if (parent_) parent_->ChangeState(this);
  }
  /// Its own pending change and current state.
  void Update() { StateMachine<T>::Update(); }
  void OnEnter(T*) override {}
  void OnExit() override {}
  void OnUpdate() override {}

 private:
  StateMachine<T>* parent_;
};

}  // namespace kestrel::character
