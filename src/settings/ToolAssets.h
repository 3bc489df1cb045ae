#pragma once
// The settings assets of the battle's tools and devices, one class per tool
// (items load theirs by path and cast it to their class). Fields keep the
// order designers see; a few derived values are computed on first request
// and kept, never recomputed. Main thread only.

#include <array>
#include <string>

#include "engine/Quaternion.h"
#include "engine/ScriptableObject.h"
#include "engine/Vector.h"
#include "settings/BattleSettings.h"

namespace kestrel::settings {

/// A box: its centre and size.
struct ToolBounds {
  engine::Vector3 Center;
  engine::Vector3 Size;
  template <class A>
  void Fields(A& a) {
    a("Center", Center);
    a("Size", Size);
  }
};

/// The component-wise absolute value of the rotation applied to half the box's size.
engine::Vector3 PlacementExtents(const engine::Quaternion& rotation, const ToolBounds& bounds);

/// Registers every tool asset type (idempotent).
void RegisterToolAssets();
/// The device tools' configs (DeviceToolConfigs.h); run by RegisterToolAssets.
void RegisterDeviceToolConfigs();

/// Tools whose fields all start at 0: their readers name them.
class UnlistedToolAsset : public engine::ScriptableObject {
 public:
  template <class A>
  void Fields(A&) {}
};
class ToolAssetA final : public UnlistedToolAsset {
 public:
  static constexpr const char* kTypeName = "ToolAssetA";
};
class ToolAssetB final : public UnlistedToolAsset {
 public:
  static constexpr const char* kTypeName = "ToolAssetB";
};
class ToolAssetD final : public UnlistedToolAsset {
 public:
  static constexpr const char* kTypeName = "ToolAssetD";
};
class ToolAssetE final : public UnlistedToolAsset {
 public:
  static constexpr const char* kTypeName = "ToolAssetE";
};
class ToolAssetP final : public UnlistedToolAsset {
 public:
  static constexpr const char* kTypeName = "ToolAssetP";
};
class ToolAssetS final : public UnlistedToolAsset {
 public:
  static constexpr const char* kTypeName = "ToolAssetS";
};
class ToolAssetT final : public UnlistedToolAsset {
 public:
  static constexpr const char* kTypeName = "ToolAssetT";
};
class ToolAssetV final : public UnlistedToolAsset {
 public:
  static constexpr const char* kTypeName = "ToolAssetV";
};
class ToolAssetX final : public UnlistedToolAsset {
 public:
  static constexpr const char* kTypeName = "ToolAssetX";
};

/// A placed device: its pose (Euler angles) and box give its placement extents.
class PlacedDeviceAsset : public engine::ScriptableObject {
 public:
  engine::Vector3 PoseAngles;
  ToolBounds Bounds;
  /// Computed once, from the pose and the box as they were then.
  engine::Vector3 GetPlacementExtents() const;
  template <class A>
  void Fields(A& a) {
    a("PoseAngles", PoseAngles);
    a("Bounds", Bounds);
  }

 private:
  DerivedCache<engine::Vector3> extents_;
};

/// The board ("Tools/Barricade"): the operate times of the opening kinds 0 and 2 (A) and 1 and 3 (B), which
/// are also their actions' parameter, the approach blend, the aim blend with and without an opening, the
/// share of the action at which the effect plays, and the effects of kinds 0 and 1 (1) and 2 and 3 (2).
class ToolAssetC final : public PlacedDeviceAsset {
 public:
  static constexpr const char* kTypeName = "ToolAssetC";
  float ActionTimeA = 0;
  float ActionTimeB = 0;
  float ApproachTime = 0;
  float AimTimeOn = 0;
  float AimTimeOff = 0;
  float MarkFactorB = 0;
  float MarkFactorA = 0;
  int32_t EffectId1 = 0;
  int32_t EffectId2 = 0;
  template <class A>
  void Fields(A& a) {
    PlacedDeviceAsset::Fields(a);
    a("ActionTimeA", ActionTimeA);
    a("ActionTimeB", ActionTimeB);
    a("ApproachTime", ApproachTime);
    a("AimTimeOn", AimTimeOn);
    a("AimTimeOff", AimTimeOff);
    a("MarkFactorB", MarkFactorB);
    a("MarkFactorA", MarkFactorA);
    a("EffectId1", EffectId1);
    a("EffectId2", EffectId2);
  }
};
class ToolAssetQ final : public PlacedDeviceAsset {
 public:
  static constexpr const char* kTypeName = "ToolAssetQ";
};

class ToolAssetF final : public engine::ScriptableObject {
 public:
  static constexpr const char* kTypeName = "ToolAssetF";
  float ValueA = 1.0f;
  float ValueB = 0;
  float ValueC = 0.5f;
  std::array<float, 4> Times{0.2f, 0.2f, 0.565f, 0.694f};
  int32_t IntA = 18;
  int32_t IntB = 19;
  template <class A>
  void Fields(A& a) {
    a("ValueA", ValueA);
    a("ValueB", ValueB);
    a("ValueC", ValueC);
    a("Times", Times);
    a("IntA", IntA);
    a("IntB", IntB);
  }
};

/// The scout drone tool ("Tools/ScoutDrone"): retrieval reach, the car's camera, driving and speed.
class ScoutDroneSettings final : public engine::ScriptableObject {
 public:
  static constexpr const char* kTypeName = "ScoutDroneSettings";
  /// Metres from the eye to the car (squared before use).
  float RetrieveDistance = 2.0f;
  float CameraNearClip = 0.05f;
  float ScanDuration = 1.5f;
  float GroundFriction = 4.0f;
  float EngineAcceleration = 6.0f;
  /// Above 0 lets the car use its action.
  float ActionAllowance = 1.0f;
  float MaxSpeed = 3.0f;
  /// Degrees ("GetBackSightRangeInDegree").
  float RetrieveEdgeAngle = 30.0f;
  /// Metres from the eye line ("GetBackDisToEyeLine"; squared before use).
  float RetrieveLineDistance = 0.5f;
  /// In the space of the view's retrieval check transform.
  ToolBounds RetrieveBox{{0, 0, 0}, {0.4f, 0.2f, 0.4f}};
  // What the carrying character's controller reads: seconds of the place
  // release and of the take-back, 1 for a remote view, seconds of the whole place.
  float PlaceReleaseTime = 0;
  float TakeBackTime = 0;
  int32_t RemoteViewFlag = 0;
  float PlaceTotalTime = 0;
  // Driving and looking through the car: the jump's upward speed (0 or less, no jump), seconds
  // before a lost car's viewer is moved on, the view's pitch limits and, in the fixed mode, its
  // yaw either side of the body (degrees), and seconds under a disabling effect before leaving.
  float JumpSpeed = 3.0f;
  float LossLeaveDelay = 2.0f;
  float PitchUpLimit = 60.0f;
  float PitchDownLimit = 60.0f;
  float FixedYawHalfRange = 45.0f;
  float DisabledLeaveDelay = 3.0f;
  template <class A>
  void Fields(A& a) {
    a("RetrieveDistance", RetrieveDistance);
    a("CameraNearClip", CameraNearClip);
    a("ScanDuration", ScanDuration);
    a("GroundFriction", GroundFriction);
    a("EngineAcceleration", EngineAcceleration);
    a("ActionAllowance", ActionAllowance);
    a("MaxSpeed", MaxSpeed);
    a("RetrieveEdgeAngle", RetrieveEdgeAngle);
    a("RetrieveLineDistance", RetrieveLineDistance);
    a("RetrieveBox", RetrieveBox);
    a("PlaceReleaseTime", PlaceReleaseTime);
    a("TakeBackTime", TakeBackTime);
    a("RemoteViewFlag", RemoteViewFlag);
    a("PlaceTotalTime", PlaceTotalTime);
    a("JumpSpeed", JumpSpeed);
    a("LossLeaveDelay", LossLeaveDelay);
    a("PitchUpLimit", PitchUpLimit);
    a("PitchDownLimit", PitchDownLimit);
    a("FixedYawHalfRange", FixedYawHalfRange);
    a("DisabledLeaveDelay", DisabledLeaveDelay);
  }
};

class ToolAssetG final : public engine::ScriptableObject {
 public:
  static constexpr const char* kTypeName = "ToolAssetG";
  float ValueA = 1.0f;
  int32_t IntA = 1941;
  float ValueB = 0.5f;
  float ValueC = 0.5f;
  int32_t IntB = 19;
  // What the breaker reads: the operation's seconds, its effect, the approach blend and the share of the
  // operation at which the effect plays.
  float OperationTime() const { return ValueA; }
  int32_t EffectId() const { return IntA; }
  float ApproachTime() const { return ValueB; }
  float MarkFactor() const { return ValueC; }
  template <class A>
  void Fields(A& a) {
    a("ValueA", ValueA);
    a("IntA", IntA);
    a("ValueB", ValueB);
    a("ValueC", ValueC);
    a("IntB", IntB);
  }
};

/// Tools whose fields are floats with known defaults.
template <size_t N>
class FloatToolAsset : public engine::ScriptableObject {
 public:
  std::array<float, N> Values{};
  template <class A>
  void Fields(A& a) {
    a("Values", Values);
  }

 protected:
  explicit FloatToolAsset(std::array<float, N> defaults) : Values(defaults) {}
};

class ToolAssetH final : public FloatToolAsset<1> {
 public:
  static constexpr const char* kTypeName = "ToolAssetH";
  ToolAssetH() : FloatToolAsset({1.0f}) {}
};
class ToolAssetI final : public FloatToolAsset<3> {
 public:
  static constexpr const char* kTypeName = "ToolAssetI";
  ToolAssetI() : FloatToolAsset({1.0f, 0.25f, 1.96f}) {}
  // What the wall item reads: the operate time of target kinds 0 and 1, that of kind 2, the aim blend.
  float OperateTimeA() const { return Values[0]; }
  float OperateTimeB() const { return Values[1]; }
  float AimBlendTime() const { return Values[2]; }
};
class ToolAssetM final : public FloatToolAsset<5> {
 public:
  static constexpr const char* kTypeName = "ToolAssetM";
  ToolAssetM() : FloatToolAsset({1.0f, 0.77f, 1.17f, 0.6f, 0.4667f}) {}
};
class ToolAssetN final : public FloatToolAsset<6> {
 public:
  static constexpr const char* kTypeName = "ToolAssetN";
  ToolAssetN() : FloatToolAsset({1.0f, 0.25f, 4.6f, 3.1f, 0.15f, 2.85f}) {}
};
class ToolAssetR final : public FloatToolAsset<2> {
 public:
  static constexpr const char* kTypeName = "ToolAssetR";
  ToolAssetR() : FloatToolAsset({0, 0.15f}) {}
};
class ToolAssetU final : public FloatToolAsset<7> {
 public:
  static constexpr const char* kTypeName = "ToolAssetU";
  ToolAssetU() : FloatToolAsset({2.3f, 1.1667f, 1.0f, 0.3333f, 0.2667f, 1.6f, 0.2333f}) {}
};

class ToolAssetO final : public engine::ScriptableObject {
 public:
  static constexpr const char* kTypeName = "ToolAssetO";
  std::array<float, 14> Values{0.4333f, 0.6667f, 12.5f, 1.5f, 0.03f, 1.0f, 20, 26, 4.9f, 3.5f, 2.0f, 70, 45, 60};
  float Spare = 0;
  std::array<float, 3> Later{0.9333f, 10, 0.5f};
  float Last = 0.2f;
  template <class A>
  void Fields(A& a) {
    a("Values", Values);
    a("Spare", Spare);
    a("Later", Later);
    a("Last", Last);
  }
};

/// The shared base of the aimed tools: timings, two distances and an angle.
class ToolAssetBase : public engine::ScriptableObject {
 public:
  float ValueA = 0.8f;
  float ValueB = 1.0f;
  float ValueC = 75.0f;
  float ValueD = 0.8f;
  float ValueE = 1.0f;
  float ValueF = 0.8f;
  float ValueG = 0.8f;
  float DistanceA = 1.0f;
  float Angle = 10.0f;  ///< degrees
  float DistanceB = 0.5f;
  float ValueH = 30.0f;
  float ValueI = 1.0f;
  float ValueJ = 0.3f;
  float ValueK = 0.3f;
  int32_t IntA = 1;
  int32_t IntB = 1;

  // Computed once each, from the fields as they were then.
  float GetSquaredDistanceA() const;
  float GetSquaredDistanceB() const;
  /// cos(angle)^2.
  float GetSquaredCosine() const;

  template <class A>
  void Fields(A& a) {
    a("ValueA", ValueA);
    a("ValueB", ValueB);
    a("ValueC", ValueC);
    a("ValueD", ValueD);
    a("ValueE", ValueE);
    a("ValueF", ValueF);
    a("ValueG", ValueG);
    a("DistanceA", DistanceA);
    a("Angle", Angle);
    a("DistanceB", DistanceB);
    a("ValueH", ValueH);
    a("ValueI", ValueI);
    a("ValueJ", ValueJ);
    a("ValueK", ValueK);
    a("IntA", IntA);
    a("IntB", IntB);
  }

 private:
  DerivedCache<float> distanceA_;
  DerivedCache<float> distanceB_;
  DerivedCache<float> cosine_;
};

class ToolAssetJ final : public ToolAssetBase {
 public:
  static constexpr const char* kTypeName = "ToolAssetJ";
  std::array<float, 3> Ranges{10.0f, 1.8f, 5.0f};
  bool Flag = true;
  float ValueL = 0.3f;
  float ValueM = 30.0f;
  float ValueN = 0.05f;
  int32_t IntC = 9;
  float ValueO = 0.1f;
  float ValueP = 0.01f;
  template <class A>
  void Fields(A& a) {
    ToolAssetBase::Fields(a);
    a("Ranges", Ranges);
    a("Flag", Flag);
    a("ValueL", ValueL);
    a("ValueM", ValueM);
    a("ValueN", ValueN);
    a("IntC", IntC);
    a("ValueO", ValueO);
    a("ValueP", ValueP);
  }
};

class ToolAssetW final : public ToolAssetBase {
 public:
  static constexpr const char* kTypeName = "ToolAssetW";
  std::array<float, 3> Ranges{10.0f, 1.8f, 5.0f};
  template <class A>
  void Fields(A& a) {
    ToolAssetBase::Fields(a);
    a("Ranges", Ranges);
  }
};

class ToolAssetL final : public ToolAssetBase {
 public:
  static constexpr const char* kTypeName = "ToolAssetL";
  engine::Vector3 Offset{0, -1.487818f, 0.5534631f};
  float ValueL = 1.0f;
  float ValueM = 150.0f;
  float ValueN = 1.0f;
  ToolBounds Bounds;
  engine::Vector3 GetBoundsCenter() const { return Bounds.Center; }
  template <class A>
  void Fields(A& a) {
    ToolAssetBase::Fields(a);
    a("Offset", Offset);
    a("ValueL", ValueL);
    a("ValueM", ValueM);
    a("ValueN", ValueN);
    a("Bounds", Bounds);
  }
};

class ToolAssetK final : public ToolAssetBase {
 public:
  static constexpr const char* kTypeName = "ToolAssetK";
  engine::Vector3 Angles;
  float ValueL = 70.0f;
  float ValueM = 0.03f;
  float ValueN = 0.02f;
  ToolBounds Bounds;
  /// The rotation of the angles, converted once.
  engine::Quaternion GetRotation() const;
  /// From the battle settings' device placement: its rotation applied to this box, once.
  engine::Vector3 GetPlacementExtents() const;
  engine::Vector3 GetDevicePosition() const;
  engine::Quaternion GetDeviceRotation() const;
  template <class A>
  void Fields(A& a) {
    ToolAssetBase::Fields(a);
    a("Angles", Angles);
    a("ValueL", ValueL);
    a("ValueM", ValueM);
    a("ValueN", ValueN);
    a("Bounds", Bounds);
  }

 private:
  DerivedCache<engine::Quaternion> rotation_;
  DerivedCache<engine::Vector3> extents_;
};

/// A tool shown in four model variants: the variants' prefabs (in declaration order), per view the
/// animations of modes 0 and 2 (A) and of modes 1 and 3 (B), and the companion item's equipment id.
class VariantToolSettings final : public engine::ScriptableObject {
 public:
  static constexpr const char* kTypeName = "VariantToolSettings";
  std::array<std::string, 4> VariantPrefabs;
  std::string FirstPersonAnimationA;
  std::string FirstPersonAnimationB;
  std::string ThirdPersonAnimationA;
  std::string ThirdPersonAnimationB;
  int32_t CompanionEquipmentId = 0;
  template <class A>
  void Fields(A& a) {
    a("VariantPrefabs", VariantPrefabs);
    a("FirstPersonAnimationA", FirstPersonAnimationA);
    a("FirstPersonAnimationB", FirstPersonAnimationB);
    a("ThirdPersonAnimationA", ThirdPersonAnimationA);
    a("ThirdPersonAnimationB", ThirdPersonAnimationB);
    a("CompanionEquipmentId", CompanionEquipmentId);
  }
};

/// A device that acts on a zone: its models, A and C in third person, B and D in first person.
class ZoneDeviceSettings final : public engine::ScriptableObject {
 public:
  static constexpr const char* kTypeName = "ZoneDeviceSettings";
  std::string ModelA;
  std::string ModelB;
  std::string ModelC;
  std::string ModelD;
  template <class A>
  void Fields(A& a) {
    a("ModelA", ModelA);
    a("ModelB", ModelB);
    a("ModelC", ModelC);
    a("ModelD", ModelD);
  }
};

/// The touch camera's settings (a plain object the camera makes).
struct TouchCameraSettings {
  std::string Name = "TouchCamera";
  float Sensitivity = 1.5f;
  float Limit = 5.0f;
  template <class A>
  void Fields(A& a) {
    a("Name", Name);
    a("Sensitivity", Sensitivity);
    a("Limit", Limit);
  }
};

}  // namespace kestrel::settings
