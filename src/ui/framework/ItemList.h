#pragma once
// A small non-recycling list for interface panels. ItemList makes one item
// per entry, by cloning a template or by reusing the children already under
// its content, keeps them indexed and selectable, and calls its owner back to
// fill and refresh them. GridLayout places the items in lines from the
// content's top-left corner; ItemListLayout binds a list to its content, grid
// and template. ScrollItemList is the form inside a scroll view, and
// TimedItemRemover drops items once they have been shown long enough.
// Objects about to be destroyed are renamed kPendingDestroyName so that the
// layout skips them in the frame before the engine removes them. Main thread only.

#include <functional>
#include <memory>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"

namespace kestrel::ui {

inline constexpr const char* kPendingDestroyName = "(destroying)";

class GridLayoutBase : public engine::Behaviour {
 public:
  /// 0 column by column, 1 row by row; any other value only sets pivots and anchors.
  int direction = 0;
  /// Items across a line: rows of a horizontal list, columns of a vertical one.
  int itemsPerLine = 1;
  /// Kept for prefabs; the layout does not read it.
  engine::Vector2 cellSize{200, 200};
  std::vector<engine::Ref<engine::Transform>> children;
  /// Taken from the own rect at the first layout when not set.
  engine::Ref<engine::RectTransform> content;

  /// The own transform's children that are active by themselves and not pending destruction.
  void CollectChildren();
  virtual int Count() const { return static_cast<int>(children.size()); }
  virtual void Layout() {}

  void RemapReferences(const engine::CloneMap& map) override;
};

class GridLayout final : public GridLayoutBase {
 public:
  /// Each child's cell comes from its own size and its line and position.
  void Layout() override;
  std::unique_ptr<engine::Component> Clone() const override {
    return std::unique_ptr<engine::Component>(new GridLayout(*this));
  }
};

class ItemList;

/// Carried by every item of a list.
class ItemListEntry final : public engine::Behaviour {
 public:
  int index = 0;
  int dataPosition = 0;
  engine::Ref<ItemList> owner;
  bool selected = false;
  std::unique_ptr<engine::Component> Clone() const override {
    return std::unique_ptr<engine::Component>(new ItemListEntry(*this));
  }
};

/// Binds a list to its content rect, grid and template.
class ItemListLayout {
 public:
  /// Where the content sits below the list's object when no child has a grid.
  static constexpr const char* kContentPath = "Viewport/Content";

  /// The first child of the root with a grid is the content; else the object
  /// at kContentPath (none, logged, when missing). With a template the
  /// content is anchored and pivoted at its top-left corner.
  ItemListLayout(engine::Ref<engine::GameObject> root, engine::Ref<engine::GameObject> itemTemplate);

  void Relayout();
  /// -1 without a grid.
  int ItemsPerLine() const;
  void SetItemsPerLine(int count);
  /// Lines the grid's children fill; -1 without a grid.
  int LineCount() const;
  /// The grid's direction, 0 without a grid.
  int Direction() const;
  void SetDirection(int direction);
  /// 0 without a template.
  float TemplateWidth() const;
  float TemplateHeight() const;
  const engine::Ref<engine::RectTransform>& content() const { return content_; }
  const engine::Ref<GridLayoutBase>& grid() const { return grid_; }
  const engine::Ref<engine::GameObject>& root() const { return root_; }

 private:
  int itemsPerLine_ = 0;
  int direction_ = 0;
  engine::Ref<engine::GameObject> root_;
  engine::Ref<engine::RectTransform> content_;
  engine::Ref<GridLayoutBase> grid_;
  engine::Ref<engine::RectTransform> templateRect_;
};

class ItemList : public engine::Behaviour {
 public:
  using ItemCallback = std::function<void(const engine::Ref<ItemListEntry>&)>;

  /// Cloned for each item; without one the content's children are the items.
  engine::Ref<engine::GameObject> itemTemplate;
  bool autoRefresh = true;
  ItemCallback onSelect;

  ItemList() = default;
  ItemList(const ItemList& other);

  /// Clears, then builds `count` items; the binding is made at the first call.
  void Init(int count, ItemCallback onCreate, ItemCallback onRefresh);
  int Count() const { return static_cast<int>(items_.size()); }
  const std::vector<engine::Ref<ItemListEntry>>& items() const { return items_; }
  /// Reindexes, then lays out again.
  void Rebuild();
  /// The item whose index is `index`, or null.
  engine::Ref<ItemListEntry> FindByIndex(int index) const;
  engine::Ref<ItemListEntry> GetSelected() const { return FindByIndex(selectedIndex_); }
  int selectedIndex() const { return selectedIndex_; }
  void Select(const engine::Ref<ItemListEntry>& item, bool refresh);
  void Select(const engine::Ref<ItemListEntry>& item) { Select(item, autoRefresh); }
  /// Selects, then tells onSelect.
  void SelectAndNotify(const engine::Ref<ItemListEntry>& item);
  void ClearSelection() { Select(nullptr); }
  /// Refreshes every index from the lowest to the highest active one.
  void RefreshVisible();
  void RefreshItem(int index);
  /// Children stay (inactive) for reuse; clones are destroyed.
  void Clear();
  void SetAllActive(bool active);
  /// Destroys the item with that index and drops its entry.
  void DestroyItem(int index);
  /// Template mode destroys the item, children mode deactivates it.
  virtual void RemoveItem(int index);
  /// Items for positions below min(count, requested); then reindex and lay out.
  bool BuildItems(int requested);
  /// The item for a position: a clone, or the content's child there (null past the last).
  engine::Ref<ItemListEntry> CreateItem(int position);
  /// Lowest / highest index, inactive objects only when asked; null when none qualifies.
  engine::Ref<ItemListEntry> FirstItem(bool includeInactive) const;
  engine::Ref<ItemListEntry> LastItem(bool includeInactive) const;
  void Reindex();
  void ApplyDirection();
  /// Sizes the content to its lines of items along the list's direction.
  virtual void UpdateContentSize();
  virtual int Direction() const { return 1; }
  ItemListLayout* layout() const { return layout_.get(); }

  void RemapReferences(const engine::CloneMap& map) override { itemTemplate = map.Remap(itemTemplate); }
  std::unique_ptr<engine::Component> Clone() const override {
    return std::unique_ptr<engine::Component>(new ItemList(*this));
  }

 protected:
  virtual void Build(int count) { BuildItems(count); }
  virtual void OnBeforeInit() {}
  virtual bool OnAfterBuild() { return true; }
  bool childrenMode() const { return !itemTemplate; }

 private:
  void DestroyObject(const engine::Ref<ItemListEntry>& item);

  std::vector<engine::Ref<ItemListEntry>> items_;
  std::unique_ptr<ItemListLayout> layout_;
  int count_ = 0;
  int selectedIndex_ = 0;
  ItemCallback onCreate_, onRefresh_;
};

class ScrollItemList final : public ItemList {
 public:
  void Awake() override;
  /// With a scroll view: 1 when it scrolls vertically, else 0 when it scrolls
  /// horizontally, else 1; without one the binding's direction.
  int Direction() const override;
  /// A new item for `position` (or the next one), appended and reindexed.
  void AddItem(int position, bool atPosition);
  void RemoveItem(int index) override;
  const engine::Ref<engine::ScrollRect>& scrollView() const { return scroll_; }

  std::unique_ptr<engine::Component> Clone() const override {
    auto copy = std::unique_ptr<ScrollItemList>(new ScrollItemList(*this));
    copy->scroll_ = nullptr;
    return copy;
  }

 protected:
  void Build(int count) override { BuildItems(count); }

 private:
  void Settle();
  engine::Ref<engine::ScrollRect> scroll_;
};

/// What the content of a timed item keeps.
class ITimedItem {
 public:
  virtual ~ITimedItem() = default;
  virtual float elapsed() const = 0;
  virtual void SetElapsed(float seconds) = 0;
  virtual bool expired() const = 0;
  virtual void SetExpired(bool expired) = 0;
};

/// Ages a list's items by the frame time and removes each once it has been
/// shown for `duration`, highest index first, telling the owner the index.
/// Items whose object carries no ITimedItem component are left alone.
class TimedItemRemover {
 public:
  using RemovedCallback = std::function<void(int index)>;
  TimedItemRemover(engine::Ref<ItemList> list, RemovedCallback onRemoved, float duration)
      : duration_(duration), list_(std::move(list)), onRemoved_(std::move(onRemoved)) {}
  /// The panel calls it once a frame.
  void Update();

 private:
  float duration_;
  engine::Ref<ItemList> list_;
  RemovedCallback onRemoved_;
};

}  // namespace kestrel::ui
