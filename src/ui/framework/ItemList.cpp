#include "ui/framework/ItemList.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

#include "core/Log.h"
#include "engine/Time.h"

namespace kestrel::ui {

namespace {
int Lines(int count, int perLine) {
  return perLine < 1 ? 0 : static_cast<int>(std::ceil(static_cast<double>(count) / perLine));
}

void TopLeftCell(const engine::Ref<engine::RectTransform>& rect) {
  rect->SetPivot({0.5f, 0.5f});
  rect->SetAnchors({0, 1}, {0, 1});
}
}  // namespace

// ---- grid ----

void GridLayoutBase::CollectChildren() {
  children.clear();
  for (const auto& child : transform()->children()) {
    if (child->gameObject()->activeSelf() && child->gameObject()->name() != kPendingDestroyName) {
      children.push_back(child);
    }
  }
}

void GridLayoutBase::RemapReferences(const engine::CloneMap& map) {
  content = map.Remap(content);
  children.clear();
}

void GridLayout::Layout() {
  if (!content) content = engine::RectTransform::Of(this);
  CollectChildren();
  const int lines = Lines(Count(), itemsPerLine);
  if (lines <= 0) return;
  const int count = static_cast<int>(children.size());
  for (int i = 0; i < lines; ++i) {
    for (int j = 0; j < itemsPerLine; ++j) {
      const int k = j + itemsPerLine * i;
      if (k >= count) return;
      auto rect = engine::RectTransform::Of(children[static_cast<size_t>(k)]->gameObject());
      const engine::Rect r = rect->rect();
      const float w = r.width, h = r.height;
      TopLeftCell(rect);
      if (direction == 1) {
        rect->SetAnchoredPosition({w * j + 0.5f * w, -(h * i) - 0.5f * h});
      } else if (direction == 0) {
        rect->SetAnchoredPosition({w * i + 0.5f * w, -(h * j) - 0.5f * h});
      }
    }
  }
}

// ---- binding ----

ItemListLayout::ItemListLayout(engine::Ref<engine::GameObject> root, engine::Ref<engine::GameObject> itemTemplate)
    : root_(std::move(root)) {
  if (!root_) return;
  for (const auto& child : root_->transform()->children()) {
    if (auto grid = child->GetComponent<GridLayoutBase>()) {
      grid_ = grid;
      content_ = engine::RectTransform::Of(child->gameObject());
      break;
    }
  }
  if (!content_) {
    auto found = root_->transform()->Find(kContentPath);
    if (!found) {
      Log::ErrorFormat("ItemListLayout: {0} has no grid child and nothing at {1}", root_->name(), kContentPath);
      return;
    }
    content_ = engine::RectTransform::Of(found->gameObject());
    grid_ = found->GetComponent<GridLayoutBase>();
  }
  if (itemTemplate) {
    content_->SetAnchors({0, 1}, {0, 1});
    content_->SetPivot({0, 1});
    templateRect_ = engine::RectTransform::Of(itemTemplate);
  }
}

void ItemListLayout::Relayout() {
  if (grid_) grid_->Layout();
}

int ItemListLayout::ItemsPerLine() const { return grid_ ? grid_->itemsPerLine : -1; }

void ItemListLayout::SetItemsPerLine(int count) {
  itemsPerLine_ = count;
  if (grid_) grid_->itemsPerLine = count;
}

int ItemListLayout::LineCount() const {
  if (!grid_ || grid_->itemsPerLine < 1) return -1;
  return Lines(grid_->Count(), grid_->itemsPerLine);
}

int ItemListLayout::Direction() const { return grid_ ? grid_->direction : 0; }

void ItemListLayout::SetDirection(int direction) {
  direction_ = direction;
  if (grid_) grid_->direction = direction;
}

float ItemListLayout::TemplateWidth() const { return templateRect_ ? templateRect_->rect().width : 0; }

float ItemListLayout::TemplateHeight() const { return templateRect_ ? templateRect_->rect().height : 0; }

// ---- list ----

// A copy has items of its own to make: nothing of the original's list is shared.
ItemList::ItemList(const ItemList& other)
    : engine::Behaviour(other), itemTemplate(other.itemTemplate), autoRefresh(other.autoRefresh) {}

void ItemList::Init(int count, ItemCallback onCreate, ItemCallback onRefresh) {
  OnBeforeInit();
  if (!layout_) layout_ = std::make_unique<ItemListLayout>(gameObject(), itemTemplate);
  onCreate_ = std::move(onCreate);
  onRefresh_ = std::move(onRefresh);
  count_ = count;
  ApplyDirection();
  Clear();
  Build(count);
}

void ItemList::ApplyDirection() {
  if (!layout_) return;
  const int d = Direction();
  if (d == 0 || d == 1) layout_->SetDirection(d);
}

bool ItemList::BuildItems(int requested) {
  const int n = std::min(count_, requested);
  for (int position = 0; position < n; ++position) CreateItem(position);
  auto content = layout_ ? layout_->content() : engine::Ref<engine::RectTransform>();
  if (childrenMode() && content) {
    auto t = content->transform();
    for (int i = std::max(n, 0); i < t->childCount(); ++i) t->GetChild(i)->gameObject()->SetActive(false);
  }
  Rebuild();
  if (layout_ && layout_->grid() && itemTemplate) UpdateContentSize();
  return OnAfterBuild();
}

engine::Ref<ItemListEntry> ItemList::CreateItem(int position) {
  auto content = layout_ ? layout_->content() : engine::Ref<engine::RectTransform>();
  if (!content) return nullptr;
  engine::Ref<engine::GameObject> go;
  if (!childrenMode()) {
    go = engine::Object::Instantiate(itemTemplate, content->transform(), false);
  } else {
    if (position < 0 || position >= content->transform()->childCount()) return nullptr;
    go = content->transform()->GetChild(position)->gameObject();
  }
  go->SetActive(true);
  auto item = go->GetComponent<ItemListEntry>();
  if (!item) item = go->AddComponent<ItemListEntry>();
  if (!childrenMode()) {
    auto rect = engine::RectTransform::Of(go);
    TopLeftCell(rect);
    if (auto grid = layout_->grid()) {
      const engine::Vector3 local = grid->transform()->InverseTransformPoint(itemTemplate->transform()->position());
      rect->SetAnchoredPosition({local.x, local.y});
    }
    rect->SetSizeDelta({layout_->TemplateWidth(), layout_->TemplateHeight()});
  }
  go->transform()->SetLocalScale({1, 1, 1});
  item->owner = engine::Ref<ItemList>(this);
  item->index = position;
  if (childrenMode()) {
    const std::string& name = go->name();
    int parsed = 0;
    const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), parsed);
    if (error == std::errc() && end == name.data() + name.size() && !name.empty()) item->index = parsed;
  }
  item->dataPosition = position;
  go->SetName(std::to_string(item->index));
  items_.push_back(item);
  if (onCreate_) onCreate_(item);
  if (onRefresh_) onRefresh_(item);
  return item;
}

void ItemList::Reindex() {
  for (size_t i = 0; i < items_.size(); ++i) {
    if (!items_[i]) continue;
    items_[i]->index = static_cast<int>(i);
    items_[i]->transform()->SetSiblingIndex(static_cast<int>(i));
  }
}

void ItemList::Rebuild() {
  Reindex();
  if (layout_) layout_->Relayout();
}

void ItemList::UpdateContentSize() {
  if (!layout_ || !layout_->content()) return;
  const int d = Direction();
  const int k = layout_->ItemsPerLine();
  if (k < 1 || (d != 0 && d != 1)) return;
  const int lines = std::min(Lines(Count(), k), Count());
  float sum = 0;
  for (int i = 0; i < lines; ++i) {
    const auto& item = items_[static_cast<size_t>(i)];
    if (!item) continue;
    const engine::Rect r = engine::RectTransform::Of(item->gameObject())->rect();
    const engine::Vector3 scale = item->transform()->localScale();
    sum += d == 1 ? r.height * scale.y : r.width * scale.x;
  }
  const auto& content = layout_->content();
  using Axis = engine::RectTransform::Axis;
  if (d == 1) {
    content->SetSizeWithCurrentAnchors(Axis::Horizontal, layout_->TemplateWidth() * k);
    content->SetSizeWithCurrentAnchors(Axis::Vertical, sum);
  } else {
    content->SetSizeWithCurrentAnchors(Axis::Horizontal, sum);
    content->SetSizeWithCurrentAnchors(Axis::Vertical, layout_->TemplateHeight() * k);
  }
}

engine::Ref<ItemListEntry> ItemList::FindByIndex(int index) const {
  for (const auto& item : items_) {
    if (item && item->index == index) return item;
  }
  return nullptr;
}

void ItemList::Select(const engine::Ref<ItemListEntry>& item, bool refresh) {
  for (const auto& i : items_) {
    if (i) i->selected = false;
  }
  if (item) {
    item->selected = true;
    selectedIndex_ = item->index;
  } else {
    selectedIndex_ = -1;
  }
  if (refresh) RefreshVisible();
}

void ItemList::SelectAndNotify(const engine::Ref<ItemListEntry>& item) {
  Select(item, autoRefresh);
  if (onSelect) onSelect(item);
}

void ItemList::RefreshVisible() {
  auto first = FirstItem(false);
  auto last = LastItem(false);
  if (!first || !last) return;
  for (int i = first->index; i <= last->index; ++i) RefreshItem(i);
}

void ItemList::RefreshItem(int index) {
  auto item = FindByIndex(index);
  if (!item) return;
  item->selected = index == selectedIndex_;
  item->gameObject()->SetName(std::to_string(index));
  if (onRefresh_) onRefresh_(item);
}

engine::Ref<ItemListEntry> ItemList::FirstItem(bool includeInactive) const {
  engine::Ref<ItemListEntry> best;
  for (const auto& item : items_) {
    if (!item || (!includeInactive && !item->gameObject()->activeSelf())) continue;
    if (!best || item->index < best->index) best = item;
  }
  return best;
}

engine::Ref<ItemListEntry> ItemList::LastItem(bool includeInactive) const {
  engine::Ref<ItemListEntry> best;
  for (const auto& item : items_) {
    if (!item || (!includeInactive && !item->gameObject()->activeSelf())) continue;
    if (!best || item->index > best->index) best = item;
  }
  return best;
}

void ItemList::DestroyObject(const engine::Ref<ItemListEntry>& item) {
  if (!item) return;
  auto go = item->gameObject();
  go->SetName(kPendingDestroyName);
  engine::Object::Destroy(go);
}

void ItemList::Clear() {
  for (const auto& item : items_) {
    if (!item) continue;
    if (childrenMode()) {
      item->gameObject()->SetActive(false);
    } else {
      DestroyObject(item);
    }
  }
  items_.clear();
}

void ItemList::SetAllActive(bool active) {
  for (const auto& item : items_) {
    if (item) item->gameObject()->SetActive(active);
  }
}

void ItemList::RemoveItem(int index) {
  auto item = FindByIndex(index);
  if (!item) return;
  if (childrenMode()) {
    item->gameObject()->SetActive(false);
    return;
  }
  items_.erase(std::find(items_.begin(), items_.end(), item));
  DestroyObject(item);
}

void ItemList::DestroyItem(int index) {
  auto item = FindByIndex(index);
  if (!item) return;
  items_.erase(std::find(items_.begin(), items_.end(), item));
  DestroyObject(item);
}

// ---- scroll form ----

void ScrollItemList::Awake() {
  scroll_ = GetComponent<engine::ScrollRect>();
  if (scroll_) engine::RectTransform::Of(this)->SetPivot({0, 1});
}

int ScrollItemList::Direction() const {
  if (scroll_) {
    if (scroll_->vertical) return 1;
    if (scroll_->horizontal) return 0;
    return 1;
  }
  return layout() ? layout()->Direction() : 0;
}

void ScrollItemList::Settle() {
  Reindex();
  RefreshVisible();
  UpdateContentSize();
  if (layout()) layout()->Relayout();
}

void ScrollItemList::AddItem(int position, bool atPosition) {
  CreateItem(atPosition ? position : position + 1);
  Settle();
}

void ScrollItemList::RemoveItem(int index) {
  ItemList::RemoveItem(index);
  Settle();
}

// ---- timed removal ----

void TimedItemRemover::Update() {
  if (!list_) return;
  for (int n = list_->Count() - 1; n >= 0; --n) {
    auto item = list_->FindByIndex(n);
    ITimedItem* timed = nullptr;
    if (item) {
      auto found = item->gameObject()->CollectComponents(&engine::GameObject::IsA<ITimedItem>);
      if (!found.empty()) timed = dynamic_cast<ITimedItem*>(found.front());
    }
    if (!timed) continue;
    timed->SetElapsed(timed->elapsed() + engine::Time::deltaTime());
    if (timed->elapsed() >= duration_ && !timed->expired()) {
      timed->SetExpired(true);
      list_->DestroyItem(n);
      list_->Rebuild();
      if (onRemoved_) onRemoved_(n);
    }
  }
}

}  // namespace kestrel::ui
