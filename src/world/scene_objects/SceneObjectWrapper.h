#pragma once
// The battle objects of networked scene objects: what the battle files by id.
// The wrapper turns its model's spawn and removal into timeline commands,
// registers itself as a tracked battle object when its row asks for it, plays
// the impact effect and sounds, and, for thrown objects, drives the physics
// body and sends the pose to the server when it changed. Wrappers and their
// models stay in memory until the battle ends (commands in the timeline point
// at them); a released model is only unhooked. Main thread only.

#include <cstdint>
#include <memory>
#include <vector>

#include "battle/context/BattleObjects.h"
#include "battle/context/ThrownObjectInterfaces.h"
#include "engine/Object.h"
#include "engine/Quaternion.h"
#include "engine/Vector.h"
#include "world/scene_objects/SceneObject.h"

namespace kestrel::config {
class ThrowableRow;
}
namespace kestrel::engine {
class Rigidbody;
}

namespace kestrel::world {

class PhysicsObjectBody;

/// Moves a point toward a target, faster every frame, and stops on it.
class PoseFollower {
 public:
  PoseFollower(engine::Vector3 target, engine::Vector3 current);
  /// The new current position after one frame.
  engine::Vector3 Step();
  engine::Vector3 GetCurrent() const { return current_; }
  engine::Vector3 GetTarget() const { return target_; }
  float GetSpeed() const { return speed_; }

 private:
  engine::Vector3 target_;
  engine::Vector3 current_;
  float speed_ = 0;
};

/// Keeps the battle's scene objects alive until the battle ends.
class SceneObjectStore {
 public:
  /// The key of the store's clean-up in the context's disposables.
  static constexpr int kDisposableKey = 16101;
  static battle::IWorldObject* Keep(std::unique_ptr<battle::IWorldObject> object);
  static size_t Count();
  /// Frees every kept object (the battle's end).
  static void Clear();
};

class SceneObjectWrapper : public battle::IWorldObject, public battle::ITrackedObject {
 public:
  static constexpr int kAddedEvent = 35;
  static constexpr int kRemovedEvent = 36;
  static constexpr int kImpactSoundKind = 14;
  static constexpr int kEndSoundKind = 15;
  /// Tells the local agent of its own object and the hint its buffs ask for (0: none).
  using OwnerHintSink = std::function<void(const SceneObjectWrapper& object, int32_t hintId)>;
  static void SetOwnerHintSink(OwnerHintSink sink);
  /// The sink that hands the hints to the local character agent's owner hints (installed at start-up).
  static void InstallLocalAgentHints();

  explicit SceneObjectWrapper(std::unique_ptr<ViewedSceneObject> model);
  ~SceneObjectWrapper() override;

  ecs::PackedId GetId() const override { return id_; }
  void SetId(ecs::PackedId id) { id_ = id; }
  battle::ISceneObject* GetModel() const override { return model_; }
  ViewedSceneObject* GetViewedModel() const { return model_; }
  /// Points the wrapper at another model (its own stays kept until the wrapper goes).
  void SetModel(ViewedSceneObject* model) { model_ = model; }

  void Init(const engine::Vector3& position, const engine::Quaternion& rotation) override {
    SubmitSpawn(position, rotation);
  }
  /// The spawn-model command for the model at the pose.
  virtual void SubmitSpawn(const engine::Vector3& position, const engine::Quaternion& rotation);
  void OnAdded() override;
  void OnRemoved() override;
  void Tick() override { UpdateFrame(); }
  virtual void UpdateFrame() { NotifyOwner(); }
  void NotifyOwner();
  virtual void StartFollow(const engine::Vector3& target, const engine::Vector3& current);
  PoseFollower* GetFollower() const { return follower_.get(); }
  /// Unhooks the model (the kind's release hook first).
  void ReleaseModel();
  /// The remove-model command for the model.
  void SubmitRemove();
  /// The row's effect 19 facing along the model's up axis, then impact sound group kind 14.
  virtual void PlayImpact();
  void PlayEndSound();
  bool IsActive() const { return model_ && model_->IsActive(); }

 protected:
  virtual void OnModelReleased() {}
  engine::Ref<engine::GameObject> ViewObject() const;
  static bool RegistersAsSystem(const config::PhysicsObjectRow* row);

 private:
  ecs::PackedId id_;
  ViewedSceneObject* model_ = nullptr;
  std::unique_ptr<ViewedSceneObject> ownedModel_;
  std::unique_ptr<PoseFollower> follower_;
  bool tracked_ = false;
};

/// The flight reports and the physics placements of a thrown object come
/// through two interfaces with one signature; each face names its own call so
/// that one object can answer both differently.
class ThrownSyncFace : public battle::IThrownObjectSync {
 public:
  void ApplyMotion(const engine::Vector3& position, const engine::Quaternion& rotation,
                   const engine::Vector3& velocity) final {
    ApplyFlightReport(position, rotation, velocity);
  }

 protected:
  virtual void ApplyFlightReport(const engine::Vector3& position, const engine::Quaternion& rotation,
                                 const engine::Vector3& velocity) = 0;
};

class PhysicsSyncFace : public battle::IPhysicsObjectSync {
 public:
  void ApplyMotion(const engine::Vector3& position, const engine::Quaternion& rotation,
                   const engine::Vector3& velocity) final {
    PlaceWhereTold(position, rotation, velocity);
  }

 protected:
  virtual void PlaceWhereTold(const engine::Vector3& position, const engine::Quaternion& rotation,
                              const engine::Vector3& velocity) = 0;
};

/// A pose as last sent to the server.
struct BodySnapshot {
  engine::Vector3 position;
  engine::Vector3 eulerAngles;
  engine::Vector3 velocity;
};

class ThrowableObjectWrapper : public SceneObjectWrapper,
                               public battle::ILaunchable,
                               public battle::IStoppable,
                               public ThrownSyncFace,
                               public PhysicsSyncFace,
                               public battle::IFinishable {
 public:
  /// What this client saw of other players' thrown objects (the run's summary reports it).
  struct RemoteFlights {
    int thrown = 0;   ///< launched from the server's flight reports
    int reports = 0;  ///< flight reports applied
    int landed = 0;   ///< flights the server ended
    int gone = 0;     ///< launched ones released again
    int placed = 0;   ///< put where the server said (a landing point, a pose list)
  };
  static const RemoteFlights& GetRemoteFlights();
  static void ResetRemoteFlights();

  ThrowableObjectWrapper(std::unique_ptr<ViewedSceneObject> model, int32_t throwableId);

  /// The spawn command, then the body made from the throwable row at the pose.
  void SubmitSpawn(const engine::Vector3& position, const engine::Quaternion& rotation) override;
  /// Flies the body; a row that keeps entries submits the entry command.
  void Launch(const engine::Vector3& position, const engine::Quaternion& rotation,
              const engine::Vector3& velocity) override;
  void Place(engine::Vector3 position, engine::Quaternion rotation, engine::Vector3 velocity);
  void StopSimulation();
  void Stop() override { StopSimulation(); }
  void StartFollow(const engine::Vector3& target, const engine::Vector3& current) override;
  /// Model unhooked, body given back, then the entry-removal command (even without a body).
  virtual void Release();
  void Dispose() override;
  /// While simulated: the body's pose to the model.
  void ApplyBodyPose();
  /// The body's pose sent when any of its three vectors changed.
  void SyncBodyPose();
  /// The model's pose (and no velocity) sent when it changed.
  void SyncModelPose();
  bool IsLocallyOwned() const;
  void UpdateFrame() override;
  bool HasThrowableEntry() const;
  /// The kind's stop-and-report; nothing in the base.
  virtual void StopAndReport() {}
  /// This client's own object moves by itself: the server's echo of it is not applied.
  bool IgnoresRemoteMotion() const override { return IsLocallyOwned(); }
  /// The flight is over: the body stops and the model keeps its last pose. Once only.
  void Finish() override;
  bool IsFlying() const { return launched_ && !finished_; }
  bool IsFinished() const { return finished_; }

  PhysicsObjectBody* GetPhysicsBody() const;
  engine::Ref<engine::Rigidbody> GetRigidbody() const;
  const config::ThrowableRow* GetThrowableRow() const { return throwable_; }
  const BodySnapshot& GetLastSent() const { return lastSent_; }
  bool IsReleased() const { return released_; }

 protected:
  virtual bool ShouldSyncPose() const { return IsLocallyOwned(); }
  virtual void SendPose(engine::Vector3 position, engine::Vector3 eulerAngles, engine::Vector3 velocity) {
    (void)position, (void)eulerAngles, (void)velocity;
  }
  virtual void OnFollowStarted() {}
  /// The pose work of a frame without a follower.
  virtual void UpdatePose() {
    ApplyBodyPose();
    SyncBodyPose();
  }
  void SetPhysicsBody(engine::Ref<PhysicsObjectBody> body);
  /// The thrower's flight as the server relays it: the first report launches
  /// the body, each one puts it where the thrower's client had it.
  void ApplyFlightReport(const engine::Vector3& position, const engine::Quaternion& rotation,
                         const engine::Vector3& velocity) override;
  /// Body and model where the server says (a landing point, a pose list),
  /// without starting a flight: a resting body stays at rest there.
  void PlaceWhereTold(const engine::Vector3& position, const engine::Quaternion& rotation,
                      const engine::Vector3& velocity) override;

 private:
  bool SendIfChanged(const BodySnapshot& now);

  engine::Ref<PhysicsObjectBody> body_;
  const config::ThrowableRow* throwable_ = nullptr;
  BodySnapshot lastSent_;
  bool released_ = false;
  bool launched_ = false;
  bool finished_ = false;
  bool remote_ = false;
};

}  // namespace kestrel::world
