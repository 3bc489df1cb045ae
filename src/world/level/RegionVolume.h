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

class RegionVolume : public render::ScenePropBase {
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

  bool IsActive() const { return activeState != 0; }
  /// In range, aimed, open (with its linked slot open too) and the space free;
  /// otherwise false with the pending hint set.
  bool CanPlace(engine::Vector3 bodyPosition, engine::Vector3 eyePosition, engine::Vector3 viewDirection) const;
  engine::Quaternion GetPlacementRotation() const;
  engine::Vector3 GetPlacementPosition() const;
  int GetKind() const { return data ? data->kind : 0; }
  RegionVolume* GetLinkedVolume() const { return linkedVolume.get(); }
  void ForwardViewOperation4(int key, int value);
  void ForwardViewOperation5(int key, int value);
  float ForwardViewOperation6(int key);
  void ForwardViewOperation7(int key, float value);
  void ForwardViewOperation8(int key, int value);
  void ForwardViewOperation9(int key, int value);
  void ForwardViewOperation11();
  void ForwardViewOperation10(int key, std::span<const int32_t> values);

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
