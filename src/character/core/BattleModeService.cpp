/*
 * Answers a battle mode's questions about scene items and the characters linked to them, and
 * raises the player's action requests. The queries look up the running battle afresh on each call,
 * so they keep no pointers between calls. Those about the watched character follow the spectated
 * target while the session focuses it; ownership and holding are asked of the local character
 * alone. A missing battle, character or link gives a fixed answer: 0, a default id or false, but
 * true when asking whether items are closed or unavailable.
 */
#include "character/core/BattleModeService.h"

#include "battle/BattleContext.h"
#include "battle/BattleManager.h"
#include "battle/RequestSender.h"
#include "battle/context/BattleObjects.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleAgents.h"
#include "battle/session/BattleSession.h"
#include "battle/session/InputState.h"
#include "character/core/Character.h"
#include "core/EventIds.h"
#include "core/EventMessenger.h"
#include "core/Log.h"
#include "battle/session/CharacterSpawnInfo.h"
#include "net/lobby/NetworkManager.h"

namespace kestrel::character {

BattleModeService* BattleModeService::GetCurrent() {
  battle::BattleManager* manager = battle::BattleManager::GetInstance();
  // The team one list doubles as the service; a list of another type, or none, gives null.
  return manager ? dynamic_cast<BattleModeService*>(manager->GetTeamOneList().get()) : nullptr;
}

namespace {
Character* LocalCharacter() {
  battle::BattleContext* context = battle::ActiveBattle::GetContext();
  battle::IBattleAgent* agent = context ? context->GetLocalAgent() : nullptr;
  return agent ? dynamic_cast<Character*>(agent->GetCharacter()) : nullptr;
}

/// The character the battle manager spectates when the session focuses it, else the local one.
Character* WatchedCharacter() {
  battle::BattleManager* manager = battle::BattleManager::GetInstance();
  battle::BattleSession* session = manager ? manager->GetSession() : nullptr;
  battle::IFocusTarget* focus = session ? session->GetFocusTarget() : nullptr;
  // A non-null focus implies a manager, so it needs no second test. If the spectated target is not
  // an agent the result is null, not the local character.
  if (focus && focus == manager->GetSpectatedTarget()) {
    auto* agent = dynamic_cast<battle::IBattleAgent*>(focus);
    return agent ? dynamic_cast<Character*>(agent->GetCharacter()) : nullptr;
  }
  return LocalCharacter();
}

// Accepts null and gives null for an object without the link interface, so callers need to test
// only the result.
ISceneItemLink* LinkOf(const Character* c) {
  return c ? dynamic_cast<ISceneItemLink*>(c->GetLinkedObject()) : nullptr;
}

const std::unordered_map<ecs::PackedId, battle::ISceneItem*>* SceneItems() {
  battle::BattleContext* context = battle::ActiveBattle::GetContext();
  return context ? &context->GetSceneItems() : nullptr;
}

void RequestAction(bool& flag) {
  // Set before the broadcast, so a listener that reads the flag finds it raised.
  flag = true;
  EventMessenger::Broadcast(EventIds::At(BattleModeService::kActionRequestEvent));
}
}  // namespace

BindableValue<CharacterStatus>& BattleModeService::GetLazyValue() {
  if (!lazy_) lazy_ = CreateStatusChannel();
  return *lazy_;
}

void BattleModeService::RequestMessage97(ecs::PackedId& id) {
  // Reset whether or not a message goes out; the send is skipped when the current sender is not a
  // battle RequestSender.
  id = ecs::PackedId{};
  if (auto* sender = dynamic_cast<battle::RequestSender*>(net::NetworkManager::GetInstance().GetSender())) {
    sender->SendMessage97();
  }
}

ecs::PackedId BattleModeService::GetWatchedLinkId() {
  ISceneItemLink* link = LinkOf(WatchedCharacter());
  return link ? link->GetLinkId() : ecs::PackedId{};
}

int32_t BattleModeService::GetAnchorOccupantId() {
  const Character* watched = WatchedCharacter();
  engine::Ref<engine::Component> anchor = watched ? watched->GetCameraAnchor() : engine::Ref<engine::Component>();
  const auto* occupancy = anchor ? dynamic_cast<const IAnchorOccupancy*>(anchor.get()) : nullptr;
  const Character* occupant = occupancy ? occupancy->GetOccupant() : nullptr;
  const battle::CharacterSpawnInfo* info = occupant ? occupant->GetSpawnInfo() : nullptr;
  return info ? info->GetCharacterId() : 0;
}

uint16_t BattleModeService::GetWatchedHolderId() {
  ISceneItemLink* link = LinkOf(WatchedCharacter());
  ISceneItemLink::IItemHolder* holder = link ? link->GetHolder() : nullptr;
  if (!holder) return 0;
  const int32_t id = holder->GetHolderId();
  // Ids outside 1 to 65535 become 0 rather than being cut to 16 bits: 70000 would otherwise turn
  // into 4464, which could be another holder's id.
  return id > 0 && id <= 0xFFFF ? static_cast<uint16_t>(id) : 0;
}

bool BattleModeService::HasOtherMarkedItem() {
  const auto* items = SceneItems();
  if (!items) return false;
  const Character* local = LocalCharacter();
  // Stays null without a local character or linked object, and then every marked, open item counts
  // as another one.
  const battle::ISceneItem* own = local ? local->GetLinkedObject() : nullptr;
  for (const auto& [id, item] : *items) {
    auto* link = dynamic_cast<ISceneItemLink*>(item);
    if (link && !link->IsClosed() && link->IsMarked() && item != own) return true;
  }
  return false;
}

bool BattleModeService::IsItemUnavailable(ecs::PackedId id) {
  battle::BattleContext* context = battle::ActiveBattle::GetContext();
  battle::ISceneItem* item = context ? context->FindSceneItem(id) : nullptr;
  if (!item) {
    // Handed out as a callback: an id the battle does not know is unavailable.
    Log::ErrorFormat("BattleModeService: no scene item {0}", id.value);
    return true;
  }
  return !item->IsInteractable() || item->IsDestroyed();
}

bool BattleModeService::AreAllItemsClosed() {
  const auto* items = SceneItems();
  if (!items) return true;
  // An item without the link interface counts as not closed, so two closed items beside one such
  // item give false. An empty map gives true.
  for (const auto& [id, item] : *items) {
    auto* link = dynamic_cast<ISceneItemLink*>(item);
    if (!link || !link->IsClosed()) return false;
  }
  return true;
}

int32_t BattleModeService::CountStandingItems() {
  const auto* items = SceneItems();
  if (!items) return 0;
  int32_t standing = 0;
  for (const auto& [id, item] : *items) {
    // Counts items with or without a link, and relies on the map holding no null entries.
    if (!item->IsDestroyed()) ++standing;
  }
  return standing;
}

void BattleModeService::RequestPrimaryAction() { RequestAction(battle::InputState::GetInstance().PrimaryActionRequested); }

void BattleModeService::RequestSecondaryAction() {
  RequestAction(battle::InputState::GetInstance().SecondaryActionRequested);
}

bool BattleModeService::OwnsLinkedItem() {
  const Character* local = LocalCharacter();
  // A blocked character owns nothing here, even when the link still carries its id;
  // HoldsLinkedItem makes no such exception.
  if (!local || local->IsBlocked()) return false;
  ISceneItemLink* link = LinkOf(local);
  return link && link->GetOwnerCharacterId() == local->GetCharacterId();
}

bool BattleModeService::HoldsLinkedItem() {
  const Character* local = LocalCharacter();
  ISceneItemLink* link = LinkOf(local);
  ISceneItemLink::IItemHolder* holder = link ? link->GetHolder() : nullptr;
  // A holder can only come from a local character's link, so `local` is not null once the first
  // test passes.
  return holder && holder->GetHolderId() == local->GetCharacterId();
}

}  // namespace kestrel::character
