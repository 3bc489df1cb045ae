#pragma once
// The component through which a collider names the battle object it belongs
// to: the nearest owner on the collider's object or above it answers. Owners
// (characters, props, placed objects) set the object while they exist.

#include "battle/commands/TargetInterfaces.h"
#include "engine/Behaviour.h"
#include "engine/GameObject.h"
#include "engine/physics/Collider.h"

namespace kestrel::battle {

class ObjectOwner : public engine::Behaviour {
 public:
  /// The battle object of the collider's nearest owner; null without an owner (or a dead collider).
  static IBattleObject* FromCollider(const engine::Ref<engine::Collider>& collider);
  /// Makes the object answer for the colliders on the game object and below it (the owner
  /// component added when missing); null objects and dead game objects do nothing.
  static void Attach(const engine::Ref<engine::GameObject>& on, IBattleObject* object);
  /// Clears the owner on the game object while it still answers for that object (a later
  /// owner keeps its own).
  static void Detach(const engine::Ref<engine::GameObject>& on, const IBattleObject* object);

  /// The object this owner answers for the collider (one object for all its colliders by default).
  virtual IBattleObject* GetOwnedObject(const engine::Collider& collider) const {
    (void)collider;
    return object_;
  }
  void SetObject(IBattleObject* object) { object_ = object; }
  IBattleObject* GetObject() const { return object_; }

  std::unique_ptr<engine::Component> Clone() const override {
    return std::unique_ptr<engine::Component>(new ObjectOwner(*this));
  }

 private:
  IBattleObject* object_ = nullptr;
};

}  // namespace kestrel::battle
