#pragma once
// The settings assets of the tools the character places into the world and
// may call back: the Interceptor (floor or wall), the SupplyPack and the
// WireObstacle (floor, in front of the character). Times are seconds,
// distances metres; masks are engine layer masks; prefabs are resource paths.

#include <cstdint>
#include <string>

#include "engine/ScriptableObject.h"
#include "engine/Vector.h"

namespace kestrel::settings {

/// A box in an object's own space: its centre and half extents.
struct HalfBox {
  engine::Vector3 Centre;
  engine::Vector3 HalfExtents{0.25f, 0.25f, 0.25f};
  template <class A>
  void Fields(A& a) {
    a("Centre", Centre);
    a("HalfExtents", HalfExtents);
  }
};

/// A box the placement search pushes free: centre and size in the placed object's space, and the
/// layers it must keep clear of.
struct CheckBoxRecord {
  engine::Vector3 Centre;
  engine::Vector3 Size{0.5f, 0.5f, 0.5f};
  int32_t LayerMask = -1;
  template <class A>
  void Fields(A& a) {
    a("Centre", Centre);
    a("Size", Size);
    a("LayerMask", LayerMask);
  }
};

/// What every placed tool has: the place and recall times, the share of the place time at which the
/// stance returns, and the box of the objects it is set over.
class PlacedToolConfig : public engine::ScriptableObject {
 public:
  float PlaceTime = 1.0f;
  /// The stance returns at place time x speed factor x this.
  float StanceFactor = 0.7f;
  float RecallTime = 1.0f;
  HalfBox OverlapBox;
  template <class A>
  void Fields(A& a) {
    a("PlaceTime", PlaceTime);
    a("StanceFactor", StanceFactor);
    a("RecallTime", RecallTime);
    a("OverlapBox", OverlapBox);
  }
};

/// Mounted on a floor or a wall ("Tools/Interceptor").
class InterceptorConfig final : public PlacedToolConfig {
 public:
  static constexpr const char* kTypeName = "InterceptorConfig";
  /// The share of the place time at which the object is made.
  float ObjectMark = 0.8f;
  /// Its length is how far in front of the character a floor place is tried.
  engine::Vector3 FloorOffset{0, 0, 0.8f};
  /// What the aim, view and probe rays hit.
  int32_t SurfaceMask = -1;
  /// What the clearance box and capsule must keep clear of.
  int32_t BlockingMask = -1;
  /// The aim and view rays' length.
  float RayDistance = 2.5f;
  /// The share of the recall time at which the recall is asked for.
  float RecallMark = 0.5f;
  std::string AnchorModelPrefab;
  std::string PreviewModelPrefab;
  std::string PlacedModelPrefab;
  /// The anchor model's anchors for the hands: standing (motion states 1 and 2) and crouching
  /// (3), each for a device pointing down and a level one, and the second hand's anchor.
  int32_t StandDownAnchor = 0;
  int32_t StandLevelAnchor = 1;
  int32_t CrouchDownAnchor = 2;
  int32_t CrouchLevelAnchor = 3;
  int32_t SecondAnchor = 4;
  template <class A>
  void Fields(A& a) {
    PlacedToolConfig::Fields(a);
    a("ObjectMark", ObjectMark);
    a("FloorOffset", FloorOffset);
    a("SurfaceMask", SurfaceMask);
    a("BlockingMask", BlockingMask);
    a("RayDistance", RayDistance);
    a("RecallMark", RecallMark);
    a("AnchorModelPrefab", AnchorModelPrefab);
    a("PreviewModelPrefab", PreviewModelPrefab);
    a("PlacedModelPrefab", PlacedModelPrefab);
    a("StandDownAnchor", StandDownAnchor);
    a("StandLevelAnchor", StandLevelAnchor);
    a("CrouchDownAnchor", CrouchDownAnchor);
    a("CrouchLevelAnchor", CrouchLevelAnchor);
    a("SecondAnchor", SecondAnchor);
  }
};

/// Set down on a free floor spot in front of the character.
class FloorToolConfig : public PlacedToolConfig {
 public:
  /// The object is made at place time x speed factor x this.
  float ObjectFactor = 0.8f;
  /// Added to the found spot, turned by the character's view.
  engine::Vector3 PlaceOffset;
  CheckBoxRecord CheckBox;
  template <class A>
  void Fields(A& a) {
    PlacedToolConfig::Fields(a);
    a("ObjectFactor", ObjectFactor);
    a("PlaceOffset", PlaceOffset);
    a("CheckBox", CheckBox);
  }
};

/// The pack ("Tools/SupplyPack"); the item that uses a placed pack reads the same class.
class SupplyPackConfig final : public FloorToolConfig {
 public:
  static constexpr const char* kTypeName = "SupplyPackConfig";
  /// The anchor model's anchors: the body's, and the second hand's standing and crouching (motion state 3).
  int32_t BodyAnchor = 0;
  int32_t StandAnchor = 1;
  int32_t CrouchAnchor = 2;
  std::string PreviewModelPrefab;
  std::string AnchorModelPrefab;
  template <class A>
  void Fields(A& a) {
    FloorToolConfig::Fields(a);
    a("BodyAnchor", BodyAnchor);
    a("StandAnchor", StandAnchor);
    a("CrouchAnchor", CrouchAnchor);
    a("PreviewModelPrefab", PreviewModelPrefab);
    a("AnchorModelPrefab", AnchorModelPrefab);
  }
};

/// The wire obstacle ("Tools/WireObstacle").
class WireObstacleConfig final : public FloorToolConfig {
 public:
  static constexpr const char* kTypeName = "WireObstacleConfig";
  std::string PreviewModelPrefab;
  std::string PlacedModelPrefab;
  std::string AnchorModelPrefab;
  template <class A>
  void Fields(A& a) {
    FloorToolConfig::Fields(a);
    a("PreviewModelPrefab", PreviewModelPrefab);
    a("PlacedModelPrefab", PlacedModelPrefab);
    a("AnchorModelPrefab", AnchorModelPrefab);
  }
};

}  // namespace kestrel::settings
