/*
 * Finds which world objects the local player could take back and offers the outcome to a board of
 * callbacks. Update walks the battle context's objects; CheckEntity filters them and picks one of
 * three geometric checks, whose result, a hit with a target id or an empty one, goes out through
 * Submit. RunFrame does the walk and then has the board apply what it was offered. Until SetBoard
 * supplies callbacks, results go nowhere.
 */
#include "world/scene_objects/GetBackChecker.h"

#include <cmath>

#include "battle/BattleContext.h"
#include "battle/context/SceneObjectInterfaces.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleSession.h"
#include "character/core/Character.h"
#include "character/core/Equipment.h"
#include "character/core/EquipmentController.h"
#include "character/local_agent/LocalCharacterAgent.h"
#include "config/ConfigTables.h"
#include "config/tables/loadout_tables.gen.h"
#include "core/Log.h"
#include "core/PackedIdUtil.h"
#include "engine/KindOf.h"
#include "world/scene_objects/PhysicsObjectView.h"

namespace kestrel::world {

using engine::Vector3;

float GetBackCheckData::GetBackDisSqr() {
  // Worked out on first use and then kept, so GetBackDis must be final before this call. With 3
  // the result is 9, and stays 9 if the distance changes later. The eye-line distance below works
  // the same way.
  if (!disSqr_) disSqr_ = GetBackDis * GetBackDis;
  return *disSqr_;
}

float GetBackCheckData::GetBackDisToEyeLineSqr() {
  if (!lineSqr_) lineSqr_ = GetBackDisToEyeLine * GetBackDisToEyeLine;
  return *lineSqr_;
}

std::optional<Vector3> GetBackCheckData::GetFrontVector() const {
  // When facing is not checked the reach query gets no vector at all, whatever FrontVector holds.
  return NeedCheckFacing ? std::optional<Vector3>(FrontVector) : std::nullopt;
}

// The cached squares are not set here, so they are derived from the group's distances when first
// asked for.
GetBackCheckData GetBackCheckData::Of(const settings::BattleSettings::GetBackCheckGroup& group) {
  GetBackCheckData d;
  d.GetBackDis = group.Distance;
  d.GetBackDisToEyeLine = group.DistanceToEyeLine;
  d.GetBackEdgeAngle = group.EdgeAngle;
  d.GetBackCheckBox = group.CheckBox.ToBounds();
  d.NeedCheckFacing = group.CheckFacing;
  d.FrontVector = group.FrontVector;
  return d;
}

GetBackCheckData GetBackCheckData::FromSettings() {
  return Of(settings::BattleSettings::GetInstance().GetBackCheckData);
}

// Reads the settings afresh on each call, so a changed setting reaches the next check.
GetBackTuning GetBackChecker::Tuning() {
  const settings::BattleSettings& s = settings::BattleSettings::GetInstance();
  GetBackTuning tuning;
  tuning.MaxStandHeightDiff = s.GetBackLimits.MaxStandHeightDiff;
  tuning.PathWidthScale = s.GetBackLimits.PathWidthScale;
  tuning.ProbeAhead = s.GetBackProbeAhead;
  tuning.SupplyStandAnchor = s.SupplyStandAnchor;
  tuning.CheckData = GetBackCheckData::Of(s.GetBackCheckData);
  return tuning;
}

GetBackCheckInput GetBackCheckInput::ForAgent(const character::CharacterAgent& agent) {
  GetBackCheckInput input;
  // Without a character the eye position and direction keep their defaults, while the rest of the
  // input is still filled.
  if (const character::Character* c = agent.GetCharacterRef()) {
    input.EyePos = c->GetViewEyePosition();
    input.EyeDir = c->GetAimDirection();
  }
  input.CharPos = agent.GetPosition();
  input.CharHeight = agent.GetCapsuleHeight();
  input.CheckData = GetBackCheckData::FromSettings();
  return input;
}

std::optional<GetBackCheckInput> GetBackCheckInput::ForLocalAgent(const char* who) {
  auto* agent = dynamic_cast<character::CharacterAgent*>(battle::BattleSession::GetLocalAgent());
  if (!battle::ActiveBattle::GetSession() || !agent || !agent->GetCharacterRef()) {
    Log::ErrorFormat("{0}: no local agent to build the retrieve check for", who);
    return std::nullopt;
  }
  return ForAgent(*agent);
}

GetBackCheckInput GetBackCheckInput::Zero() {
  GetBackCheckInput zero;
  // Distances, angle, box and front vector are cleared one by one, so the result does not depend
  // on the defaults of GetBackCheckData.
  GetBackCheckData& d = zero.CheckData;
  d.GetBackDis = d.GetBackDisToEyeLine = d.GetBackEdgeAngle = 0;
  d.GetBackCheckBox = engine::Bounds();
  d.FrontVector = Vector3();
  return zero;
}

namespace {

character::LocalCharacterAgent* LocalAgent() {
  return dynamic_cast<character::LocalCharacterAgent*>(battle::BattleSession::GetLocalAgent());
}

// The slot in an object's id is also the equipment slot of the item it belongs to; this is how a
// world object is matched with the player's controllers.
uint16_t ItemSlot(const battle::IWorldObject& entity) {
  return static_cast<uint16_t>(PackedIdUtil::GetSlot(entity.GetId().value));
}

int OwnerSlot(const battle::IWorldObject& entity) {
  return static_cast<int>(PackedIdUtil::GetOwner(entity.GetId().value) & 0xFF);
}

int32_t OperationOf(const character::EquipmentController& controller) {
  const config::EquipmentRow* row = controller.GetItem().GetConfig();
  return row ? row->GetOperationId40() : 0;
}

/// Turns the view's colliders off for a scope and on again however it ends.
class CollidersOff {
 public:
  explicit CollidersOff(IColliderSwitch& colliders) : colliders_(colliders) { colliders_.DisableColliders(); }
  ~CollidersOff() { Restore(); }
  // off_ lets this run early and again from the destructor while the colliders are enabled only
  // once.
  void Restore() {
    if (off_) colliders_.EnableColliders();
    off_ = false;
  }
  CollidersOff(const CollidersOff&) = delete;
  CollidersOff& operator=(const CollidersOff&) = delete;

 private:
  IColliderSwitch& colliders_;
  bool off_ = true;
};

// Measures the point against the eye ray and marks the result with the object's id. It leaves
// trailing alone, so the caller has to fill that in afterwards.
GetBackResult Hit(const GetBackCheckInput& input, Vector3 point, const battle::IWorldObject& entity) {
  GetBackResult result = PhysicsQuery::GetRayPointDistance(input.EyePos, input.EyeDir, point);
  result.targetId = entity.GetId().ToInt64();
  return result;
}

}  // namespace

namespace {
GetBackBoard& Board() {
  static GetBackBoard board;
  return board;
}
}  // namespace

void GetBackChecker::SetBoard(GetBackBoard board) { Board() = std::move(board); }

const GetBackBoard& GetBackChecker::GetBoard() { return Board(); }

void GetBackChecker::RunFrame(character::LocalCharacterAgent* agent) {
  Update();
  // Runs after the walk so that it sees this walk's offers. It also runs when Update returned
  // early, so the callback must cope with having been offered nothing.
  if (agent && Board().apply) Board().apply(*agent);
}

void GetBackChecker::ResetFrame() {
  if (Board().reset) Board().reset();
}

void GetBackChecker::Update() {
  battle::BattleContext* context = battle::ActiveBattle::GetContext();
  character::LocalCharacterAgent* agent = LocalAgent();
  // In these cases the board gets nothing, not even empty results.
  if (!context || !battle::ActiveBattle::GetSession() || !agent || !agent->HeldItemAllowsUse()) return;
  // Made once and reused for every frame's walk.
  static const std::function<void(battle::IWorldObject*)> check = [](battle::IWorldObject* e) { CheckEntity(e); };
  context->ForEachWorldObject(check);
}

bool GetBackChecker::InReach(GetBackCheckInput& input) {
  // An object with no transform to check counts as out of reach. The input is not const because
  // the squared distances are cached inside it.
  if (!input.GetbackCheckTrans) return false;
  GetBackCheckData& d = input.CheckData;
  return PhysicsQuery::IsTargetInReach(input.EyePos, input.EyeDir, *input.GetbackCheckTrans, d.GetBackCheckBox,
                                       d.GetFrontVector(), d.GetBackDisSqr(), d.GetBackDisToEyeLineSqr(),
                                       d.GetBackEdgeAngle);
}

void GetBackChecker::CheckEntity(battle::IWorldObject* entity) {
  character::LocalCharacterAgent* agent = LocalAgent();
  character::Character* character = agent ? agent->GetCharacterRef() : nullptr;
  if (!entity || !character) return;
  const character::Equipment* held = character->GetSelectedEquipment();
  // The item in hand is not a candidate. Only slots are compared: while slot 5 is held, an object
  // whose id carries slot 5 is skipped whoever owns it.
  if (held && held->GetSlotId() == ItemSlot(*entity)) return;
  auto* target = engine::KindCast<IGetBackTarget>(entity);
  if (!target) return;
  auto* pose = engine::KindCast<battle::IScenePose>(entity->GetModel());
  auto* colliders = pose ? engine::KindCast<IColliderSwitch>(pose->GetView()) : nullptr;
  // The checks must be able to switch the object's colliders off, so a view that cannot do so is
  // skipped.
  if (!colliders) return;
  if (target->IsGetBackOwnerOnly()) {
    // Another player's object is dropped silently. The player's own object that may not be taken
    // back now still submits an empty result, so the board hears about that item.
    if (OwnerSlot(*entity) != agent->GetCharacterId()) return;
    if (!target->CanGetBack()) return SubmitForOwnItem(*entity, {});
    auto* filter = engine::KindCast<IGetBackFilter>(GetItemController(*entity));
    if (filter && !filter->AllowGetBack(*entity)) return SubmitForOwnItem(*entity, {});
  }
  GetBackCheckInput input = target->GetGetBackCheckInput();
  switch (target->GetGetBackCheckMode()) {
    case IGetBackTarget::kReachStandPath:
      return CheckReachStandPath(input, *entity, *colliders);
    case IGetBackTarget::kTakeFromSupply:
      return CheckTakeFromSupply(input, *entity, *colliders);
    default:
      return CheckReachSight(input, *entity, *colliders);
  }
}

void GetBackChecker::CheckReachStandPath(GetBackCheckInput& input, battle::IWorldObject& entity,
                                         IColliderSwitch& colliders) {
  battle::ISceneObject* model = entity.GetModel();
  if (!model) return;
  // These tests come before the path queries and run with the colliders still on. The height
  // difference is signed: an object 2 units below the eye gives -2, so the bound limits only how
  // far above the eye it may be.
  if (static_cast<double>(model->GetPosition().y - input.EyePos.y) > kMaxAboveEye || !InReach(input)) {
    return SubmitForOwnItem(entity, {});
  }
  const GetBackTuning s = GetBackChecker::Tuning();
  bool ok = false;
  {
    // Left on, the object's own colliders could block the sight line and the paths tested to it.
    // The scope ends before the submit, so the board's callbacks run with them on again.
    CollidersOff off(colliders);
    const float width = s.PathWidthScale;
    // Evaluation stops at the first failure, so the plain height comparison can spare the physics
    // queries. The last query needs free room beyond the stand point: with ProbeAhead 0.5 and an
    // eye direction of (0, 0, 1) it tests half a unit further along z.
    ok = std::fabs(input.StandPos.y - input.CharPos.y) <= s.MaxStandHeightDiff &&
         PhysicsQuery::CanWalkTo(input.CharPos, input.StandPos, input.CharHeight, width) &&
         PhysicsQuery::HasLineOfSight(input.EyePos, input.TargetPos) &&
         PhysicsQuery::IsPathFree(input.CharPos, input.StandPos, input.CharHeight, width) &&
         PhysicsQuery::IsPathFree(input.StandPos, input.StandPos + input.EyeDir * s.ProbeAhead,
                                  input.CharHeight, width);
  }
  SubmitForOwnItem(entity, ok ? Hit(input, input.TargetPos, entity) : GetBackResult{});
}

void GetBackChecker::CheckReachSight(GetBackCheckInput& input, battle::IWorldObject& entity,
                                     IColliderSwitch& colliders) {
  battle::ISceneObject* model = entity.GetModel();
  if (!model) return;
  bool ok = false;
  {
    CollidersOff off(colliders);
    ok = InReach(input) && PhysicsQuery::HasLineOfSight(input.EyePos, input.TargetPos);
  }
  // Sight is tested to the input's TargetPos, but the reported distance is measured to the model's
  // position.
  SubmitForOwnItem(entity, ok ? Hit(input, model->GetPosition(), entity) : GetBackResult{});
}

void GetBackChecker::CheckTakeFromSupply(GetBackCheckInput& input, battle::IWorldObject& entity,
                                         IColliderSwitch& colliders) {
  character::LocalCharacterAgent* agent = LocalAgent();
  auto table = config::ConfigTables::GetEquipmentTable();
  const config::EquipmentRow* item = table ? table->GetRow(kSupplyItemId) : nullptr;
  if (!agent || !item) return;
  // The controller is found by the slot of the supply item's row, not by the object's own slot as
  // in SubmitForOwnItem. Without that row or controller nothing is submitted.
  character::EquipmentController* controller = agent->FindController(static_cast<uint16_t>(item->GetSlotId()));
  if (!controller) return;
  GetBackResult result;
  // Set before the tests, so a refused supply still submits an empty result with the item's
  // operation id.
  result.trailing = OperationOf(*controller);
  character::Character* character = agent->GetCharacterRef();
  auto* supply = dynamic_cast<IGetBackSupply*>(&entity);
  battle::ISceneObject* model = entity.GetModel();
  if (character && character->GetAttribute(kSupplyAttribute, 1) != 0 && supply && supply->GetPiecesLeft() > 0 &&
      model && InReach(input)) {
    bool ok = false;
    {
      CollidersOff off(colliders);
      // There is no separate stand point here: the walk and the free path are tested straight to
      // the target.
      ok = PhysicsQuery::IsPathFree(input.CharPos, input.TargetPos, input.CharHeight, kSupplyWidthScale) &&
           PhysicsQuery::CanWalkTo(input.CharPos, input.TargetPos, input.CharHeight, kSupplyWidthScale) &&
           PhysicsQuery::HasLineOfSight(input.EyePos, input.TargetPos);
    }
    if (ok) {
      // Hit returns a new result, which would lose the operation id, so it is saved and put back.
      const int64_t operation = result.trailing;
      result = Hit(input, model->GetPosition(), entity);
      result.trailing = operation;
    }
  }
  Submit(result);
}

character::EquipmentController* GetBackChecker::GetItemController(const battle::IWorldObject& entity) {
  character::LocalCharacterAgent* agent = LocalAgent();
  return agent ? agent->FindController(ItemSlot(entity)) : nullptr;
}

void GetBackChecker::SubmitForOwnItem(battle::IWorldObject& entity, GetBackResult result) {
  character::EquipmentController* controller = GetItemController(entity);
  // No local agent, or no controller for the object's slot, means no submit at all, even for an
  // empty result.
  if (!controller) return;
  // Filled for hits and empty results alike, so the board can tell which operation a refusal
  // concerns.
  result.trailing = OperationOf(*controller);
  Submit(result);
}

void GetBackChecker::Submit(const GetBackResult& result) {
  if (Board().offer) Board().offer(result);
}

}  // namespace kestrel::world
