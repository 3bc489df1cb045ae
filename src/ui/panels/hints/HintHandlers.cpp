/*
 * Decides what becomes of a hint request on one canvas: GroupHintHandler weighs it against the
 * active entity of its group and then drops, absorbs or replaces, while ScrollHintHandler passes
 * it to the stack of its group. The constructors turn slot names into the group map, Init hands
 * over the pool, and Show gets its entities from that pool. Both Update methods walk a snapshot
 * that is rebuilt when a dirty flag is set, so the live lists may change during a step. Handlers
 * start disabled, so SetEnabled and Init must come before Show can present anything.
 */
#include "ui/panels/hints/HintHandlers.h"

#include <algorithm>
#include <stdexcept>

#include "core/Log.h"
#include "engine/Time.h"

namespace kestrel::ui {

namespace {
constexpr float kForever = HintEntityBase::kForever;

// The map key identifies the slot, while storedKey ends up in HintSlot::Key. emplace refuses a
// taken key, so children named "1" and "01", which both parse to 1, raise the exception instead of
// one hiding the other.
void AddSlot(std::map<int, HintSlot>& slots, const engine::Ref<engine::Transform>& t, int key, int storedKey) {
  if (!slots.emplace(key, HintSlot{storedKey, t}).second) {
    throw std::invalid_argument("hint handler: two slots named " + std::to_string(key));
  }
}
}  // namespace

int ParseHintSlotKey(const std::string& name) {
  size_t used = 0;
  int key = 0;
  try {
    // stoi stops at the first character it cannot use, hence the later check of used against the
    // full length: "007" gives 7 with used 3, while "12a" stops after 2 of 3 characters and is
    // refused.
    key = std::stoi(name, &used, 10);
  } catch (const std::exception&) {
    // Empty, non-numeric and out-of-range names land here, and 0 sends them to the same
    // invalid_argument as a partly numeric name.
    used = 0;
  }
  if (used == 0 || used != name.size()) throw std::invalid_argument("hint slot name is not a number: \"" + name + "\"");
  return key;
}

// ---- group handler ----

const std::vector<std::string>& GroupHintHandler::PreloadPaths() {
  // Order matters: ScrollHintHandler picks its two paths by index, so a name inserted before them
  // would change what it preloads.
  static const std::vector<std::string> paths = {
      "hint_normal",  "hint_small",    "hint_banner",    "hint_countdown", "hint_two_texts",
      "hint_notice",  "hint_tip",      "hint_objective", "hint_warning",   "hint_scroll_two_texts",
      "hint_scroll_icon", "hint_result", "hint_round",   "hint_reveal"};
  return paths;
}

GroupHintHandler::GroupHintHandler(const engine::Ref<engine::Transform>& canvas) {
  engine::Ref<engine::Transform> slots = canvas ? canvas->Find(kSlots) : nullptr;
  // Without a canvas or a slots child the loop does not run, and Slot then gives null for every
  // group.
  for (int i = 0; slots && i < slots->childCount(); ++i) {
    engine::Ref<engine::Transform> child = slots->GetChild(i);
    // The stored key is 0 because this handler finds slots by the map key and does not read
    // HintSlot::Key.
    AddSlot(slotsByGroup_, child, ParseHintSlotKey(child->gameObject()->name()), 0);
  }
  preloadParent_ = canvas ? canvas->Find(kPreload) : nullptr;
}

void GroupHintHandler::Init(std::shared_ptr<HintPresenterPool> pool, bool preload) {
  pool_ = std::move(pool);
  if (preload && pool_) pool_->Preload(preloadParent_, PreloadPaths());
}

const HintSlot* GroupHintHandler::Slot(int group) const {
  auto it = slotsByGroup_.find(group);
  return it == slotsByGroup_.end() ? nullptr : &it->second;
}

void GroupHintHandler::Show(const HintRequest& request, bool forceNew) {
  if (!enabled_) return;
  // The first active entity of the group decides, and forceNew does not bypass it: with priority 5
  // showing, a request of 4 is dropped, while 5 or 6 goes on.
  for (const auto& e : entities_) {
    if (!e->IsActive() || e->Request().Group != request.Group) continue;
    if (request.Priority < e->Request().Priority) return;
    break;
  }
  if (!forceNew) {
    // The repeat is looked up by id over the whole list, not just within the request's group.
    for (const auto& e : entities_) {
      if (!e->IsActive() || e->Request().Id != request.Id) continue;
      if (e->Duration() == kForever) return;  // shown until hidden: the repeat is absorbed
      if (e->State() <= HintEntityBase::kShown) {
        // Every kind restarts on an absorbed repeat.
        e->RestartTimer();
        return;
      }
      break;  // fading out or done: replaced below
    }
  }
  scratch_.clear();
  // Collected before finishing starts, because FinishFirstOfGroup erases from entities_ and would
  // invalidate a loop over it. The member vector keeps its storage between calls.
  for (const auto& e : entities_) {
    if (e->IsActive() && e->Request().Group == request.Group) scratch_.push_back(e);
  }
  for (size_t i = 0; i < scratch_.size(); ++i) FinishFirstOfGroup(request.Group);
  scratch_.clear();
  const HintSlot* slot = Slot(request.Group);
  if (!slot) {
    Log::ErrorConcat("hint handler: no slot for the group of hint ", std::to_string(request.Id));
    return;
  }
  if (!pool_) return;
  if (std::shared_ptr<HintEntity> entity = pool_->Get(request, slot)) {
    entities_.push_back(std::move(entity));
    dirty_ = true;
  }
}

void GroupHintHandler::FinishFirstOfGroup(int group) {
  auto it = std::find_if(entities_.begin(), entities_.end(),
                         [group](const auto& e) { return e->IsActive() && e->Request().Group == group; });
  if (it == entities_.end()) return;
  // The copy keeps the entity alive after erase drops the list's reference. Erasing before Finish
  // means that anything Finish triggers sees a list without this entity.
  std::shared_ptr<HintEntity> entity = *it;
  entities_.erase(it);
  dirty_ = true;
  entity->Finish();
}

void GroupHintHandler::HideGroup(int group) {
  std::vector<std::shared_ptr<HintEntity>> same;
  for (const auto& e : entities_) {
    if (e->IsActive() && e->Request().Group == group) same.push_back(e);
  }
  // Only the count of matches matters here; a pass that finds no active entity left in the group
  // does nothing.
  for (size_t i = 0; i < same.size(); ++i) FinishFirstOfGroup(group);
}

void GroupHintHandler::Hide(int hintId) {
  auto it = std::find_if(entities_.begin(), entities_.end(),
                         [hintId](const auto& e) { return e->IsActive() && e->Request().Id == hintId; });
  if (it == entities_.end()) return;
  std::shared_ptr<HintEntity> entity = *it;
  entities_.erase(it);
  dirty_ = true;
  entity->Finish();
}

void GroupHintHandler::RefreshSnapshot() {
  if (!dirty_) return;
  dirty_ = false;
  // The snapshot shares ownership, so an entity already removed from entities_ stays alive at
  // least until the next rebuild or HideAll.
  snapshot_.assign(entities_.begin(), entities_.end());
}

void GroupHintHandler::Update() { Update(engine::Time::unscaledDeltaTime()); }

void GroupHintHandler::Update(float dt) {
  RefreshSnapshot();
  // The size is read again on each pass and the entity is held by a copy, since a HideAll during
  // the step empties snapshot_. Entities added during the step get their first Update in the next
  // one.
  for (size_t i = 0; i < snapshot_.size(); ++i) {
    const std::shared_ptr<HintEntity> entity = snapshot_[i];
    if (!entity->Update(dt)) FinishFirstOfGroup(entity->Request().Group);
  }
}

void GroupHintHandler::HideAll() {
  RefreshSnapshot();
  // A separate copy, so the loop does not depend on snapshot_ staying unchanged while entities
  // finish.
  const std::vector<std::shared_ptr<HintEntity>> all = snapshot_;
  for (const auto& e : all) {
    if (e->IsActive()) FinishFirstOfGroup(e->Request().Group);
  }
  snapshot_.clear();
  entities_.clear();
  // Both lists are empty at this point and therefore agree, so no rebuild is needed.
  dirty_ = false;
}

void GroupHintHandler::Clear() { HideAll(); }

void GroupHintHandler::Release() {
  // Hiding comes before the pool is cleared, so entities that go back to the pool while finishing
  // are dropped with the rest.
  HideAll();
  if (pool_) pool_->Clear();
  HintCenter::Forget(this);
}

// ---- scroll handler ----

const std::vector<std::string>& ScrollHintHandler::PreloadPaths() {
  static const std::vector<std::string> paths = {GroupHintHandler::PreloadPaths()[9],
                                                 GroupHintHandler::PreloadPaths()[10]};
  return paths;
}

ScrollHintHandler::ScrollHintHandler(const engine::Ref<engine::Transform>& canvas) {
  preloadParent_ = canvas ? canvas->Find(kPreload) : nullptr;
  for (int i = 0; canvas && i < canvas->childCount(); ++i) {
    engine::Ref<engine::Transform> group = canvas->GetChild(i);
    // The children here are waiting views, not slots; parsing their names as numbers would throw.
    if (group == preloadParent_) continue;
    for (int j = 0; j < group->childCount(); ++j) {
      engine::Ref<engine::Transform> slot = group->GetChild(j);
      const int key = ParseHintSlotKey(slot->gameObject()->name());
      // Keys must be unique over all groups of the canvas, since they share one map. The key is
      // stored in the slot as well, because Show reads it when it makes a stack.
      AddSlot(slotsByGroup_, slot, key, key);
      stacks_.push_back(std::make_unique<HintStack>(slot, key));
      dirty_ = true;
    }
  }
}

void ScrollHintHandler::Init(std::shared_ptr<HintPresenterPool> pool, bool preload) {
  pool_ = std::move(pool);
  if (preload && pool_) pool_->Preload(preloadParent_, PreloadPaths());
}

void ScrollHintHandler::Show(const HintRequest& request) {
  if (!enabled_) return;
  auto slot = slotsByGroup_.find(request.Group);
  if (slot == slotsByGroup_.end()) {
    Log::ErrorConcat("scroll hint handler: no slot for the group of hint ", std::to_string(request.Id));
    return;
  }
  HintStack* stack = nullptr;
  for (const auto& s : stacks_) {
    if (s->key() == request.Group) {
      stack = s.get();
      break;
    }
  }
  if (!stack) {
    stacks_.push_back(std::make_unique<HintStack>(slot->second.Root, slot->second.Key));
    stack = stacks_.back().get();
    dirty_ = true;
  }
  // With a stack passed in, GetIntoStack returns null, so there is no new stack to take over from
  // the result.
  if (pool_) pool_->GetIntoStack(request, &slot->second, stack);
}

void ScrollHintHandler::Clear() {
  // Only the items go; the stacks stay registered and take later requests.
  for (const auto& s : stacks_) s->Clear();
}

void ScrollHintHandler::Release() {
  if (pool_) pool_->Clear();
  HintCenter::Forget(this);
}

void ScrollHintHandler::Update() { Update(engine::Time::deltaTime()); }

void ScrollHintHandler::Update(float dt) {
  if (dirty_) {
    dirty_ = false;
    stacksSnapshot_.clear();
    // Raw pointers are enough: stacks_ never drops a stack while the handler lives, and growing
    // the vector moves the unique_ptrs but not the stacks they own.
    for (const auto& s : stacks_) stacksSnapshot_.push_back(s.get());
  }
  for (size_t i = 0; i < stacksSnapshot_.size(); ++i) stacksSnapshot_[i]->Update(dt);
}

}  // namespace kestrel::ui
