/*
 * Plays a melee swing on two timers and decides its one hit test on the client. Entering the
 * attack state starts both timers and the swing action; the first timer runs the test and replaces
 * the swing with a hit or miss action, the second fires the Done trigger that leads to the follow
 * state. The query behind the test is shared by all attack states and can be replaced. Both the
 * actions and the geometry of the test go to the server.
 */
#include "character/weapons/MeleeController.h"

#include <stdexcept>
#include <typeinfo>

#include "battle/BattleManager.h"
#include "battle/RequestSender.h"
#include "battle/commands/CommandCenter.h"
#include "character/core/BattleTimer.h"
#include "character/core/Character.h"
#include "character/core/CharacterCommander.h"
#include "character/core/WeaponItem.h"
#include "character/items/MeleeSweep.h"
#include "character/items/StandardStates.h"
#include "character/local_agent/LocalCharacterAgent.h"
#include "config/tables/loadout_tables.gen.h"
#include "config/tables/weapon_tables.gen.h"
#include "core/Log.h"
#include "net/lobby/NetworkManager.h"
#include "settings/BattleSettings.h"

namespace kestrel::character {

namespace {
constexpr uint8_t kSwingAction = 40, kHitAction = 41, kMissAction = 42;

battle::RequestSender* Sender() {
  return dynamic_cast<battle::RequestSender*>(net::NetworkManager::GetInstance().GetSender());
}

// One query for the whole program, made on first use. While it is empty, TestHit falls back to
// Sweep.
MeleeAttackState::Query& KeptQuery() {
  static MeleeAttackState::Query query;
  return query;
}

/// The melee sweep with the melee row of the character's held melee item.
MeleeAttackState::QueryResult Sweep(const Character& attacker, engine::Vector3 origin, engine::Quaternion rotation,
                                    float reach) {
  MeleeAttackState::QueryResult out;
  const auto* item = dynamic_cast<const AltWeaponItem*>(attacker.GetSelectedEquipment());
  const config::ConfigRow91* row = item ? item->GetConfigRow91() : nullptr;
  // Without a held melee item or its row the default result stands: 0, nothing hit.
  if (!row) return out;
  MeleeSweep::Impact impact;
  out.result = MeleeSweep::Sweep(out.target, attacker, *row, impact, origin, rotation, reach);
  out.point = impact.point;
  out.rotation = impact.rotation;
  // With a target the part comes from its hit data, otherwise from the surface the sweep struck.
  out.part = out.target ? static_cast<int32_t>(out.target->Hit.Field3.value) : impact.surfaceCode;
  return out;
}

void Tick(BattleTimer* timer) {
  if (timer) timer->Update();
}
}  // namespace

// ---- controller ----

AltWeaponItem* MeleeController::GetMeleeItem() const {
  auto* item = dynamic_cast<AltWeaponItem*>(&item_);
  if (!item) throw std::bad_cast();
  return item;
}

void MeleeController::SetupStates() {
  EquipmentController::SetupStates();
  SetStateSlotC(CreateStateFromColumn<SimpleActionState>(kReadyColumn));
  SetPrimaryState(CreateStateFromColumn<EquipState>(kEquipColumn));
  SetDrawState(CreateStateFromColumn<DrawState>(kDrawColumn));
  SetDefaultState(AddState<ItemStowedState>(nullptr));
  attackState_ = CreateStateFromColumn<MeleeAttackState>(kAttackColumn);
  followState_ = AddState<PlainActionState>(nullptr);
}

// SetupStates must have run, since the attack and follow states are dereferenced here. The ready
// and primary states are optional, and their links are left out when they are null.
void MeleeController::SetupTransitions() {
  ActionState* ready = GetStateSlotC();
  if (ready) ScheduleStateCall(*ready, attackState_, TransitionTrigger::Updated, 0);
  Forward(*attackState_, followState_, TransitionTrigger::Done);
  ScheduleStateCall(*followState_, attackState_, TransitionTrigger::Entered, 0);
  AddSwitchHandler(*followState_, TransitionTrigger::Entered);
  if (ActionState* primary = GetPrimaryState()) {
    ScheduleStateCall(*primary, attackState_, TransitionTrigger::Updated, 0);
    if (ready) Forward(*primary, ready, TransitionTrigger::Done);
  }
}

// ---- attack ----

void MeleeAttackState::SetQuery(Query query) { KeptQuery() = std::move(query); }

// A missing config row gives 0, here and in SecondPhase, so the swing then has no length rather
// than failing.
float MeleeAttackState::FirstPhase() const {
  const config::EquipmentRow* row = GetController()->GetItem().GetConfig();
  return row ? row->GetColumn13() : 0.0f;
}

float MeleeAttackState::SecondPhase() const {
  const config::EquipmentRow* row = GetController()->GetItem().GetConfig();
  return row ? row->GetColumn14() : 0.0f;
}

void MeleeAttackState::OnEnter(ActionState* previous) {
  ActionState::OnEnter(previous);
  GetController()->SetStateFlag(0, 0);
  const float first = FirstPhase(), total = first + SecondPhase();
  // Both timers count from the entry, so the end needs the sum. With phases of 0.3 and 0.5 the
  // test falls at 0.3 and the end at 0.8; the hit or miss action begun at 0.3 lasts 0.5 and so
  // fills the rest of the swing.
  BattleTimer::Start(hitTimer_, std::nullopt, first)->OnComplete([this] { HitStep(); });
  BattleTimer::Start(endTimer_, std::nullopt, total)->OnComplete([this] { EndStep(); });
  LocalCharacterAgent* agent = Owner();
  if (Character* c = agent ? agent->GetCharacterRef() : nullptr)
    battle::CommandCenter::PlayActionWith(c, kSwingAction, total, 1);
  if (battle::RequestSender* sender = Sender()) sender->SendActionState(kSwingAction, total, 1);
  if (agent) agent->SignalMoveStateIfIdle();
  if (CharacterCommander* commander = agent ? agent->GetCommander() : nullptr)
    commander->FadeWeightOut(settings::BattleSettings::GetInstance().WeightFadeSettings.FadeOutTime);
}

void MeleeAttackState::OnUpdate() {
  ActionState::OnUpdate();
  // The hit timer goes first, so a long update that passes both moments still makes the hit test
  // before the swing ends.
  Tick(hitTimer_);
  Tick(endTimer_);
}

// A swing left early loses its pending steps: before the hit moment, that means no test and no
// request.
void MeleeAttackState::OnExit() {
  BattleTimer::Stop(hitTimer_);
  BattleTimer::Stop(endTimer_);
}

void MeleeAttackState::HitStep() {
  BattleTimer::Stop(hitTimer_);
  const bool hit = TestHit();
  const uint8_t action = hit ? kHitAction : kMissAction;
  const float second = SecondPhase();
  if (Character* c = Owner() ? Owner()->GetCharacterRef() : nullptr)
    battle::CommandCenter::PlayActionWith(c, action, second, 1);
  if (battle::RequestSender* sender = Sender()) sender->SendActionState(action, second, 1);
}

void MeleeAttackState::EndStep() {
  BattleTimer::Stop(endTimer_);
  GetHandlers().Trigger(TransitionTrigger::Done);
}

bool MeleeAttackState::TestHit() {
  Character* c = Owner() ? Owner()->GetCharacterRef() : nullptr;
  // The character's selected item decides whether a test is made at all, while the reach below
  // comes from this controller's own item.
  if (!c || !dynamic_cast<AltWeaponItem*>(c->GetSelectedEquipment())) return false;
  const AltWeaponItem* item = dynamic_cast<AltWeaponItem*>(&GetController()->GetItem());
  const config::WeaponRow* weapon = item ? item->GetWeaponRow() : nullptr;
  const float reach = weapon ? weapon->GetColumn11() : 0.0f;
  const engine::Vector3 origin = c->GetViewPoint();
  const engine::Quaternion rotation = c->GetAimRotationValue();
  const Query& query = KeptQuery();
  const QueryResult r = query ? query(*c, origin, rotation, reach) : Sweep(*c, origin, rotation, reach);
  // Sent before the result is judged, so a miss is reported too, and so is a result that raises
  // below. The target is copied into the optional, and the result and part are narrowed to one
  // byte each.
  if (battle::RequestSender* sender = Sender()) {
    std::optional<net::NetShotHit> target;
    if (r.target) target = *r.target;
    sender->SendMessage155(origin, c->GetAimDirection(), target, static_cast<uint8_t>(r.result), r.rotation, r.point,
                           static_cast<uint8_t>(r.part));
  }
  switch (r.result) {
    case 0:
      return false;
    case 1:
    case 2:
      // The local hit feedback needs the battle manager; without one the hit still counts and the
      // hit action plays.
      if (battle::BattleManager* manager = battle::BattleManager::GetInstance()) {
        manager->NotifyHit(nullptr, r.point, true);
        manager->RaiseHitIndicator();
      }
      return true;
    default:
      throw std::runtime_error("MeleeAttackState: the melee query gave result " + std::to_string(r.result));
  }
}

}  // namespace kestrel::character
