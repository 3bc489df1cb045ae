#pragma once
// Small pieces the scene objects lean on: a component with its transform
// cached, the reporter that sends pose and stick requests, the kind-18
// helper throwable, an entry that hands an object's renderers to other
// systems, a model's position and team for markers, and the two derived
// values of the device placement check's tuning. (The named-object switch
// of the battle scene is battle::SceneObjectSwitch.) Main thread only.

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "battle/context/BattleObjects.h"
#include "engine/Behaviour.h"
#include "engine/Quaternion.h"
#include "engine/Renderer.h"
#include "engine/Transform.h"
#include "world/scene_objects/ThrownObjects.h"

namespace kestrel::world {

class TransformCacheBehaviour : public engine::Behaviour {
 public:
  void Awake() override;
  bool GetActive() const { return cachedGameObject_ && cachedGameObject_->activeSelf(); }
  void SetActive(bool active);
  engine::Vector3 GetPosition() const;
  void SetPosition(const engine::Vector3& position);
  engine::Quaternion GetRotation() const;
  void SetRotation(const engine::Quaternion& rotation);
  std::unique_ptr<engine::Component> Clone() const override;

 private:
  engine::Ref<engine::Transform> cachedTransform_;
  engine::Ref<engine::GameObject> cachedGameObject_;
};

/// The sticky kinds' pose and stick requests (128 with the up axis turned, 179, and the stick).
class PoseRequestReporter final : public IStickReporter {
 public:
  /// The Euler angles sent for a stuck pose: the up axis looked along, turned by (0, 90, 90).
  static engine::Vector3 ReportedEuler(engine::Vector3 euler);
  void ReportPose(ecs::PackedId id, uint32_t value, engine::Vector3 position, engine::Vector3 euler) override;
  void ForwardEvent(ecs::PackedId id, engine::Vector3 a, engine::Vector3 b, engine::Vector3 c) override;
  void ReportStick(ecs::PackedId id, const std::vector<uint64_t>& ids, engine::Vector3 position,
                   engine::Vector3 euler) override;
};

/// Kind 18: a sticking object that reports through its own request reporter.
class HelperThrowable final : public StickyObjectWrapper {
 public:
  HelperThrowable(ecs::PackedId id, int32_t configId, int32_t team) : StickyObjectWrapper(id, configId, team) {}
  void SubmitSpawn(const engine::Vector3& position, const engine::Quaternion& rotation) override;
};

struct RendererAndSubmeshIndex {
  engine::Ref<engine::Renderer> renderer;
  int32_t index = 0;
};

/// Every (renderer, material index) under the component's object, inactive ones too.
std::vector<RendererAndSubmeshIndex> CollectRenderers(const engine::Component* root);

/// An object's renderers with a value and a position for the systems that highlight them; filed
/// in the context's keyed table under its object's id.
class RenderTargetEntry final : public battle::IInteraction {
 public:
  ecs::PackedId GetTargetId() const override { return targetId_; }
  void SetTargetId(ecs::PackedId id) { targetId_ = id; }
  static std::unique_ptr<RenderTargetEntry> Create(const void* owner, const engine::Component* view,
                                                   std::function<float()> valueProvider,
                                                   std::function<engine::Vector3()> positionProvider);
  engine::Vector3 GetPosition() const { return positionProvider_ ? positionProvider_() : engine::Vector3(); }
  float GetValue() const { return valueProvider_ ? valueProvider_() : 0.0f; }
  /// Harmless when done already.
  void ReleaseRendererList() { rendererList_.reset(); }
  const void* GetOwner() const { return owner_; }
  const std::vector<RendererAndSubmeshIndex>* GetRendererList() const { return rendererList_ ? &*rendererList_ : nullptr; }

 private:
  std::function<float()> valueProvider_;
  std::function<engine::Vector3()> positionProvider_;
  const void* owner_ = nullptr;
  ecs::PackedId targetId_;
  std::optional<std::vector<RendererAndSubmeshIndex>> rendererList_;
};

/// A trigger area filed in the context's keyed table under its object's id: the object's shapes and
/// what it does as a collider enters or leaves them.
class TriggerAreaEntry final : public battle::IInteraction {
 public:
  using Callback = std::function<void(const engine::Ref<engine::Collider>&)>;
  TriggerAreaEntry(ecs::PackedId id, Callback onEnter, Callback onExit)
      : id_(id), onEnter_(std::move(onEnter)), onExit_(std::move(onExit)) {}
  ecs::PackedId GetTargetId() const override { return id_; }
  /// Nothing once released.
  void Enter(const engine::Ref<engine::Collider>& other) const { if (onEnter_) onEnter_(other); }
  void Exit(const engine::Ref<engine::Collider>& other) const { if (onExit_) onExit_(other); }
  std::vector<engine::Ref<engine::Collider>>& GetShapes() { return shapes_; }
  /// Drops the shapes and the callbacks (which point at their owner); harmless twice.
  void Release();
  bool IsReleased() const { return released_; }

 private:
  ecs::PackedId id_;
  Callback onEnter_;
  Callback onExit_;
  std::vector<engine::Ref<engine::Collider>> shapes_;
  bool released_ = false;
};

/// A model's position and team for its marker.
class ModelMarkerSource {
 public:
  explicit ModelMarkerSource(ViewedSceneObject* model) : model_(model) {}
  engine::Vector3 GetPosition() const { return model_ ? model_->GetPosition() : engine::Vector3(); }
  int32_t GetTeamId() const { return model_ ? model_->GetTeamId() : 0; }

 private:
  ViewedSceneObject* model_ = nullptr;
};

/// The device placement check's tuning, as far as its two derived values go.
struct ExplosivePlaceCheckData {
  std::vector<int32_t> placeLayers;
  /// Euler angles in degrees.
  engine::Vector3 selfRotOffset;
  /// Bit (layer mod 32) of every allowed layer.
  int32_t GetPlaceLayerMask() const;
  /// The offset as a rotation, worked out once.
  engine::Quaternion GetSelfRotOffset();

 private:
  std::optional<engine::Quaternion> selfRotOffsetCache_;
};

}  // namespace kestrel::world
