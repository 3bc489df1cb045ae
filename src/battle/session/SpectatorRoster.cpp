/*
 * Chooses the player a spectator follows, opens and closes the spectate views, and turns observer
 * input into requests. The players map answers lookups by id, while order_ holds the same agents
 * for stepping, with index_ as the place in it. The constructor and both step methods change the
 * watched agent through SetTarget, which keeps the stop and start notices paired. ObserveAction
 * only sends requests and leaves the watched agent alone.
 */
#include "battle/session/SpectatorRoster.h"

#include <algorithm>

#include "battle/BattleContext.h"
#include "battle/BattleManager.h"
#include "battle/ParticipantInfo.h"
#include "battle/RequestSender.h"
#include "battle/context/BattleParticipant.h"
#include "battle/ports/Hints.h"
#include "battle/ports/Views.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleAgents.h"
#include "battle/session/BattleSession.h"
#include "battle/session/Focus.h"
#include "battle/session/InputState.h"
#include "battle/session/ReplayFocus.h"
#include "battle/session/SpectateList.h"
#include "core/PackedIdUtil.h"
#include "net/lobby/NetworkManager.h"
#include "settings/BattleSettings.h"

namespace kestrel::battle {

namespace {
IBattleCharacter* CharacterOf(IBattleAgent* agent) { return agent ? agent->GetCharacter() : nullptr; }
}  // namespace

SpectatorRoster::SpectatorRoster(std::map<int, IBattleAgent*> players, IBattleAgent* localAgent)
    : players_(std::move(players)) {
  std::vector<std::pair<uint32_t, IBattleAgent*>> byId;
  for (const auto& [id, agent] : players_) byId.emplace_back(static_cast<uint32_t>(id), agent);
  // Ids are compared as unsigned, highest first: 3, 7 and -1 give the order -1, 7, 3, since -1
  // becomes 0xFFFFFFFF.
  std::sort(byId.begin(), byId.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  for (const auto& [id, agent] : byId) order_.push_back(agent);
  IBattleAgent* first = nullptr;
  for (const auto& [id, agent] : players_) {
    if (agent == localAgent) first = agent;
  }
  // Without the local agent in the map, the player with the lowest id is watched first.
  if (!first && !players_.empty()) first = players_.begin()->second;
  SetTarget(first);
}

int SpectatorRoster::GetWatchedId() const {
  for (const auto& [id, agent] : players_) {
    // The null test keeps a player listed without an agent from matching when nobody is watched.
    if (agent == current_ && current_) return id;
  }
  return 0;
}

IBattleCharacter* SpectatorRoster::GetWatchedCharacter() const { return CharacterOf(current_); }

void SpectatorRoster::SetTarget(IBattleAgent* agent) {
  // Choosing the same agent again must not send it a second stop and start. Below, the old agent
  // is told before current_ changes and the new one after, so each finds itself as the watched
  // agent.
  if (agent == current_) return;
  if (auto* old = dynamic_cast<IWatchedAgent*>(current_)) old->OnWatchStop();
  current_ = agent;
  if (auto* now = dynamic_cast<IWatchedAgent*>(current_)) now->OnWatchStart(*this);
}

bool SpectatorRoster::Qualifies(IBattleAgent* agent) const {
  IBattleCharacter* c = CharacterOf(agent);
  // Leaving out the current agent means a step either reaches someone else or changes nothing.
  return agent != current_ && c && !c->IsBlocked();
}

void SpectatorRoster::Next() {
  const int n = static_cast<int>(order_.size());
  if (n == 0) return;
  // The walk starts from index_, not from the watched agent's place. With 4 agents and index_ 1,
  // stop is 1: it tries 2, 3 and 0, then returns because 0 + 1 equals stop. index_ then rests on 0
  // even though the target hasn't changed.
  const int stop = index_ > 0 && index_ < n ? index_ : n;
  for (;;) {
    index_ = index_ + 1 >= n ? 0 : index_ + 1;
    if (Qualifies(order_[static_cast<size_t>(index_)])) {
      SetTarget(order_[static_cast<size_t>(index_)]);
      return;
    }
    if (index_ + 1 == stop) return;
  }
}

void SpectatorRoster::Previous() {
  const int n = static_cast<int>(order_.size());
  if (n == 0) return;
  // The mirror of Next: with 4 agents and index_ 1, stop is 2, so it tries 0, 3 and 2. From the
  // last index stop is 0, which gives 2, 1 and 0.
  const int stop = index_ >= 0 && index_ < n - 1 ? index_ + 1 : 0;
  for (;;) {
    index_ = index_ - 1 < 0 ? n - 1 : index_ - 1;
    if (Qualifies(order_[static_cast<size_t>(index_)])) {
      SetTarget(order_[static_cast<size_t>(index_)]);
      return;
    }
    if (index_ == stop) return;
  }
}

int SpectatorRoster::Advance() {
  Next();
  return GetWatchedId();
}

bool SpectatorRoster::IsOutOfPlay(int characterId) const {
  if (characterId == 0) return true;
  auto it = players_.find(characterId);
  // An id the roster doesn't know counts as out of play, like a missing or blocked character.
  if (it == players_.end()) return true;
  IBattleCharacter* c = CharacterOf(it->second);
  return !c || c->IsBlocked();
}

bool SpectatorRoster::IsFollowing(int characterId) const {
  IBattleCharacter* c = CharacterOf(current_);
  return c && c->GetCharacterId() == characterId;
}

bool SpectatorRoster::IsFollowedObject(ecs::PackedId id) const {
  IBattleCharacter* c = CharacterOf(current_);
  // The whole id is compared, so an object of another kind with the same owner number doesn't
  // match.
  return c && id.ToUInt64() == PackedIdUtil::ComposeKindOwner(kCharacterKind, static_cast<uint32_t>(c->GetCharacterId()));
}

void SpectatorRoster::Notify(int32_t a, int32_t b, int32_t c) {
  // Stored before the event is raised, so a listener that reads it back from the roster gets the
  // new values.
  notice_ = Notice{a, b, c};
  Noticed.Raise(notice_);
}

std::string SpectatorRoster::GetDisplayName(int characterId) { return BattleSession::GetCharacterDisplayName(characterId); }

namespace {
// View ids are one below the entry numbers used here: entry 20 is view 19.
constexpr int ViewId(int entry) { return entry - 1; }
}  // namespace

void SpectatorRoster::EnterView() {
  if (BattleContext* context = ActiveBattle::GetContext()) context->SetObserving(true);
  BattleSession* session = ActiveBattle::GetSession();
  const IFocusTarget* shown = session ? session->GetFocusTarget() : nullptr;
  if (shown == this) {
    // Entered as the session's new focus: what it took over decides; a replay that ended holds nothing.
    shown = session->GetPreviousFocus();
    if (dynamic_cast<const ReplayDirector*>(shown)) shown = nullptr;
  }
  // No value means a replay is showing, so the spectate views stay shut; the hiding and the step
  // below still happen.
  if (const std::optional<int32_t> value = ModeValueFor(shown)) {
    battle::Views::Open(ViewId(20), 0, std::any(BuildPlayerEntries()));
    battle::Views::Refresh(ViewId(6), {true, *value});
  }
  for (int entry : {13, 17, 26}) battle::Views::Hide(ViewId(entry));
  IBattleCharacter* c = CharacterOf(current_);
  // Entering on a player who is out moves on at once; if nobody qualifies, Next keeps the target.
  if (!c || c->IsBlocked()) Next();
}

std::optional<int32_t> SpectatorRoster::ModeValueFor(const IFocusTarget* focus) {
  // A kill replay owns the screen; the spectate views open after it.
  if (dynamic_cast<const ReplayDirector*>(focus)) return std::nullopt;
  if (const auto* proxy = dynamic_cast<const ViewProxyFocus*>(focus)) {
    // The view it stands for decides; a replay's view has ended with it.
    const auto* view = dynamic_cast<const IFocusTarget*>(proxy->GetView());
    // A proxied death camera gives values[6], while a proxied replay or a view that is no focus
    // gives values[4]. The recursion goes one level at most, because a ViewProxyFocus is not
    // itself a camera target.
    return ModeValueFor(dynamic_cast<const ReplayDirector*>(view) ? nullptr : view);
  }
  const auto& values = settings::BattleSettings::GetInstance().SharedGroupA.Values;
  if (dynamic_cast<const DeviceFocus*>(focus)) return values[5];
  if (dynamic_cast<const DeathCamera*>(focus)) return values[6];
  return values[4];
}

std::vector<SpectatorPlayerEntry> SpectatorRoster::BuildPlayerEntries() {
  std::vector<SpectatorPlayerEntry> entries;
  BattleContext* context = ActiveBattle::GetContext();
  if (!context) return entries;
  for (const auto& player : context->GetPublishedParticipants()) {
    if (!player) continue;
    SpectatorPlayerEntry entry;
    IBattleCharacter* character = player->GetCharacter();
    // A participant without a character still gets an entry, marked excluded and with its
    // character id and listener left at their defaults.
    entry.excluded = character == nullptr;
    entry.value = static_cast<uint8_t>(player->GetStateValue());
    if (!entry.excluded) {
      entry.characterId = static_cast<uint8_t>(character->GetCharacterId());
      for (IBattleParticipant* listener : context->GetListenerList()) {
        if (listener && listener->GetPackedId().value == player->GetObjectId()) {
          entry.listener = listener;
          break;
        }
      }
    }
    entries.push_back(entry);
  }
  return entries;
}

namespace {
// Null when the network sender is of another type; callers test for it and then send nothing.
RequestSender* Sender() { return dynamic_cast<RequestSender*>(net::NetworkManager::GetInstance().GetSender()); }
bool IsUsable(const ISceneItem* item) { return item && item->IsInteractable() && !item->IsDestroyed(); }
}  // namespace

void SpectatorRoster::ObserveAction() {
  BattleContext* context = ActiveBattle::GetContext();
  // This is the local player's own character, not the watched one; its team decides which input
  // and which kind of target apply.
  IBattleCharacter* character = CharacterOf(context ? context->GetLocalAgent() : nullptr);
  if (!character) return;
  const InputState& input = InputState::GetInstance();
  if (character->GetTeamId() == 1) {
    if (!input.PrimaryActionRequested) return;
    ecs::PackedId id = character->GetSpecialModeData();
    // An item already held is kept while it is usable; only otherwise is the next one asked for.
    // An empty id after that means there is none to show.
    if (id == ecs::PackedId() || !IsUsable(context->FindSelectableItem(id))) id = context->SelectNextItem(id);
    if (id == ecs::PackedId()) {
      battle::Hints::Show(kNoDeviceHint);
      return;
    }
    if (RequestSender* sender = Sender()) sender->SendMessage86(id.value);
    return;
  }
  if (!input.SecondaryActionRequested) return;
  BattleManager* manager = BattleManager::GetInstance();
  auto* list = manager ? dynamic_cast<SpectateList*>(manager->GetSpectateList().get()) : nullptr;
  IViewingProp* held = nullptr;
  // Id 0 means no prop is held. A held prop that is unlisted, gone or destroyed leaves held null,
  // and SelectNext then starts from the first entry.
  if (const int32_t propId = character->GetSpecialModeId(); propId != 0 && list) {
    for (IViewingProp* candidate : list->GetEntries())
      if (candidate && candidate->GetPropId() == propId && candidate->IsLive() && !candidate->IsDestroyed())
        held = candidate;
  }
  IViewingProp* entry = list ? list->SelectNext(held) : nullptr;
  if (!entry) {
    battle::Hints::Show(kNoCameraHint);
    return;
  }
  if (RequestSender* sender = Sender()) sender->SendMessage105(static_cast<uint32_t>(entry->GetPropId()));
}

void SpectatorRoster::LeaveView() {
  // Takes back only the spectate view and the mode value; the three views EnterView hid and the
  // observing flag stay as they are.
  battle::Views::Hide(ViewId(20));
  battle::Views::Refresh(ViewId(6), {false});
}

ICameraTarget* SpectatorRoster::GetCameraTarget() {
  IBattleCharacter* c = CharacterOf(current_);
  if (c && c->IsBlocked() && outOfPlayTarget_) return outOfPlayTarget_->GetCameraTarget();
  auto* focus = dynamic_cast<IFocusTarget*>(current_);
  return focus ? focus->GetCameraTarget() : nullptr;
}

}  // namespace kestrel::battle
