/*
 * Turns pointer clicks on prefab objects into a single choice. An item reports its index to the
 * group, whose Select notifies the listeners and then updates the items. Handlers capture raw item
 * and group pointers, so neither may be copied or moved.
 */
#include "ui/panels/settings/OptionGroup.h"

#include "ui/PointerEventListener.h"

namespace kestrel::ui {

OptionGroupItem::OptionGroupItem(engine::Ref<engine::GameObject> object, int index)
    : index_(index), object_(std::move(object)) {
  if (!object_) return;
  toggle_ = object_->GetComponent<engine::Toggle>();
  if (engine::Ref<PointerEventListener> listener = PointerEventListener::Get(object_)) {
    // The token is kept so that the destructor can remove exactly this handler.
    clickToken_ = listener->AddClickHandler([this](engine::PointerEventData&) { OnClicked(); });
  }
  if (engine::Ref<engine::Transform> mark = object_->transform()->Find(kHighlightName)) {
    highlight_ = mark->gameObject()->GetComponent<engine::Image>();
    if (highlight_) highlight_->SetEnabled(false);
  }
}

OptionGroupItem::~OptionGroupItem() {
  // The object may outlive the group: its click must not reach a gone item.
  if (object_ && clickToken_ != 0) {
    if (engine::Ref<PointerEventListener> listener = object_->GetComponent<PointerEventListener>()) {
      listener->RemoveClickHandler(clickToken_);
    }
  }
}

void OptionGroupItem::SetSelected(bool on) {
  // Clicks arrive through the pointer listener, not the toggle, so setting the toggle here does
  // not lead back into Select.
  if (toggle_) toggle_->SetIsOn(on);
  if (highlight_) highlight_->SetEnabled(on);
}

void OptionGroupItem::OnClicked() {
  if (!clicked_.empty()) clicked_(index_);
}

OptionGroup::OptionGroup(const engine::Ref<engine::Transform>& container) : OptionGroup() {
  if (!container) return;
  for (int i = 0; i < container->childCount(); ++i) AddOption(container->GetChild(i)->gameObject(), i);
}

void OptionGroup::AddOption(const engine::Ref<engine::Component>& component, int index) {
  AddOption(component ? component->gameObject() : engine::Ref<engine::GameObject>(), index);
}

void OptionGroup::AddOption(const engine::Ref<engine::GameObject>& object, int index) {
  // Held by pointer so that the item's address, captured in its click handler, survives growth of
  // the vector.
  auto item = std::make_unique<OptionGroupItem>(object, index);
  item->AddClicked(Callback<int>([this](const int& i) { OnItemClicked(i); }));
  items_.push_back(std::move(item));
}

void OptionGroup::Select(int index, bool notify) {
  // Raised even when the index is already selected or matches no item.
  if (notify && !changed_.empty()) changed_(index);
  for (const auto& item : items_) {
    if (item->index() == index) {
      item->SetSelected(true);
      if (!selected_.empty()) selected_(index);
    } else {
      item->SetSelected(false);
    }
  }
}

}  // namespace kestrel::ui
