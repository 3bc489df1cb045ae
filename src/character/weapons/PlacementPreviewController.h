#pragma once
// The controller of an item the player sets down in front of the character
// (a device or structure with a footprint). While the item is in hand it
// keeps a preview pose: each update looks for a free, reachable spot in front
// of the character, shows a hint when there is none, and keeps the last good
// spot while the player turns only a little and can still walk there. A spot
// counts only when no placed object stands within the spacing radius of the
// footprint (objects more than 2 m above or below it never block). The
// confirm collects the objects in the footprint's sweep box (16 at most) and
// hands them to the placeable base. Main thread only.

#include <any>
#include <functional>
#include <optional>
#include <vector>

#include "character/core/EquipmentController.h"
#include "character/items/PlaceableDeviceController.h"
#include "character/operations/AgentOperation.h"
#include "engine/Geometry.h"
#include "engine/Matrix4x4.h"
#include "world/queries/PhysicsQuery.h"
#include "world/queries/PoseRecord.h"

namespace kestrel::battle {
class IBattleObject;
}

namespace kestrel::character {

/// What the item's range view gives the preview: reach and turn limits, the two check boxes (the
/// second box's mask also masks the confirm sweep), the confirm sweep, the footprint and its spacing,
/// the cone an operable target must be seen from, and the hint of a blocked footprint.
struct PlacementRangeView {
  float reach = 0;
  float maxTurnAngle = 0;
  engine::Bounds box0;
  int32_t box0Mask = 0;
  engine::Bounds box1;
  int32_t box1Mask = 0;
  engine::Bounds sweepBounds;
  engine::Vector3 footprintOffset;
  engine::Vector3 footprintSize;
  float spacingRadius = 0;
  float frontConeAngle = 0;
  /// The hint shown when another object stands too close.
  int32_t blockedHintId = 0;
};

class IOperableObject;
class PlaceableItemBase;

/// The placement preview on the placeable items' controller base. It keeps the last good placement
/// point and the placement's rotation, and hands the confirm's result to its placement step (which keeps
/// what it was handed).
class PlacementPreviewController : public PlaceableItemController {
 public:
  /// Objects this far above or below the footprint never block it.
  static constexpr float kHeightTolerance = 2.0f;
  static constexpr int kSweepCapacity = 16;
  /// The kind of the objects the footprint keeps its distance from, and the kind the sweep leaves out.
  static constexpr uint32_t kPlacedKind = 24;
  static constexpr uint32_t kSweepExcludedKind = 5;
  /// The reach path's radius scale for walking back to the last spot.
  static constexpr float kWalkRadiusScale = 0.6f;
  /// Degrees of the cone around the aim an operable target's aim point must lie in.
  static constexpr float kOperateCone = 90.0f;

  /// The item must be a placeable item (std::bad_cast otherwise).
  PlacementPreviewController(LocalCharacterAgent& owner, Equipment& item, const PlacementRangeView& view);

  /// The item as the placeable item it must be; std::bad_cast for another class.
  PlaceableItemBase& GetPlacedItem() const;
  const std::optional<engine::Vector3>& GetLastPlacementPoint() const { return lastPoint_; }
  void SetLastPlacementPoint(std::optional<engine::Vector3> point) { lastPoint_ = point; }
  engine::Quaternion GetPlacementRotation() const { return placementRotation_; }
  void SetPlacementRotation(engine::Quaternion rotation) { placementRotation_ = rotation; }
  virtual void PrepareConfirm() { ++confirms_; }
  /// Keeps the object count and the target it was handed.
  virtual void Place(int32_t value, int32_t objectCount, engine::Vector3 position, engine::Quaternion rotation,
                     const std::any& target);
  int32_t GetPlacedCount() const { return placedCount_; }
  const std::any& GetPlacedTarget() const { return placedTarget_; }
  int GetConfirmCount() const { return confirms_; }

  /// Every frame while held: whether a spot was found (the preview pose holds it).
  virtual bool UpdatePreview();
  bool TryPlace(const world::PlacementRequest& query, engine::Vector3& position, engine::Quaternion& rotation);
  /// No placed object within the spacing radius of the footprint.
  bool IsFootprintClear(const engine::Matrix4x4& footprint) const;
  /// The test over given points (world space).
  static bool IsFootprintClear(const engine::Matrix4x4& footprint, engine::Vector3 size, float spacingRadius,
                               const std::vector<engine::Vector3>& points);
  static engine::Matrix4x4 GetFootprintMatrix(engine::Vector3 spot, engine::Quaternion rotation,
                                              engine::Vector3 offset);
  /// The base's preparation, the sweep, then the base's placement with the number of objects found and
  /// the confirm target.
  virtual void ConfirmPlacement();
  const std::vector<battle::IBattleObject*>& GetSweepResult() const { return sweep_; }
  const world::PoseRecord& GetPreviewPose() const { return previewPose_; }
  void SetConfirmTarget(std::any target) { confirmTarget_ = std::move(target); }
  const std::any& GetConfirmTarget() const { return confirmTarget_; }
  const PlacementRangeView& GetRangeView() const { return view_; }
  engine::Quaternion GetLastRotation() const { return lastRotation_; }
  /// The value the item hands the placement (its equipment id).
  int32_t GetPlacementValue() const;
  /// The states, then the placement button on channel 9: offered while the item is usable and not in hand.
  void UpdateStates() override;
  /// The class's own availability (the button's third condition).
  virtual bool IsPlacementAvailable() const { return true; }
  CounterHolder& GetPlacementButton() { return button_; }
  /// An operable target in view (the aim point within 90 degrees of the aim, from the eye), whose weapon
  /// (for an operable object) nobody has taken, seen from within its back-facing cone.
  bool CanOperateTarget(engine::Vector3 aimPoint, const engine::Transform& target,
                        const IOperableObject* operable = nullptr) const;
  /// The point the item's placement puts the object at from its pose (the object's own position here).
  engine::Vector3 TransformForItem(engine::Vector3 position, engine::Quaternion rotation) const;
  /// A flat pair, and a point of the footprint plane (x, 0, z, 1).
  static engine::Vector2 FlatVector(float a, float b) { return {a, b}; }
  static engine::Vector4 PlanePoint(float x, float z) { return {x, 0, z, 1}; }

 private:
  world::PlacementRequest Query(engine::Vector3 origin, engine::Quaternion rotation) const;

  std::optional<engine::Vector3> lastPoint_;
  engine::Quaternion placementRotation_ = engine::Quaternion::identity();
  int32_t placedCount_ = -1;
  std::any placedTarget_;
  int confirms_ = 0;
  world::PoseRecord previewPose_;
  std::any confirmTarget_;
  engine::Quaternion lastRotation_ = engine::Quaternion::identity();
  PlacementRangeView view_;
  std::vector<battle::IBattleObject*> sweep_;
  CounterHolder button_;
};

}  // namespace kestrel::character
