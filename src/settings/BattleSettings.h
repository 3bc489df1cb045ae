#pragma once
// The battle settings asset ("settings/BattleSettings" below the resources
// folder): the battle's tuning that is not per-row config data, its fields in
// the order designers see them (the world queries' window group, floor layers
// and marker group last). Groups are nested records; the values the server may
// override are read through getters that ask RowOverrideCache first. Loading
// derives the crosshair rectangle and the camera poses. Without the asset,
// built-in defaults serve (logged once). Main thread only.

#include <array>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/AnimationCurve.h"
#include "engine/Color.h"
#include "engine/Geometry.h"
#include "engine/Quaternion.h"
#include "engine/ScriptableObject.h"
#include "engine/Vector.h"

namespace kestrel::config {
class BattleModeRow;
}

namespace kestrel::settings {

/// The colours of a button set of the battle interface (the equipment slots use the first), by look.
struct HudSlotColors {
  engine::Color unavailableBackground{0.5f, 0.5f, 0.5f, 0.5f};
  engine::Color unavailableForeground{1, 1, 1, 0.2921f};
  engine::Color switchableBackground{1, 1, 1, 1};
  engine::Color switchableForeground{1, 1, 1, 1};
  engine::Color currentBackground{1, 0.9215686f, 0.015686275f, 1};
  engine::Color currentForeground{1, 1, 1, 1};
  float unavailableAlpha = 0.2f;
  template <class A>
  void Fields(A& a) {
    a("UnavailableBackground", unavailableBackground);
    a("UnavailableForeground", unavailableForeground);
    a("SwitchableBackground", switchableBackground);
    a("SwitchableForeground", switchableForeground);
    a("CurrentBackground", currentBackground);
    a("CurrentForeground", currentForeground);
    a("UnavailableAlpha", unavailableAlpha);
  }
};

/// A value derived on first request and kept; a copy starts empty, so it never
/// points into the object it was copied from.
template <class T>
struct DerivedCache {
  mutable std::optional<T> value;
  DerivedCache() = default;
  DerivedCache(const DerivedCache&) {}
  DerivedCache& operator=(const DerivedCache&) {
    value.reset();
    return *this;
  }
};

/// How an item model sits in the interface's previews; one per model name.
struct WeaponDisplayEntry {
  std::string name;
  engine::Vector3 gripPosition;
  engine::Quaternion gripRotation = engine::Quaternion::identity();
  engine::Vector3 modelPosition;
  engine::Vector3 modelEuler;  ///< degrees
  engine::Vector3 modelScale{1, 1, 1};
  /// Mount kinds 1 to 5 in order.
  std::array<engine::Vector3, 5> mountOffsets{};
  /// The item preview's own values, only carried along here.
  engine::Vector3 secondOffset;
  engine::Vector3 secondViewEulerAlt;
  engine::Vector3 firstPoint;
  engine::Vector3 firstViewEulerAlt;
  template <class A>
  void Fields(A& a) {
    a("Name", name);
    a("GripPosition", gripPosition);
    a("GripRotation", gripRotation);
    a("ModelPosition", modelPosition);
    a("ModelEuler", modelEuler);
    a("ModelScale", modelScale);
    a("MountOffsets", mountOffsets);
    a("SecondOffset", secondOffset);
    a("SecondViewEulerAlt", secondViewEulerAlt);
    a("FirstPoint", firstPoint);
    a("FirstViewEulerAlt", firstViewEulerAlt);
  }
};

/// The display entries, found by model name (the later of two equal names wins).
struct WeaponDisplayGroup {
  std::vector<WeaponDisplayEntry> Entries;
  /// Null when no entry has the name. The index is built on the first call;
  /// an entry list changed since is indexed again.
  const WeaponDisplayEntry* Find(const std::string& modelName) const;
  template <class A>
  void Fields(A& a) {
    a("Entries", Entries);
  }

 private:
  // No member initialisers: clang 14 cannot construct a nested class that has
  // them before the enclosing class is complete. Find sets every member.
  struct Index {
    std::map<std::string, size_t> byName;
    const WeaponDisplayEntry* data;
    size_t count;
  };
  DerivedCache<Index> index_;
};

/// What an attachment preview's effect component receives, in order.
struct AttachmentPreviewGroup {
  int32_t Mode = 0;
  std::array<int32_t, 4> Values{};
  float Intensity = 1;
  engine::Vector3 ColorA{1, 1, 1};
  engine::Vector3 ColorB{1, 1, 1};
  template <class A>
  void Fields(A& a) {
    a("Mode", Mode);
    a("Values", Values);
    a("Intensity", Intensity);
    a("ColorA", ColorA);
    a("ColorB", ColorB);
  }
};

class BattleSettings final : public engine::ScriptableObject {
 public:
  static constexpr const char* kTypeName = "BattleSettings";
  static constexpr const char* kResourcePath = "settings/BattleSettings";
  static constexpr uint32_t kLastMotionState = 49;
  /// The design height of the interface, in pixels.
  static constexpr float kDesignHeight = 1080;
  /// The folders of the asset path fields: the spawn assets (AssetPathA and B) and the character root (AssetPathC).
  static constexpr const char* kSpawnAssetFolder = "prefabs/";
  static constexpr const char* kCharacterAssetFolder = "prefabs/";

  template <size_t N>
  struct Values {
    std::array<float, N> V{};
    template <class A>
    void Fields(A& a) {
      a("Values", V);
    }
  };
  struct Empty {
    template <class A>
    void Fields(A&) {}
  };

  struct LayerMaskGroup {
    std::array<int32_t, 22> Masks{};
    /// What the body capsule casts and overlap tests collide with.
    int32_t BodyCastLayers = 0;
    /// Ground under a rope thrown from the ground.
    int32_t RopeGroundLayers = 0;
    /// What the position marker's ray hits: every layer but Ignore Raycast unless the asset says otherwise.
    int32_t MarkerRayLayers = ~(1 << 2);
    /// The vault path's line test toward the landing, and its swept box and landing capsule.
    int32_t VaultSightLayers = 0;
    int32_t VaultBodyLayers = 0;
    /// What a local shot's probe and a thrown object's segment probe meet.
    int32_t ShotLayers = ~(1 << 2);
    int32_t SegmentLayers = ~(1 << 2);
    /// What a remote player's shot rays and the portrait camera's line of sight meet.
    int32_t RemoteShotLayers = ~(1 << 2);
    int32_t PortraitSightLayers = ~(1 << 2);
    /// What the automatic rope's probe ahead of a running character meets.
    int32_t AutoRopeLayers = ~(1 << 2);
    /// What the throw preview's path meets.
    int32_t ThrowCastLayers = ~(1 << 2);
    /// What the aim classification ray meets.
    int32_t AimRayLayers = ~(1 << 2);
    /// Mask n, counted from 1.
    int32_t Mask(int n) const { return n >= 1 && n <= 22 ? Masks[static_cast<size_t>(n - 1)] : 0; }
    template <class A>
    void Fields(A& a) {
      a("Masks", Masks);
      a("BodyCastLayers", BodyCastLayers);
      a("RopeGroundLayers", RopeGroundLayers);
      a("MarkerRayLayers", MarkerRayLayers);
      a("VaultSightLayers", VaultSightLayers);
      a("VaultBodyLayers", VaultBodyLayers);
      a("ShotLayers", ShotLayers);
      a("SegmentLayers", SegmentLayers);
      a("RemoteShotLayers", RemoteShotLayers);
      a("PortraitSightLayers", PortraitSightLayers);
      a("AutoRopeLayers", AutoRopeLayers);
      a("ThrowCastLayers", ThrowCastLayers);
      a("AimRayLayers", AimRayLayers);
    }
  };

  /// Jumps through openings: the swept box's height, the entry and exit
  /// heights by board kind, the landing plane's distance beyond the board
  /// and the width of the sideways room search around a landing contact.
  struct VaultGroup {
    float SweepHeight = 1.0f;
    float VaultHeight = 1.0f;
    float VaultHeightOddKind = 0.6f;
    float LandingDistance = 0.8f;
    float LandingSearchWidth = 1.2f;
    template <class A>
    void Fields(A& a) {
      a("SweepHeight", SweepHeight);
      a("VaultHeight", VaultHeight);
      a("VaultHeightOddKind", VaultHeightOddKind);
      a("LandingDistance", LandingDistance);
      a("LandingSearchWidth", LandingSearchWidth);
    }
  };

  /// The reinforcing plate slots' range and space tests.
  /// The surveillance cameras: how long after a break the viewer is moved on
  /// (engine seconds), and how long a disabling effect on the viewer may last
  /// before it is forced out (session seconds).
  struct CameraPropGroup {
    float BreakLeaveDelay = 1.5f;
    float DisabledLeaveTime = 2.0f;
    /// Engine seconds the scan input is held before the camera reports what it sees.
    float ScanDuration = 1.5f;
    template <class A>
    void Fields(A& a) {
      a("BreakLeaveDelay", BreakLeaveDelay);
      a("DisabledLeaveTime", DisabledLeaveTime);
      a("ScanDuration", ScanDuration);
    }
  };

  /// Remote devices: how many touched players a flying device reports, what its touch probe
  /// meets, the viewport rectangle (x, y, width, height) its weapon searches, and whether looking
  /// down while the weapon kicks eats the kick first.
  struct RemoteDeviceGroup {
    int32_t TouchReportLimit = 3;
    int32_t TouchLayers = ~(1 << 2);
    std::array<float, 4> WeaponSearch{0, 0, 1, 1};
    bool RecoilAbsorb = false;
    template <class A>
    void Fields(A& a) {
      a("TouchReportLimit", TouchReportLimit);
      a("TouchLayers", TouchLayers);
      a("WeaponSearch", WeaponSearch);
      a("RecoilAbsorb", RecoilAbsorb);
    }
  };

  struct ReinforcementGroup {
    float MinFacingDot = 0.5f;
    float MinDownwardDot = 0.5f;
    float MaxReach = 2.0f;
    float StandOffDistance = 0.6f;
    float MaxHeightOffset = 1.0f;
    int32_t BlockingLayers = 0;
    template <class A>
    void Fields(A& a) {
      a("MinFacingDot", MinFacingDot);
      a("MinDownwardDot", MinDownwardDot);
      a("MaxReach", MaxReach);
      a("StandOffDistance", StandOffDistance);
      a("MaxHeightOffset", MaxHeightOffset);
      a("BlockingLayers", BlockingLayers);
    }
  };

  /// One window of the screen pulse: seconds before it opens (after the previous one ends) and its length.
  struct PulseWindow {
    float Lead = 0;
    float Length = 0;
    template <class A>
    void Fields(A& a) {
      a("Lead", Lead);
      a("Length", Length);
    }
  };

  /// The barricade slot's checks: the progress a local player may still
  /// pass, the stand offsets, what blocks a board's space, and the aim limits.
  struct BoardGroup {
    float ProgressThreshold = 0.0f;
    float BoardStandOffset = 0.5f;
    float FreeStandOffset = 0.5f;
    int32_t BlockingLayers = 0;
    std::vector<std::string> BlockingTags;
    float MaxHeightOffset = 1.0f;
    float MinFacingDot = 0.5f;
    float MaxReach = 2.0f;
    template <class A>
    void Fields(A& a) {
      a("ProgressThreshold", ProgressThreshold);
      a("BoardStandOffset", BoardStandOffset);
      a("FreeStandOffset", FreeStandOffset);
      a("BlockingLayers", BlockingLayers);
      a("BlockingTags", BlockingTags);
      a("MaxHeightOffset", MaxHeightOffset);
      a("MinFacingDot", MinFacingDot);
      a("MaxReach", MaxReach);
    }
  };

  /// The board's child trigger margins and its approach points' heights and limits.
  struct BoardInteractionGroup {
    engine::Vector3 TriggerMargins{0.3f, 2.0f, 0.5f};
    float ApproachHeightOuter = 0.0f;
    float ApproachHeightInner = 0.0f;
    float MaxApproachDistanceSq = 4.0f;
    float MaxLateralDistanceSq = 1.0f;
    float MinApproachDot = 0.5f;
    template <class A>
    void Fields(A& a) {
      a("TriggerMargins", TriggerMargins);
      a("ApproachHeightOuter", ApproachHeightOuter);
      a("ApproachHeightInner", ApproachHeightInner);
      a("MaxApproachDistanceSq", MaxApproachDistanceSq);
      a("MaxLateralDistanceSq", MaxLateralDistanceSq);
      a("MinApproachDot", MinApproachDot);
    }
  };

  /// Position markers: how long one stays, the local player's cooldown (seconds) and the ray's reach (metres).
  struct MarkerGroup {
    float Duration = 8.0f;
    float Cooldown = 5.0f;
    float MaxDistance = 100.0f;
    template <class A>
    void Fields(A& a) {
      a("Duration", Duration);
      a("Cooldown", Cooldown);
      a("MaxDistance", MaxDistance);
    }
  };

  /// Windows: the capsule an indoor rope throw needs free, and the one a jump in through a window needs free.
  struct WindowGroup {
    float ThrowCapsuleRadius = 0.3f;
    float ThrowCapsuleLength = 1.0f;
    float ThrowCapsuleRise = 1.0f;
    float ThrowCapsuleForward = 0.3f;
    int32_t ThrowLayers = 0;
    float JumpCapsuleRadius = 0.3f;
    float JumpCapsuleLengthFraction = 1.0f;
    float JumpEndExtension = 0.5f;
    int32_t JumpLayers = 0;
    template <class A>
    void Fields(A& a) {
      a("ThrowCapsuleRadius", ThrowCapsuleRadius);
      a("ThrowCapsuleLength", ThrowCapsuleLength);
      a("ThrowCapsuleRise", ThrowCapsuleRise);
      a("ThrowCapsuleForward", ThrowCapsuleForward);
      a("ThrowLayers", ThrowLayers);
      a("JumpCapsuleRadius", JumpCapsuleRadius);
      a("JumpCapsuleLengthFraction", JumpCapsuleLengthFraction);
      a("JumpEndExtension", JumpEndExtension);
      a("JumpLayers", JumpLayers);
    }
  };

  struct PoseBlendGroup {
    // Per quantity: the times to leave pose 1, to return to it and to pass between poses 2 and 3.
    std::array<float, 9> Times{};
    std::array<float, 3> FollowRates{};
    float TiltFactorA = 0;
    float TiltFactorB = 0;
    float SideOffsetScale = 0;
    template <class A>
    void Fields(A& a) {
      a("Times", Times);
      a("FollowRates", FollowRates);
      a("TiltFactorA", TiltFactorA);
      a("TiltFactorB", TiltFactorB);
      a("SideOffsetScale", SideOffsetScale);
    }
  };

  struct MountedGunGroup {
    float MountDistance = 0.5f;
    float LeaveTime = 1.0f;
    /// Where a character stands to operate a mounted gun, and its eye, in the gun's operate space.
    engine::Vector3 MountPosition{0, 0, -0.8f};
    engine::Vector3 MountEyePosition{0, 1.45f, -0.6f};
    float PanCapsuleHeight = 1.8f;
    float PanCapsuleRadius = 0.4f;
    float PanCapsuleLift = 0.1f;
    /// Seconds to blend back to the body height once off a set-up gun.
    float EyeHeightBlendTime = 0.3f;
    template <class A>
    void Fields(A& a) {
      a("MountDistance", MountDistance);
      a("LeaveTime", LeaveTime);
      a("MountPosition", MountPosition);
      a("MountEyePosition", MountEyePosition);
      a("PanCapsuleHeight", PanCapsuleHeight);
      a("PanCapsuleRadius", PanCapsuleRadius);
      a("PanCapsuleLift", PanCapsuleLift);
      a("EyeHeightBlendTime", EyeHeightBlendTime);
    }
  };

  struct ItemNodeRayGroup {
    float MinNormalDot = 0.5f;
    float RayExtension = 0.15f;
    int32_t MaxRays = 5;
    template <class A>
    void Fields(A& a) {
      a("MinNormalDot", MinNormalDot);
      a("RayExtension", RayExtension);
      a("MaxRays", MaxRays);
    }
  };

  struct FloorHeightGroup {
    float FirstFloor = 0;
    float SecondFloor = 0;
    float Roof = 0;
    engine::Vector3 OutdoorExtent;
    template <class A>
    void Fields(A& a) {
      a("FirstFloor", FirstFloor);
      a("SecondFloor", SecondFloor);
      a("Roof", Roof);
      a("OutdoorExtent", OutdoorExtent);
    }
  };

  struct AccelerationGroup {
    float Acceleration = 0;
    float ValueB = 0;
    float ValueC = 0;
    template <class A>
    void Fields(A& a) {
      a("Acceleration", Acceleration);
      a("ValueB", ValueB);
      a("ValueC", ValueC);
    }
  };

  struct MoveSpeedGroup {
    /// Largest speeds: any other state; 3; 4, 5, 35, 36; 2; 18, 19, 27, 28; 41; 46.
    std::array<float, 7> Speeds{};
    /// The largest move speed of a motion state.
    float MaxSpeedFor(int motionState) const;
    template <class A>
    void Fields(A& a) {
      a("Speeds", Speeds);
    }
  };

  struct MeleeGroup {
    float KnifeAttackTime = 0.566f;
    float KnifeInterruptTime = 0.35f;
    float ButtAttackTime = 0.966f;
    float KnifeDisplayTime = 0.2f;
    float KnifeDamageTime = 0.1f;
    float ButtDamageTime = 0.3f;
    float TurnCheckRadius = 0.5f;
    float ValueH = 3.0f;
    float ValueI = 700;
    template <class A>
    void Fields(A& a) {
      a("KnifeAttackTime", KnifeAttackTime);
      a("KnifeInterruptTime", KnifeInterruptTime);
      a("ButtAttackTime", ButtAttackTime);
      a("KnifeDisplayTime", KnifeDisplayTime);
      a("KnifeDamageTime", KnifeDamageTime);
      a("ButtDamageTime", ButtDamageTime);
      a("TurnCheckRadius", TurnCheckRadius);
      a("ValueH", ValueH);
      a("ValueI", ValueI);
    }
  };

  struct DamageWarningGroup {
    float RedZone = 0;
    float WhiteZone = 0;
    template <class A>
    void Fields(A& a) {
      a("RedZone", RedZone);
      a("WhiteZone", WhiteZone);
    }
  };

  struct RetrieveGroup {
    float EdgeAngle = 0.1f;
    float MaxDistance = 2.0f;
    engine::Vector3 BoxSize{0.2f, 0.1f, 0.2f};
    float MaxSightDistance = 0.5f;
    template <class A>
    void Fields(A& a) {
      a("EdgeAngle", EdgeAngle);
      a("MaxDistance", MaxDistance);
      a("BoxSize", BoxSize);
      a("MaxSightDistance", MaxSightDistance);
    }
  };

  /// The quick use of an item while another stays in hand.
  struct QuickUseGroup {
    /// Seconds of the use at rate 1 (times the item in use's rate), and of the weight fade.
    float QuickUseDuration = 0.8f;
    float QuickUseFadeTime = 0.1f;
    template <class A>
    void Fields(A& a) {
      a("QuickUseDuration", QuickUseDuration);
      a("QuickUseFadeTime", QuickUseFadeTime);
    }
  };

  /// What the operating items read: the wall item's hints (no target, the way blocked) and the height its
  /// path test walks with, the drone's placement distance ahead of the eye, the body height a remote
  /// board operation blends to, and the two values the remote view is started with.
  struct OperateTargetGroup {
    int32_t NoTargetHint = 10101;
    int32_t PathBlockedHint = 39;
    float PathTestHeight = 1.8f;
    float PlacementDistance = 0.5f;
    float OperateBodyHeight = 1.0f;
    int32_t RemoteViewA = 0;
    int32_t RemoteViewB = 0;
    template <class A>
    void Fields(A& a) {
      a("NoTargetHint", NoTargetHint);
      a("PathBlockedHint", PathBlockedHint);
      a("PathTestHeight", PathTestHeight);
      a("PlacementDistance", PlacementDistance);
      a("OperateBodyHeight", OperateBodyHeight);
      a("RemoteViewA", RemoteViewA);
      a("RemoteViewB", RemoteViewB);
    }
  };

  /// Installing items on the level's mount points: the walk into the mount pose, the stand-point and
  /// body offsets in the mount's frame, the place check's lift and mask, the activation delay.
  struct MountPointGroup {
    float WalkInDuration = 0.3f;
    engine::Vector3 OffsetA{0, 0, -0.6f};
    engine::Quaternion RotationOffset = engine::Quaternion::identity();
    engine::Vector3 OffsetOther{0, 0, 0};
    engine::Vector3 OffsetKind0{0, 0, 0};
    engine::Vector3 EyeOffsetVariant{0, 1.2f, 0};
    engine::Vector3 EyeOffsetPlain{0, 1.6f, 0};
    engine::Quaternion BodyRotationOffset = engine::Quaternion::identity();
    engine::Quaternion AimRotationOffset = engine::Quaternion::identity();
    float ActivationDelay = 1.0f;
    engine::Vector3 BoundsCentre{0, 0, 0};
    /// Lifts the place check box above the ground; the layers that block it.
    float Lift = 0.05f;
    int32_t BlockingMask = -1;
    template <class A>
    void Fields(A& a) {
      a("WalkInDuration", WalkInDuration);
      a("OffsetA", OffsetA);
      a("RotationOffset", RotationOffset);
      a("OffsetOther", OffsetOther);
      a("OffsetKind0", OffsetKind0);
      a("EyeOffsetVariant", EyeOffsetVariant);
      a("EyeOffsetPlain", EyeOffsetPlain);
      a("BodyRotationOffset", BodyRotationOffset);
      a("AimRotationOffset", AimRotationOffset);
      a("ActivationDelay", ActivationDelay);
      a("BoundsCentre", BoundsCentre);
      a("Lift", Lift);
      a("BlockingMask", BlockingMask);
    }
  };

  struct AimAssistSwitchGroup {
    bool PreferCharacters = true;
    bool OnlyWhileFiring = true;
    bool AssistHead = true;
    bool DragShiftsTarget = true;
    bool WhileMoving = false;
    bool WhileRightPressed = false;
    float CheckInterval = 1.0f;
    bool ForceCancelsDrag = false;
    float ResistanceAngle = 0.7f;
    bool GetAssistHead() const;
    template <class A>
    void Fields(A& a) {
      a("PreferCharacters", PreferCharacters);
      a("OnlyWhileFiring", OnlyWhileFiring);
      a("AssistHead", AssistHead);
      a("DragShiftsTarget", DragShiftsTarget);
      a("WhileMoving", WhileMoving);
      a("WhileRightPressed", WhileRightPressed);
      a("CheckInterval", CheckInterval);
      a("ForceCancelsDrag", ForceCancelsDrag);
      a("ResistanceAngle", ResistanceAngle);
    }
  };

  struct AimAssistParameterGroup {
    float FiringWait = 0.2f;
    float ReleaseDistance = 0.01f;
    float RangeA = 10;
    float RangeB = 0.5f;
    float HipA = 10;
    float HipB = 3;
    float SightA = 10;
    float SightB = 3;
    float FormulaAngle = 60;
    float StopDistance = 1;
    float GetRangeA() const;
    float GetRangeB() const;
    float GetHipA() const;
    float GetHipB() const;
    float GetSightA() const;
    float GetSightB() const;
    template <class A>
    void Fields(A& a) {
      a("FiringWait", FiringWait);
      a("ReleaseDistance", ReleaseDistance);
      a("RangeA", RangeA);
      a("RangeB", RangeB);
      a("HipA", HipA);
      a("HipB", HipB);
      a("SightA", SightA);
      a("SightB", SightB);
      a("FormulaAngle", FormulaAngle);
      a("StopDistance", StopDistance);
    }
  };

  struct DragSensitivityGroup {
    float HorizontalP = 1200;
    float HorizontalQ = 180;
    float VerticalP = 540;
    float VerticalQ = 120;
    float SniperFactorH = 50;  ///< percent, from 1
    float SniperFactorV = 50;
    float ShieldFactorH = 100;
    float ShieldFactorV = 100;
    bool RaiseCancelsDownDrag = false;
    engine::Vector3 AutoDrag;
    float GetHorizontalP() const;
    float GetHorizontalQ() const;
    float GetVerticalP() const;
    float GetVerticalQ() const;
    float GetSniperFactorH() const;
    float GetSniperFactorV() const;
    template <class A>
    void Fields(A& a) {
      a("HorizontalP", HorizontalP);
      a("HorizontalQ", HorizontalQ);
      a("VerticalP", VerticalP);
      a("VerticalQ", VerticalQ);
      a("SniperFactorH", SniperFactorH);
      a("SniperFactorV", SniperFactorV);
      a("ShieldFactorH", ShieldFactorH);
      a("ShieldFactorV", ShieldFactorV);
      a("RaiseCancelsDownDrag", RaiseCancelsDownDrag);
      a("AutoDrag", AutoDrag);
    }
  };

  struct DragPanGroup {
    float Smoothing = 20.0f;
    int32_t Mode = 0;
    float PlanASpeed = 0.5f;
    float PlanACompanion = 0.5f;
    /// The second plan: sensitivity, slopes, speed bounds and factor.
    std::array<float, 11> PlanB{1.0f, 0.01f, 0.01f, 1000, 5000, 1.0f, 0.01f, 0.01f, 1000, 5000, 3.0f};
    float ZeroSpeed = 0.01f;
    float ChangeFactor = 3.0f;
    float MinChange = 1.0f;
    bool LogNoInterpolation = false;
    bool StartMarksDirty = true;
    bool StopMarksDirty = true;
    bool SmoothingOff = true;
    int32_t HistoryCount = 3;
    int32_t OptimisationMode = 0;
    /// Values 1 to 18 in field order (2 is Mode, read through GetMode).
    float GetValue(int n) const;
    int32_t GetMode() const;
    int32_t GetHistoryCount() const;
    template <class A>
    void Fields(A& a) {
      a("Smoothing", Smoothing);
      a("Mode", Mode);
      a("PlanASpeed", PlanASpeed);
      a("PlanACompanion", PlanACompanion);
      a("PlanB", PlanB);
      a("ZeroSpeed", ZeroSpeed);
      a("ChangeFactor", ChangeFactor);
      a("MinChange", MinChange);
      a("LogNoInterpolation", LogNoInterpolation);
      a("StartMarksDirty", StartMarksDirty);
      a("StopMarksDirty", StopMarksDirty);
      a("SmoothingOff", SmoothingOff);
      a("HistoryCount", HistoryCount);
      a("OptimisationMode", OptimisationMode);
    }
  };

  struct PlatformViewGroup {
    float SkipHeight = 0;
    std::array<float, 4> Values{};
    template <class A>
    void Fields(A& a) {
      a("SkipHeight", SkipHeight);
      a("Values", Values);
    }
  };

  struct DyingRescueGroup {
    float BreakJumpHeight = 0;
    float FallTime = 0;
    float RescueDistanceSq = 0;
    float RescueSightDistanceSq = 0;
    engine::Vector3 DyingBounds;
    float EdgeOffsetThreshold = 0;
    template <class A>
    void Fields(A& a) {
      a("BreakJumpHeight", BreakJumpHeight);
      a("FallTime", FallTime);
      a("RescueDistanceSq", RescueDistanceSq);
      a("RescueSightDistanceSq", RescueSightDistanceSq);
      a("DyingBounds", DyingBounds);
      a("EdgeOffsetThreshold", EdgeOffsetThreshold);
    }
  };

  struct ThrowLineGroup {
    engine::Vector2 StartA;
    engine::Vector2 StartB;
    /// The throw preview: where its flight starts in front of the view origin, the line's start offset in
    /// the camera's axes, and the landing marker's size.
    float StartDistance = 0.5f;
    float StartOffsetX = 0;
    float StartOffsetY = 0;
    float LandingMarkerSize = 1;
    template <class A>
    void Fields(A& a) {
      a("StartA", StartA);
      a("StartB", StartB);
      a("StartDistance", StartDistance);
      a("StartOffsetX", StartOffsetX);
      a("StartOffsetY", StartOffsetY);
      a("LandingMarkerSize", LandingMarkerSize);
    }
  };

  /// A rope throw: the state's total time, when rope and hook appear, when the view is pulled.
  struct RopeThrow {
    float Total = 0.83f;
    float Appear = 0.2f;
    float Pull = 0.2f;
    template <class A>
    void Fields(A& a) {
      a("Total", Total);
      a("Appear", Appear);
      a("Pull", Pull);
    }
  };

  /// The rope thrown by itself at a wall the character runs at: on or off, the
  /// least facing (dot of forward and the wall normal), seconds of running
  /// before it, and the probe's length.
  struct AutoRopeGroup {
    bool Enabled = true;
    float MinFacingDot = 0.7f;
    float Delay = 0.5f;
    float ProbeLength = 1.5f;
    template <class A>
    void Fields(A& a) {
      a("Enabled", Enabled);
      a("MinFacingDot", MinFacingDot);
      a("Delay", Delay);
      a("ProbeLength", ProbeLength);
    }
  };

  struct RopeGroup {
    float ThrowWallDistance = 0.8f;
    float GroundHangHeight = 0.7f;
    float RoofHangDepth = 0.7f;
    float RailingHangDepth = 0.7f;
    float IndoorHangHeight = 0.7f;
    float MaxFacingAngle = 1.0472f;  ///< radians
    RopeThrow GroundThrow;
    RopeThrow RoofThrow;
    RopeThrow IndoorThrow;
    float IndoorDisplacement = 0.2f;
    RopeThrow RailingThrow;
    float GroundToRope = 0.8f;
    float RoofToRopeA = 0.4f;
    float RoofToRopeB = 0.4f;
    float WindowToRope = 0.8f;
    std::array<float, 3> RailingToRope{0.4333f, 0.6333f, 1.2667f};
    float RopeToGround = 0.4f;
    float RopeToRoofA = 0.2f;
    float RopeToRoofB = 0.2f;
    float WindowSwingBack = 0.5f;
    float WindowSwingIn = 0.4f;
    float FlipTime = 0.2f;
    float ValueA = 0.2f;
    float ValueB = 0.4f;
    engine::Vector3 UprightBase{-10, 0, 0};
    engine::Vector3 InvertedBase{80, 0, 180};
    float UprightPitchMin = -10;
    float UprightPitchMax = 80;
    float InvertedPitchMin = -10;
    float InvertedPitchMax = 80;
    /// Throws from the ground, a roof, indoors, a railing; entries from the same.
    std::array<float, 8> TargetPitches{80, 80, 80, 0, 80, 80, 80, 0};
    float UpperLeaveUpright = 0.5f;
    float UpperLeaveInverted = 0.5f;
    float LowerLeaveUpright = 0.5f;
    float LowerLeaveInverted = 0.5f;
    float TurnUpper = 0.6f;
    float TurnLower = 0.6f;
    float GroundLeaveDistance = 0.28f;
    float RoofExitDistance = 0.5f;
    float RailingThrowDistance = 0.5f;
    float ValueC = 1.4f;
    float PoseHeight = 1.0f;
    engine::Vector3 VectorA{0, -0.2f, 0.3f};
    engine::Vector3 VectorB{40, 0, 0};
    template <class A>
    void Fields(A& a) {
      a("ThrowWallDistance", ThrowWallDistance);
      a("GroundHangHeight", GroundHangHeight);
      a("RoofHangDepth", RoofHangDepth);
      a("RailingHangDepth", RailingHangDepth);
      a("IndoorHangHeight", IndoorHangHeight);
      a("MaxFacingAngle", MaxFacingAngle);
      a("GroundThrow", GroundThrow);
      a("RoofThrow", RoofThrow);
      a("IndoorThrow", IndoorThrow);
      a("IndoorDisplacement", IndoorDisplacement);
      a("RailingThrow", RailingThrow);
      a("GroundToRope", GroundToRope);
      a("RoofToRopeA", RoofToRopeA);
      a("RoofToRopeB", RoofToRopeB);
      a("WindowToRope", WindowToRope);
      a("RailingToRope", RailingToRope);
      a("RopeToGround", RopeToGround);
      a("RopeToRoofA", RopeToRoofA);
      a("RopeToRoofB", RopeToRoofB);
      a("WindowSwingBack", WindowSwingBack);
      a("WindowSwingIn", WindowSwingIn);
      a("FlipTime", FlipTime);
      a("ValueA", ValueA);
      a("ValueB", ValueB);
      a("UprightBase", UprightBase);
      a("InvertedBase", InvertedBase);
      a("UprightPitchMin", UprightPitchMin);
      a("UprightPitchMax", UprightPitchMax);
      a("InvertedPitchMin", InvertedPitchMin);
      a("InvertedPitchMax", InvertedPitchMax);
      a("TargetPitches", TargetPitches);
      a("UpperLeaveUpright", UpperLeaveUpright);
      a("UpperLeaveInverted", UpperLeaveInverted);
      a("LowerLeaveUpright", LowerLeaveUpright);
      a("LowerLeaveInverted", LowerLeaveInverted);
      a("TurnUpper", TurnUpper);
      a("TurnLower", TurnLower);
      a("GroundLeaveDistance", GroundLeaveDistance);
      a("RoofExitDistance", RoofExitDistance);
      a("RailingThrowDistance", RailingThrowDistance);
      a("ValueC", ValueC);
      a("PoseHeight", PoseHeight);
      a("VectorA", VectorA);
      a("VectorB", VectorB);
    }
  };

  /// An effect prefab path and its seconds.
  struct TimedEffect {
    std::string Path;
    float Duration = 0;
    template <class A>
    void Fields(A& a) {
      a("Path", Path);
      a("Duration", Duration);
    }
  };

  struct EffectGroup {
    /// Impact points, character hit, bullet trail, bullet hole, injury and death, warning, falling
    /// and ground effects of hit scenery, explosives, melee, destructibles, carts and cameras.
    std::array<bool, 12> Categories{};
    float ScaleA = 1.0f;
    float ScaleB = 1.0f;
    int32_t MaxCount = 20;
    float FadeA = 0.5f;
    float FadeB = 0.5f;
    /// A hit on a character's body: its effect (empty: none) and seconds, and the list effects.
    std::string BodyHitEffect;
    float BodyHitDuration = 1.0f;
    std::vector<TimedEffect> BodyHitEffects;
    template <class A>
    void Fields(A& a) {
      a("Categories", Categories);
      a("ScaleA", ScaleA);
      a("ScaleB", ScaleB);
      a("MaxCount", MaxCount);
      a("FadeA", FadeA);
      a("FadeB", FadeB);
      a("BodyHitEffect", BodyHitEffect);
      a("BodyHitDuration", BodyHitDuration);
      a("BodyHitEffects", BodyHitEffects);
    }
  };

  struct BulletHoleGroup {
    int32_t MaxCount = 32;
    float Size = 0.08f;
    template <class A>
    void Fields(A& a) {
      a("MaxCount", MaxCount);
      a("Size", Size);
    }
  };

  struct BattleStartGroup {
    std::string AgentPrefab = "Battle/RemoteAgent";
    std::string LocalAgentPrefab = "Battle/LocalAgent";
    float CameraNearClip = 0.05f;
    /// The second value of the mode view's refresh.
    int32_t ModeViewValue = 0;
    template <class A>
    void Fields(A& a) {
      a("AgentPrefab", AgentPrefab);
      a("LocalAgentPrefab", LocalAgentPrefab);
      a("CameraNearClip", CameraNearClip);
      a("ModeViewValue", ModeViewValue);
    }
  };

  /// The down sequence: fall, rope drop, hold; the probe below a character on a rope.
  struct DownGroup {
    float DownDuration = 1.0f;
    float RopeDownTime = 0.5f;
    float RopeExtraTime = 0.5f;
    float HoldTime = 3.0f;
    /// The view point's offset from the body while down.
    engine::Vector3 ViewOffset{0, 0.3f, 0};
    float FallAcceleration = 9.81f;
    float BodyProbeLength = 1.8f;
    template <class A>
    void Fields(A& a) {
      a("DownDuration", DownDuration);
      a("RopeDownTime", RopeDownTime);
      a("RopeExtraTime", RopeExtraTime);
      a("HoldTime", HoldTime);
      a("ViewOffset", ViewOffset);
      a("FallAcceleration", FallAcceleration);
      a("BodyProbeLength", BodyProbeLength);
    }
  };

  /// The hold pose around a device: offsets (flag clear, flag set) and rotations (Euler degrees).
  struct HoldGroup {
    engine::Vector3 FirstOffset{0, 1.2f, -0.5f};
    engine::Vector3 FirstOffsetFlagged{0, 0.8f, -0.5f};
    engine::Vector3 FirstRotation{30, 0, 0};
    engine::Vector3 SecondOffset{0, 0, -0.6f};
    engine::Vector3 SecondOffsetFlagged{0, 0, -0.4f};
    engine::Vector3 SecondRotation{0, 0, 0};
    template <class A>
    void Fields(A& a) {
      a("FirstOffset", FirstOffset);
      a("FirstOffsetFlagged", FirstOffsetFlagged);
      a("FirstRotation", FirstRotation);
      a("SecondOffset", SecondOffset);
      a("SecondOffsetFlagged", SecondOffsetFlagged);
      a("SecondRotation", SecondRotation);
    }
  };

  /// Leaping through an opening.
  struct LeapGroup {
    float LeapHeight = 0.5f;
    float LeapSpeed = 3.0f;
    float ViewTime = 0.3f;
    float FinalViewTime = 0.3f;
    /// Reaching the first point, the pause included.
    float FirstStepTime = 0.4f;
    float PauseTime = 0.1f;
    /// Their difference is the landing time.
    float LandingTimeA = 0.5f;
    float LandingTimeB = 0.2f;
    float ViewLift = 0.2f;
    template <class A>
    void Fields(A& a) {
      a("LeapHeight", LeapHeight);
      a("LeapSpeed", LeapSpeed);
      a("ViewTime", ViewTime);
      a("FinalViewTime", FinalViewTime);
      a("FirstStepTime", FirstStepTime);
      a("PauseTime", PauseTime);
      a("LandingTimeA", LandingTimeA);
      a("LandingTimeB", LandingTimeB);
      a("ViewLift", ViewLift);
    }
  };

  /// The body's turn towards the view: thresholds of the drift (degrees) and
  /// the turn times (seconds) by motion state.
  struct TurnGroup {
    float UpperThreshold = 45.0f;
    float LowerThreshold = -45.0f;
    float DefaultDuration = 0.3f;
    /// Motion states 3 and 22.
    float CrouchDuration = 0.35f;
    /// Motion states 4, 5, 24 and 25.
    float ProneDuration = 0.5f;
    /// Motion state 2.
    float Motion2Duration = 0.2f;
    template <class A>
    void Fields(A& a) {
      a("UpperThreshold", UpperThreshold);
      a("LowerThreshold", LowerThreshold);
      a("DefaultDuration", DefaultDuration);
      a("CrouchDuration", CrouchDuration);
      a("ProneDuration", ProneDuration);
      a("Motion2Duration", Motion2Duration);
    }
  };

  /// Other players' items.
  struct RemoteItemGroup {
    /// The prefab shown where a thrown item leaves the hand.
    std::string ReleaseMarkerPrefab = "Battle/ReleaseMarker";
    /// The rope: seconds of the blend into the hold pose, the placement's offset
    /// in the frame of the reported pose, and the seconds the placed launch object's anchor window lasts.
    float RopeAttachTime = 0.3f;
    engine::Vector3 RopePlacementOffset{0, 0, 0};
    float RopeAnchorWindow = 1.0f;
    /// The placeable items' placement preview.
    std::string PlacementPreviewPrefab = "Battle/PlacementPreview";
    /// The range indicator an item stretches towards its target.
    std::string RangeIndicatorPrefab = "Battle/RangeIndicator";
    template <class A>
    void Fields(A& a) {
      a("ReleaseMarkerPrefab", ReleaseMarkerPrefab);
      a("RopeAttachTime", RopeAttachTime);
      a("RopePlacementOffset", RopePlacementOffset);
      a("RopeAnchorWindow", RopeAnchorWindow);
      a("PlacementPreviewPrefab", PlacementPreviewPrefab);
      a("RangeIndicatorPrefab", RangeIndicatorPrefab);
    }
  };

  /// The local character's movement states: stance heights, timed stance
  /// changes, the knock-down, obstacles, traversal anchors, the rope states'
  /// own values (the rope throw and entry times are the rope group's) and tips.
  struct MovementGroup {
    float StandingHeight = 1.8f;
    float CrouchingHeight = 1.2f;
    float ProneBodyLength = 1.6f;
    float StandingHeightOffset = 1.6f;
    /// The capsule radius of the space tests when the character has no controller.
    float ColliderRadius = 0.3f;
    int32_t CharacterLayers = 1;
    float StandToProneDuration = 0.6f;
    float CrouchToProneDuration = 0.5f;
    float ProneToStandDuration = 0.7f;
    float ProneToCrouchDuration = 0.5f;
    float ProneSwitchDuration = 0.4f;
    float StandUpItemDelay = 0.3f;
    float KnockDownDuration = 0.8f;
    float MinSwitchTime = 0.2f;
    float ObstacleClimbDuration = 1.0f;
    float ObstacleClimbBlendDuration = 0.6f;
    float ObstacleUseCooldown = 0.5f;
    float AnchorEnterBottomDuration = 0.5f;
    float AnchorEnterTopDuration = 0.7f;
    float AnchorExitBottomDuration = 0.5f;
    float AnchorExitTopDuration = 0.7f;
    /// Degrees.
    float AnchorYawMin = -60;
    float AnchorYawMax = 60;
    float AnchorLookLimitDuration = 0.3f;
    float AnchorLookAngle = 60;
    /// Metres per second along an anchor without a speed row.
    float AnchorClimbSpeed = 1.0f;
    /// The default pitch limits of the look (degrees).
    engine::Vector2 LookLimits{-80, 80};
    float WindowEntryPhase3Duration = 0.3f;
    float WindowEntryPhase4Duration = 0.4f;
    float ClimbOutMargin1 = 0.5f;
    float ClimbOutMargin2 = 0.8f;
    float LandProbeLength1 = 1.0f;
    float LandProbeLength2 = 1.6f;
    float LandOffset = 0.4f;
    float FlipClearance = 1.8f;
    float InvertMinDepth = 1.5f;
    engine::Vector3 WindowEndOffset{0, 0, 0.6f};
    engine::Vector3 WindowEndEuler{0, 180, 0};
    int32_t RopeProbeMask = 1;
    /// The scene object a window entry leaves behind.
    int32_t WindowEntryObjectId = 20012;
    /// Tip text ids: no room to crouch (standing up and lying down use the hint group's).
    int32_t CrouchBlockedTip = 22;
    /// The capsule height of the rope and flip states.
    float LowHeight = 0.9f;
    /// Seconds: after leaving the sprint state (input phases read as 0), the two
    /// sprint gates from entering it, and the climb gate.
    float LeaveSprintDelay = 0.2f;
    float SprintDelayA = 0.3f;
    float SprintDelayB = 0.5f;
    float ClimbGateDelay = 0.4f;
    /// Seconds between two climb-target searches after a climb.
    float ClimbRepeatInterval = 0.5f;
    /// The horizontal radius of the push between characters, and how far past contact it pushes.
    float SeparationRadius = 0.3f;
    float SeparationMargin = 0.01f;
    /// The horizontal offset of the trigger sensor's probe points from the character's axis.
    float ProbeRadius = 0.4f;
    /// The height offset dropped when leaving a planar traversal.
    float TraversalExitDrop = 0.3f;
    /// Degrees of body roll per unit of lean, and the view's extra roll.
    float LeanRollAngle = 10;
    float LeanRollExtra = 5;
    float SwayScale = 1;
    /// The room test of the look with a room test: a capsule this far ahead, between the heights.
    float RoomProbeForward = 0.6f;
    float RoomProbeHeightA = 0.5f;
    float RoomProbeRadius = 0.25f;
    float RoomProbeHeightB = 1.2f;
    int32_t LookRoomMask = 1;
    /// Degrees per swipe unit (x, y) of the look pad, normally and while a fire control is held.
    engine::Vector2 LookSensitivity{0.2f, 0.2f};
    engine::Vector2 LookSensitivityFiring{0.1f, 0.1f};
    /// The look history: 0 off, 1 and 2 keep the last swipes, 3 also empties between touches.
    int32_t LookHistoryMode = 0;
    int32_t LookHistoryLength = 3;
    template <class A>
    void Fields(A& a) {
      a("StandingHeight", StandingHeight);
      a("CrouchingHeight", CrouchingHeight);
      a("ProneBodyLength", ProneBodyLength);
      a("StandingHeightOffset", StandingHeightOffset);
      a("ColliderRadius", ColliderRadius);
      a("CharacterLayers", CharacterLayers);
      a("StandToProneDuration", StandToProneDuration);
      a("CrouchToProneDuration", CrouchToProneDuration);
      a("ProneToStandDuration", ProneToStandDuration);
      a("ProneToCrouchDuration", ProneToCrouchDuration);
      a("ProneSwitchDuration", ProneSwitchDuration);
      a("StandUpItemDelay", StandUpItemDelay);
      a("KnockDownDuration", KnockDownDuration);
      a("MinSwitchTime", MinSwitchTime);
      a("ObstacleClimbDuration", ObstacleClimbDuration);
      a("ObstacleClimbBlendDuration", ObstacleClimbBlendDuration);
      a("ObstacleUseCooldown", ObstacleUseCooldown);
      a("AnchorEnterBottomDuration", AnchorEnterBottomDuration);
      a("AnchorEnterTopDuration", AnchorEnterTopDuration);
      a("AnchorExitBottomDuration", AnchorExitBottomDuration);
      a("AnchorExitTopDuration", AnchorExitTopDuration);
      a("AnchorYawMin", AnchorYawMin);
      a("AnchorYawMax", AnchorYawMax);
      a("AnchorLookLimitDuration", AnchorLookLimitDuration);
      a("AnchorLookAngle", AnchorLookAngle);
      a("AnchorClimbSpeed", AnchorClimbSpeed);
      a("LookLimits", LookLimits);
      a("WindowEntryPhase3Duration", WindowEntryPhase3Duration);
      a("WindowEntryPhase4Duration", WindowEntryPhase4Duration);
      a("ClimbOutMargin1", ClimbOutMargin1);
      a("ClimbOutMargin2", ClimbOutMargin2);
      a("LandProbeLength1", LandProbeLength1);
      a("LandProbeLength2", LandProbeLength2);
      a("LandOffset", LandOffset);
      a("FlipClearance", FlipClearance);
      a("InvertMinDepth", InvertMinDepth);
      a("WindowEndOffset", WindowEndOffset);
      a("WindowEndEuler", WindowEndEuler);
      a("RopeProbeMask", RopeProbeMask);
      a("WindowEntryObjectId", WindowEntryObjectId);
      a("CrouchBlockedTip", CrouchBlockedTip);
      a("LowHeight", LowHeight);
      a("LeaveSprintDelay", LeaveSprintDelay);
      a("SprintDelayA", SprintDelayA);
      a("SprintDelayB", SprintDelayB);
      a("ClimbGateDelay", ClimbGateDelay);
      a("ClimbRepeatInterval", ClimbRepeatInterval);
      a("SeparationRadius", SeparationRadius);
      a("SeparationMargin", SeparationMargin);
      a("ProbeRadius", ProbeRadius);
      a("TraversalExitDrop", TraversalExitDrop);
      a("LeanRollAngle", LeanRollAngle);
      a("LeanRollExtra", LeanRollExtra);
      a("SwayScale", SwayScale);
      a("RoomProbeForward", RoomProbeForward);
      a("RoomProbeHeightA", RoomProbeHeightA);
      a("RoomProbeRadius", RoomProbeRadius);
      a("RoomProbeHeightB", RoomProbeHeightB);
      a("LookRoomMask", LookRoomMask);
      a("LookSensitivity", LookSensitivity);
      a("LookSensitivityFiring", LookSensitivityFiring);
      a("LookHistoryMode", LookHistoryMode);
      a("LookHistoryLength", LookHistoryLength);
    }
  };

  /// Another player's character: its body capsule by posture, the eye height
  /// above a foot point, the timed move, the rope's landing and climb-out
  /// times, the item actions' times, the view tilt and the mount point's centre.
  struct RemoteAgentGroup {
    float StandHeight = 1.8f;
    float MidHeight = 1.2f;
    float RopeHeight = 1.6f;
    float LowRadius = 0.3f;
    /// The capsule centre's z in the crawl space (motion state 49).
    float CrawlCentreZ = 0.4f;
    float EyeHeight = 1.6f;
    float TimedMoveTime = 0.3f;
    float RopeLandDuration = 0.4f;
    float ClimbOutDuration1 = 0.2f;
    float ClimbOutDuration2 = 0.2f;
    float WeightFadeTime = 0.2f;
    float ItemActionTimeA = 1.0f;
    float ItemActionTimeB = 1.0f;
    /// Degrees of roll per unit of the character's tilt values.
    float ViewTiltAngle = 10.0f;
    float ViewTiltAngleB = 5.0f;
    float ViewTransitionTime = 0.3f;
    engine::Vector3 MountBoundsCentre{0, 0, 0};
    template <class A>
    void Fields(A& a) {
      a("StandHeight", StandHeight);
      a("MidHeight", MidHeight);
      a("RopeHeight", RopeHeight);
      a("LowRadius", LowRadius);
      a("CrawlCentreZ", CrawlCentreZ);
      a("EyeHeight", EyeHeight);
      a("TimedMoveTime", TimedMoveTime);
      a("RopeLandDuration", RopeLandDuration);
      a("ClimbOutDuration1", ClimbOutDuration1);
      a("ClimbOutDuration2", ClimbOutDuration2);
      a("WeightFadeTime", WeightFadeTime);
      a("ItemActionTimeA", ItemActionTimeA);
      a("ItemActionTimeB", ItemActionTimeB);
      a("ViewTiltAngle", ViewTiltAngle);
      a("ViewTiltAngleB", ViewTiltAngleB);
      a("ViewTransitionTime", ViewTransitionTime);
      a("MountBoundsCentre", MountBoundsCentre);
    }
  };

  /// What the character core reads that the other groups do not hold.
  struct CharacterCoreGroup {
    /// Seconds of a full posture height blend: stand-crouch, stand-prone, crouch-prone.
    float StandCrouchTime = 0.3f;
    float StandProneTime = 0.6f;
    float CrouchProneTime = 0.4f;
    /// The marker prefab under Characters/Markers that a new character's view gets.
    std::string MarkerPrefab = "CharacterMarker";
    /// Seconds a character stays exposed after MarkExposed.
    float ExposureTime = 1.0f;
    /// The body's height on a rope, and the rope view's distance from the rope point.
    float RopeBodyOffset = 0.6f;
    DownGroup Down;
    HoldGroup Hold;
    LeapGroup Leap;
    TurnGroup Turn;
    /// The culling mask the third-person camera takes.
    int32_t ThirdPersonCullingMask = -1;
    /// Seconds the local agent's switch deadline lies ahead of the battle clock.
    float SwitchDelay = 0.2f;
    /// Metres ahead of the view point, along the aim, where a thrown object starts.
    float LaunchDistance = 0.5f;
    /// Seconds after its start time before a view in state 5 lets the item's pose go on.
    float ViewRuleDelay = 0.3f;
    RemoteItemGroup RemoteItems;
    MovementGroup Movement;
    RemoteAgentGroup RemoteAgent;
    template <class A>
    void Fields(A& a) {
      a("StandCrouchTime", StandCrouchTime);
      a("StandProneTime", StandProneTime);
      a("CrouchProneTime", CrouchProneTime);
      a("MarkerPrefab", MarkerPrefab);
      a("ExposureTime", ExposureTime);
      a("RopeBodyOffset", RopeBodyOffset);
      a("Down", Down);
      a("Hold", Hold);
      a("Leap", Leap);
      a("Turn", Turn);
      a("ThirdPersonCullingMask", ThirdPersonCullingMask);
      a("SwitchDelay", SwitchDelay);
      a("LaunchDistance", LaunchDistance);
      a("ViewRuleDelay", ViewRuleDelay);
      a("RemoteItems", RemoteItems);
      a("Movement", Movement);
      a("RemoteAgent", RemoteAgent);
    }
  };

  /// The character views' presentation values.
  struct CharacterViewGroup {
    /// The body view's animator controller (a resource path; empty: none).
    std::string BodyViewController;
    /// A shot passing the ear point closer than this gives a near-miss notice.
    float NearMissDistance = 1.0f;
    /// Configured effects: the impact, the body hit and the local view's display-pair effect.
    int32_t ImpactEffectId = 0;
    int32_t HitEffectId = 0;
    int32_t DisplayEffectId = 0;
    /// Position of the hit sound in the sound event table (0: none).
    int32_t HitSoundEvent = 0;
    /// Real seconds between two display-pair effects of the local view.
    float DisplayEffectInterval = 0.5f;
    /// The body's attached object shows while action 5 has run this long (both ends inclusive).
    float AttachedWindowMin = 0.0f;
    float AttachedWindowMax = 1.0f;
    /// The local view's attached object shows this long into action 5.
    float DisplayWindow = 1.0f;
    /// Ground probe behind a prone body and the capsule radius of the lying-room tests.
    float GroundProbeDistance = 0.5f;
    float GroundProbeRadius = 0.2f;
    float LyingRoomRadius = 0.3f;
    /// Layers the body's probes, wall test and decal ray hit.
    int32_t ObstacleLayers = 1;
    /// The forward wall test: from the eye raised by StartHeight, Reach along the aim; near gives 1, far 0.
    float WallStartHeight = 0.0f;
    float WallReach = 1.0f;
    float WallNear = 0.3f;
    float WallFar = 1.0f;
    /// Smoothing time of the body's planar move vector.
    float PlanarSmoothingTime = 0.1f;
    /// Longest hand IK blend in and out.
    float HandBlendInMax = 0.2f;
    float HandBlendOutMax = 0.2f;
    /// Motion states in which a death keeps the animated body.
    std::vector<int32_t> NoRagdollStates;
    bool PushDefaultBoneAlways = false;
    float ZonePushSpeed = 3.0f;
    float NearestPushSpeed = 3.0f;
    float DefaultPushSpeed = 2.0f;
    /// The local view's second screen effect when the display value is at most the threshold.
    float ScreenEffectIntensity = 0.5f;
    int32_t ScreenEffectThreshold = 0;
    /// Where stowed items sit relative to their anchor bone: the other view's pose, then the
    /// first view's poses A to D (positions, and rotations as Euler angles in degrees).
    std::array<engine::Vector3, 5> StowPositions{};
    std::array<engine::Vector3, 5> StowAngles{};
    template <class A>
    void Fields(A& a) {
      a("BodyViewController", BodyViewController);
      a("NearMissDistance", NearMissDistance);
      a("ImpactEffectId", ImpactEffectId);
      a("HitEffectId", HitEffectId);
      a("DisplayEffectId", DisplayEffectId);
      a("HitSoundEvent", HitSoundEvent);
      a("DisplayEffectInterval", DisplayEffectInterval);
      a("AttachedWindowMin", AttachedWindowMin);
      a("AttachedWindowMax", AttachedWindowMax);
      a("DisplayWindow", DisplayWindow);
      a("GroundProbeDistance", GroundProbeDistance);
      a("GroundProbeRadius", GroundProbeRadius);
      a("LyingRoomRadius", LyingRoomRadius);
      a("ObstacleLayers", ObstacleLayers);
      a("WallStartHeight", WallStartHeight);
      a("WallReach", WallReach);
      a("WallNear", WallNear);
      a("WallFar", WallFar);
      a("PlanarSmoothingTime", PlanarSmoothingTime);
      a("HandBlendInMax", HandBlendInMax);
      a("HandBlendOutMax", HandBlendOutMax);
      a("NoRagdollStates", NoRagdollStates);
      a("PushDefaultBoneAlways", PushDefaultBoneAlways);
      a("ZonePushSpeed", ZonePushSpeed);
      a("NearestPushSpeed", NearestPushSpeed);
      a("DefaultPushSpeed", DefaultPushSpeed);
      a("ScreenEffectIntensity", ScreenEffectIntensity);
      a("ScreenEffectThreshold", ScreenEffectThreshold);
      a("StowPositions", StowPositions);
      a("StowAngles", StowAngles);
    }
  };

  struct CharacterGroupEValues {
    std::array<float, 6> Values{};
    engine::Vector3 Vector;
    template <class A>
    void Fields(A& a) {
      a("Values", Values);
      a("Vector", Vector);
    }
  };

  struct TraversalGroupValues {
    /// The 9th is the largest angle, in degrees, between an anchor's facing and an entry.
    std::array<float, 10> Values{};
    engine::Vector3 AnchorOffset;
    float AnchorDistance = 0;
    float MaxEntryAngle() const { return Values[8]; }
    template <class A>
    void Fields(A& a) {
      a("Values", Values);
      a("AnchorOffset", AnchorOffset);
      a("AnchorDistance", AnchorDistance);
    }
  };

  struct WeightFadeGroup {
    float FadeOutTime = 0;
    float ValueB = 0;
    template <class A>
    void Fields(A& a) {
      a("FadeOutTime", FadeOutTime);
      a("ValueB", ValueB);
    }
  };

  struct ItemGroupBValues {
    bool Flag = false;
    std::array<float, 3> Values{};
    template <class A>
    void Fields(A& a) {
      a("Flag", Flag);
      a("Values", Values);
    }
  };

  struct SharedGroup {
    /// The 2nd, 4th, 5th, 6th and 7th are view refresh numbers; the others are not read.
    std::array<int32_t, 8> Values{};
    template <class A>
    void Fields(A& a) {
      a("Values", Values);
    }
  };

  struct InterfaceGroup {
    engine::Vector3 VectorA;
    engine::Vector3 VectorB;
    std::array<float, 6> Values{200, 180, 180, 180, 10, 2};
    std::array<float, 3> RangedValues{};
    float MarkerHeightOffset = 0;
    float ValueK = 0;
    float ValueL = 0;
    int32_t SilentWalkRadius = 50;
    int32_t RunRadius = 275;
    int32_t RunFlashRadius = 108;
    int32_t RunFlashLowRadius = 210;
    int32_t RunLowRadius = 600;
    std::string ReferenceA;
    int32_t MoveLockDistance = 108;
    /// Where the run-lock marker comes out, from the stick's press point: far enough up that a release on it
    /// is a far push up.
    engine::Vector2 MoveLockOffset{0, 450};
    float DyingDuration = 60;
    std::string ReferenceB;
    float RoundReplayDelay = 1.0f;
    /// Seconds from the battle's end to its result view.
    float ResultViewDelay = 3.0f;
    float DeathFreezeDistance = 0.5f;
    /// Seconds the death and the round replay rewind.
    uint32_t DeathReplayRewind = 12;
    uint32_t RoundReplayRewind = 10;
    float FirstZoomEnd = 1.2f;
    float FirstZoomTime = 0.1f;
    float SecondZoomEnd = 1.3f;
    float SecondZoomTime = 0.5f;
    float FreezeAngle = 5;
    float FreezeHold = 3;
    float ReplayBefore = 5;
    float ReplayAfter = 2;
    float BlackFade = 0.8f;
    float ItemViewHeight = 1.0f;
    float ItemViewRadius = 2.0f;
    /// Keys (time, value) of the skill button's blink.
    std::vector<engine::Vector2> BlinkCurve;
    HudSlotColors SlotColors;
    HudSlotColors SecondSlotColors;
    float ValueM = 1.5f;
    float ValueN = 180;
    /// The character markers keep this many pixels (both sides together) inside their parent's rect.
    float MarkerEdgeMargin = 120;
    /// The object and team markers keep this inset (pixels, both sides together) inside their parent's rect.
    float MarkerInset = 120;
    /// Seconds the unit control view's skill button cools down after a skill.
    float UnitSkillCooldown = 10;
    /// A teammate's death marker: its lifetime in seconds and its two phase times.
    struct DeathMarkerGroup {
      float Lifetime = 180;
      float PhaseA = 0;
      float PhaseB = 8;
      template <class A>
      void Fields(A& a) {
        a("Lifetime", Lifetime);
        a("PhaseA", PhaseA);
        a("PhaseB", PhaseB);
      }
    };
    DeathMarkerGroup TeammateDeathMarker;
    /// The hit flash's phases as (offset, length) in seconds: opaque, fading, transparent.
    std::vector<engine::Vector2> HitFlashPhases{{0, 0.1f}, {0, 0.3f}, {0, 0.1f}};
    /// The alphas of an object marker's parts while it shows a name.
    struct ObjectMarkerAlphaGroup {
      float MarkerAlpha = 1;
      float NameAlpha = 1;
      float CaptionAlpha = 1;
      float DistanceAlpha = 1;
      template <class A>
      void Fields(A& a) {
        a("MarkerAlpha", MarkerAlpha);
        a("NameAlpha", NameAlpha);
        a("CaptionAlpha", CaptionAlpha);
        a("DistanceAlpha", DistanceAlpha);
      }
    };
    ObjectMarkerAlphaGroup ObjectMarkerAlphas;
    /// The lock-on crosshair's two side bars (height and the space between them) and its label above them.
    struct LockOnLayoutGroup {
      int32_t BarHeight = 120;
      int32_t BarSpacing = 160;
      int32_t LabelOffset = 20;
      template <class A>
      void Fields(A& a) {
        a("BarHeight", BarHeight);
        a("BarSpacing", BarSpacing);
        a("LabelOffset", LabelOffset);
      }
    };
    LockOnLayoutGroup LockOnLayout;
    /// Spectating asks for the next device or camera on its own.
    bool AutoDeviceControl = false;
    // The joystick radii, scaled by the server's multipliers when it sent them.
    int32_t GetSilentWalkRadius() const;
    int32_t GetRunRadius() const;
    int32_t GetRunFlashRadius() const;
    int32_t GetRunFlashLowRadius() const;
    int32_t GetRunLowRadius() const;
    template <class A>
    void Fields(A& a) {
      a("VectorA", VectorA);
      a("VectorB", VectorB);
      a("Values", Values);
      a("RangedValues", RangedValues);
      a("MarkerHeightOffset", MarkerHeightOffset);
      a("ValueK", ValueK);
      a("ValueL", ValueL);
      a("SilentWalkRadius", SilentWalkRadius);
      a("RunRadius", RunRadius);
      a("RunFlashRadius", RunFlashRadius);
      a("RunFlashLowRadius", RunFlashLowRadius);
      a("RunLowRadius", RunLowRadius);
      a("ReferenceA", ReferenceA);
      a("MoveLockDistance", MoveLockDistance);
      a("MoveLockOffset", MoveLockOffset);
      a("DyingDuration", DyingDuration);
      a("ReferenceB", ReferenceB);
      a("RoundReplayDelay", RoundReplayDelay);
      a("ResultViewDelay", ResultViewDelay);
      a("DeathFreezeDistance", DeathFreezeDistance);
      a("DeathReplayRewind", DeathReplayRewind);
      a("RoundReplayRewind", RoundReplayRewind);
      a("FirstZoomEnd", FirstZoomEnd);
      a("FirstZoomTime", FirstZoomTime);
      a("SecondZoomEnd", SecondZoomEnd);
      a("SecondZoomTime", SecondZoomTime);
      a("FreezeAngle", FreezeAngle);
      a("FreezeHold", FreezeHold);
      a("ReplayBefore", ReplayBefore);
      a("ReplayAfter", ReplayAfter);
      a("BlackFade", BlackFade);
      a("ItemViewHeight", ItemViewHeight);
      a("ItemViewRadius", ItemViewRadius);
      a("BlinkCurve", BlinkCurve);
      a("SlotColors", SlotColors);
      a("SecondSlotColors", SecondSlotColors);
      a("ValueM", ValueM);
      a("ValueN", ValueN);
      a("MarkerEdgeMargin", MarkerEdgeMargin);
      a("MarkerInset", MarkerInset);
      a("UnitSkillCooldown", UnitSkillCooldown);
      a("TeammateDeathMarker", TeammateDeathMarker);
      a("HitFlashPhases", HitFlashPhases);
      a("ObjectMarkerAlphas", ObjectMarkerAlphas);
      a("LockOnLayout", LockOnLayout);
      a("AutoDeviceControl", AutoDeviceControl);
    }
  };

  struct SkillButtonGroup {
    engine::Color ButtonColor;
    /// An objective point takes its colour from here by index.
    std::vector<engine::Color> ButtonColors;
    float WeaponColorValue = 0;
    /// The mark and jump buttons' alpha while they cool down.
    float CooldownAlpha = 0.5f;
    std::string DeadMateIcon;
    float DeadMateIconValue = 0;
    engine::Vector2 SecondaryOffset;
    template <class A>
    void Fields(A& a) {
      a("ButtonColor", ButtonColor);
      a("ButtonColors", ButtonColors);
      a("WeaponColorValue", WeaponColorValue);
      a("CooldownAlpha", CooldownAlpha);
      a("DeadMateIcon", DeadMateIcon);
      a("DeadMateIconValue", DeadMateIconValue);
      a("SecondaryOffset", SecondaryOffset);
    }
  };

  /// What the physics queries read: layers, ground tolerances, probe sizes and the lying body's capsule.
  struct PhysicsQueryGroup {
    int32_t SightBlockingLayers = 0;
    int32_t GroundLayers = 0;
    /// Allowed unevenness of the ground; the bottom of a path box is lifted above it.
    float GroundUnevenness = 0.05f;
    float GroundBoxLift = 0.001f;
    /// The collision that occupies space when something is placed (a resource path).
    std::string PlacementColliders;
    int32_t CharacterLayers = 0;
    float ProbeWidth = 0.05f;
    /// Half width of a ground probe: a hole narrower than it still counts as ground.
    float HoleRadius = 0.3f;
    float MaxStepHeight = 0.3f;
    float RadiusScale = 1.0f;
    /// The lying-body capsule's two centres, body-local, and its radius.
    engine::Vector3 BodyCapsuleStart{0, 0.5537381f, 0.028764427f};
    engine::Vector3 BodyCapsuleEnd{0, 0.5537381f, -1.1517687f};
    float BodyCapsuleRadius = 0.2097335f;
    template <class A>
    void Fields(A& a) {
      a("SightBlockingLayers", SightBlockingLayers);
      a("GroundLayers", GroundLayers);
      a("GroundUnevenness", GroundUnevenness);
      a("GroundBoxLift", GroundBoxLift);
      a("PlacementColliders", PlacementColliders);
      a("CharacterLayers", CharacterLayers);
      a("ProbeWidth", ProbeWidth);
      a("HoleRadius", HoleRadius);
      a("MaxStepHeight", MaxStepHeight);
      a("RadiusScale", RadiusScale);
      a("BodyCapsuleStart", BodyCapsuleStart);
      a("BodyCapsuleEnd", BodyCapsuleEnd);
      a("BodyCapsuleRadius", BodyCapsuleRadius);
    }
  };

  struct WorldGroupBValues {
    engine::Vector3 VectorA{0.5f, 1.0f, 1.44f};
    float ValueB = 0.25f;
    float ValueC = 0.7f;
    engine::Vector3 AnglesA;
    float ValueD = 0.3f;
    engine::Vector3 AnglesB;
    float ValueE = 0.03f;
    engine::Vector3 AnglesC;
    std::array<engine::Vector3, 12> Vectors{};
    int32_t IntA = 7;
    int32_t IntB = 8;
    int32_t IntC = 9;
    float Limit = std::numeric_limits<float>::infinity();
    /// The rotations of the three angle vectors, converted on first request.
    engine::Quaternion RotationA() const;
    engine::Quaternion RotationB() const;
    engine::Quaternion RotationC() const;
    template <class A>
    void Fields(A& a) {
      a("VectorA", VectorA);
      a("ValueB", ValueB);
      a("ValueC", ValueC);
      a("AnglesA", AnglesA);
      a("ValueD", ValueD);
      a("AnglesB", AnglesB);
      a("ValueE", ValueE);
      a("AnglesC", AnglesC);
      a("Vectors", Vectors);
      a("IntA", IntA);
      a("IntB", IntB);
      a("IntC", IntC);
      a("Limit", Limit);
    }

   private:
    DerivedCache<engine::Quaternion> rotations_[3];
  };

  struct HintTextIdGroup {
    int32_t ProneNotHere = 23;
    int32_t ProneWithItem = 34;
    int32_t ProneNotHereB = 22;
    int32_t StandNotHere = 49;
    int32_t DrawWhileProne = 35;
    int32_t DeviceCanPlace = 36;
    int32_t DeviceCannotPlace = 37;
    int32_t SurfaceIndestructible = 38;
    /// Not enough room to place an object.
    int32_t NoRoomToPlace = 39;
    int32_t LowAmmo = 44;
    int32_t NoAmmo = 45;
    int32_t Reload = 46;
    int32_t AmmoInsufficient = 50;
    int32_t RopeCannotTurn = 60;
    int32_t JammerCanThrow = 10500;
    int32_t JammerCannotThrow = 10501;
    int32_t JammerTargetTaken = 10502;
    int32_t JammerTooFar = 10503;
    int32_t JammerNotMetal = 10504;
    int32_t RopeUnusable = 43;
    int32_t PlateOutOfRange = 19301;
    int32_t PlateBlocked = 39;
    int32_t LayoutSaved = 200;
    int32_t LayoutReset = 201;
    template <class A>
    void Fields(A& a) {
      a("ProneNotHere", ProneNotHere);
      a("ProneWithItem", ProneWithItem);
      a("ProneNotHereB", ProneNotHereB);
      a("StandNotHere", StandNotHere);
      a("DrawWhileProne", DrawWhileProne);
      a("DeviceCanPlace", DeviceCanPlace);
      a("DeviceCannotPlace", DeviceCannotPlace);
      a("SurfaceIndestructible", SurfaceIndestructible);
      a("NoRoomToPlace", NoRoomToPlace);
      a("LowAmmo", LowAmmo);
      a("NoAmmo", NoAmmo);
      a("Reload", Reload);
      a("AmmoInsufficient", AmmoInsufficient);
      a("RopeCannotTurn", RopeCannotTurn);
      a("JammerCanThrow", JammerCanThrow);
      a("JammerCannotThrow", JammerCannotThrow);
      a("JammerTargetTaken", JammerTargetTaken);
      a("JammerTooFar", JammerTooFar);
      a("JammerNotMetal", JammerNotMetal);
      a("RopeUnusable", RopeUnusable);
      a("PlateOutOfRange", PlateOutOfRange);
      a("PlateBlocked", PlateBlocked);
      a("LayoutSaved", LayoutSaved);
      a("LayoutReset", LayoutReset);
    }
  };

  /// The placed tools' placement tests and what their reports collect.
  struct DeployPlacementGroup {
    /// How far a floor hit may lie above or below the character and still count as floor.
    float HeightTolerance = 0.3f;
    /// The top of the stand-point capsule, above the stand point.
    float CapsuleTopHeight = 1.6f;
    /// The objects a placed tool reports it was set over.
    int32_t ObjectMask = -1;
    /// The objects a placed device's deploy box collects.
    int32_t PlacementMask = -1;
    /// Shown when the character could not walk to the place it chose.
    int32_t UnreachableHint = 39;
    /// A charge's surface probe: it hit nothing, it hit no acceptable surface, the surface already carries
    /// one of the item's charges.
    int32_t NoSurfaceHint = 40;
    int32_t BadSurfaceHint = 38;
    int32_t OwnChargeHint = 41;
    /// The install check failed with code 1, or with another code.
    int32_t InstallCode1Hint = 42;
    int32_t InstallFailHint = 39;
    /// Where a planted charge's preview model sits on the charge, and how it is turned (Euler angles).
    engine::Vector3 PlantedModelOffset;
    engine::Vector3 PlantedModelRotation;
    /// What must leave the way from an installed charge's reach point to a wall charge free.
    int32_t InstallMask = -1;
    template <class A>
    void Fields(A& a) {
      a("HeightTolerance", HeightTolerance);
      a("CapsuleTopHeight", CapsuleTopHeight);
      a("ObjectMask", ObjectMask);
      a("PlacementMask", PlacementMask);
      a("UnreachableHint", UnreachableHint);
      a("NoSurfaceHint", NoSurfaceHint);
      a("BadSurfaceHint", BadSurfaceHint);
      a("OwnChargeHint", OwnChargeHint);
      a("InstallCode1Hint", InstallCode1Hint);
      a("InstallFailHint", InstallFailHint);
      a("PlantedModelOffset", PlantedModelOffset);
      a("PlantedModelRotation", PlantedModelRotation);
      a("InstallMask", InstallMask);
    }
  };

  struct CrosshairGroup {
    int32_t Width = 0;   ///< reference pixels
    int32_t Height = 0;  ///< reference pixels
    float TextOffset = 0;
    float ValueD = 0;
    float Fraction = 0;  ///< 0..1
    /// The frame in viewport units, derived at load.
    engine::Rect Rect;
    float ValueG = 0;
    float ValueH = 0;
    template <class A>
    void Fields(A& a) {
      a("Width", Width);
      a("Height", Height);
      a("TextOffset", TextOffset);
      a("ValueD", ValueD);
      a("Fraction", Fraction);
      a("Rect", Rect);
      a("ValueG", ValueG);
      a("ValueH", ValueH);
    }
  };

  struct DeviceRule {
    std::array<engine::Vector4, 4> Values{};
    int32_t Count = 0;
    template <class A>
    void Fields(A& a) {
      a("Values", Values);
      a("Count", Count);
    }
  };

  struct DeviceGroupBValues {
    engine::Vector3 Position;
    engine::Vector3 Angles;
    /// The rotation of the angles, converted on first request.
    engine::Quaternion Rotation() const;
    template <class A>
    void Fields(A& a) {
      a("Position", Position);
      a("Angles", Angles);
    }

   private:
    DerivedCache<engine::Quaternion> rotation_;
  };

  struct WorldGroupCValues {
    std::array<float, 5> Values{};
    std::string Reference;
    template <class A>
    void Fields(A& a) {
      a("Values", Values);
      a("Reference", Reference);
    }
  };

  struct PoseInput {
    engine::Vector3 Position;
    engine::Vector3 Angles;
    template <class A>
    void Fields(A& a) {
      a("Position", Position);
      a("Angles", Angles);
    }
  };
  struct Pose {
    engine::Vector3 Position;
    engine::Quaternion Rotation;
    template <class A>
    void Fields(A& a) {
      a("Position", Position);
      a("Rotation", Rotation);
    }
  };
  struct CameraPoseGroup {
    std::array<PoseInput, 5> Inputs{};
    /// Filled at load from the inputs.
    std::array<Pose, 5> Poses{};
    template <class A>
    void Fields(A& a) {
      a("Inputs", Inputs);
      a("Poses", Poses);
    }
  };

  struct PlacedRecord {
    int64_t Key = 0;
    engine::Vector3 Position;
    engine::Quaternion Rotation;
    std::string ReferenceA;
    std::string ReferenceB;
    template <class A>
    void Fields(A& a) {
      a("Key", Key);
      a("Position", Position);
      a("Rotation", Rotation);
      a("ReferenceA", ReferenceA);
      a("ReferenceB", ReferenceB);
    }
  };
  struct WorldGroupDValues {
    std::vector<PlacedRecord> Records;
    /// The records by key: built once while the game plays, on every request
    /// otherwise; null when there are none. A repeated key keeps the first.
    const std::map<int64_t, const PlacedRecord*>* ByKey() const;
    template <class A>
    void Fields(A& a) {
      a("Records", Records);
    }

   private:
    DerivedCache<std::map<int64_t, const PlacedRecord*>> byKey_;
  };

  struct WorldGroupEValues {
    std::array<int32_t, 13> Block{};
    float Extra = 0;
    template <class A>
    void Fields(A& a) {
      a("Block", Block);
      a("Extra", Extra);
    }
  };

  /// Registers the asset type and its fields (idempotent).
  static void Register();
  /// The loaded asset, or the defaults (logged once) when there is none.
  static const BattleSettings& GetInstance();
  /// The battle's configuration row of a config id, kept as the current one
  /// until the next load; null (logged) when the mode table has no such row.
  static const config::BattleModeRow* LoadBattleConfig(uint32_t configId);
  static const config::BattleModeRow* GetBattleConfig();
  /// The pose height of a motion state 1 to 49; 0, with one error line, for any other.
  float GetTuningValue(uint32_t motionState) const;
  /// Derives the crosshair rectangle from the screen and the camera poses from their inputs.
  void OnLoaded();
  void OnEnable() override { OnLoaded(); }

  Values<1> ControlGroupA;
  LayerMaskGroup LayerMasks;
  bool SessionFlag = false;
  float StandHeight = 1.45f;
  float CrouchHeight = 1.0f;
  float ProneHeight = 0.45f;
  float AltPoseHeight = 1.45f;
  float MovementValueA = 0.47f;
  float SpareValueA = 0.8f;
  float SpareValueB = 0.8f;
  float ControlRangeLow = -10.0f;
  float ControlRangeHigh = 80.0f;
  float ControlValueA = 0.5f;
  float ControlValueB = 0.8f;
  float ControlValueC = 0.2f;
  float MovementValueB = 0.8f;
  float MovementValueC = 1.0f;
  float MovementValueD = 0.8f;
  float MovementValueE = 1.0f;
  float PresentationValueA = 0.2f;
  /// The character controller's height standing and crouching (the body queries' stance room).
  float BodyHeight = 1.8f;
  float BodyCrouchHeight = 1.3f;
  float BodyValueC = 1.4f;
  /// The character controller's length lying down.
  float ProneLength = 0.8f;
  float MovementValueF = 1.0f;
  float SessionValueA = 0.1f;
  float DefaultFieldOfView = 60.738f;
  float DefaultAimFieldOfView = 48.528f;
  /// The character controller's radius; the queries take it as half a character's width.
  float ControllerRadius = 0.4f;
  float SharedValueA = 0.3f;
  float PresentationValueB = 0.2f;
  float PresentationValueC = 0.07f;
  float SpareValueC = 0.33f;
  float PresentationValueD = 2.2f;
  float MeshValueA = 0.3f;
  Values<1> SettingsGroupA;  ///< the blink speed of an objective point's marker colour
  PoseBlendGroup PoseBlendSettings;
  MountedGunGroup MountedGunSettings;
  ItemNodeRayGroup ItemNodeRaySettings;
  FloorHeightGroup FloorHeightSettings;
  AccelerationGroup AccelerationSettings;
  /// A curve as designers key it: (time, value, in tangent, out tangent) keys
  /// and the wraps before and after them ("Clamp", "Loop" or "PingPong").
  struct CurveGroup {
    std::vector<engine::Vector4> Keys;
    std::string PreWrap = "Clamp";
    std::string PostWrap = "Clamp";
    /// The engine curve; an unknown wrap name is logged and clamps.
    engine::AnimationCurve ToCurve() const;
    template <class A>
    void Fields(A& a) {
      a("Keys", Keys);
      a("PreWrap", PreWrap);
      a("PostWrap", PostWrap);
    }
  };

  /// The battle texts' colour pulse over the engine's time: 0 shows colour A, 1 colour B.
  struct TextPulseGroup {
    /// 0 to 1 and back each second.
    CurveGroup Curve{{{0, 0, 0, 0}, {0.5f, 1, 0, 0}}, "PingPong", "PingPong"};
    template <class A>
    void Fields(A& a) {
      a("Curve", Curve);
    }
  };

  /// Objective battles: the default site colour, the site colours by index,
  /// the engaged state's blink and the sites' camera view value.
  /// Networked scene objects: what their probes meet, how a followed pose
  /// speeds up, the objective device's carry box and the device mount offsets.
  struct SceneObjectGroup {
    /// What a going-off object's hit box and a stuck object's overlap report find, and what it sticks on.
    int32_t AimProbeLayers = ~(1 << 2);
    int32_t StickSurfaceLayers = ~(1 << 2);
    float FollowInitialSpeed = 1.0f;
    float FollowAcceleration = 10.0f;
    /// The centre of the objective device's carry box, in its own space.
    engine::Vector3 ModeThrowableBoundsCenter{0, 0.5f, 0};
    engine::Vector3 DeviceMountPosition;
    /// Euler angles in degrees.
    engine::Vector3 DeviceMountRotation;
    engine::Quaternion GetMountRotation() const { return engine::Quaternion::Euler(DeviceMountRotation); }
    /// Seconds a prop waits before relaying a twin trigger's second event.
    float RelayRequestDelay = 0.5f;
    template <class A>
    void Fields(A& a) {
      a("AimProbeLayers", AimProbeLayers);
      a("StickSurfaceLayers", StickSurfaceLayers);
      a("FollowInitialSpeed", FollowInitialSpeed);
      a("FollowAcceleration", FollowAcceleration);
      a("ModeThrowableBoundsCenter", ModeThrowableBoundsCenter);
      a("DeviceMountPosition", DeviceMountPosition);
      a("DeviceMountRotation", DeviceMountRotation);
      a("RelayRequestDelay", RelayRequestDelay);
    }
  };

  /// A box in an object's own space, as designers key it (centre and size).
  struct BoundsGroup {
    engine::Vector3 Center;
    engine::Vector3 Size{1, 1, 1};
    engine::Bounds ToBounds() const { return {Center, Size}; }
    template <class A>
    void Fields(A& a) {
      a("Center", Center);
      a("Size", Size);
    }
  };

  /// The sensors placed on mount volumes: their trigger box height, a reference box in their own space,
  /// and the configured effects of arming, of the device's pose and of the volume side (0: none).
  struct VolumeSensorGroup {
    float TriggerHeight = 1.8f;
    BoundsGroup Reference;
    int32_t ArmEffectId = 0;
    int32_t PoseEffectId = 0;
    int32_t SideEffectId = 0;
    template <class A>
    void Fields(A& a) {
      a("TriggerHeight", TriggerHeight);
      a("Reference", Reference);
      a("ArmEffectId", ArmEffectId);
      a("PoseEffectId", PoseEffectId);
      a("SideEffectId", SideEffectId);
    }
  };

  /// One retrieve check's tuning: the reach, the reach off the eye line, the edge angle (degrees), the
  /// check box in the object's space and the facing test.
  struct GetBackCheckGroup {
    float Distance = 2.0f;
    float DistanceToEyeLine = 0.5f;
    float EdgeAngle = 30.0f;
    BoundsGroup CheckBox{{0, 0, 0}, {0.4f, 0.4f, 0.4f}};
    bool CheckFacing = false;
    engine::Vector3 FrontVector{0, 0, 1};
    template <class A>
    void Fields(A& a) {
      a("Distance", Distance);
      a("DistanceToEyeLine", DistanceToEyeLine);
      a("EdgeAngle", EdgeAngle);
      a("CheckBox", CheckBox);
      a("CheckFacing", CheckFacing);
      a("FrontVector", FrontVector);
    }
  };

  /// The retrieve checks' limits: how far the stand point may lie above or below the character and the
  /// path tests' width scale.
  struct GetBackLimitsGroup {
    float MaxStandHeightDiff = 0.5f;
    float PathWidthScale = 1.0f;
    template <class A>
    void Fields(A& a) {
      a("MaxStandHeightDiff", MaxStandHeightDiff);
      a("PathWidthScale", PathWidthScale);
    }
  };

  /// Zone devices: their retrieve check, the anchors a character takes them back from (in front of the
  /// device and behind it) and the radius of the area they claim.
  struct ZoneDeviceGroup {
    GetBackCheckGroup GetBackCheck;
    int32_t AnchorFront = 0;
    int32_t AnchorBehind = 1;
    struct AreaGroup {
      float Radius = 5.0f;
      template <class A>
      void Fields(A& a) {
        a("Radius", Radius);
      }
    };
    AreaGroup Area;
    template <class A>
    void Fields(A& a) {
      a("GetBackCheck", GetBackCheck);
      a("AnchorFront", AnchorFront);
      a("AnchorBehind", AnchorBehind);
      a("Area", Area);
    }
  };

  struct ObjectiveGroup {
    engine::Color DefaultColour{1, 1, 1, 1};
    std::vector<engine::Color> Colours;
    /// 0 white to 1 red, over the engine's time.
    CurveGroup BlinkCurve{{{0, 0, 0, 0}, {0.5f, 1, 0, 0}}, "PingPong", "PingPong"};
    int32_t ViewValue = 0;
    template <class A>
    void Fields(A& a) {
      a("DefaultColour", DefaultColour);
      a("Colours", Colours);
      a("BlinkCurve", BlinkCurve);
      a("ViewValue", ViewValue);
    }
  };

  /// The effect a battle keeps a pool of from its start (a prefab path; empty: none).
  struct PooledEffectGroup {
    std::string Prefab;
    template <class A>
    void Fields(A& a) {
      a("Prefab", Prefab);
    }
  };

  /// Two effects every battle preloads (0: none).
  struct PreloadEffectGroup {
    int32_t EffectIdA = 0;
    int32_t EffectIdB = 0;
    template <class A>
    void Fields(A& a) {
      a("EffectIdA", EffectIdA);
      a("EffectIdB", EffectIdB);
    }
  };

  MoveSpeedGroup MoveSpeedSettings;
  MeleeGroup MeleeSettings;
  DamageWarningGroup DamageWarningSettings;
  RetrieveGroup RetrieveSettings;
  QuickUseGroup QuickUse;
  OperateTargetGroup OperateTargets;
  MountPointGroup MountPointSettings;
  Values<3> SpareGroupC;
  AimAssistSwitchGroup AimAssistSwitches;
  AimAssistParameterGroup AimAssistParameters;
  Values<2> AimAssistGroupB;
  Empty SpareGroupD;
  Values<6> WorldGroupA;
  int32_t WorldMaskA = 0;
  DragSensitivityGroup DragSensitivitySettings;
  DragPanGroup DragPanSettings;
  Values<1> TargetProbeSettings;
  Values<17> MovementGroupA;
  PlatformViewGroup PlatformViewSettings;
  DyingRescueGroup DyingRescueSettings;
  ThrowLineGroup ThrowLineOffsets;
  RopeGroup RopeSettings;
  AutoRopeGroup AutoRopeSettings;
  Empty SpareGroupF;
  float CharacterValueA = 0.3f;
  float MovementValueG = 1.0f;
  EffectGroup EffectSettings;
  float ItemValueC = 0.03f;
  int32_t SpareValueD = 0;
  CharacterGroupEValues CharacterGroupE;
  Values<2> PresentationGroupA;
  Values<4> PresentationGroupB;
  Values<3> DeviceGroupA;
  Empty SpareGroupG;
  TraversalGroupValues TraversalGroup;
  Values<8> SettingsGroupB;  ///< the target view camera's timing
  WeightFadeGroup WeightFadeSettings;
  ItemGroupBValues ItemGroupB;
  SharedGroup SharedGroupA;
  InterfaceGroup InterfaceSettings;
  SkillButtonGroup SkillButtonSettings;
  PhysicsQueryGroup PhysicsQuerySettings;
  WorldGroupBValues WorldGroupB;
  HintTextIdGroup HintTextIds;
  /// What a placed tool's overlap collection finds (the objects it goes over).
  int32_t DeployOverlapMask = -1;
  DeployPlacementGroup DeployPlacement;
  CrosshairGroup CrosshairFrame;
  int32_t SpareCount = 3;
  Values<8> PresentationGroupC;
  std::string AssetPathA = "Battle/SpawnPoint";
  std::string AssetPathB = "Battle/SpawnArea";
  std::string AssetPathC = "Characters/CharacterRoot";
  DeviceRule DeviceRuleA;
  std::array<int32_t, 6> DeviceCountsA{};
  DeviceRule DeviceRuleB;
  DeviceRule DeviceRuleC;
  DeviceRule DeviceRuleD;
  DeviceRule DeviceRuleE;
  std::array<int32_t, 6> DeviceCountsB{};
  DeviceRule DeviceRuleF;
  DeviceRule DeviceRuleG;
  std::array<int32_t, 7> DeviceTail{};
  DeviceGroupBValues DeviceGroupB;
  Empty DeviceGroupC;
  Empty MeshGroupE;
  Values<6> MeshGroupF;
  WorldGroupCValues WorldGroupC;
  Values<2> PresentationGroupD;
  Values<3> WeaponGroupC{{{2.0f, 0.5f, 15.0f}}};
  bool AudioEnabled = false;
  float MinSwitchDuration = 0.3f;
  Values<2> BattleGroupD;
  CameraPoseGroup CameraPoses;
  WorldGroupDValues WorldGroupD;
  Empty PresentationGroupE;
  Values<2> DeviceGroupD;
  WorldGroupEValues WorldGroupE;
  /// The battle's bullet-hole decals: how many at once and their size.
  BulletHoleGroup BulletHoles;
  BattleStartGroup BattleStart;
  WindowGroup WindowSettings;
  /// Floors a character leaving a rope onto a roof may land on.
  int32_t FloorLayers = 0;
  MarkerGroup MarkerSettings;
  CharacterCoreGroup CharacterCore;
  VaultGroup VaultSettings;
  BoardGroup BoardSettings;
  BoardInteractionGroup BoardInteractionSettings;
  ReinforcementGroup ReinforcementSettings;
  CameraPropGroup CameraPropSettings;
  RemoteDeviceGroup RemoteDeviceSettings;
  PooledEffectGroup PooledEffect;
  PreloadEffectGroup PreloadEffects;
  TextPulseGroup TextPulse;
  /// The screen pulse's envelope: a ramp up, a ramp down, a hold at zero.
  std::vector<PulseWindow> ScreenPulseWindows = {{0, 0.2f}, {0, 0.5f}, {0, 0.3f}};
  /// How far above a participant's point its head point lies.
  float ParticipantHeadHeight = 1.6f;
  CharacterViewGroup CharacterViews;
  ObjectiveGroup ObjectiveSettings;
  SceneObjectGroup SceneObjectSettings;
  WeaponDisplayGroup WeaponDisplay;
  AttachmentPreviewGroup AttachmentPreview;
  VolumeSensorGroup VolumeSensors;
  ZoneDeviceGroup ZoneDevices;
  GetBackLimitsGroup GetBackLimits;
  /// How far past the stand point, along the eye, must be free.
  float GetBackProbeAhead = 0.3f;
  /// The retrieve check of every object that does not carry its own.
  GetBackCheckGroup GetBackCheckData;
  /// Which anchor of a supply box's set the character stands at.
  int32_t SupplyStandAnchor = 0;

  template <class A>
  void Fields(A& a);
};

template <class A>
void BattleSettings::Fields(A& a) {
  a("ControlGroupA", ControlGroupA);
  a("LayerMasks", LayerMasks);
  a("SessionFlag", SessionFlag);
  a("StandHeight", StandHeight);
  a("CrouchHeight", CrouchHeight);
  a("ProneHeight", ProneHeight);
  a("AltPoseHeight", AltPoseHeight);
  a("MovementValueA", MovementValueA);
  a("SpareValueA", SpareValueA);
  a("SpareValueB", SpareValueB);
  a("ControlRangeLow", ControlRangeLow);
  a("ControlRangeHigh", ControlRangeHigh);
  a("ControlValueA", ControlValueA);
  a("ControlValueB", ControlValueB);
  a("ControlValueC", ControlValueC);
  a("MovementValueB", MovementValueB);
  a("MovementValueC", MovementValueC);
  a("MovementValueD", MovementValueD);
  a("MovementValueE", MovementValueE);
  a("PresentationValueA", PresentationValueA);
  a("BodyHeight", BodyHeight);
  a("BodyCrouchHeight", BodyCrouchHeight);
  a("BodyValueC", BodyValueC);
  a("ProneLength", ProneLength);
  a("MovementValueF", MovementValueF);
  a("SessionValueA", SessionValueA);
  a("DefaultFieldOfView", DefaultFieldOfView);
  a("DefaultAimFieldOfView", DefaultAimFieldOfView);
  a("ControllerRadius", ControllerRadius);
  a("SharedValueA", SharedValueA);
  a("PresentationValueB", PresentationValueB);
  a("PresentationValueC", PresentationValueC);
  a("SpareValueC", SpareValueC);
  a("PresentationValueD", PresentationValueD);
  a("MeshValueA", MeshValueA);
  a("SettingsGroupA", SettingsGroupA);
  a("PoseBlendSettings", PoseBlendSettings);
  a("MountedGunSettings", MountedGunSettings);
  a("ItemNodeRaySettings", ItemNodeRaySettings);
  a("FloorHeightSettings", FloorHeightSettings);
  a("AccelerationSettings", AccelerationSettings);
  a("MoveSpeedSettings", MoveSpeedSettings);
  a("MeleeSettings", MeleeSettings);
  a("DamageWarningSettings", DamageWarningSettings);
  a("RetrieveSettings", RetrieveSettings);
  a("QuickUse", QuickUse);
  a("OperateTargets", OperateTargets);
  a("MountPointSettings", MountPointSettings);
  a("SpareGroupC", SpareGroupC);
  a("AimAssistSwitches", AimAssistSwitches);
  a("AimAssistParameters", AimAssistParameters);
  a("AimAssistGroupB", AimAssistGroupB);
  a("SpareGroupD", SpareGroupD);
  a("WorldGroupA", WorldGroupA);
  a("WorldMaskA", WorldMaskA);
  a("DragSensitivitySettings", DragSensitivitySettings);
  a("DragPanSettings", DragPanSettings);
  a("TargetProbeSettings", TargetProbeSettings);
  a("MovementGroupA", MovementGroupA);
  a("PlatformViewSettings", PlatformViewSettings);
  a("DyingRescueSettings", DyingRescueSettings);
  a("ThrowLineOffsets", ThrowLineOffsets);
  a("RopeSettings", RopeSettings);
  a("AutoRopeSettings", AutoRopeSettings);
  a("SpareGroupF", SpareGroupF);
  a("CharacterValueA", CharacterValueA);
  a("MovementValueG", MovementValueG);
  a("EffectSettings", EffectSettings);
  a("ItemValueC", ItemValueC);
  a("SpareValueD", SpareValueD);
  a("CharacterGroupE", CharacterGroupE);
  a("PresentationGroupA", PresentationGroupA);
  a("PresentationGroupB", PresentationGroupB);
  a("DeviceGroupA", DeviceGroupA);
  a("SpareGroupG", SpareGroupG);
  a("TraversalGroup", TraversalGroup);
  a("SettingsGroupB", SettingsGroupB);
  a("WeightFadeSettings", WeightFadeSettings);
  a("ItemGroupB", ItemGroupB);
  a("SharedGroupA", SharedGroupA);
  a("InterfaceSettings", InterfaceSettings);
  a("SkillButtonSettings", SkillButtonSettings);
  a("PhysicsQuerySettings", PhysicsQuerySettings);
  a("WorldGroupB", WorldGroupB);
  a("HintTextIds", HintTextIds);
  a("DeployOverlapMask", DeployOverlapMask);
  a("DeployPlacement", DeployPlacement);
  a("CrosshairFrame", CrosshairFrame);
  a("SpareCount", SpareCount);
  a("PresentationGroupC", PresentationGroupC);
  a("AssetPathA", AssetPathA);
  a("AssetPathB", AssetPathB);
  a("AssetPathC", AssetPathC);
  a("DeviceRuleA", DeviceRuleA);
  a("DeviceCountsA", DeviceCountsA);
  a("DeviceRuleB", DeviceRuleB);
  a("DeviceRuleC", DeviceRuleC);
  a("DeviceRuleD", DeviceRuleD);
  a("DeviceRuleE", DeviceRuleE);
  a("DeviceCountsB", DeviceCountsB);
  a("DeviceRuleF", DeviceRuleF);
  a("DeviceRuleG", DeviceRuleG);
  a("DeviceTail", DeviceTail);
  a("DeviceGroupB", DeviceGroupB);
  a("DeviceGroupC", DeviceGroupC);
  a("MeshGroupE", MeshGroupE);
  a("MeshGroupF", MeshGroupF);
  a("WorldGroupC", WorldGroupC);
  a("PresentationGroupD", PresentationGroupD);
  a("WeaponGroupC", WeaponGroupC);
  a("AudioEnabled", AudioEnabled);
  a("MinSwitchDuration", MinSwitchDuration);
  a("BattleGroupD", BattleGroupD);
  a("CameraPoses", CameraPoses);
  a("WorldGroupD", WorldGroupD);
  a("PresentationGroupE", PresentationGroupE);
  a("DeviceGroupD", DeviceGroupD);
  a("WorldGroupE", WorldGroupE);
  a("BulletHoles", BulletHoles);
  a("BattleStart", BattleStart);
  a("WindowSettings", WindowSettings);
  a("FloorLayers", FloorLayers);
  a("MarkerSettings", MarkerSettings);
  a("CharacterCore", CharacterCore);
  a("VaultSettings", VaultSettings);
  a("BoardSettings", BoardSettings);
  a("BoardInteractionSettings", BoardInteractionSettings);
  a("ReinforcementSettings", ReinforcementSettings);
  a("CameraPropSettings", CameraPropSettings);
  a("RemoteDeviceSettings", RemoteDeviceSettings);
  a("ObjectiveSettings", ObjectiveSettings);
  a("SceneObjectSettings", SceneObjectSettings);
  a("PooledEffect", PooledEffect);
  a("PreloadEffects", PreloadEffects);
  a("TextPulse", TextPulse);
  a("ScreenPulseWindows", ScreenPulseWindows);
  a("ParticipantHeadHeight", ParticipantHeadHeight);
  a("CharacterViews", CharacterViews);
  a("WeaponDisplay", WeaponDisplay);
  a("AttachmentPreview", AttachmentPreview);
  a("VolumeSensors", VolumeSensors);
  a("ZoneDevices", ZoneDevices);
  a("GetBackLimits", GetBackLimits);
  a("GetBackProbeAhead", GetBackProbeAhead);
  a("GetBackCheckData", GetBackCheckData);
  a("SupplyStandAnchor", SupplyStandAnchor);
}

}  // namespace kestrel::settings
