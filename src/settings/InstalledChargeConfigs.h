#pragma once
// The tool configs of the charges the character installs by hand and sets off
// later with a trigger item: the shared timings, box and masks, and the values
// each kind hands the install check. Times are seconds, distances metres,
// angles degrees; prefabs are asset paths.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/Quaternion.h"
#include "engine/Vector.h"
#include "settings/PlaceableDeviceConfig.h"

namespace kestrel::settings {

/// The install check's reach and height limits, in the check input's order; the fifth is the wall reach.
struct ChargeInstallLimits {
  float FlatReachA = 1.2f, FlatRiseA = 0.6f, FlatReachB = 1.0f, FlatRiseB = 0.5f;
  float ProbeDistance = 1.5f;
  float MinGroundHeight = 0.1f, HeightWindow = 1.6f, MinGroundHeightB = 0.05f;
  int32_t BlockerLayers = 0;
  template <class A>
  void Fields(A& a) {
    a("FlatReachA", FlatReachA);
    a("FlatRiseA", FlatRiseA);
    a("FlatReachB", FlatReachB);
    a("FlatRiseB", FlatRiseB);
    a("ProbeDistance", ProbeDistance);
    a("MinGroundHeight", MinGroundHeight);
    a("HeightWindow", HeightWindow);
    a("MinGroundHeightB", MinGroundHeightB);
    a("BlockerLayers", BlockerLayers);
  }
};

/// What the install check reads after its masks, in the check input's order.
struct ChargeInstallValues {
  ChargeInstallLimits Limits;
  engine::Vector3 ModelOffset;
  engine::Vector3 SizeVector;
  float ExtraA = 0, ExtraB = 0;
  engine::Vector3 GripStandWall, GripCrouchWall, GripCrouchFloor, GripStandFloor, GripLowPose;
  float ExtraC = 0;
  float AimPitch = 0;
  std::vector<std::string> IgnoreTagList;
  template <class A>
  void Fields(A& a) {
    a("Limits", Limits);
    a("ModelOffset", ModelOffset);
    a("SizeVector", SizeVector);
    a("ExtraA", ExtraA);
    a("ExtraB", ExtraB);
    a("GripStandWall", GripStandWall);
    a("GripCrouchWall", GripCrouchWall);
    a("GripCrouchFloor", GripCrouchFloor);
    a("GripStandFloor", GripStandFloor);
    a("GripLowPose", GripLowPose);
    a("ExtraC", ExtraC);
    a("AimPitch", AimPitch);
    a("IgnoreTagList", IgnoreTagList);
  }
};

/// The bit (n mod 32) of every listed layer number n.
int32_t LayerListToMask(const std::vector<int32_t>& layers);

/// What every installed charge reads: the place and recall timings, the charge's box, the check's masks,
/// the body aim pitch on a floor and the two preview models.
class InstalledChargeConfig : public PlaceableDeviceConfig {
 public:
  float PlaceDuration = 2.0f;
  float PlaceDelayFactor = 0.3f;
  float StanceMarkFactor = 0.9f;
  float RecallDuration = 1.0f;
  /// Its half height is the stand-off from the surface.
  ToolBounds ChargeBounds{{0, 0.05f, 0}, {0.3f, 0.1f, 0.3f}};
  int32_t SurfaceMask = -1;
  int32_t ObstacleMask = 0;
  float AimPitch = 0;
  /// The aim preview and the placed preview.
  std::string PreviewPrefabA;
  std::string PreviewPrefabB;
  /// Half the charge box's height.
  float GetStandOff() const { return ChargeBounds.Size.y * 0.5f; }
  template <class A>
  void Fields(A& a) {
    PlaceableDeviceConfig::Fields(a);
    a("PlaceDuration", PlaceDuration);
    a("PlaceDelayFactor", PlaceDelayFactor);
    a("StanceMarkFactor", StanceMarkFactor);
    a("RecallDuration", RecallDuration);
    a("ChargeBounds", ChargeBounds);
    a("SurfaceMask", SurfaceMask);
    a("ObstacleMask", ObstacleMask);
    a("AimPitch", AimPitch);
    a("PreviewPrefabA", PreviewPrefabA);
    a("PreviewPrefabB", PreviewPrefabB);
  }
};

/// The planted charge ("Tools/TrapCharge"): the grips by stance and surface, the aim point and the check's
/// own values.
class PlantedChargeConfig final : public InstalledChargeConfig {
 public:
  static constexpr const char* kTypeName = "PlantedChargeConfig";
  ChargeInstallLimits InstallLimits;
  engine::Vector3 GripStandWall{0, -0.3f, -0.6f}, GripCrouchWall{0, -0.2f, -0.6f}, GripCrouchFloor{0, -0.6f, 0.2f},
      GripStandFloor{0, -0.6f, 0.4f}, GripLowPose{0, -0.6f, 0.1f};
  /// The aim point and the aim rotation (Euler angles) in the charge's space.
  engine::Vector3 AimPointOffset{0, -0.4f, 0};
  engine::Vector3 AimEuler;
  int32_t CheckMask = -1;
  /// Without a size vector it is worked out once from the charge box and the planted model's rotation.
  bool HasSizeVector = false;
  engine::Vector3 SizeVector;
  std::vector<std::string> IgnoreTagList;
  float InstallExtraA = 0, InstallExtraB = 0, InstallExtraC = 0;

  /// |model rotation x the charge box's half size|, per component, unless a size vector is set; kept.
  engine::Vector3 GetSizeVector() const;
  engine::Quaternion GetAimRotation() const;
  template <class A>
  void Fields(A& a) {
    InstalledChargeConfig::Fields(a);
    a("InstallLimits", InstallLimits);
    a("GripStandWall", GripStandWall);
    a("GripCrouchWall", GripCrouchWall);
    a("GripCrouchFloor", GripCrouchFloor);
    a("GripStandFloor", GripStandFloor);
    a("GripLowPose", GripLowPose);
    a("AimPointOffset", AimPointOffset);
    a("AimEuler", AimEuler);
    a("CheckMask", CheckMask);
    a("HasSizeVector", HasSizeVector);
    a("SizeVector", SizeVector);
    a("IgnoreTagList", IgnoreTagList);
    a("InstallExtraA", InstallExtraA);
    a("InstallExtraB", InstallExtraB);
    a("InstallExtraC", InstallExtraC);
  }

 private:
  DerivedCache<engine::Vector3> size_;
  DerivedCache<engine::Quaternion> aim_;
};

/// The install check's values of the HeatCharge: the layers its check mask is made of, then the values.
struct ChargeInstallTemplate {
  std::vector<int32_t> Layers;
  ChargeInstallValues Values;
  template <class A>
  void Fields(A& a) {
    a("Layers", Layers);
    a("Values", Values);
  }
};

/// The HeatCharge ("Tools/HeatCharge"): the anchors of the body by stance and surface, the install template
/// and the overlap box reported with the deployment.
class HeatChargeConfig final : public InstalledChargeConfig {
 public:
  static constexpr const char* kTypeName = "HeatChargeConfig";
  ChargeInstallTemplate InstallTemplate;
  engine::Vector3 GripOffset;
  /// The anchor model's anchor prefab.
  std::string PreviewPrefabC;
  int32_t AnchorStandWall = 0, AnchorStandFloor = 1, AnchorCrouchWall = 2, AnchorCrouchFloor = 3,
          AnchorLowPose = 4;
  int32_t AimAnchor = 5;
  ToolBounds OverlapBounds{{0, 0.1f, 0}, {0.4f, 0.2f, 0.4f}};

  /// |the charge box's half size|, per component.
  engine::Vector3 GetSizeVector() const;
  int32_t GetCheckMask() const { return LayerListToMask(InstallTemplate.Layers); }
  template <class A>
  void Fields(A& a) {
    InstalledChargeConfig::Fields(a);
    a("InstallTemplate", InstallTemplate);
    a("GripOffset", GripOffset);
    a("PreviewPrefabC", PreviewPrefabC);
    a("AnchorStandWall", AnchorStandWall);
    a("AnchorStandFloor", AnchorStandFloor);
    a("AnchorCrouchWall", AnchorCrouchWall);
    a("AnchorCrouchFloor", AnchorCrouchFloor);
    a("AnchorLowPose", AnchorLowPose);
    a("AimAnchor", AimAnchor);
    a("OverlapBounds", OverlapBounds);
  }
};

}  // namespace kestrel::settings
