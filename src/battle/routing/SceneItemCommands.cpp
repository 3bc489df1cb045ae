/*
 * Carries out received item messages by turning the id in the message into an object and calling
 * whichever narrow interface that object turns out to have. Ids are resolved through three places:
 * the world registry, the battle context and the typed id registry. Takes out of the world or out
 * of a launch slot share one helper, which gives the local player's feedback before the removal.
 * State passes between a command's steps only in the attach command, which keeps the object it
 * found.
 */
#include "battle/routing/SceneItemCommands.h"

#include <algorithm>
#include <array>
#include <optional>

#include "battle/BattleContext.h"
#include "battle/commands/CommandCenter.h"
#include "battle/context/PackedIdRegistry.h"
#include "battle/context/SceneItemInterfaces.h"
#include "battle/context/ThrownObjectInterfaces.h"
#include "battle/routing/DirectHandlers.h"
#include "battle/routing/ThrownObjectCommands.h"
#include "battle/session/BattleAgents.h"
#include "battle/session/BattleSession.h"
#include "character/core/AgentInterfaces.h"
#include "character/core/Character.h"
#include "character/core/RemoteStationModule.h"
#include "character/items/SceneToolItems.h"
#include "core/Log.h"
#include "core/PackedIdUtil.h"
#include "world/GameMain.h"
#include "world/scene_objects/ThrownObjects.h"

namespace kestrel::battle::routing {

namespace {

ecs::PackedId Id(const net::NetU64& v) { return ecs::PackedId(v.value); }
uint8_t OwnerOf(ecs::PackedId id) { return ObjectIds::OwnerOf(id); }
uint16_t ItemOf(ecs::PackedId id) { return ObjectIds::ItemOf(id); }
BattleSession* Session() { return ActiveBattle::GetSession(); }

/// The object's local take (for a feedback reason) and then its removal.
void TakeAway(IRemovableObject* object, uint8_t player, int32_t reason) {
  // Null is accepted because callers pass the result of a dynamic_cast straight in, so an object
  // without the removal interface ends here.
  if (!object) return;
  // The notice has to come before Remove, while the object is still in place to react to it.
  if (LocalTake::Is(player, reason)) object->NotifyLocalTake();
  object->Remove();
}

IItemObject* FindByKey(ecs::PackedId id) {
  BattleContext* context = ActiveBattle::GetContext();
  return context ? context->FindItemObject(id) : nullptr;
}

// The format must hold five places in this order: the id's text, kind, owner, a and b.
void LogMissingKeyed(const char* format, ecs::PackedId id) {
  uint16_t kind = 0, a = 0, b = 0;
  uint32_t owner = 0;
  PackedIdUtil::Split(id.value, kind, owner, a, b);
  Log::ErrorFormat(format, id.ToString(), kind, owner, a, b);
}

}  // namespace

bool LocalTake::IsFeedbackReason(int32_t reason) {
  return std::find(std::begin(kReasons), std::end(kReasons), reason) != std::end(kReasons);
}

// With local player 3, player 3 and reason 29 give true; player 3 with reason 2, or player 4 with
// reason 29, gives false. Without a session no take counts as local.
bool LocalTake::Is(uint8_t player, int32_t reason) {
  BattleSession* session = Session();
  return session && player == session->GetLocalPlayerId() && IsFeedbackReason(reason);
}

void ItemTakenCommand::Execute() {
  const auto& d = message_->Data;
  const ecs::PackedId id = Id(d.Field1);
  IWorldObject* object = world::GameMain::GetInstance().FindObject(id);
  // The cast of a null pointer is null, so this one test covers both an unknown id and an object
  // of another sort. Neither reaches the registry removal below.
  if (!dynamic_cast<IPlacedItem*>(object)) return;
  if (d.Field2 == 1) {
    TakeAway(dynamic_cast<IRemovableObject*>(object), d.Field3.value, d.Field4);
  } else if (d.Field2 == 2) {
    // Giving back works on the id alone and has no local feedback.
    ObjectIds::GiveItemBack(id);
  }
  // Reached in every mode, and last, because TakeAway still uses the object pointer.
  world::GameMain::GetInstance().RemoveObject(id);
}

void EntityTakenCommand::Execute() {
  const auto& d = message_->Data;
  const ecs::PackedId id = Id(d.Field1);
  IWorldObject* object = world::GameMain::GetInstance().FindObject(id);
  // Unlike ItemTakenCommand, any world object is accepted here; its interfaces only decide whether
  // a removal call precedes the registry removal.
  if (!object) return;
  if (d.Field2 == 1) {
    TakeAway(dynamic_cast<IRemovableObject*>(object), d.Field3.value, d.Field4);
  } else if (d.Field2 == 3) {
    // Mode 3 goes through a different removal interface from mode 1 and never gives the local take
    // notice.
    if (auto* removable = dynamic_cast<IRemovableObjectB*>(object)) removable->Remove();
  }
  world::GameMain::GetInstance().RemoveObject(id);
}

void ItemLaunchResultCommand::Execute() {
  const auto& d = message_->Data;
  const ecs::PackedId id = Id(d.Field1);
  // Code 5 names the taker and its reason; without them there is nothing to take.
  if (d.Field2 == 5 && d.Field3 && d.Field4) {
    // The id is followed step by step: its owner part finds the character, its item part the
    // equipment, its index the spawn data. A gap at any step leaves null, which TakeAway ignores.
    BattleSession* session = Session();
    auto* owner = dynamic_cast<character::Character*>(session ? session->FindCharacter(OwnerOf(id)) : nullptr);
    character::Equipment* item = owner ? owner->GetItem(ItemOf(id)) : nullptr;
    // The index is the id's bits 16 to 23, so an id whose low 32 bits are 0x00030001 gives index
    // 3.
    const int32_t index = static_cast<int32_t>((id.value >> 16) & 0xFF);
    character::ISpawnData* data = item ? item->GetSpawnData(index) : nullptr;
    TakeAway(dynamic_cast<IRemovableObject*>(data), d.Field3->value, *d.Field4);
  }
  // Stands outside the condition so that codes other than 5 release too, and after the take, which
  // needs the slot's object.
  DirectHandlers::ReleaseKind15Object(Session(), id, d.Field2);
}

void SceneItemTakenCommand::Execute() {
  const auto& d = message_->Data;
  BattleContext* context = ActiveBattle::GetContext();
  ISceneItem* item = context ? context->FindSceneItem(Id(d.Field1)) : nullptr;
  if (!item) return;
  auto* feedback = dynamic_cast<ISceneItemFeedback*>(item);
  // The local player's take with a feedback reason plays both sounds; any other take plays only
  // the general one below.
  if (feedback && LocalTake::Is(d.Field2.value, d.Field3)) feedback->PlayLocalTakeSound();
  if (feedback) feedback->PlayTakeSound();
  // The flag does not depend on the feedback interface, so an item without sounds still has it
  // set.
  if (auto* flag = dynamic_cast<IProperty<prop::SetFlagC>*>(item)) CommandCenter::SetFlagC(flag, true);
}

void SceneItemViewCommand::Execute() {
  const auto& d = message_->Data;
  // An absent field stays an empty optional instead of becoming 0, so the view can tell the two
  // apart.
  auto f = [](const std::optional<net::NetF32>& v) { return v ? std::optional<float>(v->value) : std::nullopt; };
  // The view takes the seventh and eighth fields crossed.
  const std::array<std::optional<float>, 7> values{f(d.Field3), f(d.Field4), f(d.Field5), f(d.Field6),
                                                    f(d.Field8), f(d.Field7), f(d.Field9)};
  BattleContext* context = ActiveBattle::GetContext();
  auto* feedback = dynamic_cast<ISceneItemFeedback*>(context ? context->FindSceneItem(Id(d.Field2)) : nullptr);
  if (ISceneItemView* view = feedback ? feedback->GetView() : nullptr) view->ApplyValues(values);
}

void OperableStateCommand::Execute() {
  const auto& d = message_->Data;
  // The server's state is the objective device's: its model shows the hints and tells its view.
  auto* device = PackedIdRegistry::Get<world::ModeThrowable>(Id(d.Field1));
  // A missing device and a device without a model are both passed over silently.
  if (world::ModeThrowableModel* model = device ? device->GetModeModel() : nullptr) model->SetState(d.Field2.value);
}

void PlacedItemTriggerCommand::Execute() {
  auto* placed = dynamic_cast<IPlacedItem*>(world::GameMain::GetInstance().FindObject(Id(message_->Data.Field1)));
  if (placed) placed->Trigger();
}

void KeyedObjectLinkCommand::Execute() {
  const ecs::PackedId id = Id(message_->Data.Field3);
  IItemObject* object = FindByKey(id);
  if (!object) {
    LogMissingKeyed("keyed object link: no object {0} (kind {1}, owner {2}, a {3}, b {4})", id);
    return;
  }
  auto* link = dynamic_cast<IKeyedObjectLink*>(object);
  // The call runs from the target to the object: the object only supplies its target. A missing
  // object is logged above, but a missing link or target is not.
  if (ILinkTarget* target = link ? link->GetLinkTarget() : nullptr) target->Link(object);
}

void KeyedObjectLinkCommand::PrepareReplay() {
  const ecs::PackedId id = Id(message_->Data.Field3);
  BattleSession* session = Session();
  // The agent comes from the owner part of the id, not from a player field, and receives only the
  // id.
  if (auto* agent = dynamic_cast<character::IRemoteCharacter*>(session ? session->GetAgentById(OwnerOf(id)) : nullptr))
    agent->ReleaseKeyedObject(id);
}

void KeyedObjectAttachCommand::Execute() {
  const auto& d = message_->Data;
  const ecs::PackedId id = Id(d.Field3);
  // Stored before the mode is tested, so GetFound reports the lookup for other modes as well; it
  // may be null.
  found_ = FindByKey(id);
  if (d.Field4 != 1) return;
  if (!found_) {
    LogMissingKeyed("keyed object handed over: no object {0} (kind {1}, owner {2}, a {3}, b {4})", id);
    return;
  }
  BattleSession* session = Session();
  // The receiver is the player named in the message, who need not be the owner packed into the id.
  if (auto* agent = dynamic_cast<character::IRemoteCharacter*>(session ? session->GetAgentById(d.Field1.value) : nullptr))
    agent->AttachKeyedObject(d.Field2.value, found_);
}

void KeyedObjectResultCommand::Execute() {
  const auto& d = message_->Data;
  // A zero here means the result was not accepted, and the object hears nothing.
  if (!d.Field4.value) return;
  if (auto* notice = PackedIdRegistry::Get<IItemResultNotice>(Id(d.Field3))) notice->OnAccepted();
}

}  // namespace kestrel::battle::routing
