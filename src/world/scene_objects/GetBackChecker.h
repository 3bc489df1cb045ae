#pragma once
// Which of the battle's objects the local player could take back right now,
// and for which item operation: every frame while the held item can be used,
// each object that offers itself is tested by the check it asks for (reach,
// stand point and path; reach and sight; or one piece from a supply) and the
// result, with or without a target, goes to the operation target board, which
// keeps the best per operation and hands the winners to the agent's request
// channel 6 (the board is the application's; it is installed at start-up). Client-side only: nothing is sent. The view's own colliders are
// off only while the physics tests that must not see them run, and are back
// on however a test ends. Main thread only.

#include <cstdint>
#include <functional>
#include <optional>

#include "engine/Geometry.h"
#include "engine/Transform.h"
#include "engine/Vector.h"
#include "settings/BattleSettings.h"
#include "world/queries/PhysicsQuery.h"

namespace kestrel::battle {
class IWorldObject;
}
namespace kestrel::character {
class CharacterAgent;
class EquipmentController;
class LocalCharacterAgent;
}  // namespace kestrel::character

namespace kestrel::world {

class IColliderSwitch;

/// The tuning of one retrieve check; the squared limits are cached per copy. Its values come
/// from the battle settings (`Of`, `FromSettings`); a plain one reaches nothing.
struct GetBackCheckData {
  float GetBackDis = 0;
  float GetBackDisToEyeLine = 0;
  /// Degrees.
  float GetBackEdgeAngle = 0;
  engine::Bounds GetBackCheckBox;
  bool NeedCheckFacing = false;
  engine::Vector3 FrontVector{0, 0, 1};

  float GetBackDisSqr();
  void SetBackDisSqr(float value) { disSqr_ = value; }
  float GetBackDisToEyeLineSqr();
  void SetBackDisToEyeLineSqr(float value) { lineSqr_ = value; }
  /// FrontVector only when the facing is checked.
  std::optional<engine::Vector3> GetFrontVector() const;
  /// A check of the battle settings' form (the caches empty).
  static GetBackCheckData Of(const settings::BattleSettings::GetBackCheckGroup& group);
  /// The battle settings' check of every object that carries none of its own.
  static GetBackCheckData FromSettings();

 private:
  std::optional<float> disSqr_;
  std::optional<float> lineSqr_;
};

/// What an object under test hands the check for the local character (world space).
struct GetBackCheckInput {
  engine::Vector3 EyePos;
  engine::Vector3 EyeDir;
  engine::Vector3 CharPos;
  /// Where the character would stand to take the object.
  engine::Vector3 StandPos;
  /// The check box centre in the world.
  engine::Vector3 TargetPos;
  /// What the check box is attached to (the object's model).
  engine::Ref<engine::Transform> GetbackCheckTrans;
  /// The box height of the path tests.
  float CharHeight = 0;
  GetBackCheckData CheckData;

  /// Eye, aim, position and capsule height of the local character; the rest the object fills.
  static GetBackCheckInput ForAgent(const character::CharacterAgent& agent);
  /// ForAgent of the battle's local agent; none (logged, naming `who`) without one.
  static std::optional<GetBackCheckInput> ForLocalAgent(const char* who);
  /// Every field zero, the tuning too.
  static GetBackCheckInput Zero();
};

/// One offer: the object (none: nothing to take back), its distances from the
/// eye ray, and the item operation in `trailing`.
using GetBackResult = ReachCandidate;

/// An object that may be taken back.
class IGetBackTarget {
 public:
  /// 0: reach, stand point and path; 2: one piece from a supply; anything else: reach and sight.
  static constexpr int kReachStandPath = 0;
  static constexpr int kTakeFromSupply = 2;
  virtual ~IGetBackTarget() = default;
  virtual GetBackCheckInput GetGetBackCheckInput() const = 0;
  virtual bool CanGetBack() const = 0;
  virtual int GetGetBackCheckMode() const = 0;
  virtual bool IsGetBackOwnerOnly() const = 0;
};

/// An item controller that may refuse its own objects.
class IGetBackFilter {
 public:
  virtual ~IGetBackFilter() = default;
  virtual bool AllowGetBack(battle::IWorldObject& object) = 0;
};

/// A supply that hands out pieces one at a time.
class IGetBackSupply {
 public:
  virtual ~IGetBackSupply() = default;
  virtual int32_t GetPiecesLeft() const = 0;
};

/// The checks' limits, as the battle settings hold them.
struct GetBackTuning {
  /// How far the stand point may lie above or below the character.
  float MaxStandHeightDiff = 0;
  float PathWidthScale = 0;
  /// How far past the stand point, along the eye, must be free.
  float ProbeAhead = 0;
  /// Which anchor of a supply box's set the character stands at.
  int32_t SupplyStandAnchor = 0;
  GetBackCheckData CheckData;
};

/// The operation target board the results go to.
struct GetBackBoard {
  std::function<void(const GetBackResult&)> offer;
  /// The frame's winners to the agent's request channels.
  std::function<void(character::LocalCharacterAgent&)> apply;
  std::function<void()> reset;
};

class GetBackChecker {
 public:
  /// Read from the battle settings at each call, so a loaded or changed asset applies at once.
  static GetBackTuning Tuning();
  /// Without a board the results are dropped.
  static void SetBoard(GetBackBoard board);
  static const GetBackBoard& GetBoard();
  /// The item whose operation takes a piece from a supply.
  static constexpr int32_t kSupplyItemId = 1021;
  static constexpr int32_t kSupplyAttribute = 15;
  static constexpr float kSupplyWidthScale = 0.6f;
  /// How far above the eye a stand-and-path target may be.
  static constexpr double kMaxAboveEye = 0.2;

  /// The frame's checks, then the board's winners to the agent's channels.
  static void RunFrame(character::LocalCharacterAgent* agent);
  /// The board forgets everything (the agent's teardown).
  static void ResetFrame();
  /// Every world object of the battle, while the local agent's held item can be used.
  static void Update();
  static void CheckEntity(battle::IWorldObject* entity);
  static void CheckReachStandPath(GetBackCheckInput& input, battle::IWorldObject& entity, IColliderSwitch& colliders);
  static void CheckReachSight(GetBackCheckInput& input, battle::IWorldObject& entity, IColliderSwitch& colliders);
  static void CheckTakeFromSupply(GetBackCheckInput& input, battle::IWorldObject& entity, IColliderSwitch& colliders);
  /// With the operation of the item the object came from; skipped when the agent has no such item.
  static void SubmitForOwnItem(battle::IWorldObject& entity, GetBackResult result);
  static void Submit(const GetBackResult& result);
  /// The local agent's controller of the object's item slot (the id's low 16 bits).
  static character::EquipmentController* GetItemController(const battle::IWorldObject& entity);
  static bool InReach(GetBackCheckInput& input);
};

}  // namespace kestrel::world
