/*
 * Steps through the battle's viewing props and answers which prop the player is looking at now.
 * The constructor drops nulls and sorts once, and the other methods rely on that. Select does the
 * wrap-around search, and HasNext and HasPrevious use it to try a step without taking it. The
 * request methods only set flags in the shared input state; they move nothing themselves.
 */
#include "battle/session/SpectateList.h"

#include <algorithm>
#include <utility>

#include "battle/BattleContext.h"
#include "battle/BattleManager.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleAgents.h"
#include "battle/session/BattleSession.h"
#include "battle/session/CharacterSpawnInfo.h"
#include "battle/session/InputState.h"
#include "battle/session/SpectatorRoster.h"

namespace kestrel::battle {

namespace {
bool IsUsable(const IViewingProp* prop) { return prop && prop->IsLive() && !prop->IsDestroyed(); }

IViewingProp* LocalCameraProp() {
  BattleContext* context = ActiveBattle::GetContext();
  IBattleAgent* local = context ? context->GetLocalAgent() : nullptr;
  IBattleCharacter* character = local ? local->GetCharacter() : nullptr;
  return character ? character->GetCameraAnchorProp() : nullptr;
}

/// Identity of engine objects: a gone object equals null.
bool SameObject(const IViewingProp* a, const IViewingProp* b) {
  const IViewingProp* left = a && a->IsLive() ? a : nullptr;
  const IViewingProp* right = b && b->IsLive() ? b : nullptr;
  return left == right;
}
}  // namespace

SpectateList::SpectateList()
    : SpectateList(ActiveBattle::GetContext() ? ActiveBattle::GetContext()->GetAll<IViewingProp>()
                                              : std::vector<IViewingProp*>{}) {}

SpectateList::SpectateList(std::vector<IViewingProp*> entries) : TeamList(kSpectate), entries_(std::move(entries)) {
  // Nulls have to go before the sort, whose comparison dereferences both entries. The stable sort
  // keeps props with equal ids in their given order.
  std::erase(entries_, nullptr);
  std::stable_sort(entries_.begin(), entries_.end(),
                   [](const IViewingProp* a, const IViewingProp* b) { return a->GetPropId() < b->GetPropId(); });
}

IViewingProp* SpectateList::Select(IViewingProp* current, int step) const {
  const int n = static_cast<int>(entries_.size());
  if (n == 0) return nullptr;
  // Only the sign counts: -5 steps back by one, and 0 steps forward.
  step = step < 0 ? -1 : 1;
  int start = step > 0 ? 0 : n - 1;
  if (current && current->IsLive()) {
    auto it = std::find(entries_.begin(), entries_.end(), current);
    // Adding n keeps the remainder from going negative: with 4 entries, index 0 and step -1 give
    // (0 - 1 + 4) % 4 = 3.
    if (it != entries_.end()) start = (static_cast<int>(it - entries_.begin()) + step + n) % n;
  }
  // At most n visits, so a list without a usable entry ends with null instead of cycling forever.
  for (int i = 0, index = start; i < n; ++i, index = (index + step + n) % n) {
    if (IsUsable(entries_[index])) return entries_[index];
  }
  return nullptr;
}

bool SpectateList::HasNext() const {
  IViewingProp* current = LocalCameraProp();
  // When the current prop is the only usable one, Select comes back to it and the answer is false.
  return !SameObject(Select(current, +1), current);
}

bool SpectateList::HasPrevious() const {
  IViewingProp* current = LocalCameraProp();
  return !SameObject(Select(current, -1), current);
}

int SpectateList::CountAvailable() const {
  // Entries are never null after the constructor. A prop that is no longer live but not destroyed
  // still counts here, though Select skips it.
  return static_cast<int>(std::count_if(entries_.begin(), entries_.end(),
                                        [](const IViewingProp* prop) { return !prop->IsDestroyed(); }));
}

void SpectateList::RequestNext() { InputState::GetInstance().NextViewRequested = true; }
void SpectateList::RequestPrevious() { InputState::GetInstance().PreviousViewRequested = true; }
void SpectateList::RequestExit() { InputState::GetInstance().LeaveViewRequested = true; }

IViewingProp* SpectateList::GetViewedProp() {
  IViewingProp* prop = nullptr;
  BattleManager* manager = BattleManager::GetInstance();
  SpectatorRoster* roster = manager ? manager->GetSpectatorRoster().get() : nullptr;
  BattleSession* session = ActiveBattle::GetSession();
  // A roster can exist while the view is elsewhere, so the session's focus decides. Once the
  // roster is the focus, a missing watched character gives null and doesn't fall back to the local
  // one.
  if (roster && session && session->GetFocusTarget() == roster) {
    IBattleCharacter* watched = roster->GetWatchedCharacter();
    prop = watched ? watched->GetCameraAnchorProp() : nullptr;
  } else {
    prop = LocalCameraProp();
  }
  return prop && prop->IsLive() && !prop->IsDestroyed() ? prop : nullptr;
}

ecs::PackedId SpectateList::GetViewedPropId() {
  IViewingProp* prop = GetViewedProp();
  return prop ? ecs::PackedId::FromInt64(prop->GetPropId()) : ecs::PackedId();
}

int SpectateList::GetViewedPropOwnerId() {
  IViewingProp* prop = GetViewedProp();
  IBattleCharacter* owner = prop ? prop->GetOwnerCharacter() : nullptr;
  const CharacterSpawnInfo* info = owner ? owner->GetSpawnInfo() : nullptr;
  return info ? info->GetCharacterId() : 0;
}

bool SpectateList::IsViewingOwnProp() {
  IViewingProp* prop = LocalCameraProp();
  if (!prop || !prop->IsLive()) return false;
  BattleContext* context = ActiveBattle::GetContext();
  IBattleAgent* local = context ? context->GetLocalAgent() : nullptr;
  // Testing the character first keeps a prop without an owner from matching a missing character,
  // null against null.
  return local && local->GetCharacter() && prop->GetOwnerCharacter() == local->GetCharacter();
}

}  // namespace kestrel::battle
