#pragma once
// The root component of an item-backed object in the battle scene (placed
// devices, objects a character operates): bound to its item model and a
// packed id, it takes the model's pose once, files itself with the battle's
// tracked objects and the marker registry while live, and offers pose,
// activation and collider switches to its owner and subclasses. The item's
// view binder puts views into the scene and takes them out by removal kind.
// Main thread only.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "battle/buffs/BuffSet.h"
#include "battle/context/BattleObjects.h"
#include "character/core/RemoteStationModule.h"
#include "character/core/WeaponItem.h"
#include "ecs/PackedId.h"
#include "engine/AnimationClip.h"
#include "engine/Behaviour.h"
#include "engine/Quaternion.h"
#include "engine/Transform.h"
#include "engine/Vector.h"
#include "engine/physics/Collider.h"
#include "world/scene_objects/PhysicsObjectView.h"
#include "world/scene_objects/SceneObject.h"

namespace kestrel::config {
class PhysicsObjectRow;
}
namespace kestrel::character {
class Character;
class Equipment;
}  // namespace kestrel::character

namespace kestrel::world {

/// What a scene object view shows: an item with an owner, a pose and a config id.
class IItemModel {
 public:
  virtual ~IItemModel() = default;
  virtual character::Character* GetOwnerCharacter() const = 0;
  /// The view's local anchor offset.
  virtual engine::Vector3 GetAnchorOffset() const = 0;
  /// How near the aim must bring the object to work it (none: it cannot be worked from anywhere).
  virtual const character::OperateReach* GetReach() const { return nullptr; }
  virtual engine::Vector3 GetPosition() const = 0;
  virtual engine::Quaternion GetRotation() const = 0;
  virtual int32_t GetConfigId() const = 0;
};

class SceneObjectView;

/// The marker of a view: a snapshot taken when the view went live.
class SceneObjectViewMarker final : public SceneObjectMarker {
 public:
  SceneObjectViewMarker(SceneObjectView* view, engine::Vector3 anchorA, engine::Vector3 anchorB, int ownerSlot,
                        const config::PhysicsObjectRow* config)
      : SceneObjectMarker(nullptr),
        anchorA_(anchorA),
        anchorB_(anchorB),
        ownerSlot_(ownerSlot),
        config_(config),
        view_(view) {}
  engine::Vector3 GetAnchorA() const override { return anchorA_; }
  engine::Vector3 GetAnchorB() const override { return anchorB_; }
  bool IsValid() const override { return valid_; }
  bool IsDisposed() const override { return disposed_; }
  int GetOwnerSlot() const override { return ownerSlot_; }
  const config::PhysicsObjectRow* GetData() const override { return config_; }
  std::string GetIconPath() const override;
  SceneObjectView* GetTargetView() const { return view_; }
  /// Markers of views keep their snapshot.
  void Dispose() override {}

 private:
  engine::Vector3 anchorA_;
  engine::Vector3 anchorB_;
  int ownerSlot_ = 0;
  const config::PhysicsObjectRow* config_ = nullptr;
  SceneObjectView* view_ = nullptr;
  bool valid_ = true;
  bool disposed_ = false;
};

class SceneObjectView : public engine::Behaviour, public battle::ITrackedObject, public IColliderSwitch {
 public:
  enum State : int { kCreated = 0, kPosed = 1, kActive = 2, kReleased = 3, kRemovedWithEffect = 4 };

  SceneObjectView();
  ~SceneObjectView() override;

  IItemModel* GetModel() const { return model_; }
  void SetModel(IItemModel* model) { model_ = model; }
  int32_t GetExtraValue() const { return extraValue_; }
  void SetExtraValue(int32_t value) { extraValue_ = value; }
  ecs::PackedId GetId() const override { return id_; }
  void SetId(ecs::PackedId id) { id_ = id; }
  uint64_t GetIdValue() const { return id_.value; }
  std::optional<ecs::PackedId> GetOptionalId() const { return id_; }
  int GetState() const { return state_; }
  battle::BuffSet* GetBuffs() const { return buffs_.get(); }
  engine::Ref<engine::GameObject> GetGameObject() const { return gameObject(); }
  engine::Ref<engine::Transform> GetTransform() const { return transform(); }
  const engine::Ref<engine::Transform>& GetCachedTransform() const { return cachedTransform_; }
  void SetCachedTransform(engine::Ref<engine::Transform> t) { cachedTransform_ = std::move(t); }
  std::vector<engine::Ref<engine::Object>>& GetHelperList() { return helperList_; }
  std::vector<engine::Ref<engine::Collider>>& GetExtraColliders() { return extraColliders_; }
  const std::vector<engine::Ref<engine::Collider>>& GetSolidColliders() const { return solidColliders_; }

  /// The model's row, looked up until one is found.
  const config::PhysicsObjectRow* GetConfig();
  /// Stores a changed state and tells OnStateChanged once.
  void SetState(int state);
  /// The model's pose, then state 1.
  virtual void Init();
  /// State 2, then the tracked-object and marker registrations. A view without
  /// a row is live but unregistered (logged).
  virtual void Activate();
  void MarkReleased() { SetState(kReleased); }
  /// The registrations undone; the state stays as the removal set it.
  virtual void Release();

  virtual std::shared_ptr<SceneObjectMarker> CreateMarker();
  virtual engine::Vector3 GetPosition() const;
  virtual void SetPosition(const engine::Vector3& position);
  virtual engine::Quaternion GetRotation() const;
  virtual void SetRotation(const engine::Quaternion& rotation);
  virtual engine::Ref<engine::Transform> GetAnchorTransform() const { return cachedTransform_; }
  /// The kind the owning item writes into the view's id.
  virtual uint32_t GetKind() const { return 0; }
  virtual bool IsLive() const { return true; }

  /// The anchor transform's point at the model's local anchor offset.
  engine::Vector3 GetAnchorPoint() const;
  engine::Vector3 GetMarkerAnchorA();
  engine::Vector3 GetMarkerAnchorB();
  bool IsActive() const;
  void SetActive(bool active);
  void EnableColliders() override { SwitchColliders(true); }
  void DisableColliders() override { SwitchColliders(false); }
  void RegisterSoundEmitter();
  void UnregisterSoundEmitter();
  int GetTeamId() const;

  void Awake() override;
  std::unique_ptr<engine::Component> Clone() const override;

 protected:
  virtual void OnStateChanged(int oldState, int newState) { (void)oldState, (void)newState; }
  bool IsGone() const;
  SceneObjectView(const SceneObjectView& other);

 private:
  void SwitchColliders(bool on);

  IItemModel* model_ = nullptr;
  int32_t extraValue_ = 0;
  ecs::PackedId id_;
  const config::PhysicsObjectRow* config_ = nullptr;
  std::vector<engine::Ref<engine::Collider>> solidColliders_;
  int state_ = kCreated;
  engine::Ref<engine::Transform> cachedTransform_;
  std::unique_ptr<battle::BuffSet> buffs_;
  std::vector<engine::Ref<engine::Object>> helperList_;
  std::vector<engine::Ref<engine::Collider>> extraColliders_;
  bool tracked_ = false;
};

/// An object a character operates: its operate point follows every pose the
/// view is given, and its weapon item is built from the row's first preload buff.
class OperableObjectView : public SceneObjectView,
                           public character::IOperableObject,
                           public character::IMountedObject {
 public:
  static constexpr uint32_t kKind = 25;
  /// The weapon's third- and first-person hold clips.
  engine::Ref<engine::AnimationClip> handlerPartA;
  engine::Ref<engine::AnimationClip> handlerPartB;
  engine::Ref<engine::Transform> operateAnchor;

  /// Built first when missing; null (logged) when the rows cannot build one.
  character::Equipment* GetOperationHandler() const override;
  engine::Vector3 GetOperatePosition() const override { return operatePosition_; }
  void SetOperatePosition(engine::Vector3 v) { operatePosition_ = v; }
  engine::Quaternion GetOperateRotation() const override { return operateRotation_; }
  engine::Vector3 GetLookPoint() const override { return GetAnchorPoint(); }
  /// The model's reach, measured on the anchor transform whatever the aim.
  const character::OperateReach* GetReach() const override { return GetModel() ? GetModel()->GetReach() : nullptr; }
  engine::Ref<engine::Transform> GetReachTransform(engine::Vector3) const override { return GetAnchorTransform(); }
  void SetOperateRotation(engine::Quaternion q) { operateRotation_ = q; }

  engine::Ref<engine::Transform> GetAnchorTransform() const override;
  void SetPosition(const engine::Vector3& position) override;
  void SetRotation(const engine::Quaternion& rotation) override;
  void Init() override;
  /// Also what a character taking the weapon over asks of its object: the view is live.
  void Activate() override { SceneObjectView::Activate(); }
  uint32_t GetKind() const override { return kKind; }
  std::unique_ptr<engine::Component> Clone() const override;
  void RemapReferences(const engine::CloneMap& map) override;

 protected:
  void OnStateChanged(int oldState, int newState) override;

 public:
  OperableObjectView() = default;
  ~OperableObjectView() override;

 protected:
  OperableObjectView(const OperableObjectView& other);

 private:
  /// The mounted weapon of the row's first preload buff's equipment; null (logged) when a row is missing.
  std::unique_ptr<character::MountedWeaponItem> BuildHandler();
  mutable std::unique_ptr<character::MountedWeaponItem> handler_;
  engine::Vector3 operatePosition_;
  engine::Quaternion operateRotation_ = engine::Quaternion::identity();
};

/// How an item's views enter and leave the scene.
class ItemViewBinder {
 public:
  /// Bound to the model, switched off, under the scene's object root, posed (state 1).
  static void Bind(SceneObjectView& view, IItemModel& model);
  /// The view's rotation and position submitted to the model (when it takes them), the state of the
  /// removal kind (1: 4, 3: 3, 2 and 5: 0), then its registrations undone. Any
  /// other kind raises std::out_of_range and changes nothing.
  static void Remove(SceneObjectView& view, int kind);
  /// The state a removal kind leaves; std::out_of_range for any other kind.
  static int StateForRemoval(int kind);
};

}  // namespace kestrel::world
