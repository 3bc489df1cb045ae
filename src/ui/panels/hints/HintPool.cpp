/*
 * Supplies started hint entities with a view placed under a slot, and lays out the entities of a
 * list slot. Get pairs an idle entity with an idle view when it can and otherwise makes what it
 * needs; Recycle puts both back into separate queues, entities by kind and views by prefab path.
 * HintStack holds up to three entities, finishes the oldest to make room and repositions the rest
 * after each change. The pool must be owned by a shared_ptr, because new entities receive a weak
 * reference to it.
 */
#include "ui/panels/hints/HintPool.h"

#include <algorithm>

#include "config/ConfigTables.h"
#include "config/tables/SetupRules.h"
#include "config/tables/setup_tables.gen.h"
#include "core/Log.h"
#include "engine/Object.h"
#include "engine/Quaternion.h"
#include "engine/ui/RectTransform.h"

namespace kestrel::ui {

namespace {
// Null when the table is unavailable as well as when it has no such row, so callers need only one
// check.
const config::HintRow* RowOf(int hintId) {
  auto hints = config::ConfigTables::GetHintTable();
  return hints ? hints->GetRow(hintId) : nullptr;
}

void PlaceUnder(const engine::Ref<engine::GameObject>& view, const engine::Ref<engine::Transform>& parent) {
  engine::Ref<engine::Transform> t = view->transform();
  // The local transform is reset in full because a reused view still carries the placement of its
  // last use, such as an offset from HintStack::Layout.
  t->SetParent(parent, false);
  t->SetLocalScale({1, 1, 1});
  t->SetLocalRotation(engine::Quaternion::identity());
  t->SetLocalPosition({0, 0, 0});
}

const std::string& ItemName(size_t i) {
  static const std::string names[HintStack::kCapacity] = {"item0", "item1", "item2"};
  // An index past the end gets the last name instead of reading outside the array.
  return names[i < HintStack::kCapacity ? i : HintStack::kCapacity - 1];
}
}  // namespace

engine::Ref<engine::GameObject> HintPresenterPool::MakeView(const std::string& path) {
  engine::Ref<engine::GameObject> prefab = resources_.Load<engine::GameObject>(kPrefabFolder + path);
  if (!prefab) return nullptr;  // the holder logged the missing prefab
  return engine::Object::Instantiate(prefab);
}

engine::Ref<engine::GameObject> HintPresenterPool::TakeView(int hintId, const engine::Ref<engine::Transform>& parent) {
  const config::HintRow* row = RowOf(hintId);
  if (!row) {
    Log::Error("hint pool: no hint row " + std::to_string(hintId) + " to make a view for");
    return nullptr;
  }
  engine::Ref<engine::GameObject> view;
  auto it = viewsByPath_.find(row->GetPrefabName());
  // A queued view destroyed meanwhile is skipped.
  while (!view && it != viewsByPath_.end() && !it->second.empty()) view = it->second.take_front();
  // Reached with no view when the path was never queued or its queue held only destroyed ones.
  if (!view) view = MakeView(row->GetPrefabName());
  if (!view) return nullptr;
  PlaceUnder(view, parent);
  return view;
}

std::shared_ptr<HintEntity> HintPresenterPool::Get(const HintRequest& source, const HintSlot* slot) {
  if (!slot) return nullptr;
  const config::HintRow* row = RowOf(source.Id);
  const HintRequest* request = &source;
  std::unique_ptr<HintRequest> adjusted;
  // The caller's request is const, so a differing duration goes into a clone. The clone dies when
  // Get returns, so an entity may keep a copy of the request but not its address.
  if (row && config::HintRequestDuration(*row, source.Duration) != source.Duration) {
    adjusted = source.Clone();
    adjusted->Duration = config::HintRequestDuration(*row, source.Duration);
    request = adjusted.get();
  }
  auto kinds = entitiesByKind_.find(request->Kind());
  auto views = row ? viewsByPath_.find(row->GetPrefabName()) : viewsByPath_.end();
  // Reuse needs both an idle entity of the kind and an idle view of the prefab. If either is
  // missing, the code below makes a new entity, though TakeView may still find an idle view.
  if (kinds != entitiesByKind_.end() && !kinds->second.empty() && views != viewsByPath_.end() &&
      !views->second.empty()) {
    engine::Ref<engine::GameObject> view = views->second.take_front();
    // The entity is dequeued only once the view proves alive, so a destroyed view does not cost an
    // idle entity. In that case TakeView goes on through the remaining views.
    if (view) {
      std::shared_ptr<HintEntity> entity = kinds->second.take_front();
      PlaceUnder(view, slot->Root);
      entity->Init(view, *request);
      entity->Start();
      return entity;
    }
  }
  // A request without a row ends here too: TakeView logs it and returns null.
  engine::Ref<engine::GameObject> view = TakeView(request->Id, slot->Root);
  if (!view) return nullptr;
  std::shared_ptr<HintEntity> entity = HintEntityKinds::Create(request->Kind());
  if (!entity) {
    Log::Error("hint pool: no entity kind presents hint " + std::to_string(request->Id));
    // The view is already under the slot and no entity will own it, so it is destroyed rather than
    // left on the canvas.
    engine::Object::DestroyImmediate(view.get());
    return nullptr;
  }
  entity->Init(view, *request);
  // A weak reference avoids a cycle, as the pool holds its idle entities by shared_ptr. Reused
  // entities skip this step because they were given theirs when made.
  entity->SetPool(weak_from_this());
  entity->Start();
  return entity;
}

std::unique_ptr<HintStack> HintPresenterPool::GetIntoStack(const HintRequest& request, const HintSlot* slot,
                                                           HintStack* stack) {
  if (stack) {
    if (std::shared_ptr<HintEntity> entity = Get(request, slot)) stack->Push(std::move(entity));
    return nullptr;
  }
  if (!request.IsScrollItem() || !slot) return nullptr;
  auto made = std::make_unique<HintStack>(slot->Root, request.Group);
  // The new stack is returned even when Get yields nothing, in which case it is empty. The caller
  // owns it.
  if (std::shared_ptr<HintEntity> entity = Get(request, slot)) made->Push(std::move(entity));
  return made;
}

void HintPresenterPool::Preload(const engine::Ref<engine::Transform>& parent, const std::vector<std::string>& paths) {
  if (!parent) return;
  for (const std::string& path : paths) {
    for (int i = 0; i < 2; ++i) {
      engine::Ref<engine::GameObject> view = MakeView(path);
      // A prefab that failed to load will not load on the second try either, so this moves on to
      // the next path.
      if (!view) break;
      PlaceUnder(view, parent);
      // Queued under the path without the folder prefix, which must equal a row's prefab name for
      // TakeView and Get to find it.
      viewsByPath_[path].push_back(view);
    }
  }
}

void HintPresenterPool::Clear() {
  entitiesByKind_.clear();
  // The queues hold idle objects only, so entities on show are not touched.
  viewsByPath_.clear();
  resources_.ReleaseAll();
}

void HintPresenterPool::Recycle(HintEntity& entity) {
  entity.OnRecycle();
  // Nothing checks for duplicates, so call this once per finished use; an entity queued twice
  // could be handed to two requests. It is queued even if its view is gone, since Get supplies a
  // view anew.
  entitiesByKind_[entity.Request().Kind()].push_back(entity.shared_from_this());
  engine::Ref<engine::GameObject> view = entity.View();
  if (!view) return;
  if (const config::HintRow* row = RowOf(entity.Request().Id)) viewsByPath_[row->GetPrefabName()].push_back(view);
}

size_t HintPresenterPool::IdleEntities(HintKind kind) const {
  auto it = entitiesByKind_.find(kind);
  return it == entitiesByKind_.end() ? 0 : it->second.size();
}

size_t HintPresenterPool::IdleViews(const std::string& path) const {
  auto it = viewsByPath_.find(path);
  return it == viewsByPath_.end() ? 0 : it->second.size();
}

// ---- stack ----

HintStack::HintStack(engine::Ref<engine::Transform> root, int key) : root_(std::move(root)), key_(key) {
  // Without a root or template child spacing_ stays 0, and the items all lie at base_.
  engine::Ref<engine::Transform> item = root_ ? root_->Find(kTemplate) : nullptr;
  if (!item) return;
  base_ = item->localPosition();
  if (engine::Ref<engine::RectTransform> rect = engine::RectTransform::Of(item->gameObject())) {
    spacing_ = rect->rect().height;
  }
}

void HintStack::Push(std::shared_ptr<HintEntity> entity) {
  if (!entity) return;
  // With A, B and C held, pushing D finishes A, and Layout then moves B, C and D to places 0, 1
  // and 2.
  if (items_.size() >= kCapacity) {
    std::shared_ptr<HintEntity> oldest = items_.take_front();
    oldest->Finish();
  }
  items_.push_back(std::move(entity));
  dirty_ = true;
  Layout();
}

void HintStack::Layout() {
  for (size_t i = 0; i < items_.size(); ++i) {
    // Places run downwards from the template: with a base y of 100 and a spacing of 40, the items
    // lie at 100, 60 and 20.
    items_[i]->SetLocalPosition(base_ - engine::Vector3(0, 1, 0) * (static_cast<float>(i) * spacing_));
    // The name follows the place, so it changes when an item moves up; comparing first skips
    // needless renames.
    if (items_[i]->GetName() != ItemName(i)) items_[i]->SetName(ItemName(i));
  }
}

void HintStack::RefreshSnapshot() {
  if (!dirty_) return;
  dirty_ = false;
  snapshot_.assign(items_.begin(), items_.end());
}

bool HintStack::Update(float dt) {
  RefreshSnapshot();
  for (size_t i = 0; i < snapshot_.size(); ++i) {
    // Held by a copy, so the entity outlives its removal from items_ while Remove is still using
    // it.
    std::shared_ptr<HintEntity> entity = snapshot_[i];
    if (!entity->Update(dt)) Remove(entity);
  }
  return true;
}

void HintStack::Remove(const std::shared_ptr<HintEntity>& entity) {
  entity->Finish();
  dirty_ = true;
  items_.erase(entity);
  // Closes the gap at once, moving the items below the removed one up a place.
  Layout();
}

void HintStack::Clear() {
  RefreshSnapshot();
  // Iterates a local copy, so a snapshot rebuilt while an entity finishes cannot disturb the loop.
  const std::vector<std::shared_ptr<HintEntity>> all = snapshot_;
  for (const std::shared_ptr<HintEntity>& entity : all) Remove(entity);
}

}  // namespace kestrel::ui
