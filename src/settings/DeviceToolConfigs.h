#pragma once
// The settings assets of the devices the character sets up in front of
// itself: the device used on a target or put down on a free spot (one type
// for both), the shield and the two-sided device. Prefabs are resource paths.
// Distances the device tests compare are stored squared. Main thread only.

#include <array>
#include <cstdint>
#include <string>

#include "engine/ScriptableObject.h"
#include "engine/Vector.h"
#include "settings/ToolAssets.h"

namespace kestrel::settings {

/// A box the placement must find free: local bounds (centre and size) and its layers.
struct DeviceCheckBox {
  ToolBounds Bounds{{0, 0.5f, 0}, {0.6f, 1.0f, 0.3f}};
  int32_t LayerMask = -1;
  template <class A>
  void Fields(A& a) {
    a("Bounds", Bounds);
    a("LayerMask", LayerMask);
  }
};

/// The box, local to the placement, whose overlapped objects the placed device reports.
struct DeviceOverlapBox {
  engine::Vector3 Center{0, 0.5f, 0};
  engine::Vector3 HalfExtents{0.3f, 0.5f, 0.15f};
  template <class A>
  void Fields(A& a) {
    a("Center", Center);
    a("HalfExtents", HalfExtents);
  }
};

/// The anchors a character takes at a device: the first (body) anchor by side, the second (hands) by side and stance.
struct DeviceAnchorIndices {
  int32_t FirstFront = 0;
  int32_t FirstBehind = 1;
  int32_t StandFront = 2;
  int32_t StandBehind = 3;
  int32_t CrouchFront = 4;
  int32_t CrouchBehind = 5;
  template <class A>
  void Fields(A& a) {
    a("FirstFront", FirstFront);
    a("FirstBehind", FirstBehind);
    a("StandFront", StandFront);
    a("StandBehind", StandBehind);
    a("CrouchFront", CrouchFront);
    a("CrouchBehind", CrouchBehind);
  }
};

/// A device used on a target object or placed on a free spot and dropped at the feet ("Tools/DeviceTool").
class DeviceToolConfig final : public engine::ScriptableObject {
 public:
  static constexpr const char* kTypeName = "DeviceToolConfig";
  /// Seconds of placing and of the operation on a target.
  float PlaceTime = 1.0f;
  float OperationTime = 3.0f;
  /// The part of the place time after which the stance returns, and the part at which the object is made.
  float PlaceMarkFraction = 0.6f;
  float ObjectMarkValue = 0.8f;
  /// Reach of a target: distance and distance from the aim line (both squared), the edge angle (degrees) and
  /// the target's local box.
  float ReachDistanceSq = 4.0f;
  float ReachLineDistanceSq = 0.25f;
  float ReachEdgeAngle = 60.0f;
  ToolBounds ReachBounds{{0, 0.5f, 0}, {0.5f, 1.0f, 0.5f}};
  /// The anchor of a target the character walks to.
  int32_t AnchorIndex = 0;
  float MaxTargetDistanceSq = 4.0f;
  /// The anchor model, the preview model and the placed-object preview.
  std::string PrefabA;
  std::string PrefabB;
  std::string PrefabC;
  /// The device's offset from the resolved point, in the view's frame.
  engine::Vector3 DeviceOffset;
  DeviceCheckBox CheckBox;
  DeviceOverlapBox OverlapBox;
  DeviceAnchorIndices Anchors;
  /// A dropped device is taken back within the pick-up distance, once the character was beyond the leave distance.
  float LeaveDistanceSq = 4.0f;
  float PickUpDistanceSq = 1.0f;
  template <class A>
  void Fields(A& a) {
    a("PlaceTime", PlaceTime);
    a("OperationTime", OperationTime);
    a("PlaceMarkFraction", PlaceMarkFraction);
    a("ObjectMarkValue", ObjectMarkValue);
    a("ReachDistanceSq", ReachDistanceSq);
    a("ReachLineDistanceSq", ReachLineDistanceSq);
    a("ReachEdgeAngle", ReachEdgeAngle);
    a("ReachBounds", ReachBounds);
    a("AnchorIndex", AnchorIndex);
    a("MaxTargetDistanceSq", MaxTargetDistanceSq);
    a("PrefabA", PrefabA);
    a("PrefabB", PrefabB);
    a("PrefabC", PrefabC);
    a("DeviceOffset", DeviceOffset);
    a("CheckBox", CheckBox);
    a("OverlapBox", OverlapBox);
    a("Anchors", Anchors);
    a("LeaveDistanceSq", LeaveDistanceSq);
    a("PickUpDistanceSq", PickUpDistanceSq);
  }
};

/// The shield ("Tools/Shield").
class ShieldConfig final : public engine::ScriptableObject {
 public:
  static constexpr const char* kTypeName = "ShieldConfig";
  /// The preview's offset from the free position, in the candidate's frame.
  engine::Vector3 PreviewOffset{0, 0, 0.6f};
  std::array<DeviceCheckBox, 2> CheckBoxes{};
  DeviceOverlapBox OverlapBox;
  std::string PreviewPrefab;
  std::string PlacedPrefab;
  std::string AnchorPrefab;
  /// Seconds of recalling and of placing (placing scaled by the item's speed).
  float RecallTime = 1.1667f;
  float PlaceTime = 2.3f;
  /// Parts of the place time: the stance returns after the first, the object is made at the second.
  float StanceMarkFactor = 0.6f;
  float ObjectMarkFactor = 0.8f;
  DeviceAnchorIndices Anchors;
  template <class A>
  void Fields(A& a) {
    a("PreviewOffset", PreviewOffset);
    a("CheckBoxes", CheckBoxes);
    a("OverlapBox", OverlapBox);
    a("PreviewPrefab", PreviewPrefab);
    a("PlacedPrefab", PlacedPrefab);
    a("AnchorPrefab", AnchorPrefab);
    a("RecallTime", RecallTime);
    a("PlaceTime", PlaceTime);
    a("StanceMarkFactor", StanceMarkFactor);
    a("ObjectMarkFactor", ObjectMarkFactor);
    a("Anchors", Anchors);
  }
};

/// A device worked from either side ("Tools/TwoSidedDevice").
class TwoSidedDeviceConfig final : public engine::ScriptableObject {
 public:
  static constexpr const char* kTypeName = "TwoSidedDeviceConfig";
  float PlaceTime = 1.0f;
  /// Parts of the place time: the stance returns after the first, the object is made at the second.
  float StanceFactor = 0.6f;
  float ObjectFactor = 0.8f;
  /// Added to the found position, turned by the view.
  engine::Vector3 PlaceOffset;
  DeviceCheckBox CheckBox;
  float RecallTime = 1.0f;
  std::string AnchorModelPrefab;
  DeviceAnchorIndices Anchors;
  std::string PreviewModelPrefab;
  std::string PlacedModelPrefab;
  DeviceOverlapBox OverlapBox;
  template <class A>
  void Fields(A& a) {
    a("PlaceTime", PlaceTime);
    a("StanceFactor", StanceFactor);
    a("ObjectFactor", ObjectFactor);
    a("PlaceOffset", PlaceOffset);
    a("CheckBox", CheckBox);
    a("RecallTime", RecallTime);
    a("AnchorModelPrefab", AnchorModelPrefab);
    a("Anchors", Anchors);
    a("PreviewModelPrefab", PreviewModelPrefab);
    a("PlacedModelPrefab", PlacedModelPrefab);
    a("OverlapBox", OverlapBox);
  }
};

}  // namespace kestrel::settings
