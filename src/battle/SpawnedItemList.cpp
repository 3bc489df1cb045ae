/*
 * Keeps a row of pooled items at a requested length and passes their clicks on. SetCount does all
 * the adding and removing, pairing each item with the token of its click listener so that the
 * listener can be taken off again.
 */
#include "battle/SpawnedItemList.h"

#include "core/Log.h"
#include "core/TransformUtil.h"
#include "engine/GameObject.h"

namespace kestrel::battle {

void SpawnedListItem::OnPointerClick(engine::PointerEventData&) { clicked.Invoke(transform()->GetSiblingIndex()); }

engine::Ref<engine::Transform> SpawnedItemList::GetItem(int index) const {
  if (index < 0 || index >= GetCount()) return nullptr;
  const engine::Ref<SpawnedListItem>& item = items_[static_cast<size_t>(index)].item;
  return item ? item->transform() : engine::Ref<engine::Transform>();
}

void SpawnedItemList::SetCount(int n) {
  if (n < 0) n = 0;
  if (n == GetCount()) return;

  while (GetCount() > n) {
    Item last = items_.back();
    items_.pop_back();
    // An item destroyed elsewhere has nothing left to give back.
    if (!last.item) continue;
    // The listener comes off before the item returns to the pool; otherwise a reused item would
    // report one click twice.
    last.item->clicked.RemoveListener(last.token);
    if (pool) pool->Release(last.item->transform());
  }

  if (GetCount() < n && (!pool || !container)) {
    Log::ErrorFormat("SpawnedItemList on '{0}' has no {1}; it cannot grow to {2} items.", gameObject()->name(),
                     pool ? "container" : "pool", n);
    return;
  }
  engine::Ref<SpawnedItemList> self(this);
  while (GetCount() < n) {
    engine::Ref<engine::Transform> t = pool->Get(container);
    // The items added so far stay, so the count can end below n.
    if (!t) return;  // the pool logged why
    t->SetLocalScale(engine::Vector3::one());
    engine::Ref<SpawnedListItem> item = TransformUtil::GetOrAddComponent<SpawnedListItem>(t);
    int token = item->clicked.AddListener([self](int index) {
      // A click that comes after the list is destroyed is ignored.
      if (self) self->OnItemClicked(index);
    });
    items_.push_back({item, token});
  }
}

}  // namespace kestrel::battle
