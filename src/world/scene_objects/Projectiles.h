#pragma once
// The second base of scene battle objects (it reads its id, pose and active
// flag from its model and tells its removal once) with the server's trigger
// by id, and the straight-flying projectile of kind 23: the owner's client
// moves it each frame, tests the path and reports hits; every client applies
// the server's states (1 flying, 2 stopped, 3 final, 4 initial). Main thread only.

#include <cstdint>
#include <memory>

#include "battle/context/BattleObjects.h"
#include "battle/context/ContextEvent.h"
#include "battle/context/SceneObjectControl.h"
#include "engine/physics/Physics.h"
#include "world/scene_objects/PhysicsObjectView.h"
#include "world/scene_objects/SceneObject.h"
#include "world/scene_objects/SceneObjectWrapper.h"

namespace kestrel::config {
class ThrowableRow;
}

namespace kestrel::world {

/// A battle object the server can trigger.
class ITriggerable {
 public:
  virtual ~ITriggerable() = default;
  virtual void Trigger() = 0;
};

class SceneBattleObject : public battle::IWorldObject, public battle::ITrackedObject {
 public:
  explicit SceneBattleObject(std::unique_ptr<ViewedSceneObject> model);
  ~SceneBattleObject() override;

  battle::ISceneObject* GetModel() const override { return model_; }
  ViewedSceneObject* GetViewedModel() const { return model_; }
  void SetModel(ViewedSceneObject* model) { model_ = model; }
  /// The model's id (none once it is gone).
  ecs::PackedId GetId() const override;
  engine::Vector3 GetPosition() const;
  bool IsActive() const { return model_ && model_->IsActive(); }
  /// The model's view when it is a physics-object view.
  PhysicsObjectView* GetView() const;
  engine::Ref<engine::Transform> GetViewTransform() const;
  std::vector<engine::Ref<engine::GameObject>> GetViewParts() const;
  std::vector<engine::Ref<engine::Collider>> GetViewColliders() const;
  /// The position command, then the view's position hook.
  void SetPosition(const engine::Vector3& position);

  void Init(const engine::Vector3& position, const engine::Quaternion& rotation) override {
    SubmitSpawn(position, rotation);
  }
  void SubmitSpawn(const engine::Vector3& position, const engine::Quaternion& rotation);
  void SubmitRemove();
  void OnAdded() override;
  void OnRemoved() override;
  /// Tells the subscribers once.
  void RaiseRemoved();
  battle::ContextEvent<SceneBattleObject*> Removed;
  virtual void PlayImpact();
  void PlayEndSound();
  void StartFollow(const engine::Vector3& target, const engine::Vector3& current);
  PoseFollower* GetFollower() const { return follower_.get(); }

  /// The object of the id triggered, once.
  static void TriggerById(ecs::PackedId id);
  /// Nothing for a null or untriggerable object, or one triggered already.
  static void Trigger(battle::IWorldObject* object);

 protected:
  virtual void OnModelReleased() {}

 private:
  ViewedSceneObject* model_ = nullptr;
  std::unique_ptr<ViewedSceneObject> ownedModel_;
  std::unique_ptr<PoseFollower> follower_;
  bool tracked_ = false;
};

class LinearProjectileModel final : public ViewedSceneObject,
                                    public battle::IProperty<battle::prop::SetIntC>,
                                    public battle::IProperty<battle::prop::SetVectorA> {
 public:
  enum State : int { kFlying = 1, kStopped = 2, kFinal = 3, kInitial = 4 };
  static constexpr float kGroundProbe = 0.2f;
  static constexpr uint32_t kHitSwitchGroup = 0x6d56a3be;
  static constexpr uint32_t kHitSoundEvent = 0x7e168b25;
  static constexpr const char* kFinalSoundEvent = "Play_Linear_Projectile_Final";

  LinearProjectileModel(ecs::PackedId id, const config::PhysicsObjectRow* data, int32_t teamId);
  int GetState() const { return state_; }
  /// A state outside 1 to 4 is logged and changes nothing.
  void SetState(int state);
  const config::ThrowableRow* GetThrowable() const { return throwable_; }
  engine::Vector3 GetVelocity() const { return velocity_; }
  /// The hit sound's switch state for a surface type.
  static uint32_t HitSwitchState(int surfaceType);
  void PlayHitSound(int surfaceType);
  /// Along the normal of the ground just ahead, else turned half round.
  engine::Quaternion GetGroundedRotation() const;
  /// A render-target entry filed under the model's id gives its renderers back and leaves the
  /// keyed table first.
  void Despawn() override;
  /// The object-state (SetIntC) and velocity (SetVectorA) commands land here.
  int32_t Get(battle::prop::SetIntC) const override { return state_; }
  void Set(battle::prop::SetIntC, const int32_t& state) override { SetState(state); }
  engine::Vector3 Get(battle::prop::SetVectorA) const override { return velocity_; }
  void Set(battle::prop::SetVectorA, const engine::Vector3& velocity) override { velocity_ = velocity; }
  using ViewedSceneObject::Get;
  using ViewedSceneObject::Set;
  static int32_t GroundMask;

 private:
  void ApplyState();
  int state_ = kInitial;
  const config::ThrowableRow* throwable_ = nullptr;
  engine::Vector3 velocity_;
};

/// Kind 23: the scene object the server drives through its four states (message 130).
class LinearProjectile final : public SceneBattleObject,
                               public battle::ILaunchable,
                               public battle::IControllableObject {
 public:
  static constexpr float kReportBack = 0.01f;
  static constexpr uint32_t kCharacterReport = 4;
  static constexpr uint32_t kSurfaceReport = 2;
  /// The 463 kind that tells the server the surface a projectile hit.
  static constexpr uint32_t kSurfaceShortcut = 11;
  /// What the process's projectiles did, for the run's summary.
  struct Counts {
    int launched = 0;       ///< launched by a launcher here
    int framesFlown = 0;    ///< frames a projectile of ours moved and reported its pose
    int surfaceHits = 0;    ///< hits on a surface reported
    int characterHits = 0;  ///< hits on a character reported
    int stopped = 0;        ///< of ours, stopped by the server at a point (state 2)
    int ended = 0;          ///< of ours, taken out (states 3 and 4, or removed)
  };
  static Counts& Tally();

  LinearProjectile(ecs::PackedId id, int32_t configId, int32_t team);
  LinearProjectileModel* GetProjectileModel() const;
  engine::Vector3 GetVelocity() const { return velocity_; }
  void SetVelocity(engine::Vector3 v) { velocity_ = v; }
  void Launch(const engine::Vector3& position, const engine::Quaternion& rotation,
              const engine::Vector3& velocity) override;
  void StopAt(engine::Vector3 position);
  /// Forwarded to the model's state.
  void SetState(int32_t state);
  void Deactivate();
  void Tick() override { UpdateFrame(); }
  void UpdateFrame();
  void SendPose();
  /// A character's collider hit on the path.
  void ReportCharacterHit(const engine::RaycastHit& hit, const battle::IBattleCharacter& character);
  void ReportSurfaceHit(const engine::RaycastHit& hit);
  /// Where a surface hit is reported: just short of it, against the flight.
  engine::Vector3 SurfaceReportPoint(engine::Vector3 hitPoint) const;
  /// The server's states, set on the model's object state first: 1 flies on with the model's
  /// velocity, 2 stops at the position, 3 and 4 take it out, as does its own removal.
  battle::IProperty<battle::prop::SetIntC>* GetControlTarget() override { return GetProjectileModel(); }
  void ApplyReportedPose() override;
  void MoveTo(const engine::Vector3& position) override;
  void ApplyStateC() override { End(); }
  void ApplyStateD() override { End(); }
  void RemoveControlled() override { End(); }

 private:
  bool IsLocallyOwned() const;
  /// The server's end of the flight, however it is told (counted once).
  void End();
  void SendSurfaceShortcut(const engine::RaycastHit& hit) const;
  void TestPath(engine::Vector3 a, engine::Vector3 b);
  engine::Vector3 velocity_;
};

}  // namespace kestrel::world
