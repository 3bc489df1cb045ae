#pragma once
// A slot where a player puts up a reinforcing plate: an upright opening in a
// wall (kinds 0 and 1) or a flat one in a floor (kind 2). It owns a trigger
// box for the character standing before it, a blocking box reserving the
// space while the plate goes up, the plate's view (from its definition's
// prefab) and a phase: 1 placing, 2 and 3 open, 4 placed. It answers the
// placement tool (in range and aimed, space free, where to stand and face)
// and leaves the hint that explains a refusal. Slots are found by scene id in
// this class's own table while enabled. Main thread only.

#include <array>
#include <memory>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

#include "battle/context/ZoneObjects.h"
#include "character/items/DeviceZone.h"
#include "engine/Geometry.h"
#include "engine/physics/Collider.h"
#include "render/props/SceneProp.h"
#include "world/level/GameObjectView.h"
#include "world/level/RegionVolumeData.h"

namespace kestrel::world {

/// The plate's view; operations 3 to 11 belong to the plate views.
class IRegionVolumeView {
 public:
  virtual ~IRegionVolumeView() = default;
  virtual void Hide() = 0;
  virtual void Show() = 0;
  virtual void SetLocalPose(engine::Vector3 position, engine::Quaternion rotation) = 0;
  virtual void ViewOperation3() {}
  virtual void ViewOperation4(int key, std::span<const int32_t> values) { (void)key, (void)values; }
  virtual void ViewOperation5(int key, std::span<const int32_t> values) { (void)key, (void)values; }
  virtual float ViewOperation6(int key) { return (void)key, 0.0f; }
  virtual void ViewOperation7(int key, float value) { (void)key, (void)value; }
  virtual void ViewOperation8(int key, int value) { (void)key, (void)value; }
  virtual void ViewOperation9(int key, int value) { (void)key, (void)value; }
  virtual void ViewOperation10(int key, std::span<const int32_t> values) { (void)key, (void)values; }
  virtual void ViewOperation11() {}
};

/// The view of a plate prefab that has no view component of its own.
using RegionVolumeDefaultView = GameObjectView<IRegionVolumeView>;

class RegionVolume;

/// What the placement tool's states and the battle handlers call on a slot
/// they found by scene id; the forwards reach the current view, never making one.
class IRegionVolume {
 public:
  virtual ~IRegionVolume() = default;
  virtual int32_t GetId() const = 0;
  virtual bool IsActive() const = 0;
  virtual bool CanPlace(engine::Vector3 bodyPosition, engine::Vector3 eyePosition,
                        engine::Vector3 viewDirection) const = 0;
  virtual engine::Quaternion GetPlacementRotation() const = 0;
  virtual engine::Vector3 GetPlacementPosition() const = 0;
  virtual int GetKind() const = 0;
  virtual RegionVolume* GetLinkedVolume() const = 0;
  virtual void ForwardViewOperation4(int key, int value) = 0;
  virtual void ForwardViewOperation5(int key, int value) = 0;
  virtual float ForwardViewOperation6(int key) = 0;
  virtual void ForwardViewOperation7(int key, float value) = 0;
  virtual void ForwardViewOperation8(int key, int value) = 0;
  virtual void ForwardViewOperation9(int key, int value) = 0;
  virtual void ForwardViewOperation11() = 0;
  virtual void ForwardViewOperation10(int key, std::span<const int32_t> values) = 0;
};

/// Also a static object the server triggers (by its scene id): the trigger is the view's operation 3.
class RegionVolume : public render::ScenePropBase,
                     public IRegionVolume,
                     public character::IDeviceZone,
                     public battle::ITriggerObject {
 public:
  enum Phase { kPlacing = 1, kOpen = 2, kOpenAtStart = 3, kPlaced = 4 };
  /// A collider with one of these tags blocks the plate's space.
  static constexpr std::array<const char*, 5> kBlockingTags{"Player", "Character", "Device", "Drone", "Plate"};
  static constexpr int kBufferSize = 128;

  // Set in the scene.
  engine::Ref<RegionVolumeData> data;
  /// 0 no plate shown, 1 shown, as the slot starts.
  int activeState = 0;
  engine::Ref<RegionVolume> linkedVolume;

  int32_t GetId() const override { return ScenePropBase::GetId(); }
  int32_t GetPropId() const override { return ScenePropBase::GetId(); }
  void Trigger() override;
  bool IsActive() const override { return activeState != 0; }
  /// In range, aimed, open (with its linked slot open too) and the space free;
  /// otherwise false with the pending hint set.
  bool CanPlace(engine::Vector3 bodyPosition, engine::Vector3 eyePosition, engine::Vector3 viewDirection) const override;
  engine::Quaternion GetPlacementRotation() const override;
  engine::Vector3 GetPlacementPosition() const override;
  int GetKind() const override { return data ? data->kind : 0; }
  RegionVolume* GetLinkedVolume() const override { return linkedVolume.get(); }
  void ForwardViewOperation4(int key, int value) override;
  void ForwardViewOperation5(int key, int value) override;
  float ForwardViewOperation6(int key) override;
  void ForwardViewOperation7(int key, float value) override;
  void ForwardViewOperation8(int key, int value) override;
  void ForwardViewOperation9(int key, int value) override;
  void ForwardViewOperation11() override;
  void ForwardViewOperation10(int key, std::span<const int32_t> values) override;

  /// A zone device's stage is the phase; a slot whose plate shows as it starts needs no device.
  uint32_t Get(battle::prop::SetStage) const override { return static_cast<uint32_t>(phase_); }
  void Set(battle::prop::SetStage, const uint32_t& stage) override { SetPhase(static_cast<int>(stage)); }
  bool IsDeviceFlagSet() const override { return IsActive(); }
  const engine::Ref<RegionVolumeData>& GetData() const { return data; }
  int GetPhase() const { return phase_; }
  /// Stored first, then the transition's work; a transition outside the table is logged.
  void SetPhase(int phase);
  /// Cleared, then open (3) without a transition.
  void Reset();
  engine::Plane GetFacePlane();
  int GetPosedState() const { return posedState_; }
  IRegionVolumeView* GetView() const { return view_; }
  engine::Ref<engine::BoxCollider> GetBlockingBoxIfAny() const { return blocking_; }
  /// The slot under the scene id while it is enabled; null when absent.
  static RegionVolume* Find(int32_t id);
  /// Every listed slot, by scene id.
  static std::vector<RegionVolume*> All();
  /// What the slots' phase changes did since the program began, for the host's summary.
  struct PhaseCounts {
    int placingBegun = 0;
    int placed = 0;
    int cleared = 0;
    int cancelled = 0;
    int placementEffects = 0;
  };
  static const PhaseCounts& GetPhaseCounts();

  std::unique_ptr<engine::Component> Clone() const override;

 protected:
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  void EnsureView();
  void SetActiveState(int state, float angle, engine::Vector3 position);
  void Deactivate();
  void BeginPlacing();
  void Cancel();
  void Clear();
  void Complete();
  void PlayPlacementEffect();
  engine::Ref<engine::BoxCollider> GetOrCreateBlockingBox();
  bool IsInPlacementRange(engine::Vector3 body, engine::Vector3 eye, engine::Vector3 direction) const;
  bool IsPlacementBlocked(engine::Vector3 localCentre) const;

  IRegionVolumeView* view_ = nullptr;
  std::unique_ptr<RegionVolumeDefaultView> defaultView_;
  engine::Ref<engine::BoxCollider> blocking_;
  int posedState_ = 0;
  std::optional<engine::Plane> facePlane_;
  int phase_ = kOpenAtStart;
  bool registered_ = false;
};

}  // namespace kestrel::world
