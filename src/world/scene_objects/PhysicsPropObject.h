#pragma once
// A free physics prop in the battle: its model is a rigid-body state that
// reads the rigid body of its view, its row is the physics-object row of its
// config id. It reports the body's state and its three-vector requests in the
// prop report message, and on impact plays the row's impact effect at the
// body and the prop's impact sound. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/Quaternion.h"
#include "engine/Vector.h"
#include "battle/context/SceneObjectControl.h"
#include "world/scene_objects/SceneObjectWrapper.h"

namespace kestrel::engine {
class GameObject;
class Rigidbody;
}  // namespace kestrel::engine

namespace kestrel::world {

/// A default-made object of the generic kind a state may be handed; it carries nothing yet.
template <class T>
class GenericObject {
 public:
  GenericObject() = default;
};

class RigidBodyState;
/// One list for every prop, made once, holding exactly one default object.
using PropSharedList = std::vector<GenericObject<RigidBodyState>>;

/// The model of a prop: a scene object whose pose lives in a rigid body.
class RigidBodyState final : public ViewedSceneObject {
 public:
  using StateAction = std::function<void(const engine::Ref<engine::GameObject>& object, engine::Vector3 position,
                                         engine::Quaternion rotation, engine::Vector3 velocity)>;
  RigidBodyState(ecs::PackedId id, const config::PhysicsObjectRow* row, bool flag,
                 const PropSharedList* shared = nullptr);
  bool GetFlag() const { return flag_; }
  /// The list every prop's state is handed (null for a state made alone).
  const PropSharedList* GetSharedList() const { return shared_; }
  /// Uses this body instead of the one on the view.
  void BindBody(engine::Ref<engine::Rigidbody> body);
  /// The bound body, else the first one on the view object or below it; null without either.
  engine::Ref<engine::Rigidbody> GetRigidbody() const;
  /// Hands the body's object, position, rotation and velocity to the action; false (nothing called) without a body.
  bool ReadState(const StateAction& action) const;

 private:
  bool flag_ = false;
  const PropSharedList* shared_ = nullptr;
  engine::Ref<engine::Rigidbody> body_;
};

class PhysicsPropObject final : public SceneObjectWrapper, public battle::IImpactObject {
 public:
  /// The sound event the prop's impacts play.
  static constexpr int kImpactSound = 101;

  PhysicsPropObject(ecs::PackedId id, int32_t configId, bool flag);
  /// The list shared by all props, handed to each one's state.
  static const PropSharedList& SharedList();
  int32_t GetConfigId() const { return configId_; }
  /// The state, null once the model was released.
  RigidBodyState* GetState() const;
  engine::Ref<engine::Rigidbody> GetRigidbody() const;

  /// The body's position, Euler angles and velocity in the prop report; nothing without a body or sender.
  void SendState();
  /// A prop request of three vectors in the prop report.
  void SendVectors(engine::Vector3 first, engine::Vector3 second, engine::Vector3 third);
  /// The row's impact effect at the body's position (no rotation), then the impact sound on a
  /// model that plays sounds. Whether the sound command went in; false without a model or row.
  bool OnImpact();
  /// An entity ran into the prop (the server's impact message): the impact at the body.
  void ApplyImpact(const engine::Vector3&, const engine::Vector3&) override { OnImpact(); }
  /// Where the impact effect plays: the body's position, else the model's.
  engine::Vector3 GetImpactPosition() const;

 private:
  int32_t configId_ = 0;
};

}  // namespace kestrel::world
