/*
 * Drives a pick in two stages: a click on an entry changes only the picker's current id, and the
 * opener's callback hears of it when the choice is confirmed. Open stores the request and refills
 * a fixed set of entries taken from the prefab, entry 0 standing for no option and the rest
 * following the order of the given ids. Texts and icons come from the config tables, and a missing
 * row is logged or shown blank instead of stopping the list.
 */
#include "ui/selection/prep/OptionPicker.h"

#include <stdexcept>
#include <string>

#include "config/ConfigTables.h"
#include "config/tables/DisplayRules.h"
#include "config/tables/LoadoutRules.h"
#include "config/tables/misc_tables.gen.h"
#include "config/tables/presentation_tables.gen.h"
#include "config/tables/weapon_part_tables.gen.h"
#include "core/Log.h"
#include "ui/LanguageManager.h"
#include "ui/PointerEventListener.h"
#include "ui/panels/base/ControlBinding.h"
#include "ui/panels/widgets/AtlasImage.h"
#include "ui/selection/prep/SlotAssignView.h"

namespace kestrel::ui {

namespace {
constexpr const char* kView = "option picker";

const config::ConfigRow36* OptionRow(int id) {
  auto options = config::ConfigTables::GetConfigTable36();
  return options ? options->GetRow(id) : nullptr;
}

void Clickable(const engine::Ref<engine::GameObject>& go, std::function<void()> run) {
  PointerEventListener::Get(go)->AddClickHandler([run = std::move(run)](engine::PointerEventData&) { run(); });
}
}  // namespace

// Copies the ids out of the row, so the result does not depend on the table staying loaded.
std::vector<int32_t> WeaponOptionIds(int weaponId, int kind) {
  auto weapons = config::ConfigTables::GetConfigTable90();
  const config::ConfigRow90* row = weapons ? weapons->GetRow(weaponId) : nullptr;
  if (!row) return {};
  const std::span<const int32_t> ids = config::PartIdsOf(*row, kind);
  return {ids.begin(), ids.end()};
}

// --- item ---

OptionItem::OptionItem(const engine::Ref<engine::Transform>& entry) : transform_(entry), object_(entry->gameObject()) {
  name_ = BindChild<engine::Text>(entry, kNamePath);
  markedObject_ = BindChild(entry, kMarkedPath)->gameObject();
  iconObject_ = BindChild(entry, kIconPath)->gameObject();
  icon_ = iconObject_->GetComponent<AtlasImage>();
  // The prefab may lack the component, so it is added on demand and icon_ can be used without a
  // check.
  if (!icon_) icon_ = iconObject_->AddComponent<AtlasImage>();
  selection_ = BindChild(entry, kSelectionPath)->gameObject();
  secondMarked_ = BindChild(entry, kSecondMarkedPath)->gameObject();
  // The handler captures this, so the item must stay at one address; that is why copying is
  // deleted and the picker holds its items by unique_ptr.
  Clickable(object_, [this] { OnClick(); });
}

void OptionItem::OnClick() {
  if (click_) click_(*this);
}

std::string OptionItem::KindText(int kind) {
  if (kind < 0 || kind >= config::kPartSlotCount) return {};
  return Lang::Get(config::PartSlotTextId(kind));
}

void OptionItem::SetVisible(bool visible) {
  object_->SetActive(visible);
  // Clears selection and mark on hiding, so a reused entry does not come back with those of its
  // last option.
  if (!visible) {
    SetSelected(false);
    SetMarked(false);
  }
}

void OptionItem::SetSelected(bool selected) { selection_->SetActive(selected); }
bool OptionItem::selected() const { return selection_->activeSelf(); }
bool OptionItem::visible() const { return object_->activeSelf(); }

void OptionItem::SetMarked(bool marked) {
  marked_ = marked;
  markedObject_->SetActive(marked);
  secondMarked_->SetActive(marked);
}

// Set must run first, since the option and kind are read from the fields. A fitted option plays
// the rest state whatever quiet says; quiet only holds back the attention state of an empty slot.
void OptionItem::Refresh(bool quiet) {
  iconObject_->SetActive(true);
  if (config::IsPartFitted(optionId_)) {
    const config::ConfigRow36* row = OptionRow(optionId_);
    if (!row) {
      Log::Error(std::string(kView) + ": no option row " + std::to_string(optionId_));
      name_->SetText({});
      icon_->SetSpriteName({});
      return;
    }
    try {
      name_->SetText(LanguageManagerExt::GetText(row->GetNameTextId()));
    } catch (const std::invalid_argument& e) {
      Log::Error(std::string(kView) + ": option " + std::to_string(optionId_) + ": " + e.what());
      name_->SetText({});
    }
    icon_->SetSpriteName(row->GetIconName().empty() ? std::string() : kIconPrefix + row->GetIconName());
    PlayViewState(object_, OptionStates::kRest);
    return;
  }
  const bool knownKind = kind_ >= 0 && kind_ < config::kPartSlotCount;
  // The empty text depends on the kind, so an unknown kind gets a blank name instead of a lookup
  // with a bad index.
  name_->SetText(knownKind ? config::EmptyPartSlotText(kind_, &Lang::Get) : std::string());
  // Without the constant row the icon keeps what it showed.
  if (const auto icon = config::EmptySlotIcon(config::ConfigTables::GetConstantTable().get())) {
    icon_->SetSpriteName(icon->empty() ? std::string() : kIconPrefix + *icon);
  }
  if (!quiet) PlayViewState(object_, OptionStates::kAttention);
}

// --- picker ---

OptionPicker::OptionPicker(const engine::Ref<engine::Transform>& root) : root_(root) {
  content_ = BindChild(root, kContentPath)->gameObject();
  kindTitle_ = BindChild<engine::Text>(root, kKindTitlePath);
  selectedName_ = BindChild<engine::Text>(root, kSelectedNamePath);
  container_ = BindChild(root, kItemsPath);
  root->gameObject()->SetActive(true);
  items_.reserve(5);
  // The number of children in the prefab fixes how many entries exist; none are created later.
  for (int i = 0; i < container_->childCount(); ++i) {
    auto item = std::make_unique<OptionItem>(container_->GetChild(i));
    item->SetVisible(false);
    item->SetClickCallback([this](OptionItem& clicked) { OnItemClicked(clicked); });
    items_.push_back(std::move(item));
  }
  Clickable(BindChild(root, kConfirmPath)->gameObject(), [this] { OnConfirmClicked(); });
  Clickable(BindChild(root, kClosePath)->gameObject(), [this] { OnCloseClicked(); });
}

void OptionPicker::Play(const char* state) { PlayViewState(root_->gameObject(), state); }

// Replaces the whole previous request, including a callback that was never used, before the list
// is redrawn.
void OptionPicker::Open(int current, int kind, std::vector<int32_t> optionIds, Choice callback) {
  current_ = current;
  kind_ = kind;
  optionIds_ = std::move(optionIds);
  callback_ = std::move(callback);
  Refresh();
}

void OptionPicker::Refresh() {
  Play(OptionStates::kOpen);
  // The previous list may have been longer, so all entries are hidden first and those in use are
  // shown again below.
  for (int i = 0; i < container_->childCount(); ++i) container_->GetChild(i)->gameObject()->SetActive(false);
  if (items_.empty()) {
    Log::Error(std::string(kView) + ": the list has no entries");
    return;
  }
  OptionItem& none = *items_[0];
  none.SetVisible(true);
  none.Set(-1, kind_);
  none.Refresh(true);
  none.SetSelected(current_ == -1);
  if (kind_ >= 0 && kind_ < config::kPartSlotCount) kindTitle_->SetText(OptionItem::KindText(kind_));
  for (size_t j = 0; j < optionIds_.size(); ++j) {
    // Entry 0 is taken, so option j goes to entry j + 1. With 5 entries and 6 options, j = 0 to 3
    // fill entries 1 to 4, and at j = 4 the check 5 >= 5 logs the shortage and ends the loop.
    if (j + 1 >= items_.size()) {
      Log::Error(std::string(kView) + ": " + std::to_string(optionIds_.size()) + " options for " +
                 std::to_string(items_.size() - 1) + " entries; the others are not shown");
      break;
    }
    OptionItem& item = *items_[j + 1];
    item.SetVisible(true);
    item.Set(optionIds_[j], kind_);
    item.Refresh(true);
    item.SetSelected(optionIds_[j] == current_);
  }
  UpdateSelectedName();
}

void OptionPicker::UpdateSelectedName() {
  if (current_ == -1) {
    selectedName_->SetText({});
    return;
  }
  const config::ConfigRow36* row = OptionRow(current_);
  // A missing row blanks the name, so the text of the option chosen before does not stay.
  selectedName_->SetText(row ? Lang::Get(row->GetLabelTextId()) : std::string());
}

// Keeps a single selection by clearing the others. The opener is not told yet, so closing without
// confirming reports nothing.
void OptionPicker::OnItemClicked(OptionItem& item) {
  current_ = item.optionId();
  item.SetSelected(true);
  UpdateSelectedName();
  for (auto& other : items_) {
    if (other.get() != &item) other->SetSelected(false);
  }
}

void OptionPicker::OnConfirmClicked() {
  // Runs a copy, because the callback may call Close or Open on this picker, which would otherwise
  // destroy the function while it is running. The id passed is -1 when the no-option entry is
  // chosen.
  if (Choice run = callback_) run(current_, kind_);
  Play(OptionStates::kClose);
}

// Only plays the animation; unlike Close, it keeps the callback.
void OptionPicker::OnCloseClicked() { Play(OptionStates::kClose); }

void OptionPicker::Close() {
  Play(OptionStates::kRest);
  callback_ = nullptr;
}

}  // namespace kestrel::ui
