/*
 * Replays on a remote character the placing and breaking of boards that its reports announce.
 * Report finds the target, starts the action and the item timer, and blends the character into
 * place; when the timer completes, FinishPlace or FinishLinkedOperate plays the effect and counts
 * it. They share target_, which each report sets and a finished break clears. Placing works with
 * this module's own item, breaking with the linked one.
 */
#include "character/remote/BarricadeRemoteModule.h"

#include "battle/BattleContext.h"
#include "battle/commands/CommandCenter.h"
#include "battle/session/ActiveBattle.h"
#include "character/OperableTargets.h"
#include "character/core/BattleTimer.h"
#include "character/core/Character.h"
#include "character/core/RemoteActionStats.h"
#include "character/core/CharacterCommander.h"
#include "character/items/OperableToolController.h"
#include "character/remote/RemoteCharacterAgent.h"
#include "core/Log.h"
#include "settings/BattleSettings.h"
#include "settings/ToolAssets.h"

namespace kestrel::character {

namespace {
constexpr uint8_t kBreakAction = 11;

// Accepts 0 to 3 and logs anything else, so callers simply return on false.
bool IsBoardKind(int32_t kind) {
  if (kind >= 0 && kind <= 3) return true;
  Log::ErrorFormat("operable target kind {0} is not a board kind", kind);
  return false;
}
}  // namespace

BarricadeRemoteModule::BarricadeRemoteModule(RemoteCharacterAgent& owner, Equipment& item)
    : RemoteEquipmentModule(owner, item) {
  owner.SetLinkedDeviceModule(this);
  // Without a linked item linked_ stays null, LinkedConfig gives null and a break runs with zero
  // times.
  if (Equipment* linked = item.GetLinkedItem()) linked_ = owner.MakeModule<RemoteEquipmentModule>(*linked);
  // Captures this, so it must not run after the module is gone.
  finishLinked_ = [this] { FinishLinkedOperate(); };
}

BarricadeRemoteModule::~BarricadeRemoteModule() {
  // Clears the slot only while it still points here, so a module that has since taken it over
  // stays registered.
  if (RemoteCharacterAgent* owner = GetOwner(); owner && owner->GetLinkedDeviceModule() == this)
    owner->SetLinkedDeviceModule(nullptr);
}

const settings::ToolAssetC* BarricadeRemoteModule::BoardConfig() const { return item_.GetBoardToolConfig(); }

const settings::ToolAssetG* BarricadeRemoteModule::LinkedConfig() const {
  const Equipment* linked = GetLinkedItem();
  return linked ? linked->GetBarricadeConfig() : nullptr;
}

Equipment* BarricadeRemoteModule::GetLinkedItem() const { return linked_ ? &linked_->GetItem() : nullptr; }

void BarricadeRemoteModule::OnSignal(int32_t value) {
  (void)value;
  SetItemMode(item_, 3);
}

void BarricadeRemoteModule::Report(int32_t target, int32_t type) {
  battle::BattleContext* context = battle::ActiveBattle::GetContext();
  // Replaced even when nothing is found: a null target makes a completion still to come log and
  // stop.
  target_ = context ? context->GetSceneProp<OperableTarget>(target) : nullptr;
  RemoteCharacterAgent* owner = GetOwner();
  Character* c = GetCharacter();
  if (!target_ || !owner || !c) return;
  Record record;
  // Taken from the view point before the blend moves the character; a placement keeps this side to
  // its end.
  record.side = target_->GetSide(owner->GetViewPointRef());
  record.rotation = target_->GetOperateRotation(record.side);
  if (type == kBreakReport) {
    const settings::ToolAssetG* cfg = LinkedConfig();
    const float value = cfg ? cfg->OperationTime() : 0;
    if (Equipment* linked = GetLinkedItem()) owner->SetActiveItem(linked);
    battle::CommandCenter::SetMotionState(c, 1);
    battle::CommandCenter::PlayActionWith(c, kBreakAction, value, 1.0f);
    auto done = finishLinked_;
    // An operation time of 2 with a mark factor of 0.6 starts the timer at 1.2, so the break takes
    // effect at a fraction of the action's time.
    BattleTimer::Start(owner->ItemTimer(), std::nullopt, value * (cfg ? cfg->MarkFactor() : 0))->OnComplete(done);
    BlendToTarget(record, cfg ? cfg->ApproachTime() : 0);
    return;
  }
  if (type != kPlaceReport) return;
  battle::CommandCenter::SetMotionState(c, 1);
  owner->SetActiveItem(&item_);
  // The motion state and active item are already set here and stay so when the kind is refused.
  const int32_t kind = target_->GetTargetKind();
  // An unknown kind is the opening's fault: logged, and the board is not replayed.
  if (!IsBoardKind(kind)) return;
  const settings::ToolAssetC* cfg = BoardConfig();
  // Kinds 1 and 3 take the B times and action 17, kinds 0 and 2 the A times and action 10.
  const bool sideB = kind == 1 || kind == 3;
  const float value = cfg ? (sideB ? cfg->ActionTimeB : cfg->ActionTimeA) : 0;
  const float factor = cfg ? (sideB ? cfg->MarkFactorB : cfg->MarkFactorA) : 0;
  SetItemMode(item_, kind);
  ++GetRemoteActionStats().boardActions;
  battle::CommandCenter::PlayActionWith(c, sideB ? 17 : 10, value, 1.0f);
  // The record is captured by value because the local one is gone when the timer completes.
  BattleTimer::Start(owner->ItemTimer(), std::nullopt, value * factor)->OnComplete([this, record] {
    FinishPlace(record);
  });
  BlendToTarget(record, cfg ? cfg->ApproachTime : 0);
}

void BarricadeRemoteModule::BlendToTarget(const Record& record, float duration) {
  CharacterCommander* commander = GetCommander();
  if (!commander || !target_) return;
  // The blends share one duration, so position, body, look, height and aim arrive together.
  commander->BlendPositionTo(target_->GetOperatePosition(record.side), duration);
  commander->BlendRotationTo(record.rotation, duration);
  commander->BlendLookRotationTo(record.rotation, duration);
  commander->BlendStateHeightToY(duration, settings::BattleSettings::GetInstance().OperateTargets.OperateBodyHeight);
  const engine::Quaternion& q = record.rotation;
  commander->BlendAimRotationToB(duration, q.x, q.y, q.z, q.w);
}

void BarricadeRemoteModule::FinishPlace(const Record& record) {
  if (!target_) {
    Log::Error("board placement finished without an opening");
    return;
  }
  const int32_t kind = target_->GetTargetKind();
  if (!IsBoardKind(kind)) return;
  const settings::ToolAssetC* cfg = BoardConfig();
  // The effect pairs the kinds differently from the action: 0 and 1 against 2 and 3. Kind 1 thus
  // plays action 17 with EffectId1, kind 2 action 10 with EffectId2.
  const int32_t id = cfg ? (kind < 2 ? cfg->EffectId1 : cfg->EffectId2) : 0;
  ++GetRemoteActionStats().boardsUp;
  battle::CommandCenter::PlayEffect(id, target_->GetEffectPosition(record.side),
                                    OperateEffectRotation(record.rotation));
}

void BarricadeRemoteModule::FinishLinkedOperate() {
  RemoteCharacterAgent* owner = GetOwner();
  if (!target_ || !owner) {
    Log::Error("board break finished without an opening");
    return;
  }
  // Unlike a placement, a break works out side and rotation afresh from where the view point is
  // now.
  const bool side = target_->GetSide(owner->GetViewPointRef());
  const engine::Quaternion rotation = target_->GetOperateRotation(side);
  if (auto* record = target_->GetRecordTarget())
    battle::CommandCenter::SetRecord(record, battle::PointRecord{true, owner->GetViewPointRef()});
  if (auto* stage = target_->GetStageTarget()) battle::CommandCenter::SetStageA(stage, 0);
  const settings::ToolAssetG* cfg = LinkedConfig();
  battle::CommandCenter::PlayEffect(cfg ? cfg->EffectId() : 0, target_->GetEffectPosition(side),
                                    OperateEffectRotation(rotation));
  ++GetRemoteActionStats().boardBreaks;
  // Dropped last, since the steps above still need it; a repeated completion then logs and is not
  // counted again.
  target_ = nullptr;
}

}  // namespace kestrel::character
