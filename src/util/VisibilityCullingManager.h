#pragma once
// The scene-wide visibility service on the application's persistent root.
// Each VisibilityCullingEntry owns one bounding sphere of the manager's fixed
// arrays (1,024 slots); the manager's culling group reports visibility and
// distance-band changes, which reach the entry's VisibilityChanged at once,
// and a polling routine (while culling is enabled) rewrites every entry's
// visible flag twice a second. A visible entry pins its transform to its
// recorded centre. Storage is allocated once; registering, removing and
// moving spheres never allocate. Main thread only.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/Camera.h"
#include "engine/CullingGroup.h"
#include "engine/ui/UiEvent.h"

namespace kestrel::util {

class VisibilityCullingEntry;

class VisibilityCullingManager final : public engine::Behaviour {
 public:
  static constexpr int kCapacity = 1024;
  static constexpr float kPollSeconds = 0.5f;
  /// Where a removed slot's sphere is parked.
  static constexpr float kParked = -10000.0f;

  /// The live manager, or null.
  static engine::Ref<VisibilityCullingManager> Instance();
  static void SetInstance(engine::Ref<VisibilityCullingManager> manager);

  /// While off every operation does nothing; on at construction.
  bool CullingEnabled() const { return cullingEnabled_; }
  void SetCullingEnabled(bool enabled) { cullingEnabled_ = enabled; }
  /// Sets the instance's switch and starts (or stops) the polling routine on it.
  static void EnableCulling(bool on);

  /// The camera the culling measures from (the battle's main camera); a
  /// culling group, once there is one, takes it as its target.
  void SetCamera(engine::Ref<engine::Camera> camera);
  engine::Ref<engine::Camera> GetCamera() const { return camera_ ? camera_ : nullptr; }
  /// Forgets the battle's camera (the session's release).
  void Clear() { camera_ = nullptr; }

  /// Creates the culling group once: its camera, distance reference and band thresholds.
  void SetupGroup(engine::Ref<engine::Camera> camera, std::vector<float> thresholds);
  bool IsSetUp() const { return group_ != nullptr; }
  /// A free slot: after setup a released one first, else the next fresh one; -1 when full or off.
  int AllocateIndex();
  /// Gives the entry a slot (it stays unregistered when none is free).
  void Add(VisibilityCullingEntry* entry);
  /// Frees the slot, parks its sphere and keeps the index for reuse.
  void Remove(int index);
  /// After setup: writes the centre, and the radius when above 0.
  void SetSphere(int index, engine::Vector3 centre, float radius);
  /// The group's report of a slot, passed to its live entry.
  void OnGroupStateChanged(const engine::CullingGroupEvent& e);

  int GetUsedCount() const { return usedCount_; }
  int GetFreeCount() const { return freeTop_; }
  const engine::BoundingSphere& GetSphere(int index) const { return spheres_[static_cast<size_t>(index)]; }
  int GetVisibleCount() const { return visibleCount_; }
  int GetHiddenCount() const { return hiddenCount_; }
  engine::CullingGroup* GetGroup() const { return group_.get(); }
  /// One pass of the polling routine (the routine runs it every half second).
  void PollOnce();

 protected:
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  engine::Routine PollVisibility();
  void Allocate();
  VisibilityCullingEntry* EntryAt(int index) const;

  bool cullingEnabled_ = true;
  engine::Ref<engine::Camera> camera_;
  std::unique_ptr<engine::CullingGroup> group_;
  engine::CoroutinePtr routine_;
  int usedCount_ = 0;
  std::vector<engine::Ref<VisibilityCullingEntry>> entries_;
  std::vector<engine::BoundingSphere> spheres_;
  // Holds every slot, so no released index is ever lost.
  std::vector<int> freeStack_;
  int freeTop_ = 0;
  std::vector<int> visible_;
  std::vector<int> hidden_;
  int visibleCount_ = 0;
  int hiddenCount_ = 0;
  bool polled_ = false;
};

class VisibilityCullingEntry final : public engine::Behaviour {
 public:
  /// (distance band, visible, whether the visible flag changed with this report)
  using VisibilityChangedHandler = engine::UiEvent<int32_t, bool, bool>;
  VisibilityChangedHandler VisibilityChanged;

  void Deregister();
  /// Moves the sphere (while registered) and fixes the centre.
  void SetPosition(float x, float y, float z);
  /// The centre while registered, else zero.
  engine::Vector3 GetPosition() const;
  /// Reaches the group with the next push.
  void SetRadius(float radius) { radius_ = radius; }
  engine::BoundingSphere GetSphere() const { return {centre_, radius_}; }
  bool IsRegistered() const { return registered_; }
  int GetIndex() const { return index_; }
  int GetDistanceBand() const { return band_; }
  bool IsVisible() const { return visible_; }
  /// The group's report: the band, and the visibility when it changed.
  void ApplyCullingEvent(int32_t band, bool visible);
  std::unique_ptr<engine::Component> Clone() const override { return std::make_unique<VisibilityCullingEntry>(); }

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate() override;
  void OnDestroy() override;

 private:
  friend class VisibilityCullingManager;
  int index_ = -1;
  bool registered_ = false;
  engine::Vector3 centre_;
  float radius_ = 1.0f;
  int32_t band_ = 0;
  bool visible_ = true;
  bool positionCaptured_ = false;
};

}  // namespace kestrel::util
