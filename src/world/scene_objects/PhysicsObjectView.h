#pragma once
// The views of networked scene objects: engine components on the prefabs that
// models spawn. The base mirrors the model's active flag and pose into the
// scene, owns a presentation entity (the prefab's, or one it makes), plays
// sounds on its own emitter and tints its renderers while the model carries
// buff tag 2. Variants smooth the position, follow a rigid body, apply the
// device mount offsets, or follow the objective mode. Disposing gives the
// instance back to the object pool. Main thread only.

#include <memory>
#include <optional>
#include <vector>

#include "battle/context/ContextEvent.h"
#include "battle/context/SceneObjectInterfaces.h"
#include "ecs/EntityBehaviour.h"
#include "ecs/EntityId.h"
#include "engine/Behaviour.h"
#include "engine/Renderer.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

namespace kestrel::world {

/// Switches a view's colliders on and off around tests that must not see them.
class IColliderSwitch {
 public:
  virtual ~IColliderSwitch() = default;
  virtual void EnableColliders() = 0;
  virtual void DisableColliders() = 0;
};

class PhysicsObjectView : public engine::Behaviour, public battle::ISceneObjectView {
 public:
  static constexpr int kHighlightTag = 2;
  static constexpr const char* kHighlightProperty = "_HighlightParams";

  /// The animated root (its Animator is the kind-20 object's) and a second reference.
  engine::Ref<engine::GameObject> animatedRoot;
  engine::Ref<engine::GameObject> extraReference;
  std::vector<engine::Ref<engine::GameObject>> parts;
  std::vector<engine::Ref<engine::Collider>> colliders;

  void Bind(battle::ISceneObject* model) override;
  void SetActive(bool active) override;
  void SetPosition(const engine::Vector3& position) override;
  void SetRotation(const engine::Quaternion& rotation) override;
  void SetSoundSwitch(int32_t group, int32_t state) override;
  void PlaySound(uint32_t soundId) override;
  engine::Ref<engine::GameObject> GetViewObject() const override { return gameObject(); }
  void Dispose() override;

  battle::ISceneObject* GetModel() const { return model_; }
  engine::Vector3 GetModelPosition() const;
  std::optional<ecs::PackedId> GetModelId() const;
  ecs::EntityId& GetEntityRef() { return entity_; }
  bool IsShown() const { return gameObject()->activeInHierarchy(); }
  const std::vector<engine::Ref<engine::GameObject>>& GetParts() const { return parts; }
  const std::vector<engine::Ref<engine::Collider>>& GetColliders() const { return colliders; }
  bool IsHighlighted() const { return highlighted_; }
  /// The tint follows buff tag 2 of the model; unchanged states write nothing.
  void UpdateHighlight();

  std::unique_ptr<engine::Component> Clone() const override;
  void RemapReferences(const engine::CloneMap& map) override;

 protected:
  void Awake() override;
  void OnDestroy() override;
  /// Every collider of the view on or off.
  void SwitchColliders(bool on);

 private:
  battle::ISceneObject* model_ = nullptr;
  engine::Ref<ecs::EntityBehaviour> entityBehaviour_;
  ecs::EntityId entity_;
  std::vector<engine::Ref<engine::Renderer>> renderers_;
  bool highlighted_ = false;
  bool registered_ = false;
};

/// Moves toward the last position it was given by a fixed part each frame.
class SmoothedObjectView : public PhysicsObjectView {
 public:
  float smoothing = 0.7f;
  bool smoothingOn = true;

  void SetPosition(const engine::Vector3& position) override { targetPosition_ = position; }
  /// Turning on jumps to the model's position.
  void SetActive(bool active) override;
  void Update() override;
  engine::Vector3 GetTargetPosition() const { return targetPosition_; }
  std::unique_ptr<engine::Component> Clone() const override;

 private:
  engine::Vector3 targetPosition_;
};

/// Reads and writes its pose through the object's rigid body.
class RigidbodyObjectView : public SmoothedObjectView {
 public:
  void Bind(battle::ISceneObject* model) override;
  void SetPosition(const engine::Vector3& position) override;
  void SetRotation(const engine::Quaternion& rotation) override;
  engine::Vector3 GetBodyPosition() const;
  std::unique_ptr<engine::Component> Clone() const override;

 private:
  engine::Ref<engine::Rigidbody> body_;
};

/// A model that carries the objective device's optional state.
class IModeStateSource {
 public:
  virtual ~IModeStateSource() = default;
  virtual std::optional<uint8_t> GetModeState() const = 0;
};

/// The objective device's view: follows the objective mode. Its trigger child
/// lets the device tools find the device they stand at (the dropped device
/// picked up, the placed one worked on).
class ModeThrowableView : public PhysicsObjectView, public IColliderSwitch {
 public:
  static constexpr int kEffectMode = 4;
  engine::Ref<engine::GameObject> mode2Object;
  engine::Ref<engine::GameObject> mode3Object;
  /// The trigger box around the device; wider than the distance a character must first go from a device it
  /// dropped, or that walk would leave the trigger and the device could never be taken back.
  engine::Vector3 targetTriggerSize{6.0f, 2.0f, 6.0f};

  void Bind(battle::ISceneObject* model) override;
  void Dispose() override;
  void SetPosition(const engine::Vector3& position) override;
  /// The model's optional state mirrored into the entity's state component.
  void ApplyState();
  void ApplyMode();
  void Update() override { UpdateHighlight(); }
  void EnableColliders() override { SwitchColliders(true); }
  void DisableColliders() override { SwitchColliders(false); }
  std::unique_ptr<engine::Component> Clone() const override;
  void RemapReferences(const engine::CloneMap& map) override;
  /// The trigger child (made on the first bind, kept across the pool's reuses); null before.
  engine::GameObject* GetTargetTrigger() const;

 private:
  /// The trigger child and the id holder it links to, which carries the bound object's id.
  void LinkTargetTrigger(battle::ISceneObject* model);
  bool subscribed_ = false;
};

/// The state component of an objective device's view entity.
struct ModeStateComponent {
  uint8_t Value = 0;
};

/// A status device's view: its pose carries the settings' mount offsets.
class StatusDeviceView : public PhysicsObjectView, public IColliderSwitch {
 public:
  void SetRotation(const engine::Quaternion& rotation) override;
  void SetPosition(const engine::Vector3& position) override;
  void SetActive(bool active) override;
  void EnableColliders() override { SwitchColliders(true); }
  void DisableColliders() override { SwitchColliders(false); }
  std::unique_ptr<engine::Component> Clone() const override;
};

/// An anchored device's view: hands out its anchor and tells once when it is disposed.
class AnchoredDeviceView : public PhysicsObjectView, public IColliderSwitch {
 public:
  engine::Ref<engine::GameObject> anchorObject;
  battle::ContextEvent<AnchoredDeviceView*> Disposed;

  engine::Ref<engine::GameObject> GetAnchorObject() const { return anchorObject; }
  void Dispose() override;
  void EnableColliders() override { SwitchColliders(true); }
  void DisableColliders() override { SwitchColliders(false); }
  std::unique_ptr<engine::Component> Clone() const override;
  void RemapReferences(const engine::CloneMap& map) override;
};

/// An active copy of the source at its pose and scale, destroyed after the lifetime; null without a source.
engine::Ref<engine::GameObject> ShowShortLivedCopy(const engine::Ref<engine::GameObject>& source, float lifetime);

/// Leaves a short-lived copy of its source object behind.
class AfterimageView : public SmoothedObjectView {
 public:
  static constexpr float kLifetime = 0.3f;
  engine::Ref<engine::GameObject> source;
  /// The copy at the source's pose and scale, destroyed 0.3 s later.
  engine::Ref<engine::GameObject> ShowAfterimage();
  std::unique_ptr<engine::Component> Clone() const override;
  void RemapReferences(const engine::CloneMap& map) override;
};

}  // namespace kestrel::world
