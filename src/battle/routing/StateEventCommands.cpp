/*
 * Routes state changes to a target that is found at run time, by the event's kind or by the kind
 * packed into an object id. Interfaces are reached through dynamic casts, so a target that lacks
 * the wanted one is passed over. A value for an object takes two steps: TargetValueCommand
 * resolves the target and submits a TargetValueSetCommand, which does the change and can undo it.
 * If no target is returned, the value goes to a part entity instead, directly and without that
 * undo.
 */
#include "battle/routing/StateEventCommands.h"

#include <vector>

#include "battle/BattleContext.h"
#include "battle/commands/CommandCenter.h"
#include "battle/context/ValueTargets.h"
#include "battle/requests/NetConvert.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleAgents.h"
#include "battle/session/BattleSession.h"
#include "character/core/AgentInterfaces.h"
#include "character/core/Character.h"
#include "character/core/RemoteEventModule.h"
#include "character/remote/RemoteCharacterAgent.h"
#include "core/Log.h"
#include "core/PackedIdUtil.h"
#include "ecs/EntityWorldHost.h"
#include "ecs/ScriptFloat.h"
#include "engine/GameObject.h"

namespace kestrel::battle::routing {

namespace {

/// The view object's component of the interface, if any.
IItemViewState* ViewStateOf(const ISceneItem& item) {
  // The first component that implements the interface wins, in the order the view object lists
  // them. An item with no view object gives null.
  engine::Ref<engine::GameObject> view = item.GetViewObject();
  if (!view) return nullptr;
  for (const auto& component : view->GetComponents<engine::Component>()) {
    if (auto* state = dynamic_cast<IItemViewState*>(component.get())) return state;
  }
  return nullptr;
}

BattleContext* MainContext() { return ActiveBattle::GetContext(); }

/// The code a relayed item event reaches its module with.
constexpr int32_t kItemEventCode = 10;

}  // namespace

void StateEventCommand::Execute() {
  BattleSession* session = GetSession();
  if (!session) return;
  const auto& d = message_->Data;
  const int player = d.Field1.value;
  const uint32_t kind = d.Field2.value;
  // Either argument list may be absent or empty, and both cases leave the vector empty. Each kind
  // below must therefore check before it indexes, and picks its own default.
  std::vector<uint64_t> a;
  std::vector<float> b;
  if (d.Field3.IntArgs) {
    for (const auto& v : d.Field3.IntArgs->Items()) a.push_back(v.value);
  }
  if (d.Field3.FloatArgs) {
    for (const auto& v : d.Field3.FloatArgs->Items()) b.push_back(v.value);
  }
  // Kinds 1 and 11 also run when the event names the local player. For the other kinds such an
  // event stops here.
  const bool skipsLocal = kind != 1 && kind != 11;
  if (skipsLocal && player == session->GetLocalPlayerId()) return;
  switch (kind) {
    case 1: {
      if (auto* target = dynamic_cast<IBlendFlagTarget*>(session->FindCharacter(player))) {
        // The flag is on for exactly 1, and anything else or no argument turns it off. With a =
        // {1} and no floats it goes on over 0.2 seconds; with a = {0} and b = {0.5} it goes off
        // over 0.5.
        target->SetBlendFlag(!a.empty() && a[0] == 1, b.empty() ? kDefaultBlendSeconds : b[0]);
      }
      break;
    }
    case 2:
      if (auto* remote = dynamic_cast<character::IRemoteCharacter*>(session->GetAgentById(player))) {
        // The sense is reversed from kind 1: a first argument of 0 passes true, while any other
        // value or no argument passes false.
        remote->ApplyStateFlag(!a.empty() && a[0] == 0);
      }
      break;
    case 5:
    case 6:
    case 7:
    case 8: {
      BattleContext* context = MainContext();
      ISceneItem* item = context ? context->FindSceneItem(ecs::PackedId(a.empty() ? 0 : a[0])) : nullptr;
      IItemViewState* view = item ? ViewStateOf(*item) : nullptr;
      if (!view) break;
      if (kind == 5) view->ApplyKind5();
      if (kind == 6) view->ApplyKind6();
      if (kind == 7) view->ApplyKind7();
      if (kind == 8) view->ApplyKind8();
      break;
    }
    case 9:
      if (auto* character = dynamic_cast<character::Character*>(session->FindCharacter(player))) {
        // Without an argument the motion state is 1. Otherwise the low 32 bits of the argument are
        // used.
        CommandCenter::SetMotionState(character, a.empty() ? 1 : static_cast<int>(static_cast<uint32_t>(a[0])));
      }
      break;
    case 10: {
      IBattleAgent* agent = session->GetAgentById(player);
      if (!agent) break;
      const uint64_t value = a.empty() ? 0 : a[0];
      // The low 16 bits name the item, while the module later gets the whole value. For 65541
      // (65536 + 5) the item is 5 and HandleEvent receives 65541.
      const auto item = static_cast<uint16_t>(value);
      character::RemoteEventModule* module = nullptr;
      if (auto* remote = dynamic_cast<character::RemoteCharacterAgent*>(agent)) {
        module = dynamic_cast<character::RemoteEventModule*>(remote->FindModule(item));
      }
      // The item's controller is the fallback, both for agents that are not remote ones and for
      // remote agents whose module for this item is missing or of another type.
      if (!module) module = dynamic_cast<character::RemoteEventModule*>(agent->GetItemController(item));
      if (module) module->HandleEvent(kItemEventCode, value);
      break;
    }
    case 11: {
      // Needs both the object id and the value, so a shorter list changes nothing.
      if (a.size() < 2) break;
      BattleContext* context = MainContext();
      auto* entity = dynamic_cast<IEntityValue*>(context ? context->FindWorldObject(ecs::PackedId(a[0])) : nullptr);
      if (entity) entity->SetValue(static_cast<int32_t>(static_cast<uint32_t>(a[1])));
      break;
    }
    default:
      break;  // 3, 4, 0 and 12 up change nothing
  }
}

IValueTarget* TargetValueCommand::ResolveTarget() const {
  const auto& d = message_->Data;
  uint16_t kind = 0, a = 0, b = 0;
  uint32_t owner = 0;
  // Only kind and owner are used afterwards; a and b are filled because Split writes all four
  // parts.
  PackedIdUtil::Split(d.Field1.value, kind, owner, a, b);
  const ecs::PackedId id(d.Field1.value);
  BattleContext* context = MainContext();
  switch (kind) {
    case 7:
    case 24:
      return dynamic_cast<IValueTarget*>(context ? context->FindWorldObject(id) : nullptr);
    case 9: {
      ISceneItem* item = context ? context->FindSceneItem(id) : nullptr;
      if (!item) Log::ErrorFormat("target value: no scene item {0}", d.Field1.value);
      return dynamic_cast<IValueTarget*>(item);
    }
    case 13: {
      BattleContext* own = GetBattleContext();
      auto* object = own ? own->GetSceneProp<IValueTarget>(static_cast<int32_t>(owner)) : nullptr;
      if (!object) Log::ErrorFormat("target value: no static object for {0}", d.Field1.value);
      return object;
    }
    case 16: {
      if (static_cast<int32_t>(d.Field2) != kSwitchCode) return nullptr;
      if (auto* keyedSwitch = dynamic_cast<IKeyedSwitch*>(context ? context->FindItemObject(id) : nullptr)) {
        // The switch is set right here and null is still returned, so this lookup has an effect of
        // its own and should run once per message. Exactly 0 means off, and any other value means
        // on.
        d.Field3.value == 0.0f ? keyedSwitch->SetOff() : keyedSwitch->SetOn();
      }
      return nullptr;
    }
    default:
      return nullptr;
  }
}

void TargetValueCommand::Execute() {
  const auto& d = message_->Data;
  if (IValueTarget* target = ResolveTarget()) {
    if (BattleSession* session = ActiveBattle::GetSession()) {
      // Submitting a separate command, rather than setting the value here, gives the change its
      // own saved value and undo.
      session->Submit(TargetValueSetCommand::Get()->Init(target, static_cast<int32_t>(d.Field2), d.Field3.value), false);
    }
    return;
  }
  // No target: the part entity of the id takes the value.
  BattleContext* context = MainContext();
  if (!context) return;
  // Reached whenever ResolveTarget gives null, including after a kind 16 switch was set. An entity
  // that is not alive is left alone.
  const ecs::EntityId entity = context->FindPartEntity(ecs::IdIndexPair(ecs::PackedId(d.Field1.value), 0));
  if (ecs::EntityWorldHost::IsAlive(entity)) {
    ecs::EntityWorldHost::SetComponentValue<ecs::ScriptFloat>(entity, ecs::ScriptFloat{d.Field3.value});
  }
}

void TargetValueSetCommand::Execute() {
  if (!target_) return;
  // The old value must be read before the new one is written. If 5 is replaced by 8, previous_
  // holds 5; PrepareReplay writes 5 back, and the next Execute reads 5 again.
  previous_ = target_->GetValue(code_);
  target_->SetValue(code_, value_);
}

void TargetValueSetCommand::PrepareReplay() {
  if (target_) target_->SetValue(code_, previous_);
}

void EntityMoveCommand::Execute() {
  // The facade logs an entity that is not alive.
  const auto& d = message_->Data;
  CommandCenter::TweenLocalPosition(ecs::IdIndexPair(ecs::PackedId(d.Field1.value), 0), NetConvert::ToVector3(d.Field3),
                                    d.Field2.value);
}

}  // namespace kestrel::battle::routing
