/*
 * Carries out a remote character's rope actions by sending values to the command center and blends
 * to the commander. Deploy runs a chain of timed phases on the agent's item timer, while
 * PlaceLaunchObject, Enter and Leave work on one launch object found by index. Placement writes
 * mode, position and rotation into that object, and Enter reads them back from there, not from
 * record_. Enter also stores the height Leave blends back to, so Leave belongs after an Enter.
 */
#include "character/core/RemoteRopeModule.h"

#include <algorithm>

#include "battle/commands/CommandCenter.h"
#include "character/core/Character.h"
#include "character/core/CharacterCommander.h"
#include "character/core/Equipment.h"
#include "character/remote/RemoteCharacterAgent.h"
#include "config/ConfigTables.h"
#include "config/tables/setup_tables.gen.h"
#include "core/Log.h"
#include "settings/BattleSettings.h"

namespace kestrel::character {

namespace {
using battle::CommandCenter;

RemoteRopeModule::TargetLookup& Lookup() {
  static RemoteRopeModule::TargetLookup lookup;
  return lookup;
}

const settings::BattleSettings::RemoteItemGroup& RopeSettings() {
  return settings::BattleSettings::GetInstance().CharacterCore.RemoteItems;
}

bool ValidMode(int32_t mode) { return mode >= 1 && mode <= 4; }
}  // namespace

bool IRopeLaunchObject::GetFlagA() const { return RemoteRopeModule::FlagA(Read<battle::prop::SetItemStateInt>()); }
bool IRopeLaunchObject::GetFlagB() const { return RemoteRopeModule::FlagB(Read<battle::prop::SetItemStateInt>()); }

struct RemoteRopeModule::DeployRecord {
  int32_t Mode = 0;
  float Height = 0;
};

void RemoteRopeModule::SetTargetLookup(TargetLookup lookup) { Lookup() = std::move(lookup); }

RemoteRopeModule::RemoteRopeModule(RemoteCharacterAgent& owner, Equipment& item)
    : RemoteEquipmentModule(owner, item), deploy_(std::make_unique<DeployRecord>()) {
  // The wrong item type is logged but the module is still built; later calls then find no rope
  // item and either return or work with zero times.
  if (!dynamic_cast<IRopeItem*>(&item)) Log::ErrorFormat("remote rope module: item {0} is no rope item", item.GetEquipmentId());
}

// Defaulted here because the unique_ptr needs the complete DeployRecord to destroy it, and the
// header just declares that type.
RemoteRopeModule::~RemoteRopeModule() = default;

IRopeItem* RemoteRopeModule::GetRopeItem() const { return dynamic_cast<IRopeItem*>(&item_); }

IRopeLaunchObject* RemoteRopeModule::LaunchObject(int32_t index) const {
  IRopeItem* rope = GetRopeItem();
  IRopeLaunchObject* o = rope ? rope->GetLaunchObject(index) : nullptr;
  if (!o) Log::ErrorFormat("remote rope module: item {0} has no launch object {1}", item_.GetEquipmentId(), index);
  return o;
}

// The second position and rotation of the hold pose drive the body and look, the first ones the
// view point and aim. All blends get the same d so that they end together.
void RemoteRopeModule::BlendIntoHold(bool a, bool b, const engine::Vector3& p, const engine::Quaternion& r, float d) {
  const HoldPose pose = CharacterAgent::GetPose(a, b, p, r);
  CharacterCommander* commander = GetCommander();
  if (!commander) return;
  commander->BlendPositionTo(pose.SecondPosition, d);
  commander->BlendRotationTo(pose.SecondRotation, d);
  commander->BlendLookRotationTo(pose.SecondRotation, d);
  commander->BlendViewPointTo(pose.FirstPosition, d);
  const engine::Quaternion& q = pose.FirstRotation;
  commander->BlendAimRotationToB(d, q.x, q.y, q.z, q.w);
}

void RemoteRopeModule::Deploy(int32_t mode, const engine::Vector3& position, const engine::Quaternion& rotation) {
  if (!ValidMode(mode)) {
    Log::ErrorFormat("remote rope module: deploy mode {0} is out of range", mode);
    return;
  }
  RemoteCharacterAgent* owner = GetOwner();
  Character* c = GetCharacter();
  if (!c) return;
  *deploy_ = {mode, 0};
  // Phases of an earlier deploy use the same timer and record, so the timer is stopped before a
  // new chain starts.
  owner->StopItemTimer();
  const bool a = FlagA(mode), b = FlagB(mode);
  CommandCenter::SetMotionState(c, b ? 1 : 3);
  const float d = RopeSettings().RopeAttachTime;
  owner->SuspendPoseTimes(true, true);
  // Read before the blend starts to move the character, otherwise phase 3 would return to a height
  // already on the way to the hold pose.
  deploy_->Height = c->GetPosition().y;
  BlendIntoHold(a, b, position, rotation, d);
  BattleTimer::Start(owner->ItemTimer(), std::nullopt, d)->OnComplete([this] { RunDeployPhase(1); });
}

// Each phase starts the timer for the next one, so a missing character ends the chain. With a
// DeployDuration of 2, FirstMark 0.5 and SecondMark 1.25, phases 1, 2 and 3 wait 0.5, 0.75 and
// 0.75, which add up to the full duration.
void RemoteRopeModule::RunDeployPhase(int phase) {
  RemoteCharacterAgent* owner = GetOwner();
  Character* c = GetCharacter();
  IRopeItem* rope = GetRopeItem();
  if (!c) return;
  const IRopeItem::Times t = rope ? rope->GetRopeTimes() : IRopeItem::Times{};
  switch (phase) {
    case 1: {
      const int32_t m = deploy_->Mode;
      PlayActionWith(m == 1 || m == 3 ? 32 : 33, t.DeployDuration, GetRate());
      BattleTimer::Start(owner->ItemTimer(), std::nullopt, t.FirstMark)->OnComplete([this] { RunDeployPhase(2); });
      return;
    }
    case 2:
      // Both marks count from the start of the action, so just the difference is left to wait;
      // marks in reverse order give 0 instead of a negative time.
      BattleTimer::Start(owner->ItemTimer(), std::nullopt, std::max(0.0f, t.SecondMark - t.FirstMark))
          ->OnComplete([this] { RunDeployPhase(3); });
      return;
    case 3: {
      const float d3 = std::max(0.0f, t.DeployDuration - t.SecondMark);
      engine::Vector3 target = c->GetPosition();
      target.y = deploy_->Height;
      if (CharacterCommander* commander = GetCommander()) commander->BlendPositionToB(target, d3);
      owner->ApplyStateHeight(d3);
      BattleTimer::Start(owner->ItemTimer(), std::nullopt, d3)->OnComplete([this] { RunDeployPhase(4); });
      return;
    }
    default:
      owner->StopItemTimer();
      owner->ClampPoseTimes();
      SetItemActive(false);
      return;
  }
}

void RemoteRopeModule::PlaceLaunchObject(int32_t index, int32_t targetId, int32_t mode,
                                         const engine::Vector3& position, const engine::Quaternion& rotation) {
  if (!ValidMode(mode)) {
    Log::ErrorFormat("remote rope module: placement mode {0} is out of range", mode);
    return;
  }
  Character* c = GetCharacter();
  IRopeLaunchObject* o = LaunchObject(index);
  if (!c || !o) return;
  // Each placement writes the whole record from what it was given: a target
  // that cannot be found leaves the object without one and not in front.
  IRopeLaunchTarget* target = Lookup() ? Lookup()(targetId) : nullptr;
  if (!target) Log::ErrorFormat("remote rope module: no rope target {0}", targetId);
  record_.Target = target;
  record_.FlagA = FlagA(mode);
  record_.FlagB = FlagB(mode);
  record_.InFront = target && target->IsInFront(c->GetViewPointRef());
  record_.Index = index;
  record_.Position = position;
  record_.Rotation = rotation;

  CommandCenter::SetPosition(o, position);
  CommandCenter::SetRotation(o, rotation);
  CommandCenter::SetItemStateByte(o, record_.InFront);
  CommandCenter::SetItemStateRef(o, target);
  CommandCenter::SetStage(o, static_cast<int32_t>(IRopeLaunchObject::kAttached));
  CommandCenter::SetActive(o, true);

  const float now = CharacterCommander::GetNow();
  float s = 0;
  auto table = config::ConfigTables::GetConfigTable86();
  if (const config::ConfigRow86* row = table ? table->GetRow(o->GetPhysicsObjectRowId()) : nullptr) {
    s = row->GetColumn5();
  } else {
    Log::ErrorFormat("remote rope module: no ConfigTable86 row {0}", o->GetPhysicsObjectRowId());
  }
  // The pair holds a start and an end time. At time 100 with a column value of 0.5 and a window of
  // 2 it is 100.5 and 102.5; without a row the window starts at once.
  const float start = now + s;
  CommandCenter::SetItemStatePair(o, battle::FloatPair{start, start + RopeSettings().RopeAnchorWindow});
  // Packs the flags back into the mode, which GetFlagA and GetFlagB unpack when Enter runs.
  CommandCenter::SetItemStateInt(o, ModeOf(record_.FlagA, record_.FlagB));
  SetItemActive(false);
  // Pairs with the increment in Leave, which gives the count back if the object is still attached.
  CommandCenter::DecrementItemCount(&item_);
}

void RemoteRopeModule::Enter(int32_t index) {
  RemoteCharacterAgent* owner = GetOwner();
  Character* c = GetCharacter();
  IRopeLaunchObject* o = LaunchObject(index);
  if (!c || !o) return;
  const engine::Vector3 p = o->Read<battle::prop::SetPosition>();
  const engine::Quaternion r = o->Read<battle::prop::SetRotation>();
  const bool a = o->GetFlagA(), b = o->GetFlagB();
  // The enter record: the body position and view point of the hold pose at the call.
  const HoldPose hold = CharacterAgent::GetPose(a, b, p, r);
  savedHeight_ = c->GetPosition().y;
  const float x = owner->BeginTimedSwitch(&item_, [this, o, hold] {
    // The stage may have changed between the call and this callback, through Leave or a reset for
    // instance, and then the attach action must not play.
    if (!o->IsAttached()) return;
    IRopeItem* rope = GetRopeItem();
    const IRopeItem::Times t = rope ? rope->GetRopeTimes() : IRopeItem::Times{};
    PlayActionWith(23, t.AttachedDuration, 1.0f);
    if (CharacterCommander* commander = GetCommander()) {
      commander->BlendPositionTo(hold.SecondPosition, t.AttachBlend);
      commander->BlendViewPointTo(hold.FirstPosition, t.AttachBlend);
    }
  });
  CommandCenter::SetMotionState(c, b ? 1 : 3);
  owner->SuspendPoseTimes(true, true);
  BlendIntoHold(a, b, p, r, x);
}

void RemoteRopeModule::Leave(int32_t index) {
  RemoteCharacterAgent* owner = GetOwner();
  Character* c = GetCharacter();
  if (!c) return;
  IRopeLaunchObject* o = LaunchObject(index);
  // The item comes back once per placement: stage 1 makes a second Leave skip this block. The
  // character is blended down even when the object is missing or not attached.
  if (o && o->IsAttached()) {
    CommandCenter::SetStage(o, 1);
    SetItemActive(true);
    CommandCenter::IncrementItemCount(&item_);
  }
  IRopeItem* rope = GetRopeItem();
  const IRopeItem::Times t = rope ? rope->GetRopeTimes() : IRopeItem::Times{};
  // The part of the attached duration left after the attach blend: 1.5 and 0.25 give 1.25, and a
  // blend longer than the duration gives 0.
  const float d = std::max(0.0f, t.AttachedDuration - t.AttachBlend);
  engine::Vector3 target = c->GetPosition();
  target.y = savedHeight_;
  if (CharacterCommander* commander = GetCommander()) commander->BlendPositionToB(target, d);
  owner->ApplyStateHeight(d);
  BattleTimer::Start(owner->ItemTimer(), std::nullopt, d)->OnComplete([this] { FinishLeave(); });
}

void RemoteRopeModule::SetLaunchObjectStage(int32_t index, int32_t stage) {
  if (IRopeLaunchObject* o = LaunchObject(index)) CommandCenter::SetStage(o, stage);
}

void RemoteRopeModule::ResetLaunchObjects() {
  IRopeItem* rope = GetRopeItem();
  if (!rope) return;
  for (int32_t i = 0; i < rope->GetLaunchObjectCount(); ++i) {
    // Asks the item directly, so an index without an object is passed over with no error logged.
    // Item counts are left alone.
    if (IRopeLaunchObject* o = rope->GetLaunchObject(i)) CommandCenter::SetStage(o, 1);
  }
}

void RemoteRopeModule::FinishLeave() {
  GetOwner()->StopItemTimer();
  SetItemActive(false);
}

}  // namespace kestrel::character
