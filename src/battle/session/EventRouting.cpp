// What received battle events do to the battle: remote shots, blasts, kills
// and hits, scene items and props placed, taken back and interacted with, and
// the local player's requests to watch through a device or camera. Player ids
// are the one-byte network ids; "local" is the session's local id, 0 once the
// local player has died, so from then on its own messages are handled as remote.

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>

#include "battle/BattleContext.h"
#include "battle/BattleManager.h"
#include "battle/RequestSender.h"
#include "battle/commands/CommandCenter.h"
#include "battle/effects/EffectSpawner.h"
#include "battle/ports/Hints.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleAgents.h"
#include "battle/session/BattleSession.h"
#include "battle/session/KillReplayStats.h"
#include "battle/session/RemoteShotTally.h"
#include "battle/session/ReplayFocus.h"
#include "battle/session/SessionCameras.h"
#include "battle/session/SpectateList.h"
#include "battle/session/SpectatorRoster.h"
#include "core/Log.h"
#include "core/PackedIdUtil.h"
#include "engine/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "net/lobby/NetworkManager.h"
#include "settings/BattleSettings.h"
#include "settings/SceneSettings.h"

namespace kestrel::battle {

namespace {

bool IsLiveAgent(const IBattleAgent* agent) { return agent && agent->IsLive(); }

IBattleCharacter* CharacterOf(IBattleAgent* agent) { return agent ? agent->GetCharacter() : nullptr; }

// Null when the network manager's sender is not a RequestSender; callers test it and then send
// nothing.
RequestSender* Sender() { return dynamic_cast<RequestSender*>(net::NetworkManager::GetInstance().GetSender()); }

// Reduces the owner part of a packed id to one byte, so it can be compared with the one-byte
// player ids.
int OwnerOf(ecs::PackedId id) { return PackedIdUtil::LowByte(PackedIdUtil::GetOwner(id.value)); }

bool IsUsable(const ISceneItem* item) { return item && item->IsInteractable() && !item->IsDestroyed(); }

void PlayFireAction(IBattleCharacter* character) {
  // Characters that do not expose the action property are skipped silently.
  if (auto* action = dynamic_cast<IProperty<prop::PlayAction>*>(character))
    CommandCenter::PlayAction(action, BattleSession::kFireAction, CommandCenter::kDefaultActionParams);
}

// A hit without a collider counts as untagged, so its impact is still played.
bool HasNoImpactTag(const engine::Ref<engine::Collider>& collider) {
  if (!collider) return false;
  return std::any_of(BattleSession::kNoImpactTags.begin(), BattleSession::kNoImpactTags.end(),
                     [&](const char* tag) { return collider->CompareTag(tag); });
}

// Null without a battle manager, or when its list is of another type.
SpectateList* CameraList() {
  BattleManager* manager = BattleManager::GetInstance();
  return manager ? dynamic_cast<SpectateList*>(manager->GetSpectateList().get()) : nullptr;
}

void CheckSessionState(int state) {
  if (state < BattleSession::kCreated || state > BattleSession::kCatchingUp)
    throw std::invalid_argument("BattleSession: interaction in unknown session state " + std::to_string(state));
}

}  // namespace

IBattleCharacter* BattleSession::LocalCharacter() const {
  if (!context_) return nullptr;
  if (IBattleCharacter* character = CharacterOf(context_->GetLocalAgent())) return character;
  // The dead player still watches and asks for devices as this character.
  return localPlayerId_ == 0 ? CharacterOf(context_->GetLocalProxy()) : nullptr;
}

// Compares with the character's own id instead of localPlayerId_, so it still recognises the local
// player after death, when localPlayerId_ is 0 and the character comes from the proxy.
bool BattleSession::IsLocalCharacter(int playerId) const {
  IBattleCharacter* character = LocalCharacter();
  return character && character->GetCharacterId() == playerId;
}

// One tally for the whole process; it is not tied to a session's lifetime.
RemoteShotTally& GetRemoteShotTally() {
  static RemoteShotTally tally;
  return tally;
}

// Shows another player's volley: fire presentation first, then a ray per shot for impacts and
// tracers. Messages about the living local player are ignored, and nothing is shown or counted
// unless the shooter has both a weapon and a character.
void BattleSession::OnRemoteShots(int playerId, int fireMode, const std::vector<RemoteShot>& shots,
                                  std::vector<engine::Vector3>& hitPoints) {
  if (localPlayerId_ != 0 && playerId == localPlayerId_) return;
  IBattleCharacter* local = CharacterOf(context_ ? context_->GetLocalAgent() : nullptr);
  const int localTeam = local ? local->GetTeamId() : 0;
  // Shots beyond kMaxRemoteShots are neither traced nor counted.
  const size_t count = std::min(shots.size(), kMaxRemoteShots);
  IBattleAgent* shooter = GetAgentById(playerId);
  if (!shooter) return;
  IShotWeapon* weapon = shooter->GetShotWeapon();
  IBattleCharacter* character = shooter->GetCharacter();
  if (!weapon || !character) return;
  // A replay shows the recorded shots again; the tally counts each once, as it came live.
  RemoteShotTally rerun;
  RemoteShotTally& tally = IsRerunningRecorded() ? rerun : GetRemoteShotTally();
  ++tally.relays;
  tally.rays += static_cast<int>(count);
  weapon->PresentFire(fireMode);
  character->PresentFire(fireMode);
  if (fireMode == 1) PlayFireAction(character);
  // Switched off for the whole ray loop and back on at the end. There is no return in between, and
  // one added there would leave the display off.
  character->SetEquipmentDisplay(false);
  if (EffectSpawner::AltMode) {
    // The caller's buffer only grows: entries past this volley's count keep their earlier values,
    // so its size does not tell how many shots were traced.
    hitPoints.resize(std::max(hitPoints.size(), count));
    const int mask = settings::BattleSettings::GetInstance().LayerMasks.RemoteShotLayers;
    BattleManager* manager = BattleManager::GetInstance();
    for (size_t i = 0; i < count; ++i) {
      const RemoteShot& shot = shots[i];
      engine::RaycastHit hit;
      if (engine::Physics::Raycast(shot.origin, shot.direction, hit, shot.distance, mask,
                                   engine::QueryTriggerInteraction::Ignore)) {
        hitPoints[i] = hit.point;
        // The hit point is already stored, but a tagged surface gets no impact, and skipping the
        // rest of the step also leaves out the tracer and the recent-fire mark.
        if (HasNoImpactTag(hit.collider)) continue;
        if (manager) {
          manager->PlayBulletImpact(hit.collider, false, hit.point, hit.normal);
          ++tally.impacts;
        }
      } else {
        // A miss ends at the full distance measured from the muzzle, not from the shot's origin:
        // muzzle (0, 1, 0), direction (0, 0, 1) and distance 50 give (0, 1, 50).
        hitPoints[i] = weapon->GetMuzzlePosition() + shot.direction * shot.distance;
      }
      // The order of the conditions matters, since DrawTracer acts as well as answers. It runs
      // only after the view, suppression, team and weapon tests pass, and the index test follows
      // it so that every eligible shot is drawn while only the last one can set the mark.
      if (manager && character->IsViewInFirstMode() && !character->IsFireSuppressed() &&
          character->GetTeamId() != localTeam && weapon->DrawsTracers() &&
          manager->DrawTracer(weapon->GetTracerHost(), weapon->GetMuzzlePosition(), hitPoints[i]) && i == count - 1) {
        const settings::SceneSettings* scene = settings::SceneSettings::GetInstance();
        // Without scene settings the duration is 0, so the mark is the current time itself.
        character->SetRecentFireMark(engine::Time::time() + (scene ? scene->Effects.RecentFireDuration : 0.0f));
      }
    }
  }
  character->SetEquipmentDisplay(true);
}

// Returns how many trails had both ends and a player with a character. A trail counts even without
// a battle manager to draw it, and one whose player has no weapon is drawn with a null host.
int BattleSession::ApplyShotTrails(uint8_t shooter, const std::vector<ShotTrail>& trails) {
  (void)shooter;  // the trails name their own players
  BattleManager* manager = BattleManager::GetInstance();
  int shown = 0;
  for (const ShotTrail& trail : trails) {
    if (!trail.from || !trail.to) continue;
    IBattleAgent* agent = localPlayerId_ != 0 && trail.player == localPlayerId_
                              ? (context_ ? context_->GetLocalAgent() : nullptr)
                              : GetAgentById(trail.player);
    if (!agent || !agent->GetCharacter()) continue;
    IShotWeapon* weapon = agent->GetShotWeapon();
    if (manager) manager->DrawTracer(weapon ? weapon->GetTracerHost() : nullptr, *trail.from, *trail.to);
    ++shown;
  }
  return shown;
}

// Places an extra item for the player and, only if the character accepts the placement, plays the
// fire action and finishes the use. The local agent must be live, while a remote one only has to
// exist.
void BattleSession::OnExtraItemUsed(int playerId, const std::shared_ptr<void>& itemRecord, ISceneItem* item,
                                    engine::Vector3 position, engine::Vector3 angles) {
  if (!itemRecord || !context_) return;
  IBattleAgent* agent = nullptr;
  if (localPlayerId_ != 0 && playerId == localPlayerId_) {
    // An item already registered in the scene under its id is in place for the local player, so
    // the message must not place it a second time.
    if (item && context_->FindSceneItem(item->GetId()) == item) return;
    agent = context_->GetLocalAgent();
    if (!IsLiveAgent(agent)) return;
  } else {
    agent = GetAgentById(playerId);
    if (!agent) return;
  }
  IBattleCharacter* character = agent->GetCharacter();
  if (!character || !character->PlaceWithExtraEquipment(item, position, engine::Quaternion::Euler(angles))) return;
  PlayFireAction(character);
  character->FinishExtraEquipmentUse();
}

void BattleSession::RemoveObject(ecs::PackedId id) {
  // The hook is optional; when it is not set, the call does nothing.
  if (GetAppHooks().removeObject) GetAppHooks().removeObject(id);
}

void BattleSession::OnBlast(const BlastRecord& record) {
  size_t count = record.targets.size();
  if (!record.hitIds || record.hitIds->size() != count) {
    const size_t hits = record.hitIds ? record.hitIds->size() : 0;
    Log::ErrorFormat("BattleSession: a blast of player {0} names {1} hit players for {2} positions",
                     static_cast<int>(record.ownerId), hits, count);
    // Only pairs present in both lists are used: three positions with two ids show two hits, and
    // no id list at all shows none.
    count = std::min(count, hits);
  }
  const bool ownerLocal = localPlayerId_ != 0 && record.ownerId == localPlayerId_;
  BattleManager* manager = BattleManager::GetInstance();
  for (size_t i = 0; i < count; ++i) {
    // The owner's own client draws no tracers here, but the hit characters show the blast whoever
    // owns it.
    if (!ownerLocal && manager) manager->DrawTracer(nullptr, record.centre, record.targets[i]);
    if (IBattleCharacter* character = GetCharacterById((*record.hitIds)[i]))
      character->ShowBlast(record.centre, record.targets[i]);
  }
  // Hits are raised only for the local player's own blast and not during a replay. The id list is
  // tested again because a missing list passes the loop above with a count of 0.
  if (state_ == kReplaying || !ownerLocal || !context_ || !record.hitIds) return;
  std::vector<int32_t> distinct;
  // Each player is reported once, in order of first appearance: ids 4, 7, 4 become 4, 7.
  for (size_t i = 0; i < count; ++i)
    if (std::find(distinct.begin(), distinct.end(), (*record.hitIds)[i]) == distinct.end())
      distinct.push_back((*record.hitIds)[i]);
  context_->RaiseShotHits(distinct);
}

// An agent that is missing or not live gives a default loadout; a live agent without a character
// still gives its item pair and count.
KillLoadout BattleSession::GetKillLoadout(IBattleAgent* agent) {
  KillLoadout loadout;
  if (!IsLiveAgent(agent)) return loadout;
  if (IBattleCharacter* character = agent->GetCharacter()) {
    loadout.linkedObject = character->GetLinkedItem();
    loadout.cameraAnchor = character->GetCameraAnchorProp();
  }
  loadout.itemPair = agent->GetItemPair();
  loadout.itemCount = agent->GetItemCountValue();
  return loadout;
}

KillLoadout BattleSession::OnKill(uint8_t victimId, int32_t kind, int32_t part, uint8_t killerId, int64_t killValue,
                                  int32_t a, int32_t b, engine::Vector3 position) {
  IBattleAgent* victim = FindAgent(victimId);
  // Taken before OnDeath, so it holds what the victim had at the moment of the kill; the caller
  // can later hand it to RestoreAfterKill.
  KillLoadout loadout = GetKillLoadout(victim);
  if (IsLiveAgent(victim)) victim->OnDeath(kind, part, a, b, position);
  // The killer is looked up and tested after the victim's death was handled, so when both are the
  // same player the test sees the state after it. The kill is presented even if neither agent is
  // live.
  IBattleAgent* killer = FindAgent(killerId);
  if (IsLiveAgent(killer)) killer->OnKillMade();
  PresentKill(victimId, killerId, killValue, kind, position);
  return loadout;
}

// Counterpart of OnKill: passes the saved loadout back through OnRevive, and does nothing if the
// victim has no live agent.
void BattleSession::RestoreAfterKill(uint8_t victimId, const KillLoadout& saved) {
  IBattleAgent* victim = FindAgent(victimId);
  if (IsLiveAgent(victim)) victim->OnRevive(saved.linkedObject, saved.cameraAnchor, saved.itemPair, saved.itemCount);
}

void BattleSession::ApplyItemUseResult(uint16_t itemId, bool accepted, bool announce) {
  IBattleAgent* local = GetLocalAgent();
  if (!IsLiveAgent(local)) return;
  if (!local->ApplyItemUseResult(itemId, accepted, announce)) {
    Log::ErrorFormat("BattleSession: an item use answer for item {0}, which the local agent does not hold", itemId);
  }
}

void BattleSession::ConsumeLocalItem(uint16_t itemId) {
  IBattleAgent* local = GetLocalAgent();
  if (!IsLiveAgent(local)) return;
  if (!local->ConsumeItem(itemId)) {
    Log::ErrorFormat("BattleSession: item {0} consumed, which the local agent does not hold", itemId);
  }
}

void BattleSession::ShowTargetItems(uint8_t actorId, uint8_t targetId, std::pair<int32_t, int32_t> items,
                                    engine::Vector3 position) {
  (void)actorId;
  if (IBattleCharacter* target = FindCharacter(targetId)) target->SetDisplayItems(items, 2u, position);
}

// A missing or dead agent is logged here, while ForwardToAgentPair drops its call silently in the
// same case.
void BattleSession::ForwardToAgent(int playerId, int32_t a, int32_t b, int32_t c, int32_t d, int32_t e) const {
  IBattleAgent* agent = FindAgent(playerId);
  if (!IsLiveAgent(agent)) {
    Log::ErrorFormat("BattleSession: no live agent for player {0}", playerId);
    return;
  }
  agent->OnAgentEvent(a, b, c, d, e);
}

void BattleSession::ForwardToAgentPair(int playerId, int32_t a, int32_t b) const {
  IBattleAgent* agent = FindAgent(playerId);
  if (IsLiveAgent(agent)) agent->ApplyAgentState(a, b);
}

void BattleSession::SetLocalAgentTarget(int32_t a, int32_t b, int32_t c) {
  IBattleAgent* local = GetLocalAgent();
  if (IsLiveAgent(local)) local->SetAgentTarget(a, b, c);
}

void BattleSession::NotifyLinkedObject(ecs::PackedId id) {
  BattleContext* context = ActiveBattle::GetContext();
  ISceneItem* item = context ? context->FindSceneItem(id) : nullptr;
  if (item && item->IsInteractable()) item->NotifyLinkedObject();
}

void BattleSession::OnSceneItemPlaced(ecs::PackedId id, engine::Vector3 position, engine::Vector3 angles) {
  ISceneItem* item = context_ ? context_->FindSceneItem(id) : nullptr;
  // An item that is already interactable counts as placed, so a repeated message does not move or
  // spawn it again.
  if (!item || item->IsInteractable()) return;
  // Each property is optional and is set only if the item exposes it. The position is commanded
  // before the spawn, the rotations after it, and the view is set up last.
  if (auto* target = dynamic_cast<IProperty<prop::SetPosition>*>(item)) CommandCenter::SetPosition(target, position);
  if (auto* activation = dynamic_cast<ISceneItemActivation*>(item)) CommandCenter::SpawnObject(activation);
  const engine::Quaternion rotation = engine::Quaternion::Euler(angles);
  if (auto* target = dynamic_cast<IProperty<prop::SetRotation>*>(item)) CommandCenter::SetRotation(target, rotation);
  if (auto* target = dynamic_cast<IProperty<prop::SetAimRotation>*>(item))
    CommandCenter::SetAimRotation(target, rotation);
  // The item is shown as the player's own only while the local player lives; the test for 0 keeps
  // an owner byte of 0 from matching a dead player's id.
  item->SetupView(localPlayerId_ != 0 && OwnerOf(id) == localPlayerId_);
}

void BattleSession::OnSceneItemRetrieved(ecs::PackedId id) {
  ISceneItem* item = context_ ? context_->FindSceneItem(id) : nullptr;
  // An item already destroyed or not interactable is left alone, so a repeated retrieval does not
  // give it back twice.
  if (!IsUsable(item)) return;
  IBattleCharacter* local = LocalCharacter();
  // Only at live time: a local player linked to this item asks for another device first and asks
  // to leave only if none can be requested. A replayed retrieval sends nothing.
  if (state_ == kLive && local && local->GetLinkedItem() == item && !RequestDeviceControl()) RequestLeaveDevice();
  IBattleAgent* owner = FindAgent(OwnerOf(id));
  // The owner gets the item back by the slot stored in the packed id, before the scene object is
  // despawned.
  if (IsLiveAgent(owner)) owner->TakeBackItem(static_cast<uint16_t>(PackedIdUtil::GetSlot(id.value)));
  if (auto* activation = dynamic_cast<ISceneItemActivation*>(item)) CommandCenter::DespawnObject(activation);
}

void BattleSession::DespawnAllSceneItems() {
  BattleContext* context = ActiveBattle::GetContext();
  if (!context) return;
  // Despawning may change the registry: walk a copy.
  std::vector<ISceneItem*> items;
  for (const auto& [id, item] : context->GetSceneItems()) items.push_back(item);
  for (ISceneItem* item : items)
    if (auto* activation = dynamic_cast<ISceneItemActivation*>(item)) CommandCenter::DespawnObject(activation);
}

// Tells whether the current focus is one that an interaction may replace: a spectating or death
// view, the local agent, or a view of the same kind as the interaction, chosen by the argument. No
// focus at all counts as false.
bool BattleSession::IsOwnFocusKind(bool prop) const {
  if (!focus_) return false;
  if (dynamic_cast<ViewProxyFocus*>(focus_) || dynamic_cast<SpectatorRoster*>(focus_) ||
      dynamic_cast<DeathCamera*>(focus_))
    return true;
  IBattleAgent* local = context_ ? context_->GetLocalAgent() : nullptr;
  // The agent is cast to the focus interface first, so both sides compare as pointers to the same
  // base.
  if (local && dynamic_cast<IFocusTarget*>(local) == focus_) return true;
  if (prop) return dynamic_cast<IViewingProp*>(focus_) != nullptr;
  return focus_->IsDeviceFocus() || dynamic_cast<ISceneItem*>(focus_) != nullptr;
}

// Uses the local agent and not the proxy, so a player who is dead or blocked goes to the spectator
// roster, which is advanced before it takes the focus.
void BattleSession::ReturnToOwnView() {
  IBattleCharacter* local = CharacterOf(context_ ? context_->GetLocalAgent() : nullptr);
  if (local && !local->IsBlocked()) {
    FocusLocalAgent();
    return;
  }
  if (std::shared_ptr<SpectatorRoster> roster = GetOrCreateRoster()) {
    roster->Advance();
    SetFocus(roster.get());
  }
}

void BattleSession::ReturnFromGoneItem(int playerId) {
  // The local player's view through an item that is gone holds a second before it returns.
  IFocusReturn* wait = SessionCameras::GetFocusReturn();
  IBattleAgent* local = context_ ? context_->GetLocalAgent() : nullptr;
  IBattleCharacter* character = CharacterOf(local);
  // The wait applies only to the local player's own unblocked character while the focus is
  // elsewhere; a view already on the local agent has nothing to return from.
  if (wait && character && IsLocalCharacter(playerId) && !character->IsBlocked() &&
      focus_ != dynamic_cast<IFocusTarget*>(local)) {
    wait->Start();
    SetFocus(wait);
    return;
  }
  ReturnToOwnView();
}

// Records the player's state for this item, passes it to the agent and the item, then adjusts the
// item's view and, for the local player at live time, the focus. Returns the state stored before,
// with 4 standing for no entry.
int BattleSession::OnSceneItemInteraction(int playerId, ecs::PackedId id, int interactionState, bool release) {
  const auto key = std::make_pair(static_cast<uint8_t>(playerId), id);
  auto stored = itemInteractions_.find(key);
  const int previous = stored == itemInteractions_.end() ? 4 : stored->second;
  IBattleAgent* agent = FindAgent(playerId);
  if (!IsLiveAgent(agent)) {
    Log::ErrorFormat("BattleSession: no live agent for player {0}'s item interaction", playerId);
    return previous;
  }
  ISceneItem* item = context_ ? context_->FindSceneItem(id) : nullptr;
  if (!item) {
    // A release is still passed on when the item no longer exists, so the agent can let go of it;
    // any other interaction with a missing item is logged.
    if (release) {
      agent->InteractWithItem(nullptr, interactionState, true, true);
      ReturnFromGoneItem(playerId);
    } else {
      Log::ErrorFormat("BattleSession: no scene item {0} for player {1}'s interaction", id.value, playerId);
    }
    return previous;
  }
  // State 4 is never stored: it erases the entry, which keeps a missing entry and state 4
  // equivalent.
  if (interactionState != 4) {
    itemInteractions_[key] = interactionState;
  } else if (previous != 4) {
    itemInteractions_.erase(key);
  }
  IBattleCharacter* character = agent->GetCharacter();
  // Read before the agent handles the interaction, which may change the link; the switch below
  // needs to know whether the item was linked beforehand.
  const bool linked = character && character->GetLinkedItem() == item;
  agent->InteractWithItem(item, interactionState, release, linked);
  item->Interact(agent, interactionState);
  CheckSessionState(state_);
  // While rewinding, replaying or ending a replay the item keeps a plain view and the focus is
  // left alone, since the replay decides what is watched.
  if (state_ == kRewinding || state_ == kReplaying || state_ == kEndingReplay) {
    item->SetViewMode(ISceneItem::kPlainView);
    return previous;
  }
  if (!IsLocalCharacter(playerId)) {
    // Another player's use must not leave the item in one of the local player's views.
    if (interactionState == 1 || interactionState == 3) item->SetViewMode(ISceneItem::kPlainView);
    return previous;
  }
  if (interactionState == 2 || interactionState == 4) item->SetViewMode(ISceneItem::kPlainView);
  if (interactionState == 3) item->SetViewMode(ISceneItem::kOwnerView);
  // With a focus that may not be replaced, a granted device is declined: the item goes back to the
  // plain view and message 97, the one RequestLeaveDevice sends, is sent.
  if (!IsOwnFocusKind(false)) {
    if (interactionState == 1) {
      item->SetViewMode(ISceneItem::kPlainView);
      if (RequestSender* sender = Sender()) sender->SendMessage97();
    }
    return previous;
  }
  auto* view = dynamic_cast<IFocusTarget*>(item);
  switch (interactionState) {
    case 3:
    case 4:
      // An item the player was not linked to does not affect the focus in these two states. For a
      // linked one, a release returns to the own view and anything else keeps watching the item.
      if (!linked) break;
      if (release) {
        ReturnToOwnView();
      } else if (view) {
        SetFocus(view);
      }
      break;
    case 2:
      if (view) SetFocus(view);
      break;
    case 1: {
      const bool own = OwnerOf(id) == playerId;
      const bool blocked = character && character->IsBlocked();
      // Control needs both ownership and an unblocked character: player 5 with an item owned by 5
      // gets the controlled view, but the watched view if blocked or if the owner is 6.
      item->SetViewMode(own && !blocked ? ISceneItem::kControlledView : ISceneItem::kWatchedView);
      if (view) SetFocus(view);
      break;
    }
    default:
      break;
  }
  return previous;
}

// Follows the same steps as OnSceneItemInteraction for viewing props, with 3 instead of 4 as the
// state for no entry. A null prop answers 3, and a player without a live agent changes nothing and
// is not logged.
int BattleSession::OnPropInteraction(int playerId, IViewingProp* prop, int interactionState, bool release) {
  if (!prop) return 3;
  const auto key = std::make_pair(static_cast<uint8_t>(playerId), ecs::PackedId(prop->GetPackedId()));
  auto stored = propInteractions_.find(key);
  const int previous = stored == propInteractions_.end() ? 3 : stored->second;
  IBattleAgent* agent = FindAgent(playerId);
  if (!IsLiveAgent(agent)) return previous;
  if (interactionState != 3) {
    propInteractions_[key] = interactionState;
  } else if (previous != 3) {
    propInteractions_.erase(key);
  }
  // Unlike the item version, the agent is also told the previous state, which therefore has to be
  // read before the table is updated.
  agent->InteractWithProp(prop, interactionState, previous, release);
  prop->Interact(agent->GetCharacter(), interactionState);
  // The accepted range starts at kLive here, while item interactions are accepted from kCreated
  // on.
  if (state_ < kLive || state_ > kCatchingUp)
    throw std::invalid_argument("BattleSession: prop interaction in session state " + std::to_string(state_));
  if (state_ == kRewinding || state_ == kReplaying || state_ == kEndingReplay) {
    prop->SetControlViewActive(false);
    return previous;
  }
  if (!IsLocalCharacter(playerId)) {
    if (interactionState == 1) prop->SetControlViewActive(false);
    return previous;
  }
  if (interactionState == 2 || interactionState == 3) prop->SetControlViewActive(false);
  if (!IsOwnFocusKind(true)) {
    // As with items, a view that cannot be taken now is given back, here with message 104.
    if (interactionState == 1) {
      prop->SetControlViewActive(false);
      if (RequestSender* sender = Sender()) sender->SendMessage104();
    }
    return previous;
  }
  auto* view = dynamic_cast<IFocusTarget*>(prop);
  switch (interactionState) {
    case 3:
      // State 3 moves the focus only on a release; otherwise the current view stays.
      if (release) ReturnToOwnView();
      break;
    case 2:
      prop->SetControlViewActive(false);
      if (view) SetFocus(view);
      break;
    case 1:
      prop->SetControlViewActive(true);
      if (view) SetFocus(view);
      break;
    default:
      break;
  }
  return previous;
}

void BattleSession::OnHits(int attackerId, const std::vector<HitRecord>& hits) {
  const int attackerTeam = GetTeamId(attackerId);
  const bool attackerLocal = localPlayerId_ != 0 && attackerId == localPlayerId_;
  for (const HitRecord& hit : hits) {
    std::optional<std::pair<engine::Vector3, engine::Vector3>> ray;
    // A ray is passed on only when both ends are known; with one missing the victim gets an empty
    // optional.
    if (hit.rayStart && hit.rayEnd) ray = std::make_pair(*hit.rayStart, *hit.rayEnd);
    IBattleCharacter* victim = nullptr;
    // Victims on the attacker's team are looked up through FindAgent, all others through
    // GetCharacterById.
    if (GetTeamId(hit.victimId) == attackerTeam) {
      victim = CharacterOf(FindAgent(hit.victimId));
    } else {
      victim = GetCharacterById(hit.victimId);
    }
    // The living local player's own hits are not shown from this message. Once that player is dead
    // localPlayerId_ is 0, so they are handled like anyone else's.
    if (victim && !attackerLocal) {
      victim->ShowHit(hit.part, ray, hit.first, hit.second);
      // Hits shown again by a replay are left out, so the tally counts only what came live.
      if (!IsRerunningRecorded()) ++GetRemoteShotTally().hitsShown;
    }
  }
}

void BattleSession::OnHitEffect(int attackerId, int victimId, int32_t p, int32_t q, engine::Vector3 position) {
  (void)attackerId;
  if (IBattleCharacter* victim = GetCharacterById(victimId)) victim->ShowHitEffect(p, q, 2, position);
}

void BattleSession::ShowLocalHint(int playerId) const {
  if (localPlayerId_ != 0 && playerId == localPlayerId_) battle::Hints::Show(kLocalPlayerHint);
}

bool BattleSession::IsSceneItemUsable(ecs::PackedId id) {
  if (id == ecs::PackedId()) return false;
  BattleContext* context = ActiveBattle::GetContext();
  return context && IsUsable(context->FindSceneItem(id));
}

// False only when the local character is on team 1 and the phase is 1; without a character or a
// context the answer is true.
bool BattleSession::IsOutsidePreparation() {
  BattleContext* context = ActiveBattle::GetContext();
  IBattleCharacter* character = CharacterOf(GetLocalAgent());
  return !(character && character->GetTeamId() == 1 && context && context->GetPhase() == 1);
}

// Asks for the next thing to watch through: scene items for team 1, viewing props for the other
// team. True means a target was found and an answer is now awaited, even if there was no sender to
// carry the request; false leaves the waiting flag as it was.
bool BattleSession::RequestDeviceControl() {
  IBattleCharacter* local = LocalCharacter();
  if (!local) return false;
  RequestSender* sender = Sender();
  if (local->GetTeamId() == 1) {
    // The next usable scene item of the selectable ring; one linked already asks for another.
    ecs::PackedId next;
    if (ISceneItem* linked = local->GetLinkedItem()) {
      next = context_->SelectNextItem(linked->GetId());
      // The ring leads back to the linked item when there is no other, and asking for the one
      // already held would be pointless, so this counts as nothing found.
      if (next == linked->GetId()) next = ecs::PackedId();
    } else {
      next = NextViewItem(*local);
    }
    if (next == ecs::PackedId()) return false;
    if (sender) sender->SendMessage86(next.value);
  } else {
    const int32_t propId = NextViewProp(*local);
    if (propId == 0) return false;
    if (sender) sender->SendMessage105(static_cast<uint32_t>(propId));
  }
  // OnControlAnswer ignores answers unless this flag is set.
  awaitingControl_ = true;
  // Only requests made after the local player's death, when the id is 0, enter the kill replay
  // statistics.
  if (localPlayerId_ == 0) ++GetKillReplayStats().control.requested;
  return true;
}

// Prefers the item the character remembers while it is still usable and selectable; otherwise
// takes the one after it in the ring. The default id means there is no context or nothing to
// select.
ecs::PackedId BattleSession::NextViewItem(const IBattleCharacter& character) const {
  if (!context_) return {};
  const ecs::PackedId held = character.GetSpecialModeData();
  if (held != ecs::PackedId() && IsUsable(context_->FindSelectableItem(held))) return held;
  return context_->SelectNextItem(held);
}

// Tries three starting points in turn: a live anchor gives the prop after it, a remembered prop id
// gives that prop itself, and with neither the list chooses from the start. The result is 0 when
// no live, undestroyed prop is found.
int32_t BattleSession::NextViewProp(const IBattleCharacter& character) const {
  SpectateList* list = CameraList();
  if (!list) return 0;
  IViewingProp* entry = nullptr;
  IViewingProp* anchor = character.GetCameraAnchorProp();
  if (anchor && anchor->IsLive()) {
    entry = list->SelectNext(anchor);
  } else if (const int32_t propId = character.GetSpecialModeId(); propId != 0) {
    for (IViewingProp* candidate : list->GetEntries())
      if (candidate && candidate->GetPropId() == propId) entry = candidate;
    // A destroyed prop still serves as the place to continue from, while an id missing from the
    // list leaves null, which starts the selection afresh.
    if (!entry || entry->IsDestroyed()) entry = list->SelectNext(entry);
  } else {
    entry = list->SelectNext(nullptr);
  }
  if (!entry || !entry->IsLive() || entry->IsDestroyed()) return 0;
  return entry->GetPropId();
}

// Works through fallbacks in order: another device, then the spectator roster for a player who is
// dead or blocked, then leaving the current device and switching to slot 1. During team 1's
// preparation phase the last step is skipped, so nothing is sent and the equipment stays.
void BattleSession::ReturnControl() {
  if (RequestDeviceControl()) return;
  IBattleAgent* local = context_ ? context_->GetLocalAgent() : nullptr;
  IBattleCharacter* character = CharacterOf(local);
  if (!character || character->IsBlocked()) {
    if (std::shared_ptr<SpectatorRoster> roster = GetOrCreateRoster()) {
      roster->Advance();
      SetFocus(roster.get());
    }
    return;
  }
  if (!IsOutsidePreparation()) return;
  if (RequestSender* sender = Sender()) {
    // A linked item takes precedence over a camera anchor, so at most one leave message is sent.
    if (character->GetLinkedItem()) {
      sender->SendMessage97();
    } else if (IViewingProp* anchor = character->GetCameraAnchorProp(); anchor && anchor->IsLive()) {
      sender->SendMessage104();
    }
  }
  local->SwitchToSlotEquipmentThen(1, nullptr);
}

void BattleSession::RequestLeaveDevice() {
  if (RequestSender* sender = Sender()) sender->SendMessage97();
}

void BattleSession::OnControlAnswer(int playerId) {
  // Matching by character lets a dead player's request be answered too. Clearing the flag makes a
  // second answer to the same request have no effect.
  if (!awaitingControl_ || !IsLocalCharacter(playerId)) return;
  awaitingControl_ = false;
  if (localPlayerId_ == 0) ++GetKillReplayStats().control.answered;
  // The granted device is to be watched at live time, so a replay still running is ended.
  EndReplay();
}

}  // namespace kestrel::battle
