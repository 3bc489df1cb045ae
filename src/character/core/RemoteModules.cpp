/*
 * Each module ties one item to a RemoteCharacterAgent: its constructor files it with the agent,
 * and the agent's notifications then reach the virtual handlers. ApplyCurrentAction takes no
 * argument and reads the action id from the character, so that id must be set before the call.
 * Effects go out through CommandCenter or the CharacterCommander, while round counts and the throw
 * marker are changed directly. Delayed effects use either DelayedCall handles kept in the module
 * or the agent's item timer, which all its modules share and which a draw or holster stops. The
 * character pointer can be null, so handlers check it before use.
 */
#include "character/core/RemoteModules.h"

#include <cmath>

#include "battle/BattleManager.h"
#include "battle/commands/CommandCenter.h"
#include "battle/commands/CommandLayers.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleSession.h"
#include "character/core/Character.h"
#include "character/core/CharacterCommander.h"
#include "character/core/Equipment.h"
#include "character/core/ItemClasses.h"
#include "character/core/RemoteActionStats.h"
#include "character/core/WeaponItem.h"
#include "character/remote/RemoteCharacterAgent.h"
#include "config/ConfigTables.h"
#include "config/tables/WeaponPartRules.h"
#include "config/tables/item_use_tables.gen.h"
#include "config/tables/loadout_tables.gen.h"
#include "config/tables/weapon_part_tables.gen.h"
#include "core/Log.h"
#include "engine/Mathf.h"
#include "session/AssetProvider.h"
#include "settings/BattleSettings.h"

namespace kestrel::character {

namespace {
using battle::CommandCenter;

// Read from the settings at every call, so a changed setting applies to the next fade.
float HoldFadeTime() { return settings::BattleSettings::GetInstance().WeightFadeSettings.FadeOutTime; }

/// Tells the item that its thrown object left the hand (its kind launches it).
class ThrownItemCommand final : public battle::CharacterCommand<ThrownItemCommand, Equipment> {
 public:
  void Execute() override {
    // The target is the item that OnBroadcast passes to Init; a command without one does nothing.
    if (target_) target_->OnThrowReleased();
  }
  void PrepareReplay() override {}
};
}  // namespace

// ---- the base ----

RemoteEquipmentModule::RemoteEquipmentModule(RemoteCharacterAgent& owner, Equipment& item)
    : EquipmentLogic(&owner, item) {
  // This runs before any derived constructor body, so the agent receives a pointer whose derived
  // part does not exist yet; a virtual call made during registration would reach only the base
  // version.
  const uint16_t slot = item.GetSlotId();
  // If the slot is taken the module still exists, but registered_ stays false and it does not
  // become the active module, even when its item is the selected one.
  if (!owner.RegisterModule(slot, this)) return;
  registered_ = true;
  Character* c = owner.GetCharacterRef();
  if (c && c->GetSelectedEquipment() == &item) owner.SetActiveModule(this);
}

RemoteEquipmentModule* RemoteEquipmentModule::CreateByClass(RemoteCharacterAgent& owner, Equipment& item) {
  // The constructor has already filed the module under its slot by the time AdoptModule takes it
  // over; filing and ownership are separate steps.
  return owner.AdoptModule(ItemClasses::CreateRemoteModule(owner, item));
}

// The constructor accepts only a RemoteCharacterAgent and hands it to the base as agent_, which is
// why an unchecked downcast is enough.
RemoteCharacterAgent* RemoteEquipmentModule::GetOwner() const { return static_cast<RemoteCharacterAgent*>(agent_); }

Character* RemoteEquipmentModule::GetCharacter() const { return GetOwner()->GetCharacterRef(); }

CharacterCommander* RemoteEquipmentModule::GetCommander() const { return GetOwner()->GetCommander(); }

void RemoteEquipmentModule::SetItemActive(bool active) { CommandCenter::SetActive(&item_, active); }

void RemoteEquipmentModule::PlayActionWith(uint8_t actionId, float first, float second) {
  if (Character* c = GetCharacter()) CommandCenter::PlayActionWith(c, actionId, first, second);
}

const IRemoteToolConfig* RemoteEquipmentModule::GetToolConfig() const {
  // Gives null both for an item without an asset and for an asset that does not implement the
  // interface. The pointer is borrowed, so callers use it within one call and do not store it.
  return dynamic_cast<const IRemoteToolConfig*>(item_.GetAsset().get());
}

float RemoteEquipmentModule::GetRate() const {
  const config::EquipmentRowE* e = item_.GetConfigE();
  // The rate is the second factor of the throw times, so the fallback of 1 leaves the throw time
  // unscaled.
  return e ? e->GetColumn2() : 1.0f;
}

bool RemoteEquipmentModule::CheckStage(int32_t stage, const char* who) const {
  // Stages 1 to 4 pass. A 0 or a 5 is logged under the caller's name and returns false, and the
  // callers then leave the item untouched.
  if (stage >= 1 && stage <= 4) return true;
  Log::ErrorFormat("{0}: use stage {1} of item {2} is out of range", who, stage, item_.GetEquipmentId());
  return false;
}

void RemoteEquipmentModule::PlayDraw(bool alternate, const battle::FloatPair& times) {
  // The timer is shared by the agent's modules, so a completion left from an earlier holster or
  // timed hide must not fire on the item now being drawn.
  GetOwner()->StopItemTimer();
  if (Character* c = GetCharacter()) CommandCenter::PlayAction(c, alternate ? 51 : 3, times);
}

void RemoteEquipmentModule::PlayHolster(std::function<void()> done, bool alternate, Equipment* next,
                                        std::optional<float> start) {
  RemoteCharacterAgent* owner = GetOwner();
  owner->StopItemTimer();
  const battle::FloatPair times = item_.GetHolsterTimes(next, alternate);
  const float d = times.GetProduct();
  // A product of about 0 skips only the action. `done` is still started on the timer below with
  // that same duration, so the caller's follow-up does not depend on an action having played.
  if (!engine::Mathf::Approximately(d, 0.0f)) {
    if (Character* c = GetCharacter()) CommandCenter::PlayAction(c, alternate ? 52 : 4, times);
  }
  if (done) BattleTimer::Start(owner->ItemTimer(), start, d)->OnComplete(std::move(done));
}

void RemoteEquipmentModule::PlayAction53() {
  Character* c = GetCharacter();
  if (!c) return;
  // The time comes from the item in use, which need not be this module's item; with nothing in use
  // it is 0.
  Equipment* inUse = c->GetActiveEquipment();
  PlayActionWith(53, inUse ? inUse->GetActionTime53() : 0.0f, 1.0f);
}

void RemoteEquipmentModule::PlayAction54() {
  Character* c = GetCharacter();
  if (!c) return;
  Equipment* inUse = c->GetActiveEquipment();
  const float x = inUse ? inUse->GetActionTime54() : 0.0f;
  // The fade takes half the action's time: for x = 0.8 the weight is out after 0.4 s while the
  // action runs on.
  GetOwner()->FadeWeightOutAt(std::nullopt, x * 0.5f);
  PlayActionWith(54, x, 1.0f);
}

void RemoteEquipmentModule::PlayAction55() {
  // Unlike actions 53 and 54, the time comes from this module's own item, so it matters on which
  // module this is called.
  const config::EquipmentRow* row = item_.GetConfig();
  PlayActionWith(55, row ? row->GetColumn24() : 0.0f, 1.0f);
}

void RemoteEquipmentModule::ShowItem() {
  if (Character* c = GetCharacter()) CommandCenter::ClearAction(c);
  SetItemActive(true);
}

void RemoteEquipmentModule::SetRaised(bool raised) {
  // Weapon modules override this to use their aim durations, and flash-hide modules to switch
  // visibility instead of fading.
  CharacterCommander* commander = GetCommander();
  if (!commander) return;
  if (raised) {
    commander->FadeWeightIn(HoldFadeTime());
  } else {
    commander->FadeWeightOut(HoldFadeTime());
  }
}

void RemoteEquipmentModule::ApplyCurrentAction() {
  Character* c = GetCharacter();
  if (!c) return;
  const uint8_t a = c->GetActionId();
  if (a == 16) {
    // The test is on the module of the item in use, not on this one, so a module of another item
    // can trigger the fade as well.
    if (dynamic_cast<RemoteWeaponModule*>(GetOwner()->GetActiveItemModule())) {
      GetOwner()->FadeWeightOutAt(std::nullopt, HoldFadeTime());
    }
  } else if (a == 36 && dynamic_cast<RemoteStageModule*>(this)) {
    // The flag is an optional interface of the item's class. An item on a stage module that lacks
    // it is logged and nothing is set.
    auto* flag = dynamic_cast<battle::IProperty<battle::prop::SetReadyFlag>*>(&item_);
    if (!flag) {
      Log::ErrorFormat("remote module: item {0} has no use flag", item_.GetEquipmentId());
      return;
    }
    CommandCenter::SetReadyFlag(flag, true);
  }
}

// ---- throws ----

RemoteThrowModule::~RemoteThrowModule() {
  // Both pending callbacks capture `this`, so they are cancelled before the module's memory goes
  // away.
  if (releaseHandle_) releaseHandle_->Cancelled = true;
  if (finishHandle_) finishHandle_->Cancelled = true;
}

void RemoteThrowModule::GetReleasePose(engine::Vector3& position, engine::Vector3& scale) const {
  Character* c = GetCharacter();
  position = c ? c->GetPosition() : engine::Vector3{};
  scale = {1, 1, 1};
}

void RemoteThrowModule::ShowMarker() {
  engine::Vector3 position, scale;
  GetReleasePose(position, scale);
  // The marker is made once and reused by later throws. The engine object may have been destroyed
  // while the reference is still held, in which case the stale reference is dropped and a new
  // instance made.
  if (!engine::IsAlive(marker_.get())) {
    marker_ = {};
    const std::string& path = settings::BattleSettings::GetInstance().CharacterCore.RemoteItems.ReleaseMarkerPrefab;
    auto& assets = session::AssetProvider::GetInstance();
    engine::Ref<engine::GameObject> prefab = assets.HasSource() ? assets.Load<engine::GameObject>(path) : nullptr;
    // Without a prefab the throw goes on with no marker, and the show is not counted.
    if (!prefab) return;
    marker_ = engine::Object::Instantiate(prefab);
    if (!marker_) return;
  }
  engine::Ref<engine::Transform> t = marker_->transform();
  t->SetPosition(position);
  if (Character* c = GetCharacter()) t->SetRotation(c->GetRotation());
  t->SetLocalScale(scale);
  marker_->SetActive(true);
  // Counts every show, including those that reuse an existing marker.
  ++GetRemoteActionStats().releaseMarkers;
}

void RemoteThrowModule::HideMarker() {
  // Only deactivates the marker, keeping the instance for the next throw. Both the release and the
  // finish callback call this, and the second call changes nothing.
  if (engine::IsAlive(marker_.get())) marker_->SetActive(false);
}

void RemoteThrowModule::ApplyCurrentAction() {
  RemoteEquipmentModule::ApplyCurrentAction();
  Character* c = GetCharacter();
  if (!c) return;
  const uint8_t a = c->GetActionId();
  if (a != 22 && a != 12) return;
  // Must come before the release is scheduled: with a delay of 0 the callback hides the marker
  // within this function, and showing it afterwards would leave it up until the finish callback.
  ShowMarker();
  // A callback left from the previous throw would hide the new throw's marker or item, and would
  // also clear the handle of the new call so that it could no longer be cancelled.
  if (releaseHandle_) releaseHandle_->Cancelled = true;
  if (finishHandle_) finishHandle_->Cancelled = true;
  releaseHandle_ = nullptr;
  finishHandle_ = nullptr;
  // A delay of 0 or less runs at once and leaves no handle.
  releaseHandle_ = battle::DelayedCall::RunCancellable([this] {
    releaseHandle_ = nullptr;
    HideMarker();
  }, GetReleaseDelay());
  const battle::FloatPair times = GetThrowTimes();
  // With a throw time of 0.6 and a rate of 1.5 the product is 0.9, so the item hides after 1.0 s.
  // Instant variants have a product of 0 and hide after 0.1 s.
  finishHandle_ = battle::DelayedCall::RunCancellable([this] {
    finishHandle_ = nullptr;
    HideMarker();
    SetItemActive(false);
  }, times.GetProduct() + 0.1f);
}

void RemoteThrowModule::OnSignal(int32_t code) {
  if (code != 10) return;
  // Without a projectile neither the action nor the notice happens; without a character the
  // projectile is still notified.
  IRemoteProjectile* projectile = item_.GetRemoteProjectile();
  if (!projectile) return;
  if (Character* c = GetCharacter()) CommandCenter::PlayAction(c, 23, GetUseTimes());
  projectile->NotifyUsed();
}

void RemoteThrowModule::OnBroadcast() {
  Character* c = GetCharacter();
  if (!c) return;
  const uint8_t a = c->GetActionId();
  // All three must hold: a throw still pending on the item, the character still in a throw action,
  // and a projectile to release. A broadcast at any other time is ignored.
  if (!item_.IsThrowPending() || (a != 22 && a != 12) || !item_.GetRemoteProjectile()) return;
  // Submitted as a command instead of calling the item directly, so the release passes through the
  // same command path as the other effects.
  battle::CommandCenter::Submit(ThrownItemCommand::Get()->Init(&item_));
}

RemoteThrowItemModule::RemoteThrowItemModule(RemoteCharacterAgent& owner, Equipment& item, Variant variant)
    : RemoteThrowModule(owner, item), variant_(variant) {
  // The new module files itself under the linked item's slot, so that item can receive
  // notifications of its own. IsLinked reads variant_, which the initializer list has already set.
  if (IsLinked() && item.GetLinkedItem()) owner.MakeModule<RemoteEquipmentModule>(*item.GetLinkedItem());
}

battle::FloatPair RemoteThrowItemModule::GetThrowTimes() const {
  const IRemoteToolConfig* asset = GetToolConfig();
  // Instant variants, and items without a config asset, get a time of 0; the product is then 0
  // whatever the rate.
  return {IsInstant() || !asset ? 0.0f : asset->GetThrowTime(), GetRate()};
}

battle::FloatPair RemoteThrowItemModule::GetUseTimes() const {
  const IRemoteToolConfig* asset = GetToolConfig();
  // The item's rate scales only the throw; the use action has a fixed second factor of 1.
  return {asset ? asset->GetUseTime() : 0.0f, 1.0f};
}

float RemoteThrowItemModule::GetReleaseDelay() const {
  if (IsInstant()) return 0;
  const IRemoteToolConfig* asset = GetToolConfig();
  // The fraction applies to the scaled throw: time 0.8, rate 1 and fraction 0.25 release after 0.2
  // s. Without an asset the release is immediate.
  return asset ? GetThrowTimes().GetProduct() * asset->GetReleaseFraction() : 0.0f;
}

void RemoteThrowItemModule::GetReleasePose(engine::Vector3& position, engine::Vector3& scale) const {
  const IRemoteToolConfig* asset = GetToolConfig();
  Character* c = GetCharacter();
  // Variants that do not use the box, and box variants lacking an asset or a character, fall back
  // to the character's position and unit scale.
  if (!UsesBox() || !asset || !c) {
    RemoteThrowModule::GetReleasePose(position, scale);
    return;
  }
  // The box centre is in the character's frame, so it is rotated before being added to the
  // position. The size needs no rotation because ShowMarker gives the marker the character's
  // rotation.
  position = c->GetPosition() + c->GetRotation() * asset->GetBoxCenter();
  scale = asset->GetBoxSize();
}

void RemoteThrowItemModule::ApplyCurrentAction() {
  RemoteThrowModule::ApplyCurrentAction();
  if (!IsLinked()) return;
  Character* c = GetCharacter();
  // A null character gives 0, which matches neither action.
  const uint8_t a = c ? c->GetActionId() : 0;
  if (a == 23 || a == 13) SetItemActive(false);
}

// ---- hiding ----

RemoteDelayedHideModule::~RemoteDelayedHideModule() {
  // The module goes with its agent; a call still pending must not reach it.
  if (showHandle_) showHandle_->Cancelled = true;
  if (hideHandle_) hideHandle_->Cancelled = true;
}

void RemoteDelayedHideModule::ApplyCurrentAction() {
  RemoteEquipmentModule::ApplyCurrentAction();
  Character* c = GetCharacter();
  const uint8_t a = c ? c->GetActionId() : 0;
  if (a == 23) {
    SetItemActive(false);
    // Runs on the module's own handle, not the agent's item timer, so a draw or holster that stops
    // that timer does not drop the pending show.
    showHandle_ = battle::DelayedCall::RunCancellable([this] {
      SetItemActive(true);
      ++GetRemoteActionStats().delayedShows;
    }, kDelay);
  } else if (a == 28) {
    hideHandle_ = battle::DelayedCall::RunCancellable([this] {
      SetItemActive(false);
      ++GetRemoteActionStats().delayedHides;
    }, kDelay);
  }
}

void RemoteTimedHideModule::ApplyCurrentAction() {
  RemoteEquipmentModule::ApplyCurrentAction();
  Character* c = GetCharacter();
  const uint8_t a = c ? c->GetActionId() : 0;
  if (a == 23) {
    SetItemActive(false);
  } else if (a == 28) {
    const IRemoteToolConfig* asset = GetToolConfig();
    RemoteCharacterAgent* owner = GetOwner();
    // Uses the shared item timer, so a draw or holster before the delay ends stops this hide.
    // Without an asset the delay is 0.
    BattleTimer::Start(owner->ItemTimer(), std::nullopt, asset ? asset->GetHideDelay() : 0.0f)
        ->OnComplete([this, owner] {
          owner->StopItemTimer();
          SetItemActive(false);
          ++GetRemoteActionStats().timedHides;
        });
  }
}

void RemoteTimedHideModule::IncrementCount() { CommandCenter::IncrementItemCount(&item_); }

RemoteFlashHideModule::RemoteFlashHideModule(RemoteCharacterAgent& owner, Equipment& item, bool linked,
                                             bool hideOnHidden)
    : RemoteEquipmentModule(owner, item), linked_(linked), hideOnHidden_(hideOnHidden) {
  // Takes the second linked item, where the linked throw variants take the first.
  if (linked_ && item.GetSecondLinkedItem()) owner.MakeModule<RemoteEquipmentModule>(*item.GetSecondLinkedItem());
}

void RemoteFlashHideModule::Flash() {
  RemoteCharacterAgent* owner = GetOwner();
  // The item goes off now and comes back 0.3 s later, when the timer completes.
  BattleTimer::Start(owner->ItemTimer(), std::nullopt, kFlashTime)->OnComplete([this, owner] {
    SetItemActive(true);
    owner->StopItemTimer();
  });
  SetItemActive(false);
}

void RemoteFlashHideModule::ApplyCurrentAction() {
  Character* c = GetCharacter();
  const uint8_t a = c ? c->GetActionId() : 0;
  // The two paths differ only in order. The base reacts to actions 16 and 36 and Flash to 23, so a
  // single call never does both.
  if (linked_) {
    RemoteEquipmentModule::ApplyCurrentAction();
    if (a == 23) Flash();
    return;
  }
  if (a == 23) Flash();
  RemoteEquipmentModule::ApplyCurrentAction();
}

void RemoteFlashHideModule::SetRaised(bool raised) { SetItemActive(raised); }

void RemoteFlashHideModule::OnHidden() {
  if (hideOnHidden_) SetItemActive(false);
}

// ---- weapons ----

WeaponItem* RemoteWeaponModule::GetWeapon() const {
  auto* weapon = dynamic_cast<WeaponItem*>(&item_);
  if (!weapon) Log::ErrorFormat("remote weapon module: item {0} is no weapon", item_.GetEquipmentId());
  return weapon;
}

void RemoteWeaponModule::SetRaised(bool raised) {
  // Looked up before the commander is checked, so an item that is no weapon is logged either way.
  WeaponItem* weapon = GetWeapon();
  CharacterCommander* commander = GetCommander();
  if (!weapon || !commander) return;
  if (raised) {
    commander->FadeWeightIn(weapon->GetAimInDuration());
  } else {
    commander->FadeWeightOut(weapon->GetAimOutDuration());
  }
}

RemoteActionStats& GetRemoteActionStats() {
  // One set of counters for the whole process, created on first use and shared by the modules of
  // all remote characters.
  static RemoteActionStats stats;
  return stats;
}

void RemoteWeaponModule::OnWeaponEvent(int32_t kind, int32_t phase) {
  // Only phase 4 changes the rounds, so an event reported through several phases is applied once.
  if (phase != 4) return;
  WeaponItem* weapon = GetWeapon();
  if (!weapon) return;
  // Kinds 0 and 1 refill in one step, while 2 and 3 add a single round per event, so three such
  // events load three. Only full reloads are counted in the stats, and kinds not listed change
  // nothing.
  switch (kind) {
    case 0:
    case 1:
      weapon->ReloadFull();
      ++GetRemoteActionStats().reloads;
      break;
    case 2:
    case 3:
      weapon->LoadOneRound();
      break;
    case 5:
      weapon->UseSpareRound();
      break;
    case 8:
    case 9:
      weapon->UseLoadedRound();
      break;
    default:
      break;
  }
}

void RemoteModeWeaponModule::OnEvent(int32_t code) {
  if (code != 101 && code != 102) return;
  auto* linked = dynamic_cast<LinkedWeaponItem*>(&item_);
  if (!linked) {
    Log::ErrorFormat("remote mode weapon module: item {0} is no linked weapon", item_.GetEquipmentId());
    return;
  }
  const config::ConfigRow95* row = linked->GetLinkedRow();
  // The time scale (its inverse is the animator's factor); 1 without a row keeps that finite.
  const float second = row ? config::LinkedTimeScale(*row) : 1.0f;
  // Code 101 sets the counter to 1 and takes its time from column 6; code 102 sets it to 0 and
  // takes column 7.
  CommandCenter::SetCounter(&item_, code == 101 ? 1 : 0);
  ++GetRemoteActionStats().sightSwitches;
  PlayActionWith(29, code == 101 ? linked->GetLinkedRowColumn6() : linked->GetLinkedRowColumn7(), second);
}

// ---- notices, stages, placements ----

RemoteActiveCheckModule::RemoteActiveCheckModule(RemoteCharacterAgent& owner, Equipment& item)
    : RemoteEquipmentModule(owner, item) {
  if (Character* c = GetCharacter()) {
    // Release has to build the identical binding, because that is how the handler is found again
    // for removal.
    c->NoticeReceived.Add(battle::ContextEvent<int32_t>::HandlerType::Bind<&RemoteActiveCheckModule::OnNotice>(*this));
    subscribed_ = true;
  }
}

void RemoteActiveCheckModule::Release() {
  if (!subscribed_) return;
  // Cleared first, so a second Release does nothing. If the character is already gone there is no
  // event to remove the handler from.
  subscribed_ = false;
  if (Character* c = GetCharacter()) {
    c->NoticeReceived.Remove(
        battle::ContextEvent<int32_t>::HandlerType::Bind<&RemoteActiveCheckModule::OnNotice>(*this));
  }
}

void RemoteActiveCheckModule::OnNotice(int32_t) {
  RemoteCharacterAgent* owner = GetOwner();
  // Two different lookups: the module of the item in use decides whether the notice counts, and
  // the active module plays the action with its own item's time. The notice's value is not used.
  if (owner->GetActiveItemModule() != this) return;
  if (RemoteEquipmentModule* active = owner->GetActiveModule()) active->PlayAction55();
}

void RemoteStageModule::OnUseStage(int32_t stage) {
  // Stage 4 passes this check but has no branch below, so it changes nothing.
  if (!CheckStage(stage, "remote stage module")) return;
  Character* c = GetCharacter();
  if (stage == 1) {
    SetItemActive(true);
    auto table = config::ConfigTables::GetConfigTable49();
    const config::ConfigRow49* row = table ? table->GetRow(item_.GetEquipmentId()) : nullptr;
    // A row that is not found is logged, but the item still shows and action 39 still plays, with
    // a time of 0.
    if (!row) Log::ErrorFormat("remote stage module: no ConfigTable49 row for item {0}", item_.GetEquipmentId());
    PlayActionWith(39, row ? row->GetUseDuration() : 0.0f, 1.0f);
  } else if (stage == 2 || stage == 3) {
    SetItemActive(false);
    if (c) CommandCenter::ClearAction(c);
  }
}

void RemotePlacementModule::OnUseStageAt(int32_t stage, const std::optional<engine::Vector3>& position,
                                         const std::optional<engine::Vector3>& euler) {
  if (!CheckStage(stage, "remote placement module")) return;
  Character* c = GetCharacter();
  RemoteCharacterAgent* owner = GetOwner();
  // Stages 2 and 3 end the whole placement: item, presenter work, height and action. Stage 4 only
  // hides the item and leaves the rest running. Past these two branches the stage can only be 1.
  if (stage == 2 || stage == 3) {
    SetItemActive(false);
    owner->GetPresenter().CancelAll();
    owner->ApplyStateHeight(0.2f);
    if (c) CommandCenter::ClearAction(c);
    return;
  }
  if (stage == 4) {
    SetItemActive(false);
    return;
  }
  auto* target = dynamic_cast<IPlacementTargetItem*>(&item_);
  // An item that is no placement target counts as kind 0. The range is checked before anything is
  // shown, so a bad kind leaves the item as it was.
  const int32_t kind = target ? target->GetPlacementKind() : 0;
  if (kind < 0 || kind > 2) {
    Log::ErrorFormat("remote placement module: placement kind {0} of item {1} is out of range", kind,
                     item_.GetEquipmentId());
    return;
  }
  SetItemActive(true);
  CommandCenter::SetStage(&item_, kind);
  const IRemoteToolConfig* asset = GetToolConfig();
  // Kinds 0 and 1 share time A and action 10, while kind 2 uses time B and action 17.
  const float x = asset ? (kind == 2 ? asset->GetPlacementTimeB() : asset->GetPlacementTimeA()) : 0.0f;
  PlayActionWith(kind == 2 ? 17 : 10, x, 1.0f);
  // The pose needs both values; with only one of them the action plays without it. Without an
  // asset the times keep their defaults.
  if (position && euler) {
    OperateTimes times;
    if (asset) times = {asset->GetOperateBlend(), asset->GetOperateTotal(), asset->GetOperateHold()};
    owner->BeginOperatePose(*position, engine::Quaternion::Euler(*euler), times, kind);
  }
}

void RemoteNotifyModule::OnShown() {
  // An item without a view is treated as an error and logged at each showing, since notifying the
  // view is all this module does.
  if (auto* view = item_.GetLinkedAs<IItemView>()) {
    view->OnItemNotice();
  } else {
    Log::ErrorFormat("remote notify module: item {0} has no item view", item_.GetEquipmentId());
  }
}

}  // namespace kestrel::character
