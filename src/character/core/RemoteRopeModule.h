#pragma once
// The remote module of the rope item: another player's rope is deployed
// (the character blends into the hold pose of the mode, plays the deploy
// action and its timed phases), its launch objects are placed at a target,
// and the character attaches to a placed object and leaves it again. The
// launch objects and rope targets are the world's, reached through the
// interfaces below. A mode packs two flags: 1 = A and B, 2 = B only,
// 3 = A only, 4 = neither. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>

#include "battle/commands/Properties.h"
#include "character/core/RemoteModules.h"
#include "engine/Quaternion.h"
#include "engine/Vector.h"

namespace kestrel::character {

/// A rope target in the level (the world's rope targets implement it).
class IRopeLaunchTarget {
 public:
  virtual ~IRopeLaunchTarget() = default;
  /// Whether the point lies on the positive local z side of the target's transform.
  virtual bool IsInFront(const engine::Vector3& point) const = 0;
};

/// A physics object the rope item launches (the world's launch objects implement it).
class IRopeLaunchObject : public battle::IProperty<battle::prop::SetPosition>,
                          public battle::IProperty<battle::prop::SetRotation>,
                          public battle::IProperty<battle::prop::SetItemStateByte>,
                          public battle::IProperty<battle::prop::SetItemStateRef>,
                          public battle::IProperty<battle::prop::SetStage>,
                          public battle::IProperty<battle::prop::SetActive>,
                          public battle::IProperty<battle::prop::SetItemStatePair>,
                          public battle::IProperty<battle::prop::SetItemStateInt> {
 public:
  /// Stage 3: attached (a placement), 1 after a leave or a reset.
  static constexpr uint32_t kAttached = 3;
  /// The object's physics-object row id (its data's row column 4).
  virtual int32_t GetPhysicsObjectRowId() const = 0;
  /// One of the object's properties as the commands last set it.
  template <class Tag>
  typename Tag::Value Read() const {
    return static_cast<const battle::IProperty<Tag>&>(*this).Get(Tag{});
  }
  bool IsAttached() const { return Read<battle::prop::SetStage>() == kAttached; }
  /// The mode's flags, from the int item state.
  bool GetFlagA() const;
  bool GetFlagB() const;
};

/// The rope item: its launch objects by index and its tool config's five times.
class IRopeItem {
 public:
  struct Times {
    float DeployDuration = 0;  ///< T1
    float FirstMark = 0;       ///< T2
    float AttachedDuration = 0;  ///< T3
    float AttachBlend = 0;     ///< T4
    float SecondMark = 0;      ///< T5
  };
  virtual ~IRopeItem() = default;
  /// Null for an index the item has no object for.
  virtual IRopeLaunchObject* GetLaunchObject(int32_t index) = 0;
  virtual int32_t GetLaunchObjectCount() const = 0;
  virtual Times GetRopeTimes() const = 0;
};

/// What the last placement of a rope module wrote.
struct LaunchRecord {
  bool InFront = false;
  bool FlagA = false;
  bool FlagB = false;
  engine::Vector3 Position;
  engine::Quaternion Rotation = engine::Quaternion::identity();
  int32_t Index = 0;
  IRopeLaunchTarget* Target = nullptr;
};

class RemoteRopeModule final : public RemoteEquipmentModule {
 public:
  using TargetLookup = std::function<IRopeLaunchTarget*(int32_t id)>;
  /// How a rope target id becomes the world's target (the world installs it); none finds nothing.
  static void SetTargetLookup(TargetLookup lookup);

  RemoteRopeModule(RemoteCharacterAgent& owner, Equipment& item);
  ~RemoteRopeModule() override;

  /// The mode's flags; false for a mode outside 1 to 4.
  static bool FlagA(int32_t mode) { return mode == 1 || mode == 3; }
  static bool FlagB(int32_t mode) { return mode == 1 || mode == 2; }
  static int32_t ModeOf(bool a, bool b) { return a ? (b ? 1 : 3) : (b ? 2 : 4); }

  /// Blends into the hold pose of the mode, then plays the deploy action and its phases.
  /// A mode outside 1 to 4 is logged and ignored.
  void Deploy(int32_t mode, const engine::Vector3& position, const engine::Quaternion& rotation);
  /// Places launch object `index` at the target (its mode, flags, anchor window, stage 3).
  void PlaceLaunchObject(int32_t index, int32_t targetId, int32_t mode, const engine::Vector3& position,
                         const engine::Quaternion& rotation);
  /// Blends the character onto launch object `index` after the switch to the rope.
  void Enter(int32_t index);
  /// Frees launch object `index` (when attached) and blends the character back down.
  void Leave(int32_t index);
  void SetLaunchObjectStage(int32_t index, int32_t stage);
  /// Stage 1 on every launch object.
  void ResetLaunchObjects();
  /// Stops the item timer and hides the item.
  void FinishLeave();

  const LaunchRecord& GetLaunchRecord() const { return record_; }
  float GetSavedHeight() const { return savedHeight_; }

 private:
  struct DeployRecord;
  IRopeItem* GetRopeItem() const;
  IRopeLaunchObject* LaunchObject(int32_t index) const;
  /// Position, rotation, look, view point and aim into the hold pose of (a, b) at (p, r), over d.
  void BlendIntoHold(bool a, bool b, const engine::Vector3& p, const engine::Quaternion& r, float d);
  void RunDeployPhase(int phase);

  float savedHeight_ = 0;
  LaunchRecord record_;
  std::unique_ptr<DeployRecord> deploy_;
};

}  // namespace kestrel::character
