/*
 * Builds a column of language buttons and keeps each button's text and click handler tied to the
 * language it holds. Populate instantiates the prefab once per name and hands the name to the
 * item, which finds its button and label on first need. A click passes the stored name to the
 * language manager before the scripts are notified.
 */
#include "app/LanguageList.h"

#include "app/boot/ScriptEvents.h"
#include "engine/Transform.h"
#include "ui/LanguageManager.h"
#include "ui/panels/hints/HintCenter.h"

namespace kestrel::app {

// Copies only the name; button, label and token start empty, so the copy binds its own.
std::unique_ptr<engine::Component> LanguageListItem::Clone() const {
  auto copy = std::make_unique<LanguageListItem>();
  copy->language_ = language_;
  return copy;
}

void LanguageListItem::Bind() {
  if (!button_) button_ = GetComponent<engine::Button>();
  if (!label_) {
    if (auto child = transform()->Find(kLabelPath)) label_ = child->gameObject()->GetComponent<engine::Text>();
  }
}

void LanguageListItem::RefreshLabel() {
  Bind();
  // An item enabled before it gets a name keeps the prefab's text.
  if (label_ && !language_.empty()) label_->SetText(ui::LanguageManager::GetInstance().GetDisplayName(language_));
}

void LanguageListItem::SetLanguage(const std::string& name) {
  language_ = name;
  RefreshLabel();
}

void LanguageListItem::OnEnable() {
  RefreshLabel();
  // Token 0 means not subscribed, so a repeated enable adds no second listener.
  if (button_ && token_ == 0) token_ = button_->onClick.AddListener([this] { OnClick(); });
}

void LanguageListItem::OnDisable() {
  if (button_ && token_ != 0) button_->onClick.RemoveListener(token_);
  token_ = 0;
}

void LanguageListItem::OnClick() {
  ui::LanguageManager::GetInstance().SetLanguage(language_);
  ScriptNotifier::Invoke();
  ui::HintCenter::Show(kChangedHint);
}

std::unique_ptr<engine::Component> LanguageList::Clone() const {
  auto copy = std::make_unique<LanguageList>();
  copy->itemPrefab = itemPrefab;
  return copy;
}

void LanguageList::Populate() {
  if (!itemPrefab) return;
  const std::vector<std::string>& names = ui::LanguageManager::GetInstance().GetLanguageNames();
  for (size_t i = 0; i < names.size(); ++i) {
    engine::Ref<engine::GameObject> item = engine::Object::Instantiate(itemPrefab, transform());
    // Items run downwards from y 0: index 2 sits at y -200.
    item->transform()->SetLocalPosition({kItemX, -kItemStep * static_cast<float>(i), 0});
    engine::Ref<LanguageListItem> entry = item->GetComponent<LanguageListItem>();
    if (!entry) entry = item->AddComponent<LanguageListItem>();
    entry->SetLanguage(names[i]);
  }
}

}  // namespace kestrel::app
