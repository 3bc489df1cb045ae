/*
 * Keeps another player's character in step with what is reported about it. Movement reports become
 * entries in a queue, each stamped with a due time, and the per-frame tick plays them in arrival
 * order. Item reports become notices that Dispatch hands to the module registered for the item's
 * slot. Modules are built once the agent is ready, and the character's events keep activeModule_
 * and shownItem_ on the item in use. Pose changes share poseCounter_ and two pose times, where an
 * infinite time means suspended. Release unsubscribes the agent, drops the queue and stops the
 * item timer.
 */
#include "character/remote/RemoteCharacterAgent.h"

#include <algorithm>
#include <cmath>

#include "battle/buffs/BuffSet.h"
#include "battle/commands/CommandCenter.h"
#include "character/core/Character.h"
#include "character/core/CharacterCommander.h"
#include "character/core/Equipment.h"
#include "character/core/ItemClasses.h"
#include "character/core/ItemEffectCommand.h"
#include "character/core/WeaponItem.h"
#include "config/ConfigTables.h"
#include "config/tables/weapon_part_tables.gen.h"
#include "character/core/RemoteActionStats.h"
#include "character/core/RemoteModules.h"
#include "character/core/RemotePoseCommand.h"
#include "character/core/RemoteRopeModule.h"
#include "character/core/RemoteDeviceModule.h"
#include "character/items/PlaceableDeviceController.h"
#include "character/operations/OperationSlots.h"
#include "character/remote/PlaceableDeviceRemoteModule.h"
#include "character/core/RemoteStationModule.h"
#include "core/Log.h"
#include "engine/physics/Collider.h"
#include "settings/BattleSettings.h"

namespace kestrel::character {

namespace {
using ActionHandler = battle::ContextEvent<>::HandlerType;
using MotionHandler = battle::ContextEvent<int32_t>::HandlerType;
constexpr int kQueuedEntries = 8;

// The motion state of each pose kind (-1: none); kinds 7 to 10 first turn to
// the stored rope rotations (1 upright, 2 inverted).
struct PoseKindRow {
  int8_t Motion;
  int8_t Rope;
};
// Indexed by pose kind, so the order of the rows matters: kind 8 reads {19, 2}, motion state 19
// with the inverted rope rotations. Kinds 21 and 29 hold -1 here because BlendSetMotionState
// answers them before it reads the table; as plain pose kinds they set no motion state.
constexpr PoseKindRow kPoseKinds[RemoteCharacterAgent::kPoseKindCount] = {
    {-1, 0}, {1, 0},  {2, 0},  {3, 0},  {4, 0},  {5, 0},  {6, 0},  {18, 1}, {19, 2}, {27, 1},
    {28, 2}, {25, 0}, {24, 0}, {33, 0}, {34, 0}, {23, 0}, {31, 0}, {22, 0}, {32, 0}, {35, 0},
    {36, 0}, {-1, 0}, {42, 0}, {43, 0}, {44, 0}, {45, 0}, {46, 0}, {47, 0}, {48, 0}, {-1, 0}};

// 1 standing, 3 crouched: the changes between them the summary counts.
void CountStanceChange(int32_t from, int32_t to) {
  // Only 1 to 3 and 3 to 1 count; a change through another state, such as 1 to 2 and then 2 to 3,
  // adds to neither tally.
  if (from == to) return;
  if (from == 1 && to == 3) ++GetRemoteActionStats().crouches;
  if (from == 3 && to == 1) ++GetRemoteActionStats().standUps;
}

// Compares the components exactly, with no tolerance. Two quaternions of opposite sign describe
// the same rotation yet differ here, which costs ApplyPoseKind no more than setting a target
// again.
bool SameRotation(const engine::Quaternion& a, const engine::Quaternion& b) {
  return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}

/// A notice's position (none: the origin) and rotation as a pose.
PoseRecord PoseOf(const RemoteItemNotice& n) {
  PoseRecord pose;
  pose.SetPosition(n.Position.value_or(engine::Vector3{}));
  pose.SetRotation(n.Rotation);
  return pose;
}

const char* NoticeName(RemoteItemNotice::Kind kind) {
  static const char* const kNames[] = {
      "raised",         "use stage",     "target",        "signal",       "query",        "event",
      "weapon event",   "broadcast",     "item in use",   "rope deploy",  "rope place",   "rope enter",
      "rope leave",     "rope stage",    "device placed", "device stop",  "station approach",
      "station mount",  "station leave", "station unlink", "placeable aim", "placeable deploy",
      "placeable recall"};
  // A new notice kind without a name stops the build here. The check covers the count alone, so
  // the names must still be kept in the order of the enum.
  static_assert(sizeof(kNames) / sizeof(kNames[0]) == RemoteItemNotice::kKindCount);
  return kind < RemoteItemNotice::kKindCount ? kNames[kind] : "unknown";
}
}  // namespace

RemoteCharacterAgent::RemoteCharacterAgent() : entries_(kQueuedEntries) {}

// A copy (a prefab's agent instantiated) starts with no modules and no queued entries.
RemoteCharacterAgent::RemoteCharacterAgent(const RemoteCharacterAgent& other)
    : CharacterAgent(other), entries_(kQueuedEntries) {}

// Repeats the cleanup of OnReleasing for an agent destroyed without a release. After a release the
// queue is already empty and this finds nothing left to dispose.
RemoteCharacterAgent::~RemoteCharacterAgent() {
  if (auxiliaryHandle_) auxiliaryHandle_->Cancelled = true;
  DisposeEntries();
  BattleTimer::Stop(itemTimer_);
}

void RemoteCharacterAgent::DisposeEntries() {
  // currentEntry_ points at an entry of the queue, so it is cleared before that entry is disposed.
  currentEntry_ = nullptr;
  while (!entries_.Empty()) entries_.PopFront()->Dispose();
}

// ---- the module table ----

RemoteEquipmentModule* RemoteCharacterAgent::AdoptModule(std::unique_ptr<RemoteEquipmentModule> module) {
  // Takes ownership and hands back a plain pointer. The pointer stays good while owned_ grows,
  // since the vector moves the unique_ptrs and not the modules they hold.
  if (!module) return nullptr;
  owned_.push_back(std::move(module));
  return owned_.back().get();
}

// The first module registered for a slot keeps it; a second one is refused with false. The table
// doesn't own its modules, and the loops over it call through each pointer unchecked, so a null
// module must not be registered.
bool RemoteCharacterAgent::RegisterModule(uint16_t slot, RemoteEquipmentModule* module) {
  if (FindModule(slot)) return false;
  table_.emplace_back(slot, module);
  return true;
}

RemoteEquipmentModule* RemoteCharacterAgent::FindModule(uint16_t slot) const {
  for (const auto& [s, m] : table_) {
    if (s == slot) return m;
  }
  return nullptr;
}

void RemoteCharacterAgent::LogWrongModule(uint16_t slot, const char* what, bool found) const {
  if (found) {
    Log::ErrorFormat("RemoteCharacterAgent: the module of slot {0} is no {1}", slot, what);
  } else {
    Log::ErrorFormat("RemoteCharacterAgent: no module for slot {0} ({1})", slot, what);
  }
}

// Looks the module up from the character's present item, whereas activeModule_ is the cached one
// that OnItemInUseChanged moves.
RemoteEquipmentModule* RemoteCharacterAgent::GetActiveItemModule() const {
  Character* c = GetCharacterRef();
  Equipment* inUse = c ? c->GetActiveEquipment() : nullptr;
  return inUse ? FindModule(inUse->GetSlotId()) : nullptr;
}

RemoteEquipmentModule* RemoteCharacterAgent::BuildModuleFor(Equipment* item) {
  if (!item) {
    Log::Error("RemoteCharacterAgent: no item to build a module for");
    return nullptr;
  }
  return RemoteEquipmentModule::Create<RemoteEquipmentModule>(*this, *item);
}

// Finds the slot's module or builds it on demand, for an item that reached the character after
// BuildModules ran. Returns null when the character doesn't carry the slot. ModuleForNotice, by
// contrast, looks up and logs but builds nothing.
RemoteEquipmentModule* RemoteCharacterAgent::ModuleForHandedItem(uint16_t slot) {
  if (RemoteEquipmentModule* m = FindModule(slot)) return m;
  Character* c = GetCharacterRef();
  Equipment* item = c ? c->GetItem(slot) : nullptr;
  return item ? BuildModuleFor(item) : nullptr;
}

namespace {
// The modules of every other item the character carries, by the slot descriptions its owner gets buttons for
// (the loadout and fixed items keep theirs; an item class without a remote module gets none): a relayed use of
// any carried item, a placed tool or a device, then finds that item's module.
void CreateCarriedModules(RemoteCharacterAgent& agent, const Character& c) {
  for (const OperationSlotEntry& e : OperationSlots::DescribeLoadout(c)) {
    switch (e.kind) {
      case OperationKind::kItemSlot:
        agent.GetModuleForRecordA(e.description);
        break;
      case OperationKind::kItemWindowSlot:
        agent.GetModuleForRecordB(e.description);
        break;
      case OperationKind::kItemContactSlot:
      case OperationKind::kToxinRemoval:
      case OperationKind::kMountPoint:
        agent.GetModuleForRecordC(e.description);
        break;
      case OperationKind::kAuxiliary:
        agent.CreateAuxiliaryModule(e.description.item);
        break;
      case OperationKind::kExtraWeapon:
      case OperationKind::kSightSwitch:
      case OperationKind::kPassive:
        break;  // no item of their own
    }
  }
}
}  // namespace

// Runs its work once. Without a character it returns with built_ still false, so a later call can
// try again; with one, built_ is set before the builders run, so a nested call returns at once.
void RemoteCharacterAgent::BuildModules() {
  Character* c = GetCharacterRef();
  if (built_ || !c) return;
  built_ = true;
  CreateLoadoutModules();
  CreateFixedModules();
  CreateCarriedModules(*this, *c);
  if (!subscribed_) {
    c->ActionChanged.Add(ActionHandler::Bind<&RemoteCharacterAgent::OnActionChanged>(*this));
    subscribed_ = true;
  }
  // Takes the present item as already shown, so OnItemInUseChanged doesn't hide or show it again
  // until a different item comes into use.
  shownItem_ = c->GetActiveEquipment();
  if (activeModule_) activeModule_->ApplyCurrentAction();
}

// Leaves enabled_ false whenever it returns early, so a call that comes before the modules exist
// does no harm and the one from OnReady still takes effect. The enabled_ check also keeps the two
// event handlers from being added twice.
void RemoteCharacterAgent::Enable() {
  Character* c = GetCharacterRef();
  // The engine enables the object before the session starts the agent; the start enables it then.
  if (enabled_ || !built_ || IsReleased() || !c) return;
  RefreshStateHeight();
  const Equipment* held = c->GetSelectedEquipment();
  // Slot 0 stands for empty hands.
  SelectHeldModule(held ? held->GetSlotId() : 0);
  c->ActiveEquipmentChanged.Add(ActionHandler::Bind<&RemoteCharacterAgent::OnItemInUseChanged>(*this));
  c->MotionStateChanged.Add(MotionHandler::Bind<&RemoteCharacterAgent::OnMotionStateChanged>(*this));
  enabled_ = true;
  UpdateCapsule();
}

// Removes the two handlers Enable added; Bind on the same method and object has to give a handler
// equal to the added one for Remove to find it. The ActionChanged handler belongs to BuildModules
// and stays until OnReleasing.
void RemoteCharacterAgent::Disable() {
  if (!enabled_) return;
  enabled_ = false;
  if (Character* c = GetCharacterRef()) {
    c->ActiveEquipmentChanged.Remove(ActionHandler::Bind<&RemoteCharacterAgent::OnItemInUseChanged>(*this));
    c->MotionStateChanged.Remove(MotionHandler::Bind<&RemoteCharacterAgent::OnMotionStateChanged>(*this));
  }
}

void RemoteCharacterAgent::OnReady() {
  if (Character* c = GetCharacterRef()) {
    // Partial reports fill their absent axes from these two values, so they must hold the
    // character's real pose before the first report arrives.
    lastPosition_ = c->GetPosition();
    lastEuler_ = c->GetAimRotationA().eulerAngles();
  }
  if (engine::Ref<engine::GameObject> go = gameObject()) {
    if (auto capsule = go->GetComponent<engine::CapsuleCollider>()) capsule_ = capsule.get();
  }
  // The modules come before Enable, which returns without effect while built_ is false. The
  // capsule is updated here as well because an inactive object skips Enable and its own update.
  BuildModules();
  UpdateCapsule();
  if (isActiveAndEnabled()) Enable();
}

// The character is fetched first and the handlers go before the modules are released, so no
// character event reaches a released module through this agent. The modules stay in table_ and
// owned_ after Release; they are destroyed with the agent.
void RemoteCharacterAgent::OnReleasing() {
  Character* c = GetCharacterRef();
  Disable();
  if (subscribed_ && c) c->ActionChanged.Remove(ActionHandler::Bind<&RemoteCharacterAgent::OnActionChanged>(*this));
  if (auxiliaryHandle_) auxiliaryHandle_->Cancelled = true;
  subscribed_ = false;
  // Queued reports are dropped unapplied.
  DisposeEntries();
  for (auto& [slot, module] : table_) module->Release();
  BattleTimer::Stop(itemTimer_);
}

void RemoteCharacterAgent::OnActionChanged() {
  if (activeModule_) activeModule_->ApplyCurrentAction();
}

// Swaps the shown item in a fixed order: the old module hides, the old item is deactivated, the
// new module shows, the new item is activated. The old module is looked up by its item's slot. If
// the new item has no module, activeModule_ becomes null, so later action changes no longer reach
// the old item's module.
void RemoteCharacterAgent::OnItemInUseChanged() {
  Character* c = GetCharacterRef();
  if (!c) return;
  Equipment* next = c->GetActiveEquipment();
  if (next == shownItem_) return;
  if (shownItem_) {
    if (RemoteEquipmentModule* old = FindModule(shownItem_->GetSlotId())) old->OnHidden();
    battle::CommandCenter::SetActive(shownItem_, false);
  }
  shownItem_ = next;
  activeModule_ = next ? FindModule(next->GetSlotId()) : nullptr;
  if (activeModule_) activeModule_->OnShown();
  if (next) battle::CommandCenter::SetActive(next, true);
}

// ---- queries ----

bool RemoteCharacterAgent::HasBlockingBuff() const {
  Character* c = GetCharacterRef();
  return c && c->GetStateTables().HasBlockingEffect();
}

// The default of 0 makes an attribute the character lacks and one whose value is zero give the
// same answer, false.
bool RemoteCharacterAgent::HasAttribute(int32_t id) const {
  Character* c = GetCharacterRef();
  return c && c->GetAttribute(id, 0.0f) != 0.0f;
}

// Needs a linked weapon in use, its mode at 1 and the weight at full: at a weight of 0.9 the
// answer is still false.
bool RemoteCharacterAgent::IsAimingLinkedWeapon() const {
  Character* c = GetCharacterRef();
  const auto* linked = c ? dynamic_cast<const LinkedWeaponItem*>(c->GetActiveEquipment()) : nullptr;
  return linked && linked->GetMode() == 1 && c->GetWeight() >= 1.0f;
}

// Either attribute is enough, but a blocked character has neither counted.
bool RemoteCharacterAgent::HasSpecialVision() const {
  Character* c = GetCharacterRef();
  if (!c || c->IsBlocked()) return false;
  return HasAttribute(26) || HasAttribute(7);
}

void RemoteCharacterAgent::NotifyCurrentModule() {
  if (activeModule_) activeModule_->ApplyCurrentAction();
}

// ---- the item timer and the pose times ----

void RemoteCharacterAgent::StopItemTimer() { BattleTimer::Stop(itemTimer_); }

void RemoteCharacterAgent::SetActiveItem(Equipment* item) {
  Character* c = GetCharacterRef();
  if (!c || !item) return;
  battle::CommandCenter::SetActiveItemId(c, item->GetSlotId());
}

void RemoteCharacterAgent::RestoreItem() {
  Character* c = GetCharacterRef();
  if (!c) return;
  // The selected item's own pair names that item again: the way back is the item the switch left.
  Equipment* back = switchedFromSlot_ ? c->GetItem(switchedFromSlot_) : nullptr;
  // Cleared before the switch back, so one remembered slot serves one restore. A second call finds
  // 0 and falls to the body default, as does a slot whose item the character no longer carries.
  switchedFromSlot_ = 0;
  if (!back) {
    EquipBodyDefault();
    return;
  }
  // The pair is equipped again unless the item is already both the selected and the active one;
  // matching just one of the two isn't enough.
  if (back != c->GetSelectedEquipment() || back != c->GetActiveEquipment()) EquipPairAnimated(GetSwapPair(back));
}

// Brings suspended pose times back to a finite value and caps distant ones, but never pushes a
// time later. At now = 10, an infinite time becomes 10 + kPoseResumeDelay, while a time of 9 stays
// 9.
void RemoteCharacterAgent::ClampPoseTimes() {
  const float limit = CharacterCommander::GetNow() + kPoseResumeDelay;
  positionTime_ = std::min(positionTime_, limit);
  rotationTime_ = std::min(rotationTime_, limit);
}

void RemoteCharacterAgent::ResetMotion() {
  ClampPoseTimes();
  Character* c = GetCharacterRef();
  // A body override keeps its motion state; without one the character goes back to standing.
  if (c && !c->GetBodyOverride()) battle::CommandCenter::SetMotionState(c, 1);
}

namespace {
// One tally for the whole process, shared by all agents.
RemoteCharacterAgent::FollowTally followTally;
}

const RemoteCharacterAgent::FollowTally& RemoteCharacterAgent::GetFollowTally() { return followTally; }

// The relay's flag means resume: true caps the pose times so they run out soon, false sets both to
// infinity.
void RemoteCharacterAgent::SetFollow(bool resume) {
  if (resume) {
    ++followTally.resumed;
    ClampPoseTimes();
  } else {
    ++followTally.suspended;
    SuspendPoseTimes(true, true);
  }
}

// An infinite time is never reached, so the chosen parts stay suspended until ClampPoseTimes. The
// pose kind is reset to 0 even when just one part is suspended.
void RemoteCharacterAgent::SuspendPoseTimes(bool position, bool rotation) {
  poseCounter_ = 0;
  if (position) positionTime_ = std::numeric_limits<float>::infinity();
  if (rotation) rotationTime_ = std::numeric_limits<float>::infinity();
}

// ---- received data ----

void RemoteCharacterAgent::EnqueuePose(std::optional<float> x, std::optional<float> y, std::optional<float> z,
                                       std::optional<float> yaw, std::optional<float> pitch,
                                       std::optional<float> roll) {
  // A report carries just the axes that changed; the others come from the last stored pose. Yaw
  // goes to y, pitch to x and roll to z. With a stored position (1, 2, 3) and angles (10, 20, 0),
  // a report of x = 4 and yaw = 90 queues (4, 2, 3) and (10, 90, 0).
  engine::Vector3 p = lastPosition_;
  engine::Vector3 e = lastEuler_;
  if (x) p.x = *x;
  if (y) p.y = *y;
  if (z) p.z = *z;
  if (yaw) e.y = *yaw;
  if (pitch) e.x = *pitch;
  if (roll) e.z = *roll;
  RemoteMoveCommand* entry = RemoteMoveCommand::Get();
  entry->SetPose(*this, p, e);
  Push(entry);
}

// Keeps a received kind within the bounds of kPoseKinds before it is queued. Kind 0 passes;
// kPoseKindCount itself is dropped with an error.
bool RemoteCharacterAgent::AcceptPoseKind(int32_t kind, const char* what) const {
  if (kind >= 0 && kind < kPoseKindCount) return true;
  Log::ErrorFormat("RemoteCharacterAgent: character {0} reported a {1} {2}, outside 0 to {3}; dropped",
                   GetCharacterId(), what, kind, kPoseKindCount - 1);
  return false;
}

void RemoteCharacterAgent::EnqueuePoseKind(int32_t kind, const engine::Vector3& position,
                                           const engine::Vector3& aimEuler) {
  if (!AcceptPoseKind(kind, "pose kind")) return;
  PoseKindEntry* entry = PoseKindEntry::Get();
  entry->Kind = kind;
  entry->SetPose(*this, position, aimEuler);
  Push(entry);
}

void RemoteCharacterAgent::EnqueueBlendSet(int32_t kind, const net::NetPoseDelta& record,
                                           const engine::Vector3& position, const engine::Vector3& aimEuler) {
  if (!AcceptPoseKind(kind, "blend of pose kind")) return;
  BlendSetEntry* entry = BlendSetEntry::Get();
  entry->Kind = kind;
  // The record is copied into the entry because it is applied in a later tick, when the caller's
  // reference may be gone.
  entry->Record = record;
  entry->SetPose(*this, position, aimEuler);
  Push(entry);
}

// Gives the motion state of a blended pose kind, or -1 for none: 7 gives 18 from the table, 21
// gives 41 from the special case. PoseKindOfMotion searches these results in reverse and takes the
// lowest matching kind, so two kinds must not share a motion state.
int32_t RemoteCharacterAgent::BlendSetMotionState(int32_t kind) {
  if (kind == 21) return 41;
  if (kind == 29) return 49;
  if (kind < 0 || kind >= kPoseKindCount) return -1;
  return kPoseKinds[kind].Motion;
}

// A blocked agent drops the blend uncounted. Otherwise the pose times are suspended and the
// presenter's running work is cancelled before the new motion state and the blend are set, so the
// older movement doesn't compete with them.
void BlendSetEntry::Apply(RemoteCharacterAgent& agent) {
  if (agent.IsBlocked()) return;
  ++GetRemoteActionStats().blendedMoves;
  agent.SuspendPoseTimes(true, true);
  agent.GetPresenter().CancelAll();
  const int32_t motion = RemoteCharacterAgent::BlendSetMotionState(Kind);
  if (motion >= 0) {
    if (Character* c = agent.GetCharacterRef()) battle::CommandCenter::SetMotionState(c, motion);
  }
  agent.ApplyBlendSet(Record);
}

void PoseKindEntry::Apply(RemoteCharacterAgent& agent) {
  if (agent.IsBlocked()) return;
  agent.SetPoseKind(Kind);
}

void RemoteCharacterAgent::Push(IPoseEntry* entry) {
  if (!entry) return;
  // Each entry gets the same delay, so the queue stays in due order and ProcessQueue need look no
  // further than its head. Reports pushed at 10.0 and 10.1 fall due 0.1 s apart, as they arrived.
  float due = CharacterCommander::GetNow() + kEntryDelayA;
  due += kEntryDelayB;
  entry->SetTime(due);
  entries_.PushBack(entry);
}

// Walks the due entries. The head is begun once while it waits and completed when due; an entry
// already due when it reaches the head is applied at once. With A due at 10.20 and B at 10.25, a
// tick at 10.10 begins A, and the next at 10.30 completes A and applies B without a Begin.
void RemoteCharacterAgent::ProcessQueue() {
  if (entries_.Empty()) return;
  const int32_t kindBefore = poseCounter_;
  const float now = CharacterCommander::GetNow();
  // IsReleased is read again on each pass because an entry's action may release the agent, which
  // empties the queue.
  while (!entries_.Empty() && !IsReleased()) {
    IPoseEntry* head = entries_.PeekFront();
    const bool begun = head == currentEntry_;
    if (now < head->GetTime()) {
      if (!begun) {
        currentEntry_ = head;
        head->Begin(*this);
      }
      break;
    }
    // Off the queue before its action runs, so an action that fails or
    // releases the agent neither stalls the walk nor disposes it twice.
    entries_.PopFront();
    // Cleared so that a later entry at the same address isn't taken for one already begun.
    currentEntry_ = nullptr;
    // A guard object, so the entry is disposed on each way out of the pass, an exception included,
    // and after its action has finished with it.
    struct DisposeOnExit {
      IPoseEntry* entry;
      ~DisposeOnExit() { entry->Dispose(); }
    } dispose{head};
    if (begun) {
      head->Complete(*this);
    } else {
      head->ApplyNow(*this);
    }
  }
  // Compared once after the walk: several kinds due in one tick lead to a single motion change for
  // the last of them, and a kind that ends where it began leads to none.
  if (poseCounter_ != kindBefore && !IsReleased()) ApplyPoseKind();
}

void RemoteCharacterAgent::ApplyPoseKind() {
  Character* c = GetCharacterRef();
  if (!c) return;
  const int32_t kind = poseCounter_;
  if (kind < 0 || kind >= kPoseKindCount) {
    Log::ErrorFormat("RemoteCharacterAgent: pose kind {0} of character {1} has no motion state", kind,
                     GetCharacterId());
    return;
  }
  const PoseKindRow row = kPoseKinds[kind];
  // Kind 0, which SuspendPoseTimes leaves behind, ends here. If a blend entry took poseCounter_
  // from 5 to 0, this return comes before ClampPoseTimes, so the suspended times and the blend's
  // motion state stand.
  if (row.Motion < 0) return;
  // Like ResetMotion, doesn't stand the character up under a body override; here the pose times
  // are left alone too.
  if (row.Motion == 1 && c->GetBodyOverride()) return;
  ClampPoseTimes();
  if (row.Rope != 0) {
    const bool upright = row.Rope == 1;
    // The body's rope rotations are A (upright) and B (inverted); the look's the upright and inverted ones.
    const engine::Quaternion rotation = upright ? c->GetRopeRotationA() : c->GetRopeRotationB();
    const engine::Quaternion look = upright ? c->GetRopeUprightRotation() : c->GetRopeInvertedRotation();
    if (CharacterCommander* commander = GetCommander()) {
      // A target is set only where the rotation differs, so a character already turned to the rope
      // starts no new turn.
      if (!SameRotation(c->GetRotation(), rotation)) commander->SetRotationTarget(rotation);
      if (!SameRotation(c->GetLookRotation(), look)) commander->SetLookRotationTarget(look);
    }
  }
  // Must come before the command below, while the character still reports the old motion state.
  CountStanceChange(c->GetMotionState(), row.Motion);
  battle::CommandCenter::SetMotionState(c, row.Motion);
}

void RemoteCharacterAgent::TickAgent() {
  CharacterAgent::TickAgent();
  // Checked after the base tick, which may itself release the agent; the modules and the queue are
  // then left alone.
  if (IsReleased()) return;
  if (itemTimer_) itemTimer_->Update();
  // The modules' per-frame step (the placement previews follow the reported aim).
  for (auto& [slot, module] : table_) module->UpdateStates();
  ProcessQueue();
}

void RemoteCharacterAgent::OnItemEffect(int32_t mode, int32_t kind, const net::NetVector3& position,
                                        const net::NetQuaternion& rotation) {
  Character* c = GetCharacterRef();
  Equipment* item = c ? c->GetSelectedEquipment() : nullptr;
  // Effects of another mode, or with no selected item, are ignored without a message; so is an
  // item that has no row in the table.
  if (mode != 2 || !item) return;
  auto table = config::ConfigTables::GetConfigTable91();
  if (!table || !table->GetRow(item->GetEquipmentId())) return;
  battle::CommandCenter::Submit(ItemEffectCommand::Get()->Init(position, rotation, kind, item));
}

RemoteEquipmentModule* RemoteCharacterAgent::ModuleForNotice(uint16_t slot, const char* what) const {
  RemoteEquipmentModule* m = FindModule(slot);
  if (!m) Log::ErrorFormat("RemoteCharacterAgent: a {0} notice for slot {1}, which has no module", what, slot);
  return m;
}

void RemoteCharacterAgent::ApplyPlacement(uint32_t value, uint32_t optionalValue, engine::Vector3 firstPosition,
                                          engine::Vector3 secondPosition, engine::Vector3 firstAngles,
                                          engine::Vector3 secondAngles, std::optional<ecs::IdIndexPair> object) {
  (void)optionalValue, (void)firstPosition, (void)firstAngles, (void)object;
  // The slot is the low two bytes of the value: 0x00030102 gives 0x0102, slot 258.
  const auto slot = static_cast<uint16_t>(value & 0xFFFF);
  // Builds the module if it is missing, then drops the placement quietly when the item isn't a
  // placeable device.
  if (!dynamic_cast<PlaceableRemoteModule*>(ModuleForHandedItem(slot))) return;
  RemoteItemNotice n;
  n.NoticeKind = RemoteItemNotice::kPlaceableDeploy;
  n.Slot = slot;
  // The device is deployed at the second position and angles; the first pair isn't used.
  n.Position = secondPosition;
  n.Rotation = engine::Quaternion::Euler(secondAngles);
  Dispatch(n);
}

void RemoteCharacterAgent::ApplyPlaceableReport(uint16_t slot, int32_t kind, uint64_t objectId,
                                                std::optional<engine::Vector3> angles,
                                                std::optional<engine::Vector3> position) {
  // Called for its effect, not its result: the module has to exist before Dispatch looks it up by
  // slot.
  ModuleForHandedItem(slot);
  RemoteItemNotice n;
  n.Slot = slot;
  switch (kind) {
    case kPlaceableAiming:
      // An aim needs both parts, since a missing position would otherwise become the origin in
      // PoseOf.
      if (!angles || !position) {
        Log::ErrorFormat("RemoteCharacterAgent: a placeable aim report for slot {0} without its placement", slot);
        return;
      }
      n.NoticeKind = RemoteItemNotice::kPlaceableAim;
      n.Flag = true;
      n.Position = position;
      n.Rotation = engine::Quaternion::Euler(*angles);
      break;
    case kPlaceableAimEnded:
      // Flag is left unset, which Dispatch takes as the order to clear the placement pose rather
      // than set one.
      n.NoticeKind = RemoteItemNotice::kPlaceableAim;
      break;
    case kPlaceableRecalled:
      n.NoticeKind = RemoteItemNotice::kPlaceableRecall;
      n.ObjectId = objectId;
      break;
    default:
      Log::ErrorFormat("RemoteCharacterAgent: placeable report kind {0} for slot {1} is unknown", kind, slot);
      return;
  }
  Dispatch(n);
}

// Routes a notice to the module of its slot. Each handled case returns, so reaching the end means
// an unknown kind and logs it. With no character, or after release, the notice is dropped without
// a message.
void RemoteCharacterAgent::Dispatch(const RemoteItemNotice& n) {
  Character* c = GetCharacterRef();
  if (!c || IsReleased()) return;
  const char* what = NoticeName(n.NoticeKind);
  switch (n.NoticeKind) {
    case RemoteItemNotice::kRaised:
      if (activeModule_) activeModule_->SetRaised(n.Flag);
      return;
    case RemoteItemNotice::kUseStage: {
      RemoteEquipmentModule* m = ModuleForNotice(n.Slot, what);
      if (!m) return;
      ++GetRemoteActionStats().useStages;
      // Stage 1 also puts the item in use, before the module hears of the stage.
      if (n.Value == 1) battle::CommandCenter::SetItemId(c, n.Slot);
      m->OnUseStage(n.Value);
      // The module hears each stage twice: first the bare stage, then the same stage with its
      // optional position and angles.
      m->OnUseStageAt(n.Value, n.Position, n.Euler);
      return;
    }
    case RemoteItemNotice::kTarget: {
      if (!ModuleForNotice(n.Slot, what)) return;
      Equipment* inUse = c->GetActiveEquipment();
      // The named item is put in use first when another one is, because the target goes to
      // activeModule_ as it stands after this command and not to the module found by slot.
      if (!inUse || inUse->GetSlotId() != n.Slot) battle::CommandCenter::SetItemId(c, n.Slot);
      if (activeModule_) activeModule_->OnTarget(n.ObjectId);
      return;
    }
    case RemoteItemNotice::kSignal:
      if (!n.Flag) return;
      if (RemoteEquipmentModule* m = ModuleForNotice(n.Slot, what)) m->OnSignal(n.Value);
      return;
    case RemoteItemNotice::kQuery:
      if (RemoteEquipmentModule* m = ModuleForNotice(n.Slot, what)) m->OnQuery(n.Value);
      return;
    // Slot 0 names no item, so the event goes to the module in use; any other slot may have its
    // module built here.
    case RemoteItemNotice::kEvent: {
      // The relay names its item: an event that comes before the item is in use (its switch relay still on
      // the way) goes to that item's module, not to the item shown before it.
      // A slot the character does not carry is bad input: said and dropped, not shown on another item.
      RemoteEquipmentModule* m = n.Slot ? ModuleForHandedItem(n.Slot) : activeModule_;
      if (!m) {
        Log::ErrorFormat("RemoteCharacterAgent: event {0} of slot {1} for character {2}, which has no module for it",
                         n.Value, n.Slot, GetCharacterId());
        return;
      }
      if (IsDevicePhase(n.Value)) ++GetRemoteActionStats().devicePhases;
      m->OnEvent(n.Value);
      return;
    }
    case RemoteItemNotice::kWeaponEvent:
      if (RemoteEquipmentModule* m = ModuleForNotice(n.Slot, what)) m->OnWeaponEvent(n.Value, n.Phase);
      return;
    case RemoteItemNotice::kBroadcast:
      for (auto& [slot, module] : table_) module->OnBroadcast();
      return;
    case RemoteItemNotice::kItemInUse:
      if (ModuleForNotice(n.Slot, what)) battle::CommandCenter::SetItemId(c, n.Slot);
      return;
    case RemoteItemNotice::kRopeDeploy:
      if (auto* m = FindModuleAs<RemoteRopeModule>(n.Slot, "rope module")) m->Deploy(n.Mode, n.Position.value_or(engine::Vector3{}), n.Rotation);
      return;
    case RemoteItemNotice::kRopePlace:
      if (auto* m = FindModuleAs<RemoteRopeModule>(n.Slot, "rope module")) {
        const engine::Vector3 reported = n.Position.value_or(engine::Vector3{});
        // The offset is in the object's own frame, so it is turned by the reported rotation before
        // it is added. With a report at (5, 0, 5), an offset of (0, 1, 2) and a half turn about y,
        // the object goes to (5, 1, 3).
        const engine::Vector3 offset =
            settings::BattleSettings::GetInstance().CharacterCore.RemoteItems.RopePlacementOffset;
        m->PlaceLaunchObject(n.Index, n.Value, n.Mode, reported + n.Rotation * offset, n.Rotation);
      }
      return;
    case RemoteItemNotice::kRopeEnter:
      if (auto* m = FindModuleAs<RemoteRopeModule>(n.Slot, "rope module")) m->Enter(n.Index);
      return;
    case RemoteItemNotice::kRopeLeave:
      if (auto* m = FindModuleAs<RemoteRopeModule>(n.Slot, "rope module")) m->Leave(n.Index);
      return;
    case RemoteItemNotice::kRopeStage:
      if (auto* m = FindModuleAs<RemoteRopeModule>(n.Slot, "rope module")) m->SetLaunchObjectStage(n.Index, n.Value);
      return;
    case RemoteItemNotice::kDevicePlaced:
      if (auto* m = FindModuleAs<RemoteDeviceModule>(n.Slot, "device module")) {
        m->OnPlaced(PoseOf(n));
      }
      return;
    case RemoteItemNotice::kDeviceStop:
      if (auto* m = FindModuleAs<RemoteDeviceModule>(n.Slot, "device module")) m->Stop();
      return;
    case RemoteItemNotice::kStationApproach:
      if (auto* m = FindModuleAs<RemoteStationModule>(n.Slot, "station module")) m->Approach(ecs::PackedId(n.ObjectId));
      return;
    case RemoteItemNotice::kStationMount:
      if (auto* m = FindModuleAs<RemoteStationModule>(n.Slot, "station module")) m->Mount(ecs::PackedId(n.ObjectId));
      return;
    case RemoteItemNotice::kStationLeave:
      if (auto* m = FindModuleAs<RemoteStationModule>(n.Slot, "station module")) m->Leave(ecs::PackedId(n.ObjectId));
      return;
    case RemoteItemNotice::kStationUnlink:
      if (auto* m = FindModuleAs<RemoteStationModule>(n.Slot, "station module")) m->Unlink(ecs::PackedId(n.ObjectId));
      return;
    case RemoteItemNotice::kPlaceableAim:
      if (auto* m = FindModuleAs<PlaceableRemoteModule>(n.Slot, "placeable module")) {
        if (!n.Flag) {
          m->ClearPlacementPose();
          return;
        }
        m->SetPlacementPose(PoseOf(n));
      }
      return;
    case RemoteItemNotice::kPlaceableDeploy:
      if (auto* m = FindModuleAs<PlaceableRemoteModule>(n.Slot, "placeable module")) {
        m->OnDeploy(PoseOf(n));
      }
      return;
    case RemoteItemNotice::kPlaceableRecall:
      if (auto* m = FindModuleAs<PlaceableRemoteModule>(n.Slot, "placeable module")) {
        // OnRecall is called even when this stays null: for an object id of 0, a module without a
        // device, or an id that matches none of the placed objects.
        IPlacedObject* object = nullptr;
        if (IPlaceableDevice* device = n.ObjectId != 0 ? m->GetDevice() : nullptr)
          for (IPlacedObject* placed : device->GetPlacedObjects())
            if (placed && placed->GetId() == ecs::PackedId(n.ObjectId)) object = placed;
        m->OnRecall(object);
      }
      return;
    // Listed in place of a default, so a compiler that checks switches over enums can point out a
    // new kind with no case.
    case RemoteItemNotice::kKindCount:
      break;
  }
  Log::ErrorFormat("RemoteCharacterAgent: unknown item notice kind {0}", static_cast<int>(n.NoticeKind));
}

}  // namespace kestrel::character
