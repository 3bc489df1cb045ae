#pragma once
// A list of pooled item objects under a container. SetCount grows the list
// with instances from the pool and shrinks it from the end, giving the items
// back; a click on an item is reported through itemClicked with the item's
// position among the container's children.

#include <memory>
#include <vector>

#include "battle/PrefabInstancePool.h"
#include "engine/Behaviour.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/UiEvent.h"

namespace kestrel::battle {

/// Sits on each item; reports pointer clicks with its sibling index.
class SpawnedListItem final : public engine::Behaviour, public engine::IPointerClickHandler {
 public:
  SpawnedListItem() = default;
  engine::UiEvent<int> clicked;

  void OnPointerClick(engine::PointerEventData& e) override;

  std::unique_ptr<engine::Component> Clone() const override {
    return std::unique_ptr<engine::Component>(new SpawnedListItem(*this));
  }

 private:
  SpawnedListItem(const SpawnedListItem& other) : Behaviour(other) {}
};

class SpawnedItemList final : public engine::Behaviour {
 public:
  SpawnedItemList() = default;

  engine::Ref<engine::Transform> container;
  std::shared_ptr<PrefabInstancePool> pool;

  /// Grows or shrinks to n items; a negative n counts as 0.
  void SetCount(int n);
  int GetCount() const { return static_cast<int>(items_.size()); }
  /// The item's transform, null outside [0, count) or when the item was destroyed.
  engine::Ref<engine::Transform> GetItem(int index) const;
  engine::UiEvent<int>& GetItemClickedEvent() { return itemClicked_; }
  void RemoveAllClickListeners() { itemClicked_.RemoveAllListeners(); }
  void OnItemClicked(int index) { itemClicked_.Invoke(index); }

  std::unique_ptr<engine::Component> Clone() const override {
    return std::unique_ptr<engine::Component>(new SpawnedItemList(*this));
  }

 private:
  // A copy keeps the container and the pool; its items are its own.
  SpawnedItemList(const SpawnedItemList& other) : Behaviour(other), container(other.container), pool(other.pool) {}
  void RemapReferences(const engine::CloneMap& map) override { container = map.Remap(container); }

  struct Item {
    engine::Ref<SpawnedListItem> item;
    int token;
  };
  std::vector<Item> items_;
  engine::UiEvent<int> itemClicked_;
};

}  // namespace kestrel::battle
